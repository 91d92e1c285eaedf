// The project document as the application framework holds it: the framework's document of the
// main template, owning the design program's project document (CHarloDoc) and passing the
// framework's steps (new, open, save, the save question, the path) on to it. The project
// document's own state (path, modified flag) is the one that counts; the framework reads it
// through this class.
#pragma once

#include "shell/CHarloViewDoc.h"

#include "core/CHarloDoc.h"

#include <memory>

class CHarloApp;
class CHarloDocAuto;

class CHarloDocument : public CHarloViewDoc {
public:
    explicit CHarloDocument(CHarloApp& app);
    ~CHarloDocument() override;

    CHarloDoc& Doc() { return m_doc; }
    const CHarloDoc& Doc() const { return m_doc; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    /// The project document's save: asks for a path when there is none.
    bool DoFileSave() override;
    void SetPathName(const QString& path) override;
    bool IsModified() const override { return m_doc.IsModified(); }
    void SetModifiedFlag(bool modified = true) override { m_doc.SetModifiedFlag(modified); }

    /// Save As: asks for a path (empty `path`) or takes `path`, which becomes the document's.
    bool SaveAs(const QString& path);
    /// The document's steps before it closes (result windows closed, main window told).
    void OnCloseDocument();
    /// The document's automation object (made on first use); it goes with the document, so a
    /// client still holding it gets an error on its next call.
    CHarloDocAuto* GetAutoObject();

private:
    /// Takes the project document's path (after its save dialog) as the framework's.
    void TakePathFromDoc();

    CHarloApp& m_app;
    CHarloDoc m_doc;
    bool m_bClosed = false;
    std::unique_ptr<CHarloDocAuto> m_pAuto; // goes before the document it serves
};

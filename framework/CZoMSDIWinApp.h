// The application base of a program that keeps exactly one main document open (the first
// template's documents) while any number of other windows show documents of their own. Every
// open or new main document goes through OpenDocumentFile, which first closes the old one.
#pragma once

#include "framework/CZoWinApp.h"

#include <QString>
#include <QStringList>

class CZoDocument;

class CZoMSDIWinApp : public CZoWinApp {
public:
    /// Commands the application handles.
    static constexpr int kCmdFileNew = 57600;
    static constexpr int kCmdFileOpen = 57601;
    static constexpr int kCmdFilePrintSetup = 57606;
    static constexpr int kCmdRecentFileFirst = 57616;
    static constexpr int kCmdRecentFileLast = 57631;

    /// `show`: passed as make-visible whenever the main template opens a document.
    explicit CZoMSDIWinApp(bool show);

    /// The only way to open (path) or create (empty path) the main document. Closes the open
    /// one first; when the user cancels its save question nothing is opened. The main
    /// template's first document afterwards, null when it has none.
    virtual CZoDocument* OpenDocumentFile(const QString& path);
    /// Asks the save question of every modified document (false when cancelled), then closes
    /// the main document and resets the untitled count.
    virtual bool CloseMainDocument();
    /// A new frame with the view class for `doc`, captioned with the template's window title;
    /// null when no template has that view class or no frame can be made.
    virtual IZoFrame* OpenViewFrame(const QString& viewClass, CZoDocument* doc);
    /// Activates the active document's view of that class when there is one (returning null);
    /// otherwise OpenViewFrame.
    virtual IZoFrame* OpenOrActivateView(const QString& viewClass, CZoDocument* doc);

    CZoDocTemplate* GetMainTemplate() const { return GetTemplate(0); }
    /// The main template's first document; null when none is open.
    CZoDocument* GetMainDocument() const;
    CZoDocTemplate* FindTemplateByView(const QString& viewClass) const;
    /// The document of the main window's active frame; null when none.
    CZoDocument* GetActiveDocument() const;
    /// The first frame of the active document whose view is of `viewClass`; null when none.
    IZoFrame* FindActiveView(const QString& viewClass) const;
    bool GetShowFlag() const { return m_bShow; }

    // --- commands -------------------------------------------------------------------------------
    void OnFileNew();
    /// Asks for a file (AskOpenFileName) and opens it.
    void OnFileOpen();
    /// Opens a recent file when the main document could be closed; handled either way.
    void OnOpenRecentFile(const QString& path);

    /// The open dialog's filters: each template's filter name (with its extension when the
    /// name lacks the pattern), then all files, in Qt's name-filter form.
    QStringList GetOpenFilters() const;

protected:
    /// The open-file dialog with GetOpenFilters; empty when cancelled. The windows override
    /// it; the base answers empty.
    virtual QString AskOpenFileName();

private:
    bool m_bShow;
};

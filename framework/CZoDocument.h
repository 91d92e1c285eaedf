// The document base of the application framework: path, title, modified flag, the template it
// belongs to and the frames that show it. The programs' documents derive from it (directly or
// through an adapter) so the framework can open, ask about saving and close them.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class CZoDocTemplate;
class IZoFrame;

class CZoDocument {
public:
    /// Answers of the save question.
    enum SaveAnswer { kSaveYes = 6, kSaveNo = 7, kSaveCancel = 2 };
    /// Asks the user whether to save the modified document; installed by the windows (a message
    /// box); without one a modified document is kept unsaved (kSaveNo).
    using SaveQuestion = std::function<int(CZoDocument& doc)>;
    static SaveQuestion SetSaveQuestion(SaveQuestion question);

    CZoDocument();
    virtual ~CZoDocument();
    CZoDocument(const CZoDocument&) = delete;
    CZoDocument& operator=(const CZoDocument&) = delete;

    CZoDocTemplate* GetDocTemplate() const { return m_pTemplate; }
    const QString& GetPathName() const { return m_pathName; }
    /// Sets the path and takes the file name as title.
    virtual void SetPathName(const QString& path);
    const QString& GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title) { m_title = title; }
    /// A document whose logic keeps its own modified state overrides both.
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    /// Makes the document new and empty; false refuses.
    virtual bool OnNewDocument() { return true; }
    /// Reads `path`; false when it cannot (the document is then discarded).
    virtual bool OnOpenDocument(const QString& path) { return true; }
    /// Writes `path`; false on failure.
    virtual bool OnSaveDocument(const QString& path) { return true; }
    /// Saves to the document's path; false when it has none or the save fails. A program whose
    /// save asks for a path overrides it.
    virtual bool DoFileSave();
    /// The save question for a modified document: Yes saves (false when the save fails), No
    /// keeps the changes unsaved, Cancel returns false.
    virtual bool SaveModified();

    const std::vector<IZoFrame*>& GetFrames() const { return m_frames; }
    void AddFrame(IZoFrame* frame);
    void RemoveFrame(IZoFrame* frame);

private:
    friend class CZoDocTemplate;
    CZoDocTemplate* m_pTemplate = nullptr;
    QString m_pathName;
    QString m_title;
    bool m_bModified = false;
    std::vector<IZoFrame*> m_frames;
};

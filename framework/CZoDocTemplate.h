// Document templates: one per kind of window, registered with the application in order. A
// template knows its resource id, its resource string ("window title\ndocument name\n..."), the
// class of its view, and makes documents and frames through factories the program gives it.
// CZoMultiDocTemplate marks templates whose texts and menus are reloaded after a language
// switch; CMSDITemplate is the kind of the result windows (one document per window).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CZoDocument;
class IZoFrame;

class CZoDocTemplate {
public:
    /// Parts of the resource string, as CDocTemplate::DocStringIndex.
    enum DocStringIndex { windowTitle = 0, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    using DocumentFactory = std::function<std::unique_ptr<CZoDocument>()>;
    /// Makes a frame showing the document with the template's view; null when it cannot.
    using FrameFactory = std::function<IZoFrame*(CZoDocTemplate& docTemplate, CZoDocument& doc)>;

    CZoDocTemplate(int resourceId, const QString& viewClass, DocumentFactory makeDocument, FrameFactory makeFrame);
    virtual ~CZoDocTemplate();
    CZoDocTemplate(const CZoDocTemplate&) = delete;
    CZoDocTemplate& operator=(const CZoDocTemplate&) = delete;

    /// True for multi-document templates (every template kind but CZoSingleDocTemplate).
    virtual bool IsMultiDocTemplate() const { return true; }
    /// True for templates whose resources are reloaded after a language switch.
    virtual bool IsReloadable() const { return false; }

    int GetResourceId() const { return m_nResourceId; }
    const QString& GetViewClass() const { return m_viewClass; }
    const QString& GetResourceString() const { return m_resourceString; }
    void SetResourceString(const QString& text) { m_resourceString = text; }
    /// Part `index` of the resource string; false (and `out` empty) when it has none.
    bool GetDocString(QString& out, DocStringIndex index) const;
    QString GetDocString(DocStringIndex index) const;
    /// Loads the resource string of the template's id from the current resource table (kept
    /// as it is when the table lacks it) and counts one more load of menu and accelerators.
    void LoadTemplate();
    /// Empties the resource string, drops menu and accelerators, and loads them again.
    void ReloadResources();
    /// How often the template's menu and accelerators were loaded.
    int GetResourceLoadCount() const { return m_nLoadCount; }

    /// Opens `path` (empty: a new, untitled document) and a frame for it; null when the document
    /// cannot be read or made, or its frame cannot be made (nothing of it stays).
    virtual CZoDocument* OpenDocumentFile(const QString& path, bool makeVisible);
    /// Closes the document's frames and deletes it (once control is back in the main loop when a
    /// nested loop runs). A document that a run's window shows closes only then: false.
    bool CloseDocument(CZoDocument* doc);
    void CloseAllDocuments();
    /// Whether a frame of `doc` takes part in an open run (CZoModalLoop::IsHeld).
    static bool IsHeld(const CZoDocument& doc);
    int GetDocumentCount() const { return int(m_documents.size()); }
    CZoDocument* GetDocument(int index) const;
    /// Takes a document made elsewhere (an automation open) into the template.
    CZoDocument* AddDocument(std::unique_ptr<CZoDocument> doc);

    /// Number of untitled documents made so far; 0 again after ResetUntitledCount.
    int GetUntitledCount() const { return m_nUntitledCount; }
    void ResetUntitledCount() { m_nUntitledCount = 0; }

    /// A new frame for `doc` through the frame factory; null when it cannot.
    IZoFrame* CreateNewFrame(CZoDocument& doc);
    /// Runs the frame's initial update.
    void InitialUpdateFrame(IZoFrame* frame, bool makeVisible);

private:
    int m_nResourceId;
    QString m_viewClass;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    QString m_resourceString;
    int m_nLoadCount = 0;
    int m_nUntitledCount = 0;
    std::vector<std::unique_ptr<CZoDocument>> m_documents;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); ///< what a deferred close asks first
};

/// A template whose menus, accelerators and strings are reloaded after a language switch.
class CZoMultiDocTemplate : public CZoDocTemplate {
public:
    using CZoDocTemplate::CZoDocTemplate;
    bool IsReloadable() const override { return true; }
};

/// Single-document counterpart; neither program makes one.
class CZoSingleDocTemplate : public CZoDocTemplate {
public:
    using CZoDocTemplate::CZoDocTemplate;
    bool IsMultiDocTemplate() const override { return false; }
};

/// The template of a window kind that shows one document per window (result windows).
class CMSDITemplate : public CZoMultiDocTemplate {
public:
    using CZoMultiDocTemplate::CZoMultiDocTemplate;
};

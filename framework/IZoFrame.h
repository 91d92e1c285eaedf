// A window that shows a document through one view: what the application framework needs of the
// programs' frames (MDI children and the like) without knowing their widgets.
#pragma once

#include <QString>

class CZoDocTemplate;
class CZoDocument;

class IZoFrame {
public:
    virtual ~IZoFrame() = default;
    /// The document the frame's view shows.
    virtual CZoDocument* GetDocument() const = 0;
    /// The class name of the frame's view (the template's view class).
    virtual QString GetViewClass() const = 0;
    /// True when the view is of `viewClass` or derives from it.
    virtual bool IsViewKindOf(const QString& viewClass) const { return GetViewClass() == viewClass; }
    virtual void SetCaption(const QString& caption) = 0;
    /// The first update of a new frame; shows it when `makeVisible`.
    virtual void InitialUpdate(bool makeVisible) = 0;
    /// Brings the frame to the front and makes it the active one.
    virtual void Activate() = 0;
    /// True for a child window of the main frame's MDI area.
    virtual bool IsMDIChild() const { return true; }
    /// Takes the template's menu and accelerators (after a language switch).
    virtual void SetTemplateMenu(CZoDocTemplate* docTemplate) {}
    /// The language changed (message 0x6D3): reload menus and texts.
    virtual void OnLanguageChanged() {}
    /// Closes and destroys the frame; the document drops it.
    virtual void CloseFrame() = 0;
};

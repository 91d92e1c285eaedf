/*
 * Keeps the single graph window in a static QPointer, which becomes null when the window is
 * deleted, so the next opening creates a new one.
 */
#include "etl/ui/EtlWindows.h"

#include "etl/ui/CEtlGraphWindow.h"

#include "core/IHarloDocumentContext.h"

#include <QPointer>

namespace {

QPointer<CEtlGraphWindow>& GraphWindow()
{
    static QPointer<CEtlGraphWindow> window;
    return window;
}

} // namespace

CEtlGraphWindow* OpenEtlGraph(QWidget* parent, const CZoArray<int>& models, const QList<const CZoFunc*>& funcs,
                              const QStringList& names, const QString& title1, const QString& title2)
{
    CHarloProject* project = GetCurrentHarloProject();
    // Without a current project an open window keeps its curves and titles.
    if (!project)
        return nullptr;
    if (!GraphWindow()) {
        GraphWindow() = new CEtlGraphWindow(parent);
        GraphWindow()->setWindowFlag(Qt::Window, true);
    }
    CEtlGraphWindow* window = GraphWindow();
    window->GetDocument().SetCurves(*project, models, funcs, names);
    window->GetDocument().SetTitles(title1, title2);
    // Comes last, as it reads the curves and titles set above.
    window->Refresh();
    window->show();
    return window;
}

CEtlGraphWindow* GetEtlGraphWindow() { return GraphWindow(); }

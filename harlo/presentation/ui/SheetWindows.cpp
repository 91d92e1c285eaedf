/*
 * Registers how the sheet, power-contribution and thickness-map windows are made, and wires a
 * sheet's questions and graph requests to real windows. For each kind the application gets a
 * document maker and a frame maker. A frame maker checks the document's type, builds the frame,
 * adds it to the main frame's MDI area and sets its caption, or returns null. Sheet frames also
 * pass through ConnectSheetActions, so their clicks work from the start.
 */
#include "ui/SheetWindows.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloSheetView.h"
#include "ui/CPcOverviewFrame.h"
#include "ui/CTdistMapFrame.h"
#include "ui/CTdistMapView.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CPcOverviewDoc.h"
#include "presentation/CTdistMapDoc.h"

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "element/CZoFunc.h"
#include "etl/ui/EtlWindows.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

/// Dialogs 1249 and 24182: a radio choice, the first selected; -1 for Cancel.
int AskDisplayOption(int dialogId, QWidget* parent)
{
    // Any id other than the L0 dialog's gets the texts of the comparison dialog.
    const bool l0 = dialogId == CHarloSheet::kL0DisplayDialog;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Dialog%1").arg(dialogId));
    dialog.setWindowTitle(l0 ? QStringLiteral("L0 Diaplay Option") : QStringLiteral("Exp. Diaplay Option"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QButtonGroup(&dialog);
    const char* texts[2] = {l0 ? "Show SPLs." : "Comparison between models.",
                            l0 ? "Show Input Contributions." : "Comparison between cal. and exp."};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QLatin1String(texts[i]), &dialog);
        // The explicit ids 0 and 1 are what checkedId returns, so the answer is the position of
        // the chosen line in texts.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // The group is exclusive and starts with a choice, so OK gives 0 or 1 and -1 is left to mean
    // Cancel.
    group->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted ? group->checkedId() : -1;
}

} // namespace

void ConnectSheetActions(CHarloSheet& sheet, QWidget* parent)
{
    // Both hooks keep the bare parent pointer, so a parent that is given must live as long as the
    // sheet may call them.
    sheet.askChoice = [parent](int id) { return AskDisplayOption(id, parent); };
    sheet.showGraph = [parent](const CSheetGraphRequest& r) {
        CHarloApp* app = CHarloApp::Current();
        // The application's own graph window is preferred when that kind is registered; it also
        // receives the SYSTEM name and the kind. Otherwise the graph opens directly over the
        // parent's window, without those two.
        if (app && app->HasWindowKind(CHarloApp::kEtlGraph)) {
            app->OpenEtlGraph(r.models, std::vector<CMElement*>(r.funcs.begin(), r.funcs.end()), r.names, r.title,
                              r.subtitle, r.systemName, r.kind);
            return;
        }
        QList<const CZoFunc*> funcs(r.funcs.begin(), r.funcs.end());
        OpenEtlGraph(parent ? parent->window() : nullptr, r.models, funcs, r.names, r.title, r.subtitle);
    };
}

void RegisterSheetWindows(CHarloWinApp& app)
{
    app.SetResultDocumentFactory(CHarloApp::kSheetAc, [] { return std::make_unique<CHarloSheetDoc>(); });
    app.SetResultDocumentFactory(CHarloApp::kSheetSt, [] { return std::make_unique<CHarloSheetDoc>(); });
    app.SetResultDocumentFactory(CHarloApp::kPowerContributions, [] { return std::make_unique<CPcOverviewDoc>(); });
    // The title is set here, as the document is made; the frame maker below uses the same constant
    // for the caption.
    app.SetResultDocumentFactory(CHarloApp::kTdistMap, [] {
        auto doc = std::make_unique<CTdistMapDoc>();
        doc->SetTitle(CTdistMapDoc::kTitle);
        return doc;
    });
    for (int id : {CHarloApp::kSheetAc, CHarloApp::kSheetSt}) {
        // The main frame is looked up when a window opens, not now, because registration comes
        // before it is made. The makers hold the application by reference, so it must outlive
        // them.
        app.SetFrameFactory(id, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
            auto* sheet = dynamic_cast<CHarloSheetDoc*>(&doc);
            CMainFrame* main = app.GetMainFrame();
            if (!sheet || !main)
                return nullptr;
            // The callback passes a change in the sheet on to the main frame, together with its
            // kind.
            auto* frame = new CHarloSheetFrame(*sheet, [main](int kind) { main->OnProjectChanged(kind); });
            // The frame serves as parent, so the sheet's dialogs open over the window that was
            // clicked.
            ConnectSheetActions(frame->GetView()->GetSheet(), frame);
            main->GetMdiArea()->addSubWindow(frame);
            // The SYSTEM name in the caption tells apart several sheets with the same title.
            frame->SetCaption(QStringLiteral("%1 - %2").arg(doc.GetTitle(), sheet->GetSystemName()));
            return frame;
        });
    }
    app.SetFrameFactory(CHarloApp::kPowerContributions, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* pc = dynamic_cast<CPcOverviewDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // A window without cases is not made.
        if (!pc || !main || pc->GetCurveCount() == 0)
            return nullptr;
        auto* frame = new CPcOverviewFrame(*pc);
        main->GetMdiArea()->addSubWindow(frame);
        frame->SetCaption(pc->GetGraphTitle());
        return frame;
    });
    app.SetFrameFactory(CHarloApp::kTdistMap, [&app](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
        auto* map = dynamic_cast<CTdistMapDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // A document of another type, or a missing main frame, gives no window, as for the other
        // kinds.
        if (!map || !main)
            return nullptr;
        auto* frame = new CTdistMapFrame(*map);
        main->GetMdiArea()->addSubWindow(frame);
        frame->SetCaption(CTdistMapDoc::kTitle);
        return frame;
    });
}

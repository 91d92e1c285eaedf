// The document closed while one of its own members is on the stack under a dialog's run (File >
// Close reached inside Model > Cavity Volumes' dialog): the program no longer finds it at once,
// but it is deleted only once control is back in the main loop, so the member that opened the
// dialog goes on with a live object.
#include "RevoDocTestSupport.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"

#include "framework/CZoModalLoop.h"
#include "model/IRevoProjectContext.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace revo_doc_test;

namespace {

/// The application whose cavity-volume dialog runs a dialog's loop and lets the test act in it.
class CavityDialogApp : public CRevoApp {
public:
    IRevoUserInteraction& UserInteraction() override { return ui; }
    bool EditCavityVolumes(CRevoDoc&) override
    {
        const CZoModalLoop::CScope dialog(CZoModalLoop::Kind::Dialog, nullptr);
        insideDialog();
        return true; // OK: the member goes on to mark its document changed
    }
    RecordingUserInteraction ui;
    std::function<void()> insideDialog;
};

} // namespace

TEST(RevoDocCloseTest, ADocumentClosedUnderItsOwnDialogGoesOnlyFromTheMainLoop)
{
    int argc = 1;
    char arg0[] = "sea_revo_shell_tests";
    char* argv[] = {arg0, nullptr};
    const QCoreApplication qapp(argc, argv);
    DocTestEnvironment env{20000};
    CavityDialogApp app;
    CRevoDoc* doc = app.OpenDocumentFile(SourceDir() + "/examples/sample-car.revo");
    ASSERT_NE(doc, nullptr);
    const IRevoProjectContext* context = doc;
    ASSERT_EQ(&RevoContext(), context);

    bool closedInside = false;
    app.insideDialog = [&] {
        app.CloseAllDocuments();
        closedInside = app.GetDocument() == nullptr;
    };
    doc->EditCavityVolumes(true);
    EXPECT_TRUE(closedInside) << "File > Close takes the document out of the program at once";
    // The member has returned, but a run was open at the close: the main loop deletes it.
    EXPECT_EQ(&RevoContext(), context) << "deleted before control was back in the main loop";
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(&RevoContext(), context) << "never deleted";

    // With no run open the close deletes at once, as before.
    doc = app.OpenDocumentFile(SourceDir() + "/examples/sample-car.revo");
    ASSERT_NE(doc, nullptr);
    context = doc;
    app.CloseAllDocuments();
    EXPECT_NE(&RevoContext(), context);
}

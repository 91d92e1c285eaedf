// The document's members that drive the colour bar, its band viewers and the result menus, on
// the model program a user started: a client's call does to the windows what the user's clicks
// would do, and reads back what the windows show.
#include "ResultViewsSupport.h"

#include "automation/AppProxy.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoCallGate.h"

#include "views/CBandContView.h"
#include "ui/CDockTreeWnd.h"
#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgColorBar.h"

#include "model/CHSEAOptions.h"
#include "shell/CRevoProject.h"
#include "shell/CRevoResultMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTableWidget>
#include <QComboBox>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace result_views_test;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");

class ColorBarAutomationTest : public SampleResultFixture {
protected:
    void SetUp() override
    {
        SampleResultFixture::SetUp();
        if (HasFatalFailure())
            return;
        CRevoCallGate::Install(m_server);
        m_proxy = std::make_unique<AppProxy>(&m_app);
        const QString app = m_server.Export(m_proxy.get(), QString());
        m_doc = m_server.Invoke(app, kClient, QStringLiteral("ProjectFile"), DISPATCH_PROPERTYGET, {})
                    .value<CAutoObjectRef>()
                    .path;
        ASSERT_FALSE(m_doc.isEmpty());
    }
    void TearDown() override { CloseColorBarDialog(); }

    QVariant Doc(const char* member, const QVariantList& args = {})
    {
        return m_server.Invoke(m_doc, kClient, QString::fromLatin1(member), DISPATCH_METHOD, args);
    }

    static inline const QString kClient = QStringLiteral("c1");
    CAutoServer m_server;
    std::unique_ptr<AppProxy> m_proxy;
    QString m_doc;
};

TEST_F(ColorBarAutomationTest, ColourBarMembersActOnTheBarAndTheViewersOfItsResult)
{
    // No bar open: each gives its answer for a missing window.
    CloseColorBarDialog();
    EXPECT_FALSE(Doc("SelectFreq", {0}).toBool());
    EXPECT_FALSE(Doc("ClickShowTrim").toBool());
    EXPECT_TRUE(Doc("DesktopCornerColorBar", {2}).toBool());
    EXPECT_FALSE(Doc("CopyColorbar", {0}).toBool());

    // The power viewer of a cavity target opens the bar.
    auto viewer = std::make_unique<CDlgPcView>(m_result, kCabin, m_frame);
    viewer->show();
    viewer->Refresh();
    CDlgColorBar* bar = GetColorBarDialog();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetLinkedResult(), m_result);
    bar->show();

    // The bar's picture goes to the clipboard; the bar keeps its place and is not left on top.
    QApplication::clipboard()->clear();
    const QRect before = bar->geometry();
    EXPECT_TRUE(Doc("CopyColorbar", {1}).toBool());
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull()) << "no image on the clipboard";
    EXPECT_EQ(copied.size(), bar->GetList()->size() * bar->devicePixelRatio());
    EXPECT_EQ(bar->geometry(), before);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A band chosen by the client is the viewer's band, and its band list shows it.
    const int bands = viewer->BandCombo()->count();
    ASSERT_GT(bands, 6);
    EXPECT_TRUE(Doc("SelectFreq", {5}).toBool());
    EXPECT_EQ(viewer->View().GetBand(), 5);
    EXPECT_EQ(viewer->BandCombo()->currentIndex(), 5);
    for (int band : {-1, bands}) {
        try {
            Doc("SelectFreq", {band});
            ADD_FAILURE() << "band " << band << " was taken";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, 3);
            EXPECT_EQ(e.m_strDescription, CRevoAutoArgs::FormatText(RevoAutoStr::ArgOutOfRange, QStringLiteral("1")));
        }
        EXPECT_EQ(viewer->View().GetBand(), 5);
    }

    // The trim view of the power viewer, as a click on its button.
    ASSERT_NE(viewer->GetTrimAbsorptionButton(), nullptr);
    ASSERT_TRUE(viewer->GetTrimAbsorptionButton()->isEnabled()) << "a cavity target has the trim view";
    EXPECT_TRUE(Doc("ClickShowTrim").toBool());
    EXPECT_EQ(static_cast<CPcView&>(viewer->View()).GetView(), CPcView::kTrimAbsorption);
    EXPECT_TRUE(viewer->GetTrimAbsorptionButton()->isChecked());

    // Hidden and shown together.
    Doc("ShowColorBar", {0});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(viewer->isVisible());
    Doc("ShowColorBar", {1});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(viewer->isVisible());

    // Into the bottom right corner of the work area; a corner that does not exist moves nothing.
    EXPECT_TRUE(Doc("DesktopCornerColorBar", {4}).toBool());
    const QRect area = bar->screen()->availableGeometry();
    EXPECT_EQ(bar->frameGeometry().right(), area.right());
    EXPECT_EQ(bar->frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(viewer->frameGeometry().right(), area.right());
    EXPECT_EQ(viewer->frameGeometry().bottom(), area.bottom());
    const QPoint placed = bar->pos();
    EXPECT_FALSE(Doc("DesktopCornerColorBar", {5}).toBool());
    EXPECT_EQ(bar->pos(), placed);

    // Without its power viewer the bar's input viewer feeds it; the trim view needs the power one.
    viewer.reset();
    EXPECT_FALSE(Doc("ClickShowTrim").toBool());
    EXPECT_FALSE(Doc("SelectFreq", {1}).toBool());
    auto input = std::make_unique<CDlgIcView>(m_result, kCabin, m_frame);
    input->show();
    input->Refresh();
    ASSERT_EQ(GetColorBarDialog(), bar);
    EXPECT_TRUE(Doc("SelectFreq", {2}).toBool());
    EXPECT_EQ(input->View().GetBand(), 2);
    EXPECT_EQ(input->BandCombo()->currentIndex(), 2);
}

TEST_F(ColorBarAutomationTest, ResultMenuCommandRunsOnTheDefaultTargetsItIsGiven)
{
    m_frame->GetProjectWindow()->SetActiveTab(0);
    const std::vector<CHSEAResultData*> results = CRevoResultMenu::ListResults(m_base, 9500);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0], m_result);
    ASSERT_EQ(CContributionViewers::Find(9500, m_result), nullptr);

    // Targets are the model's plain subsystem names; the first one the model has is taken.
    const QString targets = QStringLiteral("No such cavity;Cabin front;");
    Doc("ClickResltMenu", {9500, targets});
    const CHSEAOptions& options = m_app.GetActiveProject()->GetOptions();
    EXPECT_EQ(options.m_useDefaultTarget, 1);
    EXPECT_EQ(options.GetDefaultTargetsText(), targets);
    // The power viewer of the result opened on that target (with its wave mark), with no dialog
    // asking for it.
    auto* viewer = qobject_cast<CDlgPcView*>(CContributionViewers::Find(9500, m_result));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->View().GetTarget(), kCabin);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    viewer->close();
}

} // namespace

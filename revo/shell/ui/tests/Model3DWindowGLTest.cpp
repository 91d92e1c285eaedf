// The 3D model window on the sample document, drawn with OpenGL: it opens from the View menu's
// command on the selected model, a click at a panel's projected centre selects and highlights
// that panel and selects its shell in the project window (and the other way round), the view's
// picture shows the shaded car, the commands and the mouse-operation panel follow the window,
// the camera block goes through the document's automation unchanged, a click on the background
// clears both selections, imported CAD files are in the show/hide tree, an IGES import says what
// it read, and an imported Nastran model comes back with the window and the saved document.
#include "RevoWinTestSupport.h"

#include "ui/C3DModelTreeView2.h"
#include "ui/C3DModelView2.h"
#include "ui/CColorButton.h"
#include "ui/CDlgMouseOpe.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CMainFrame.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/CRevoWinApp.h"

#include "automation/CRevoDocAuto.h"
#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include "automation/CAutoServer.h"
#include "automation/AutomationTypes.h"
#include "automation/CAutoVariant.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"

#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/CZo3DDisplayNodes.h"
#include "zo3dgl/CZo3DWireSet.h"

#include "opvex/csShape.h"
#include "opvex/opPickVex.h"
#include "opvex/opVex.h"

#include "CadFixtures.h"
#include "SeaWindowCloses.h"

#include <QAction>
#include <QComboBox>
#include <QSlider>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QFontMetrics>
#include <QStyle>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>

using namespace revo_win_test;

namespace {

CRevoStartupPlan PlanFor(const QString& file)
{
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), file}, 0, false);
    plan.registerActive = false;
    return plan;
}

class Model3DWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.Start(PlanFor(m_env.CopySample()))) << m_env.messages.join('\n').toStdString();
        m_frame = m_app.GetMainFrame();
        m_frame->GetProjectWindow()->SetActiveTab(0);
        m_model = m_app.GetModelProject(0)->GetASEAData()->GetModelData();
        ASSERT_NE(m_model, nullptr);
        m_frame->Commands().Execute(RevoCmd::Open3DModel);
        m_window = CRevo3DModelFrame::GetOpenFrame();
        ASSERT_NE(m_window, nullptr);
        m_view = m_window->Get3DView();
        QTRY_VERIFY(m_view->GetEngine() != nullptr);
        QTest::qWait(50);
    }

    /// The element a project window's active tree has selected.
    CMElement* ProjectSelection() const { return m_frame->GetProjectWindow()->GetSelectedElement(); }

    WinTestEnvironment m_env;
    CRevoWinApp m_app;
    CMainFrame* m_frame = nullptr;
    CModelData* m_model = nullptr;
    CRevo3DModelFrame* m_window = nullptr;
    C3DModelView2* m_view = nullptr;
};

} // namespace

TEST_F(Model3DWindowTest, ClickOnAPanelSelectsItHereAndInTheProjectWindow)
{
    C3DModelDoc2* doc = m_window->GetDocument();
    EXPECT_EQ(doc->GetModelData(), m_model);
    EXPECT_EQ(m_frame->GetActive3DFrame(), static_cast<IRevo3DFrame*>(m_window));

    const QString roof = QStringLiteral("Roof front");
    QPoint at;
    ASSERT_TRUE(m_view->ProjectSubsystem(roof, at));
    ASSERT_EQ(m_view->SubsystemAt(at), roof) << "the roof is in front from the first view point";
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(doc->GetSelection(), QStringList{roof});
    const std::vector<csShape*> shapes = doc->GetScene()->ShapesOf(roof);
    ASSERT_FALSE(shapes.empty());
    opPickVex* picker = m_view->GetEngine()->GetPicker();
    EXPECT_EQ(picker->getChildCount(), int(shapes.size()));
    EXPECT_NE(picker->GetHighlight(shapes.front()), nullptr) << "the panel is drawn highlighted";
    EXPECT_EQ(ProjectSelection(), m_model->GetShell(roof)) << "and selected in the project window";
    EXPECT_TRUE(m_window->GetTreePane()->FindSubsystem(roof)->isSelected());

    // Ctrl adds a panel; a click on nothing (a corner of the sky) clears the selection.
    const QString hood = QStringLiteral("Hood");
    ASSERT_TRUE(m_view->ProjectSubsystem(hood, at));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(doc->GetSelection(), (QStringList{roof, hood}));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(doc->GetSelection().isEmpty());
    EXPECT_EQ(picker->getChildCount(), 0);
    EXPECT_EQ(ProjectSelection(), nullptr) << "the project window lets the panel go too";
    EXPECT_FALSE(m_window->GetTreePane()->FindSubsystem(roof)->isSelected());

    // Selecting a shell in the project window selects and highlights it in 3D.
    CMElement* door = m_model->GetShell(QStringLiteral("Door front-L"));
    ASSERT_TRUE(m_frame->GetProjectWindow()->GetActiveTree()->SelectElement(door));
    EXPECT_EQ(doc->GetSelection(), QStringList{QStringLiteral("Door front-L")});
    EXPECT_NE(picker->GetHighlight(doc->GetScene()->ShapesOf(QStringLiteral("Door front-L")).front()), nullptr);
}

// A subsystem marked in the 3D window by a chooser, a table or a viewer of another model (Results >
// Cavity Power Contribution on the second model's tab) leaves the project window on that model;
// only a choice made in the 3D window itself takes it to the window's model.
TEST_F(Model3DWindowTest, OnlyAChoiceInTheWindowTakesTheProjectWindowToItsModel)
{
    CDockTreeWnd* project = m_frame->GetProjectWindow();
    ASSERT_GE(project->GetTabCount(), 2);
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    ASSERT_NE(sub, nullptr);
    project->SetActiveTab(1);
    sub->mdiArea()->setActiveSubWindow(nullptr);
    CRevo3DModelFrame::SelectInOpenFrame(QStringLiteral("Hood"));
    EXPECT_EQ(m_window->GetDocument()->GetSelection(), QStringList{QStringLiteral("Hood")});
    EXPECT_EQ(project->GetActiveTabIndex(), 1) << "the project window stays on the model worked on";

    sub->mdiArea()->setActiveSubWindow(sub);
    const QString roof = QStringLiteral("Roof front");
    QPoint at;
    ASSERT_TRUE(m_view->ProjectSubsystem(roof, at));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(project->GetActiveTabIndex(), 0) << "a click in the window shows its model";
    EXPECT_EQ(ProjectSelection(), m_model->GetShell(roof));
}

// The show/hide tree in a narrow pane still shows each name whole ("Wheelhouse front-L" was cut
// to "Wheelhouse f..."): the tree scrolls sideways instead.
TEST_F(Model3DWindowTest, TheTreeShowsEveryNameWhole)
{
    C3DModelTreeView2* tree = m_window->GetTreePane();
    tree->expandAll();
    tree->setFixedWidth(160);
    QApplication::processEvents();
    const int box = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree);
    int longNames = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString text = (*it)->text(0);
        const int advance = QFontMetrics((*it)->font(0)).horizontalAdvance(text);
        const QRect rect = tree->visualItemRect(*it);
        longNames += rect.left() + box + advance > tree->viewport()->width() ? 1 : 0;
        EXPECT_GE(rect.width(), advance + box) << text.toStdString();
    }
    EXPECT_GT(longNames, 0) << "names that reach past the pane's edge";
}

TEST_F(Model3DWindowTest, PictureShowsTheShadedCar)
{
    const QImage image = m_view->GrabImage();
    ASSERT_FALSE(image.isNull());
    const QString shot = QDir::current().filePath(QStringLiteral("revo-3d-frame.png"));
    ASSERT_TRUE(image.save(shot));
    std::printf("3D window picture: %s\n", qPrintable(shot));
    // Shading: the panels come out in many tones, and most of the picture's middle is car.
    QSet<QRgb> tones;
    int carPixels = 0, middlePixels = 0;
    const QRgb background = image.pixel(1, 1);
    for (int y = image.height() / 4; y < 3 * image.height() / 4; ++y) {
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x) {
            const QRgb p = image.pixel(x, y);
            tones.insert(p);
            ++middlePixels;
            if (p != background)
                ++carPixels;
        }
    }
    EXPECT_GT(tones.size(), 20);
    EXPECT_GT(carPixels, middlePixels / 3);
}

// The program's start image (--screenshot) grabs the main frame with the first model in its
// maximised 3D window: the car is in that picture, not an empty frame.
TEST_F(Model3DWindowTest, MainFrameImageShowsTheCar)
{
    ASSERT_TRUE(m_frame->ShowFirstModelIn3D());
    EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), m_window) << "the open window is reused";
    EXPECT_TRUE(m_window->parentWidget()->isMaximized());
    QTest::qWait(100);
    const QImage image = m_frame->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString shot = QDir::current().filePath(QStringLiteral("revo-main-frame-3d.png"));
    ASSERT_TRUE(image.save(shot));
    std::printf("main frame picture: %s\n", qPrintable(shot));
    // The 3D view's middle, in the main frame's coordinates, holds the shaded car.
    const QRect view(m_view->mapTo(m_frame, QPoint(0, 0)), m_view->size());
    QSet<QRgb> tones;
    for (int y = view.top() + view.height() / 4; y < view.bottom() - view.height() / 4; y += 2)
        for (int x = view.left() + view.width() / 4; x < view.right() - view.width() / 4; x += 2)
            tones.insert(image.pixel(x, y));
    EXPECT_GT(tones.size(), 20);

    // A document without models has nothing to show.
    m_app.CloseAllDocuments();
    EXPECT_FALSE(m_frame->ShowFirstModelIn3D());
}

TEST_F(Model3DWindowTest, CommandsAndPanelFollowTheWindow)
{
    CRevoCommandState state = m_frame->Commands().State();
    EXPECT_EQ(state.activeChild, CRevoCommandState::EChild::Model3D);
    EXPECT_TRUE(state.modelView2Open);
    EXPECT_TRUE(state.mouseOperationPanelOpen) << "the panel comes with the window";
    for (int id : {RevoCmd::ShowSelected, RevoCmd::HideSelected, RevoCmd::ToggleShow, RevoCmd::ShowShell,
                   RevoCmd::ShowCav, RevoCmd::MouseOperationPanel, RevoCmd::CopyImage})
        EXPECT_TRUE(CRevoCommandRules::IsEnabled(id, state)) << id;

    // The walking mode of the panel reaches the view; a new panel starts in the first mode again.
    CDlgMouseOpe* panel = GetMouseOpePanel();
    ASSERT_NE(panel, nullptr);
    // The panel belongs to the 3D window: no window of its own above every other window, it sits
    // in the top-right corner of the window's view and keeps it when the window changes size.
    EXPECT_FALSE(panel->isWindow()) << "a floating panel hid the windows above the 3D window";
    EXPECT_TRUE(m_window->isAncestorOf(panel));
    const auto expectInCorner = [&] {
        const QRect inWindow(panel->mapTo(m_window, QPoint(0, 0)), panel->size());
        const QRect view(m_view->mapTo(m_window, QPoint(0, 0)), m_view->size());
        EXPECT_EQ(inWindow.right(), view.right());
        EXPECT_EQ(inWindow.top(), view.top());
    };
    expectInCorner();
    QWidget* sub = m_window->parentWidget();
    sub->showNormal();
    sub->resize(sub->width() - 60, sub->height() - 20);
    QApplication::processEvents();
    expectInCorner();
    EXPECT_EQ(OpenMouseOpePanel(m_window), nullptr) << "one panel at a time";
    panel->GetModeButton(CDlgMouseOpe::kWalkMode)->click();
    EXPECT_EQ(m_view->GetEngine()->GetNavigationMode(), 1);
    m_frame->Commands().Execute(RevoCmd::MouseOperationPanel);
    EXPECT_EQ(GetMouseOpePanel(), nullptr);
    m_frame->Commands().Execute(RevoCmd::MouseOperationPanel);
    ASSERT_NE(GetMouseOpePanel(), nullptr);
    EXPECT_TRUE(GetMouseOpePanel()->GetModeButton(CDlgMouseOpe::kCentreMode)->isChecked());
    EXPECT_EQ(m_view->GetEngine()->GetNavigationMode(), 1) << "the view keeps its mode";

    // Hide the selected panel, show the cavities, toggle everything.
    C3DModelDoc2* doc = m_window->GetDocument();
    C3DModelScene* scene = doc->GetScene();
    doc->SetSelection({QStringLiteral("Hood")});
    m_frame->Commands().Execute(RevoCmd::HideSelected);
    EXPECT_FALSE(scene->IsSubsystemShown(QStringLiteral("Hood")));
    m_frame->Commands().Execute(RevoCmd::ShowCav);
    EXPECT_TRUE(scene->IsSubsystemShown(QStringLiteral("Cabin front")));
    EXPECT_EQ(m_window->GetTreePane()->GetCavityGroup()->checkState(0), Qt::Checked);
    m_frame->Commands().Execute(RevoCmd::ShowSelected);
    EXPECT_TRUE(scene->IsSubsystemShown(QStringLiteral("Hood")));

    // The same command opens the same window again; closing the document closes it.
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), m_window);
    m_app.CloseAllDocuments();
    QTRY_COMPARE(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    EXPECT_EQ(GetMouseOpePanel(), nullptr) << "the panel goes with its window";
}

TEST_F(Model3DWindowTest, CameraBlockThroughTheDocumentsAutomation)
{
    CAutoServer server;
    const QString path = server.Export(m_app.GetDocumentAutoObject(), QString());
    auto call = [&](const char* member, const QVariantList& args = {}) {
        return server.Invoke(path, QStringLiteral("c1"), QString::fromLatin1(member), DISPATCH_METHOD, args);
    };
    // The front view point, orthographic, then the block read back.
    EXPECT_TRUE(call("ViewPoint", {0}).toBool());
    EXPECT_TRUE(call("CameraType", {1}).toBool());
    const QList<double> before = call("GetCameraInfo").value<QList<double>>();
    ASSERT_EQ(before.size(), 18);
    EXPECT_EQ(before[17], 1.0);

    // A camera of the client's own: set and read back equal (the direction comes back
    // normalised, the orientation from eye, centre and up).
    QList<double> mine = before;
    const double eye[3] = {-4.0, 3.0, 2.5}, centre[3] = {2.0, 0.0, 0.8};
    for (int i = 0; i < 3; ++i) {
        mine[i] = eye[i];
        mine[6 + i] = centre[i];
        mine[3 + i] = i == 2 ? 1.0 : 0.0;
    }
    mine[13] = 40.0;
    mine[16] = 0.05;
    call("SetCameraViewpoint", {QVariant::fromValue(mine)});
    const QList<double> back = call("GetCameraInfo").value<QList<double>>();
    ASSERT_EQ(back.size(), 18);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17})
        EXPECT_NEAR(back[i], mine[i], 1e-5) << i;
    // And the same block set again changes nothing.
    call("SetCameraViewpoint", {QVariant::fromValue(back)});
    const QList<double> again = call("GetCameraInfo").value<QList<double>>();
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(again[i], back[i], 1e-5) << i;
    // The view looks where the block says: the roof's centre lies in the picture.
    QPoint at;
    EXPECT_TRUE(m_view->ProjectSubsystem(QStringLiteral("Roof front"), at));
    EXPECT_TRUE(m_view->rect().contains(at));

    // Orthographic size through its properties.
    server.Invoke(path, QStringLiteral("c1"), QStringLiteral("OrthoCameraWidth"), DISPATCH_PROPERTYPUT, {3.5});
    EXPECT_FLOAT_EQ(server.Invoke(path, QStringLiteral("c1"), QStringLiteral("OrthoCameraWidth"), DISPATCH_PROPERTYGET, {})
                        .toFloat(),
                    3.5f);
    EXPECT_FALSE(call("ViewPoint", {7}).toBool()) << "no such view point";

    // View point 3 looks from +x with z up.
    EXPECT_TRUE(call("ViewPoint", {3}).toBool());
    const QList<double> side = call("GetCameraInfo").value<QList<double>>();
    const double dx = side[0] - side[6], dy = side[1] - side[7], dz = side[2] - side[8];
    EXPECT_GT(dx, 0.0);
    EXPECT_NEAR(dy, 0.0, 1e-5);
    EXPECT_NEAR(dz, 0.0, 1e-5);
    EXPECT_EQ(side[5], 1.0);
}

TEST_F(Model3DWindowTest, CadFilesImportBesideTheModelAndTheNastranModelExports)
{
    auto write = [&](const char* name, const std::string& text) {
        QFile f(m_env.Path(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), qint64(text.size()));
        return f.fileName();
    };
    CZo3DCAD* cad = m_window->GetDocument()->GetScene()->GetCAD();
    EXPECT_TRUE(m_window->GetImportCADAction()->isEnabled());
    EXPECT_FALSE(m_window->GetExportNastranAction()->isEnabled()); // nothing to write yet

    // A plate of 4 x 3 elements, 10 mm each, at model scale 0.01: 4 m by 3 m beside the car.
    const QString plate = write("plate.bdf", CadFixtures::MakePlate(4, 3));
    ASSERT_TRUE(m_window->ImportCADFile(plate, 2, 0.01f, true));
    ASSERT_EQ(cad->GetCADCount(), 1);
    EXPECT_TRUE(m_window->GetExportNastranAction()->isEnabled());
    // The same file again is refused with the library's message; a broken one names its line.
    EXPECT_FALSE(m_window->ImportCADFile(plate, 2, 0.01f, true));
    const QString broken = write("broken.bdf", "GRID           1              0.      0.      0.\nGRID    two\n");
    EXPECT_FALSE(m_window->ImportCADFile(broken));
    ASSERT_EQ(m_env.messages.size(), 2);
    EXPECT_EQ(m_env.messages[0], QStringLiteral("The CAD file [plate.bdf] already imported."));
    EXPECT_TRUE(m_env.messages[1].contains(QLatin1String("broken.bdf, line 2"))) << m_env.messages[1].toStdString();
    EXPECT_EQ(cad->GetCADCount(), 1);

    // The plate's file and its group are in the show/hide tree: unticking the group hides it.
    C3DModelTreeView2* tree = m_window->GetTreePane();
    ASSERT_NE(tree->GetCADGroup(), nullptr);
    QTreeWidgetItem* plateItem = tree->FindCADItem(0, -1);
    ASSERT_NE(plateItem, nullptr);
    EXPECT_EQ(plateItem->text(0), QStringLiteral("plate.bdf"));
    QTreeWidgetItem* plateGroup = tree->FindCADItem(0, 0);
    ASSERT_NE(plateGroup, nullptr);
    EXPECT_EQ(plateGroup->text(0), cad->GetCAD(0)->GetGroup(0)->GetName());
    EXPECT_EQ(plateGroup->checkState(0), Qt::Checked);
    plateGroup->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(cad->GetCAD(0)->GetGroup(0)->IsVisible());
    plateGroup->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(cad->GetCAD(0)->GetGroup(0)->IsVisible());
    EXPECT_TRUE(m_app.GetDocument()->IsModified()) << "the Nastran model is kept with the document";

    // IGES curves: a line and an arc in millimetres, and a surface the reader passes over; the
    // import says what it read.
    const QString curves = write("curves.igs", CadFixtures::MakeIges({{110, 0, "0.,0.,0.,4000.,0.,0.;"},
                                                                     {100, 0, "0.,0.,0.,1000.,0.,0.,1000.;"},
                                                                     {128, 0, "1,1,1,1,0,0,1,0,0;"}}));
    ASSERT_TRUE(m_window->ImportCADFile(curves));
    ASSERT_EQ(cad->GetCADCount(), 2);
    ASSERT_EQ(m_env.messages.size(), 3);
    EXPECT_EQ(m_env.messages[2], QStringLiteral("curves.igs: 3 entities read; 2 curves drawn in 1 group.\n"
                                                "Not drawn: 1 surface or solid."));
    EXPECT_EQ(tree->GetCADGroup()->childCount(), 2);

    const QImage image = m_view->GrabImage();
    const QString shot = QDir::current().filePath(QStringLiteral("revo-3d-cad.png"));
    ASSERT_TRUE(image.save(shot));
    std::printf("3D window with CAD geometry: %s\n", qPrintable(shot));

    // The Nastran model written and read again: the same 12 elements.
    const QString out = m_env.Path(QStringLiteral("out.bdf"));
    ASSERT_TRUE(m_window->ExportNastranFile(out));
    csRef<CZo3DCAD> again = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(again->Import(out, CZo3DCAD::NASTRAN, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetGroupCount(), 1);
    EXPECT_EQ(static_cast<CNastranGroup*>(root->GetGroup(0))->GetEntity()->GetElementCount(), 12);

    // Cards without ENDDATA, one of a kind the reader passes over and a triangle whose third grid
    // point is in another file: imported, and the import says what it passed over.
    const QString body = write("body.bdf", "GRID           1              0.      0.      0.\n"
                                           "GRID           2             10.      0.      0.\n"
                                           "GRID           3             10.     10.      0.\n"
                                           "CTRIA3         1       1       1       2       3\n"
                                           "CTRIA3         2       1       1       2       9\n"
                                           "CBAR           3       1       1       2");
    ASSERT_TRUE(m_window->ImportCADFile(body, 2, 0.01f, true));
    EXPECT_EQ(cad->GetCADCount(), 3);
    ASSERT_EQ(m_env.messages.size(), 4);
    EXPECT_EQ(m_env.messages[3], QStringLiteral("body.bdf: 3 grid points and 2 shell elements read.\n"
                                                "Passed over (only grid points, shell elements, PSHELL and MAT1 are "
                                                "read): 1 CBAR.\n"
                                                "Not drawn: 1 element names grid points the file does not give (element 2 "
                                                "on line 5 names grid point 9)."));
}

// Import CAD File... pressed on the tool bar, the file picked and, for Nastran, the options
// accepted: the import's message says what became of every curve and card, a broken curve with
// its line, a file without shell elements as a warning, and one of a kind in the singular.
TEST_F(Model3DWindowTest, ImportReportsNameBrokenCurvesMissingShellsAndCountInTheSingular)
{
    auto write = [&](const char* name, const std::string& text) {
        QFile f(m_env.Path(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), qint64(text.size()));
        return f.fileName();
    };
    const std::string broken = CadFixtures::MakeIges({{110, 0, "0.,0.,0.,1.,1.,1.;"}, {110, 0, "0.,0.,x,1.,1.,1.;"}});
    const struct {
        QString path;
        QString says;
        unsigned icon;
    } cases[] = {
        {write("broken.igs", broken),
         QStringLiteral("broken.igs: 2 entities read; 1 curve drawn in 1 group.\n"
                        "Passed over as broken: 1 curve (directory line: what is wrong).\n"
                        "line %1: entity 110: parameter 3 (\"x\") is not a number")
             .arg(CadFixtures::LineOf(broken, "D0000003")),
         IRevoUserInteraction::kIconInformation},
        {write("grids.bdf", "GRID           1              0.      0.      0.\n"
                            "GRID           2             10.      0.      0.\n"
                            "CBAR           3       1       1       2\n"),
         QStringLiteral("grids.bdf: 2 grid points and 0 shell elements read.\n"
                        "The file holds no shell element (CQUAD4, CQUADR, CTRIA3, CTRIAR, CTRIA6): no surface is drawn.\n"
                        "Passed over (only grid points, shell elements, PSHELL and MAT1 are read): 1 CBAR."),
         IRevoUserInteraction::kIconWarning},
        {write("point.bdf", "GRID           1              0.      0.      0.\n"),
         QStringLiteral("point.bdf: 1 grid point and 0 shell elements read.\n"
                        "The file holds no shell element (CQUAD4, CQUADR, CTRIA3, CTRIAR, CTRIA6): no surface is drawn."),
         IRevoUserInteraction::kIconWarning},
        {write("one.bdf", "GRID           1              0.      0.      0.\n"
                          "GRID           2             10.      0.      0.\n"
                          "CTRIA3         1       1       1       2       9\n"),
         QStringLiteral("one.bdf: 2 grid points and 1 shell element read.\n"
                        "Not drawn: 1 element names grid points the file does not give (element 1 on line 3 names "
                        "grid point 9)."),
         IRevoUserInteraction::kIconInformation},
    };
    struct Shown {
        QString text;
        unsigned flags;
    };
    std::vector<Shown> shown;
    CRevoDialogMessages::SetHandler([&](QWidget*, const QString& text, unsigned flags) {
        shown.push_back({text, flags});
        return 1;
    });
    CZo3DCAD* cad = m_window->GetDocument()->GetScene()->GetCAD();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        shown.clear();
        const int before = cad->GetCADCount();
        const QStringList dialogs = RunAnswering([&] { m_window->GetImportCADAction()->trigger(); },
                                                 [&](QDialog* dialog) {
                                                     if (auto* files = qobject_cast<QFileDialog*>(dialog))
                                                         files->selectFile(c.path);
                                                     dialog->accept();
                                                 });
        EXPECT_EQ(dialogs.front(), QStringLiteral("QFileDialog"));
        EXPECT_EQ(cad->GetCADCount(), before + 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), c.says.toStdString());
        EXPECT_EQ(shown[0].flags & 0xF0, c.icon);
    }
}

TEST_F(Model3DWindowTest, AnImportedNastranModelComesBackWithTheWindowAndTheSavedDocument)
{
    QFile f(m_env.Path(QStringLiteral("box.bdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CadFixtures::MakeBox().c_str());
    f.close();
    ASSERT_TRUE(m_window->ImportCADFile(f.fileName(), 2, 0.01f, true));
    const int groups = m_window->GetDocument()->GetScene()->GetCAD()->GetCAD(0)->GetGroupCount();
    ASSERT_GE(groups, 2);
    m_window->GetTreePane()->FindCADItem(0, 1)->setCheckState(0, Qt::Unchecked);

    auto expectBox = [&](const char* when) {
        CRevo3DModelFrame* window = CRevo3DModelFrame::GetOpenFrame();
        ASSERT_NE(window, nullptr) << when;
        CZo3DCAD* cad = window->GetDocument()->GetScene()->GetCAD();
        ASSERT_EQ(cad->GetCADCount(), 1) << when;
        EXPECT_EQ(cad->GetCAD(0)->GetName(), QStringLiteral("box.bdf")) << when;
        ASSERT_EQ(cad->GetCAD(0)->GetGroupCount(), groups) << when;
        EXPECT_FALSE(cad->GetCAD(0)->GetGroup(1)->IsVisible()) << when;
        QTreeWidgetItem* item = window->GetTreePane()->FindCADItem(0, 1);
        ASSERT_NE(item, nullptr) << when;
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << when;
        EXPECT_TRUE(window->GetExportNastranAction()->isEnabled()) << when;
    };

    // The window closed and opened again.
    delete m_window->parentWidget(); // the window's MDI child
    ASSERT_EQ(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    expectBox("reopened window");

    // The document saved, closed and opened again.
    const QString saved = m_env.Path(QStringLiteral("with-cad.revo"));
    ASSERT_TRUE(m_app.GetDocument()->DoSave(saved));
    m_app.CloseAllDocuments();
    QTRY_COMPARE(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    ASSERT_NE(m_app.OpenDocumentFile(saved), nullptr);
    m_frame->GetProjectWindow()->SetActiveTab(0);
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    expectBox("reopened document");
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}

// Beside the model: the axes are shown from the start and hidden by their toggle, the pointer
// sits on the last selected subsystem, the section plane slides across the model along the
// chosen axis without taking clicks from the model behind it, and the pick wires join each
// selected subsystem to the one selected before it. The window's picture with the axes and the
// plane is left in the build folder.
TEST_F(Model3DWindowTest, AxesPointerSectionPlaneAndPickWires)
{
    C3DModelDoc2* doc = m_window->GetDocument();
    CZo3DAxes* axes = m_view->GetAxes();
    CZo3DPointer* pointer = m_view->GetPointer();
    CZo3DXSFace* plane = m_view->GetSectionFace();
    CZo3DWireSet* wires = m_view->GetWireSet();
    ASSERT_TRUE(axes && pointer && plane && wires);
    EXPECT_TRUE(axes->IsVisible());
    EXPECT_TRUE(m_window->GetAxesAction()->isChecked());
    EXPECT_FALSE(pointer->IsVisible());
    EXPECT_FALSE(plane->IsVisible());

    // The axes toggle changes the picture and back.
    const QImage withAxes = m_view->GrabImage();
    m_window->GetAxesAction()->trigger();
    EXPECT_FALSE(axes->IsVisible());
    QTest::qWait(20);
    EXPECT_NE(m_view->GrabImage(), withAxes);
    m_window->GetAxesAction()->trigger();
    EXPECT_TRUE(axes->IsVisible());

    // The plane: its place follows the axis and the slider across the model's extent, and
    // moving the slider shows it.
    csSphereBound bound;
    doc->GetScene()->getSphereBound(bound);
    QTest::qWait(20);
    const QImage withoutPlane = m_view->GrabImage();
    struct Place {
        int axis;
        int slider;
        float position;
    };
    for (const Place& p : {Place{2, 100, bound.center[2] + bound.radius}, Place{0, 0, bound.center[0] - bound.radius},
                           Place{1, 50, bound.center[1]}}) {
        m_window->GetSectionAxisBox()->setCurrentIndex(p.axis);
        m_window->GetSectionSlider()->setValue(p.slider);
        EXPECT_EQ(m_view->GetSectionAxis(), p.axis);
        EXPECT_NEAR(m_view->GetSectionPosition(), p.position, 1e-3f * bound.radius) << p.axis << " " << p.slider;
    }
    EXPECT_FALSE(plane->IsVisible()) << "placing alone does not show it";
    emit m_window->GetSectionSlider()->sliderMoved(50);
    EXPECT_TRUE(m_window->GetSectionAction()->isChecked());
    EXPECT_TRUE(plane->IsVisible());
    QTest::qWait(20);
    const QImage withPlane = m_view->GrabImage();
    EXPECT_NE(withPlane, withoutPlane);
    const QString shot = QDir::current().filePath(QStringLiteral("revo-3d-axes-section-plane.png"));
    ASSERT_TRUE(withPlane.save(shot));
    std::printf("3D window with axes and section plane: %s\n", qPrintable(shot));

    // A plane above the car lies in front of the roof: a click there still picks the roof.
    m_window->GetSectionAxisBox()->setCurrentIndex(2);
    m_window->GetSectionSlider()->setValue(100);
    const QString roof = QStringLiteral("Roof front");
    const QString hood = QStringLiteral("Hood");
    QPoint at;
    ASSERT_TRUE(m_view->ProjectSubsystem(roof, at));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(doc->GetSelection(), QStringList{roof});
    EXPECT_EQ(wires->GetWireCount(), m_view->GetEngine()->GetPicker()->getChildCount() - 1);

    // Pointer on the last selected subsystem; hidden again without a selection.
    m_window->GetPointerAction()->trigger();
    EXPECT_TRUE(pointer->IsVisible());
    ASSERT_TRUE(m_view->ProjectSubsystem(hood, at));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_EQ(doc->GetSelection(), (QStringList{roof, hood}));
    csVec3f centre, marked;
    ASSERT_TRUE(doc->GetScene()->GetCenter(hood, centre));
    pointer->GetCenter(marked);
    EXPECT_EQ(marked, centre);

    // Wires join consecutive picks: the roof's last shape to the hood's first among them.
    opPickVex* picker = m_view->GetEngine()->GetPicker();
    const int picks = picker->getChildCount();
    ASSERT_GE(picks, 2);
    EXPECT_TRUE(wires->IsVisible());
    EXPECT_EQ(wires->GetWireCount(), picks - 1);
    const csNode* lastRoof = doc->GetScene()->ShapesOf(roof).back();
    const csNode* firstHood = doc->GetScene()->ShapesOf(hood).front();
    bool joined = false;
    for (int i = 0; i < wires->GetWireCount(); ++i)
        joined = joined || wires->GetWire(i)->Joins(lastRoof, firstHood);
    EXPECT_TRUE(joined);
    m_window->GetWiresAction()->trigger();
    EXPECT_FALSE(wires->IsVisible());
    m_window->GetWiresAction()->trigger();

    // Dropping the roof leaves the hood's own wires only; nothing selected, nothing joined.
    ASSERT_TRUE(m_view->ProjectSubsystem(roof, at));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(doc->GetSelection(), QStringList{hood});
    EXPECT_EQ(wires->GetWireCount(), int(doc->GetScene()->ShapesOf(hood).size()) - 1);
    doc->SetSelection({});
    EXPECT_EQ(wires->GetWireCount(), 0);
    EXPECT_FALSE(pointer->IsVisible());
}

// Every close of the 3D window and its panel: the panel's Close, the window's title-bar close;
// the program goes on and opens both again.
TEST_F(Model3DWindowTest, EveryCloseOfTheWindowAndItsPanelLeavesTheProgramRunning)
{
    CDlgMouseOpe* panel = GetMouseOpePanel();
    ASSERT_NE(panel, nullptr);
    panel->GetCancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetMouseOpePanel(), nullptr);
    EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), m_window) << "the panel's Close leaves its window";
    m_frame->Commands().Execute(RevoCmd::MouseOperationPanel);
    ASSERT_NE(GetMouseOpePanel(), nullptr);

    auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    ASSERT_NE(sub, nullptr);
    SeaWindowCloses::PressTitleClose(sub);
    QTRY_COMPARE(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    EXPECT_EQ(GetMouseOpePanel(), nullptr) << "the panel goes with its window";

    ASSERT_NE(m_app.GetDocument(), nullptr);
    m_frame->Commands().Execute(RevoCmd::Open3DModel);
    ASSERT_NE(CRevo3DModelFrame::GetOpenFrame(), nullptr);
    EXPECT_NE(GetMouseOpePanel(), nullptr);
}

// The FEM transfer bar and its area-density dialog offscreen: the dialog's grid and read-back
// (within 1 % left alone, a model change saving the previous model's edits, a value not above 0
// refused and kept), the bar's three steps opening the stiffness ratios and the "Delta VVL [dB]"
// graph through the application's routing, a density change dropping the old results, and
// images of both windows in the build folder.
#include "analyses/ui/CDlgPlateDensity.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "analyses/ui/MirelWindows.h"

#include "analyses/CFemCalc.h"
#include "analyses/FemTransferHooks.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "framework/ui/CColorButton.h"
#include "gfx/COctaveManager.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloResultDoc.h"
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/IZoFrame.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// A window-less frame that keeps what the routing asked for.
class RecordingFrame : public IZoFrame {
public:
    // Holds the document by reference, so the frame must not be used after its document is gone.
    explicit RecordingFrame(CZoDocument& doc) : m_doc(doc) {}
    CZoDocument* GetDocument() const override { return &m_doc; }
    QString GetViewClass() const override { return QStringLiteral("CEtlGraphView"); }
    void SetCaption(const QString&) override {}
    void InitialUpdate(bool) override {}
    void Activate() override {}
    // The frame deletes itself here, so it has to be made with new and not touched after closing.
    void CloseFrame() override { delete this; }

private:
    CZoDocument& m_doc;
};

// Two FEM models, each with the structural SYSTEM "Body" over two steel panels, Roof (1.2 m^2)
// and Floor (0.8 m^2), with its ETL and the two transmission decays.
class FemTransferTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    // The fixture is its own document context and user interaction, so the code under test finds
    // this project and sends its messages to the list below.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Settings go into the temporary folder, which keeps the test from reading or changing the
        // user's own.
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        // The project already has one model, named Default, so this one becomes number 2.
        project.GetOrAddModel(QStringLiteral("Fennic B"));
        // Models count from 1, which is why the systems array has three places and leaves place 0
        // null.
        for (int m = 1; m <= 2; ++m) {
            CHarloModelData* model = project.GetModel(m);
            model->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
            for (const char* name : {"Roof", "Floor"}) {
                auto* s = new TAG_SUBSYSTEM;
                s->strName = QString::fromLatin1(name);
                s->dArea = name == QByteArray("Roof") ? 1.2 : 0.8;
                model->GetSubsystemList(1).Add(s);
            }
            auto* group = new TAG_PARTSGROUP;
            group->strName = QStringLiteral("Body");
            // The plates are positions in the panel list filled just above: 0 is Roof, 1 is Floor.
            group->plates = {0, 1};
            model->GetPartsGroupList(1).Add(group);
            for (const char* name : {"Cabin", "Engine"}) {
                auto* c = new TAG_SUBSYSTEM;
                c->strName = QString::fromLatin1(name);
                model->GetSubsystemList(2).Add(c);
            }
            model->EnsureSystemGroups();
            // Position 0 in the second list, which is Cabin.
            model->SetTargetCavity(0);
            auto* system = static_cast<CHarloSystem*>(
                model->GetSystemGroup(kHarloKindStructural)->AddSystem(QStringLiteral("Body"), 1));
            system->AddPanel(0);
            model->GetNameList(5)->Add(QStringLiteral("Body"));
            for (int i = 0; i < 2; ++i) {
                PLATEPROP p;
                p.dThickness = p.dThickness2 = 0.0008;
                p.dDensity = 7800.0;
                // 7800 times 0.0008 gives 6.24 kg/m^2, the figure the dialog test expects as
                // 6.240.
                p.dAreaDensity = p.dDensity * p.dThickness;
                model->GetPlateProps().Add(p);
            }
            const COctaveManager* bands = model->GetOctaveManager();
            CZoFunc* etl = system->GetOrAddSystemEtl(true, bands);
            // Both decays are children of the ETL and have one value per band of it.
            auto* base = new CZoFunc(QStringLiteral("Transmission Decay[Base]"), etl->GetDataCount(), etl, 0);
            auto* now = new CZoFunc(QStringLiteral("Transmission Decay"), etl->GetDataCount(), etl, 0);
            // The two curves lie 2 dB apart in every band, so a level difference made from them is
            // 2.0 wherever it is read, as long as the densities are unchanged.
            for (int i = 0; i < etl->GetDataCount(); ++i) {
                base->DataValue(i) = 10.0 + i;
                now->DataValue(i) = 12.0 + i;
            }
            system->GetOrAddPartsEtl(bands, 0);
            systems[m] = system;
        }
        m_prevUi = SetHarloUserInteraction(this);
        // The bar gets its calculation from here, working on this project with fixed readers, so
        // no outside program has to supply plate data or materials.
        CDlgWizTransferToFem::SetCalcMaker([this] {
            auto calc = std::make_unique<CFemCalc>(&project);
            // Counts its calls so that the tests can prove that it is not asked; false reports
            // that nothing was read.
            calc->SetDensityReader([this](CHarloModelData&, const QString&, double*, double*) {
                ++densityReads; // every model here has its plate data already
                return false;
            });
            // Both models get the same material, with one modulus for each band, so only the
            // densities can make their results differ.
            calc->SetMaterialReader([](CHarloModelData&, const QString&, int bands, FemPlateMaterial* m) {
                m->youngs = 2.1e11;
                m->youngsByBand.assign(size_t(bands), 2.1e11);
                m->poisson = 0.3;
                m->perimeter = 4.4;
                return true;
            });
            return calc;
        });
        models.Add(1);
        models.Add(2);
    }
    // The calculation maker captures the fixture and must be taken out before the fixture dies;
    // the same goes for a density dialog set by a test.
    void TearDown() override
    {
        CDlgWizTransferToFem::SetCalcMaker(nullptr);
        CDlgWizTransferToFem::SetDensityDialog(nullptr);
        SetHarloUserInteraction(m_prevUi);
        CSettingsStore::SetRootPath(QString());
    }
    /// The document context is bound after the application, which installs its own.
    void Bind() { m_prevDoc = SetCurrentHarloDocument(this); }
    // Puts back the context that Bind replaced, so each Bind needs its Unbind before the fixture,
    // or an application made in between, goes away.
    void Unbind() { SetCurrentHarloDocument(m_prevDoc); }

    // The interface wants a changeable project from a const method, hence the cast; the member
    // itself is not const.
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    // Every question is answered with Yes, so no test stops at a prompt.
    Answer AskYesNo(const QString&) override { return Answer::Yes; }

    // Looks the function up anew at each call, so it gives null before the ratios are calculated
    // and again after they have been dropped.
    CZoVecFunc* Ratio(int m) const { return dynamic_cast<CZoVecFunc*>(systems[m]->GetPartsEtl(0)->FindOneChild(38)); }

    QTemporaryDir m_dir;
    CHarloProject project{true};
    CHarloSystem* systems[3] = {};
    CZoArray<int> models;
    QStringList shown;
    int densityReads = 0;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

// The dialog writes into the plate records of the project, so the checks read those records and
// not just the grid.
TEST_F(FemTransferTest, AreaDensityDialogEditsThePlateRecords)
{
    Bind();
    {
        CDlgPlateDensity dialog(QStringLiteral("Body"), models);
        ASSERT_EQ(dialog.GetModelCombo()->count(), 2);
        EXPECT_EQ(dialog.GetModelCombo()->itemText(1), QStringLiteral("Fennic B"));
        QTableWidget* grid = dialog.GetGrid();
        // One heading row and two panels; row 0 is the heading, so Roof is in row 1 and Floor in
        // row 2.
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->columnSpan(0, 3), 2);
        const QStringList first = {QStringLiteral("0"), QStringLiteral("Roof"), QStringLiteral("0.0008000"),
                                   QStringLiteral("6.240"), QStringLiteral("6.240")};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(grid->item(1, c)->text(), first[c]) << c;
        // Column 4 is where a new density is typed; column 3 beside it shows the stored one and is
        // locked.
        EXPECT_TRUE(grid->item(1, 4)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(grid->item(1, 3)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(dialog.TableText().startsWith(
            QStringLiteral("No.\tPanel Name\tThickness [m]\tArea Density [kg/m^2]\t\n0\tRoof\t0.0008000\t")));

        // Within 1 % stays; double is taken. Changing the model saves these edits first.
        grid->item(1, 4)->setText(QStringLiteral("6.28"));
        grid->item(2, 4)->setText(QStringLiteral("12.48"));
        dialog.show();
        dialog.GetModelCombo()->setCurrentIndex(1);
        // The grid already shows the second model here, while the edits must have landed in the
        // first.
        EXPECT_DOUBLE_EQ(project.GetModel(1)->GetPlateProps()[0].dAreaDensity, 6.24);
        EXPECT_DOUBLE_EQ(project.GetModel(1)->GetPlateProps()[1].dAreaDensity, 12.48);
        EXPECT_TRUE(dialog.IsChanged());
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(SEA_BINARY_DIR "/area-density-dialog.png")));

        // A density that is not above 0 (or no number) is refused and the stored one shown again.
        for (const char* typed : {"0", "abc"}) {
            // These go into the second model's grid, whose Roof still has 6.24.
            grid->item(1, 4)->setText(QLatin1String(typed));
            shown.clear();
            dialog.ReadBack();
            // One message that names the panel, and the cell back at its stored value, so a
            // refused entry cannot be read again later.
            ASSERT_EQ(shown.size(), 1) << typed;
            EXPECT_TRUE(shown[0].contains(QStringLiteral("[Roof]"))) << shown[0].toStdString();
            EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("6.240"));
        }
        // "X" reads the grid back as well.
        grid->item(1, 4)->setText(QStringLiteral("3.12"));
        dialog.accept();
    }
    // Half of 6.24, stored in model 2, the one shown when the dialog was accepted.
    EXPECT_DOUBLE_EQ(project.GetModel(2)->GetPlateProps()[0].dAreaDensity, 3.12);
    Unbind();
}

// Runs the three steps against a real application, with the stiffness window as registered and a
// recording frame in place of the graph window.
TEST_F(FemTransferTest, BarStepsOpenTheirResults)
{
    {
        CHarloWinApp app;
        // The factories have to be in place before the main frame is made.
        RegisterMirelWindows(app);
        app.SetResultDocumentFactory(CHarloApp::kEtlGraph, [] { return std::make_unique<CHarloResultDoc>(); });
        app.SetFrameFactory(CHarloApp::kEtlGraph,
                            [](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* { return new RecordingFrame(doc); });
        ASSERT_TRUE(app.CreateMainFrame());
        // Has to come after the application is constructed, or its own context would replace this
        // one.
        Bind();
        ASSERT_TRUE(FemTransferHooks().openBar);

        // No FEM model: every step does nothing.
        FemTransferHooks().openBar(models, CZoArray<int>(), QStringLiteral("Body"), app.GetMainFrame());
        CDlgWizTransferToFem* bar = CDlgWizTransferToFem::Current();
        ASSERT_TRUE(bar);
        EXPECT_EQ(densityReads, 0) << "models with plate data are not imported again";
        bar->OnCommand(CDlgWizTransferToFem::kStiffness);
        EXPECT_EQ(Ratio(1), nullptr);

        FemTransferHooks().openBar(models, models, QStringLiteral("Body"), app.GetMainFrame());
        // Bars are removed by deferred deletion, and no event loop runs here, so the pending
        // deletions are carried out by hand before the current bar is asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bar = CDlgWizTransferToFem::Current();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->Button(CDlgWizTransferToFem::kStiffness)->GetFaceColor(), QColor(158, 160, 238));
        EXPECT_EQ(bar->Button(CDlgWizTransferToFem::kStiffness)->text(), QStringLiteral("Calculate\nEquivalent Stiffness"));
        EXPECT_TRUE(bar->grab().save(QStringLiteral(SEA_BINARY_DIR "/fem-transfer-bar.png")));

        // Equivalent stiffness: ratio 1 everywhere for unchanged densities, shown in the window.
        bar->OnCommand(CDlgWizTransferToFem::kStiffness);
        ASSERT_TRUE(Ratio(1));
        ASSERT_TRUE(Ratio(2));
        // Any band and panel would do: with densities as they were, the stiffness needs no
        // correction.
        EXPECT_DOUBLE_EQ(Ratio(1)->DataValue(3, 1), 1.0);
        auto* ratios = dynamic_cast<CHarloResultDoc*>(app.GetTemplateDocument(CHarloApp::kStiffnessRatio));
        ASSERT_TRUE(ratios);
        ASSERT_EQ(ratios->GetRouteData().elements.size(), 2u);
        // The routed elements follow the order of the models, so index 1 belongs to model 2.
        EXPECT_EQ(ratios->GetRouteData().elements[1].Get(), Ratio(2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CDlgWizTransferToFem::Current(), nullptr) << "the step closes the bar";

        // A density change drops the results made with the old densities.
        bar = CDlgWizTransferToFem::Show(models, models, QStringLiteral("Body"), app.GetMainFrame());
        // Stands in for the dialog: it doubles both densities of model 1, from 6.24 to 12.48, and
        // returns true to report a change.
        CDlgWizTransferToFem::SetDensityDialog([this](const QString& system, const CZoArray<int>& fem, QWidget*) {
            EXPECT_EQ(system, QStringLiteral("Body"));
            EXPECT_EQ(fem.GetSize(), 2);
            project.GetModel(1)->GetPlateProps()[0].dAreaDensity *= 2.0;
            project.GetModel(1)->GetPlateProps()[1].dAreaDensity *= 2.0;
            return true;
        });
        bar->OnCommand(CDlgWizTransferToFem::kAreaDensity);
        EXPECT_EQ(Ratio(1), nullptr);
        // Model 2 loses its ratios as well, although its densities were not touched.
        EXPECT_EQ(Ratio(2), nullptr);
        ASSERT_EQ(CDlgWizTransferToFem::Current(), bar) << "the density step keeps the bar";

        // Vibration velocity level: "dVVL" per model in the ETL graph, the doubled densities
        // 3 dB lower than the unchanged model.
        bar->OnCommand(CDlgWizTransferToFem::kVelocityLevel);
        auto* graph = dynamic_cast<CHarloResultDoc*>(app.GetTemplateDocument(CHarloApp::kEtlGraph));
        ASSERT_TRUE(graph);
        const CHarloRouteData& d = graph->GetRouteData();
        // The title, names and elements are read from the routed data, since the recording frame
        // draws nothing.
        EXPECT_EQ(d.title, QStringLiteral("Delta VVL [dB]"));
        EXPECT_EQ(d.subtitle, QString());
        EXPECT_EQ(d.names, QStringList({QStringLiteral("Default"), QStringLiteral("Fennic B")}));
        ASSERT_EQ(d.elements.size(), 2u);
        auto* dvvl1 = dynamic_cast<CZoFunc*>(d.elements[0].Get());
        auto* dvvl2 = dynamic_cast<CZoFunc*>(d.elements[1].Get());
        ASSERT_TRUE(dvvl1 && dvvl2);
        EXPECT_EQ(dvvl1->GetName(), QStringLiteral("dVVL"));
        // Model 2 is unchanged, so its value is the bare gap between the decays, 12 minus 10.
        EXPECT_DOUBLE_EQ(dvvl2->DataValue(0), 2.0);
        // Doubled density takes off 10 log10(2), about 3.01 dB, which leaves about -1.01.
        EXPECT_NEAR(dvvl1->DataValue(0), 2.0 - 10.0 * std::log10(2.0), 1e-12);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CDlgWizTransferToFem::Current(), nullptr);
        // Done while the application still lives, as its context is the one being put back.
        Unbind();
    }
    EXPECT_EQ(densityReads, 0);
}

// Set As Default moves the models under an open bar: its steps go on working on the models it
// was opened for, handed at the places they stand now.
TEST_F(FemTransferTest, BarFollowsItsModelsThroughSetAsDefault)
{
    // No application is made here; the bar needs only the document context and the calculation
    // maker.
    Bind();
    CZoArray<int> fennic;
    fennic.Add(2);
    CDlgWizTransferToFem* bar = CDlgWizTransferToFem::Show(fennic, fennic, QStringLiteral("Body"), nullptr);
    // Fennic B moves from place 2 to place 1 while the bar is open.
    project.SwapModels(2, 1);
    QStringList asked;
    CDlgWizTransferToFem::SetDensityDialog([this, &asked](const QString&, const CZoArray<int>& fem, QWidget*) {
        // The name is looked up by the place the bar hands over: a bar that had kept the number 2
        // would give Default.
        for (int i = 0; i < fem.GetSize(); ++i)
            asked << (project.GetModel(fem[i]) ? project.GetModel(fem[i])->GetName() : QString());
        // False means that no density was changed.
        return false;
    });
    bar->OnCommand(CDlgWizTransferToFem::kAreaDensity);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Fennic B")});
    bar->close();
    // The bar has to be gone before the fixture takes back what it works with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the models back in the order SetUp made.
    project.SwapModels(2, 1);
    Unbind();
}

} // namespace

// The flat-sample specification window offscreen: the layer grid of the main worksheet with
// its ID, material, type and thickness cells (a locked part hides its material, thin layers in
// scientific notation), a new case from the ticked rows (a tick without thickness is dropped),
// moving rows, case tabs rebuilt after a deletion (FS01, FS03, then FS02 between them), the
// bars following the tab, the note stored, and an image of the window in the build folder.
#include "analyses/ui/CFlatSampleWindow.h"

#include "core/CFlatSampleData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloResultDoc.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class FlatSampleWindowTest : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // No sibling is installed here: case files cannot be made.
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_prevDoc = SetCurrentHarloDocument(this);
        m_prevUi = SetHarloUserInteraction(this);
        auto* locked = new CTakPart(system.GetOrAddPartsGroup());
        locked->SetPart(QStringLiteral("[3]130"), QStringLiteral("Carpet"));
        locked->SetLockNumber(2);
        holder = new CMirelData(QStringLiteral("[120]Dash Silencer"), 10, system.GetOrAddMirelData());
        auto flat = std::make_unique<CFlatSampleData>(QStringLiteral("120"), QStringLiteral("Dash Silencer"),
                                                      QStringLiteral("Dash"), QStringLiteral("Car"),
                                                      QStringLiteral("Front"));
        const struct {
            const char* part;
            const char* material;
            const char* type;
            const char* name1;
            double thickness;
            const char* sheet;
        } layers[] = {{"[7]120", "M1", "Felt", "Felt A", 5.0, "Dash"},
                      {"120", "M2", "Foam", "Foam B", 0.05, "Dash"},
                      {"[9]130", "12", "Heavy", "Mass", 2.0, "Dash"},
                      {"120", "M3", "Felt", "Other", 1.0, "Floor"}};
        for (const auto& l : layers) {
            CFlatSampleData::CLayer layer;
            layer.partNo = QString::fromLatin1(l.part);
            layer.materialNo = QString::fromLatin1(l.material);
            layer.type = QString::fromLatin1(l.type);
            layer.materialName1 = QString::fromLatin1(l.name1);
            layer.thickness = l.thickness;
            layer.worksheetPart = QString::fromLatin1(l.sheet);
            flat->AddLayer(layer);
        }
        data = flat.get();
        holder->SetFlatSample(std::move(flat));
        for (int i = 0; i < 3; ++i)
            data->AddCase({0, 1}, {1.0 + i, 0.5});
        doc.RouteData().elements = {holder};
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_prevUi);
        SetCurrentHarloDocument(m_prevDoc);
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override { shown << text; }
    Answer AskYesNo(const QString& text) override
    {
        asked << text;
        return Answer::Yes;
    }
    QStringList TabNames(const CFlatSampleWindow& w) const
    {
        QStringList names;
        for (int i = 0; i < w.GetTabs()->count(); ++i)
            names << w.GetTabs()->tabText(i);
        return names;
    }

    QTemporaryDir m_dir;
    CHarloProject project{true};
    CHarloSystem system{QStringLiteral("Front"), 2, nullptr};
    CMirelData* holder = nullptr;
    CFlatSampleData* data = nullptr;
    CHarloResultDoc doc;
    QStringList shown;
    QStringList asked;

private:
    IHarloDocumentContext* m_prevDoc = nullptr;
    IHarloUserInteraction* m_prevUi = nullptr;
};

TEST_F(FlatSampleWindowTest, GridsTabsCasesAndImage)
{
    CFlatSampleWindow window(&doc);
    window.resize(760, 420);
    QTableWidget* grid = window.GetLayerGrid();
    ASSERT_EQ(grid->rowCount(), 3) << "the main worksheet's layers only";
    // (row, ID, material, type, thickness)
    const char* const rows[3][4] = {{"1", "Felt A", "Felt", "5.00"},
                                    {"2", "Foam B", "Foam", "0.0500"},
                                    {"3", "Material 12/(Locked)", "", "2.00"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->item(r, 0)->text(), QLatin1String(rows[r][0])) << r;
        EXPECT_EQ(grid->item(r, 2)->text(), QLatin1String(rows[r][1])) << r;
        EXPECT_EQ(grid->item(r, 3)->text(), QLatin1String(rows[r][2])) << r;
        EXPECT_EQ(grid->item(r, 4)->text(), QLatin1String(rows[r][3])) << r;
    }
    EXPECT_EQ(TabNames(window), QStringList({"Case", "FS01", "FS02", "FS03"}));
    EXPECT_TRUE(window.GetLayerBar()->isVisibleTo(&window));
    EXPECT_FALSE(window.GetCaseBar()->isVisibleTo(&window));

    // Moving: nothing above the first row; down swaps the first two rows of the stack.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 4), true);
    window.OnCommand(CFlatSampleWindow::kMoveUp);
    EXPECT_EQ(window.GetRows(), (std::vector<int>{0, 1, 2}));
    window.OnCommand(CFlatSampleWindow::kMoveDown);
    EXPECT_EQ(window.GetRows(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(data->GetLayer(0).materialNo, QStringLiteral("M1")) << "the data's layers keep their order";

    // Delete the second of three cases: the tabs are FS01 and FS03 with cases 0 and 1.
    window.GetTabs()->setCurrentIndex(2);
    EXPECT_TRUE(window.GetCaseBar()->isVisibleTo(&window));
    EXPECT_FALSE(window.GetLayerBar()->isVisibleTo(&window));
    window.OnCommand(CFlatSampleWindow::kDeleteCase);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Are you sure you would like to delete it?\n[FS02]"));
    EXPECT_EQ(TabNames(window), QStringList({"Case", "FS01", "FS03"}));
    EXPECT_EQ(window.GetCaseIndex(2), 1);

    // Rows 0 and 1 ticked, row 1 without thickness: only row 0 (layer 1) makes the new case
    // FS02. No sibling makes its file: said, the case stays and gets its tab at the next rebuild.
    window.SetTick(0, true);
    window.SetTick(1, true);
    grid->item(0, 4)->setText(QStringLiteral("3.5"));
    grid->item(1, 4)->setText(QString());
    window.OnCommand(CFlatSampleWindow::kAddNewCase);
    EXPECT_TRUE(window.IsTicked(0));
    EXPECT_FALSE(window.IsTicked(1)) << "a tick without thickness is dropped";
    ASSERT_EQ(data->GetCaseCount(), 3);
    EXPECT_EQ(data->GetCase(1)->name, QStringLiteral("FS02"));
    EXPECT_EQ(data->GetCase(1)->layers, std::vector<int>{1});
    EXPECT_EQ(data->GetCase(1)->thicknesses, std::vector<double>{3.5});
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(TabNames(window), QStringList({"Case", "FS01", "FS03"}));
    window.RebuildCaseTabs();
    EXPECT_EQ(TabNames(window), QStringList({"Case", "FS01", "FS02", "FS03"}));
    for (int tab = 1; tab <= 3; ++tab)
        EXPECT_EQ(window.GetCaseIndex(tab), tab - 1);
    QTableWidget* fs02 = window.GetCaseGrid(2);
    ASSERT_EQ(fs02->rowCount(), 1);
    EXPECT_EQ(fs02->item(0, 1)->text(), QStringLiteral("Foam B"));
    EXPECT_EQ(fs02->item(0, 3)->text(), QStringLiteral("3.50"));

    // The note goes into the case when the tab is left.
    window.GetTabs()->setCurrentIndex(1);
    window.GetNoteEdit()->setText(QStringLiteral("stiffer felt"));
    window.GetTabs()->setCurrentIndex(0);
    EXPECT_EQ(data->GetCase(0)->note, QStringLiteral("stiffer felt"));

    window.GetTabs()->setCurrentIndex(0);
    window.show();
    EXPECT_TRUE(window.grab().save(QStringLiteral(SEA_BINARY_DIR "/flat-sample-window.png")));
}

TEST_F(FlatSampleWindowTest, RecalculatedResultsLeaveTheWindowWorking)
{
    CFlatSampleWindow window(&doc);
    // A new TL/IL/absorption run replaces the part results and moves the flat sample over.
    auto* fresh = new CMirelData(QStringLiteral("[120]Dash Silencer"), 10, system.GetOrAddMirelData());
    fresh->SetFlatSample(holder->TakeFlatSample());
    delete holder;
    holder = nullptr;
    window.OnUpdate(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(window.GetLayerGrid()->rowCount(), 3);
    window.SetTick(0, true);
    window.OnCommand(CFlatSampleWindow::kAddNewCase);
    EXPECT_EQ(fresh->GetFlatSample()->GetCaseCount(), 4) << "the case goes into the moved flat sample";
    window.RebuildCaseTabs();
    EXPECT_EQ(TabNames(window), QStringList({"Case", "FS01", "FS02", "FS03", "FS04"}));
}

TEST_F(FlatSampleWindowTest, FlatSampleDestroyedWithItsPartResultClosesTheWindow)
{
    CFlatSampleWindow window(&doc);
    window.show();
    ASSERT_EQ(window.GetLayerGrid()->rowCount(), 3);

    // A recalculation moves the flat sample to the new part result: the window stays.
    auto* fresh = new CMirelData(QStringLiteral("[120]Dash Silencer"), 10, system.GetOrAddMirelData());
    fresh->SetFlatSample(holder->TakeFlatSample());
    delete holder;
    holder = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetSpec().GetData(), data);

    // The part result goes with its flat sample (its results deleted): the window lets go and closes.
    doc.RouteData().elements.clear();
    delete fresh;
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.GetSpec().GetData(), nullptr);
    EXPECT_EQ(window.GetLayerGrid()->rowCount(), 0);
    window.OnUpdate(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(window.GetTabs()->count(), 1);
}

} // namespace

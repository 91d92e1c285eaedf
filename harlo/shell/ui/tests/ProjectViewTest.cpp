// The project window: rows sorted by model ID or display order, the display order as typed
// (1 and 2 are the target's and the default model's and read as none), the row colours by role,
// the fixed cells, the refresh rule, and the selection its commands act on.
#include "HarloWinTestSupport.h"

#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"

#include "core/CHarloModelData.h"
#include "core/CRevoProject.h"

#include <QStandardItemModel>

namespace {

class ProjectViewTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        // Target (order 1), Default (2), then A (none), B (5) and C (3) with IDs 2, 3, 4.
        auto project = std::make_unique<CHarloProject>(true);
        for (const char* name : {"A", "B", "C"})
            project->GetOrAddModel(QLatin1String(name));
        project->GetModel(3)->SetDisplayOrder(5);
        project->GetModel(4)->SetDisplayOrder(3);
        RaiseProgressLevel(project.get(), 80);
        m_app->OpenDocumentFile(WriteProject(*project));
        ASSERT_NE(m_app->GetProjectDocument(), nullptr);
        ASSERT_EQ(Frame().ProjectFrames().size(), 1u);
        m_view = Frame().ProjectFrames().front()->GetView();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int r = 0; r < m_view->GridModel()->rowCount(); ++r)
            names << m_view->GridModel()->item(r, CHarloView::kColName)->text();
        return names;
    }
    /// Types `text` into the display-order cell of the model named `name`.
    void TypeOrder(const QString& name, const QString& text)
    {
        const int row = int(Names().indexOf(name));
        ASSERT_GE(row, 0);
        m_view->GridModel()->item(row, CHarloView::kColOrder)->setText(text);
    }
    QColor RowColor(const QString& name) const
    {
        return m_view->GridModel()->item(int(Names().indexOf(name)), CHarloView::kColComment)->background().color();
    }

    CHarloView* m_view = nullptr;
};

TEST_F(ProjectViewTest, RowsAreSortedByIdOrByDisplayOrder)
{
    EXPECT_EQ(Names(), QStringList({"Target", "Default", "A", "B", "C"}));
    Project()->SetModelSortMode(2);
    m_app->UpdateAllDocuments();
    EXPECT_EQ(Names(), QStringList({"Target", "Default", "C", "B", "A"}));
    EXPECT_EQ(m_view->GetRowMap(), (std::vector<int>{0, 1, 4, 3, 2}));
}

TEST_F(ProjectViewTest, TheDisplayOrderIsStoredAsTypedFromThreeOn)
{
    struct Case {
        const char* typed;
        int stored;
        QColor color;
    };
    const Case cases[] = {
        {"3", 3, CHarloView::kOrderColor}, {"1", 0, Qt::white}, {"2", 0, Qt::white},
        {"12", 12, CHarloView::kOrderColor}, {"x", 0, Qt::white}, {"", 0, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeOrder(QStringLiteral("A"), QLatin1String(c.typed));
        EXPECT_EQ(Project()->GetModel(2)->GetDisplayOrder(), c.stored);
        const int row = int(Names().indexOf(QStringLiteral("A")));
        EXPECT_EQ(m_view->GridModel()->item(row, CHarloView::kColOrder)->text(),
                  c.stored ? QString::number(c.stored) : QString());
        EXPECT_EQ(RowColor(QStringLiteral("A")), c.color);
    }
    EXPECT_TRUE(m_app->GetProjectDocument()->IsModified());
}

TEST_F(ProjectViewTest, ShowingAModelWithoutSystemsSaysWhatComesNext)
{
    // A has no SYSTEMs yet (level 40): shown, it takes the project back to "Define SYSTEM".
    struct Case {
        int modelLevel;
        const char* typed;
        bool told;
    } cases[] = {{40, "4", true}, {40, "", false}, {70, "6", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetProgressLevel(Project()->GetModel(2), c.modelLevel);
        m_ui->messages.clear();
        TypeOrder(QStringLiteral("A"), QLatin1String(c.typed));
        const QStringList told = m_ui->messages.filter(QStringLiteral("\"A\""));
        EXPECT_EQ(told.size(), c.told ? 1 : 0) << m_ui->messages.join(QLatin1Char('|')).toStdString();
        if (c.told)
            EXPECT_TRUE(told.front().contains(QStringLiteral("Define SYSTEM")));
    }
}

TEST_F(ProjectViewTest, RolesColourTheRowsAndFixTheirOrderCells)
{
    EXPECT_EQ(RowColor(QStringLiteral("Default")), CHarloView::kRoleColor);
    EXPECT_EQ(RowColor(QStringLiteral("B")), CHarloView::kOrderColor);
    // The target's row turns only when its link lists an input-power file.
    EXPECT_EQ(RowColor(QStringLiteral("Target")), QColor(Qt::white));
    Project()->GetModel(0)->GetLink()->SetInputPowerFiles(Strings({"/data/front.txt"}));
    m_app->UpdateAllDocuments();
    EXPECT_EQ(RowColor(QStringLiteral("Target")), CHarloView::kRoleColor);
    for (int row : {0, 1})
        EXPECT_FALSE(m_view->GridModel()->item(row, CHarloView::kColOrder)->isEditable()) << row;
    EXPECT_TRUE(m_view->GridModel()->item(2, CHarloView::kColOrder)->isEditable());
    EXPECT_FALSE(m_view->GridModel()->item(2, CHarloView::kColId)->isEditable());

    // Names and comments go straight into the models.
    m_view->GridModel()->item(2, CHarloView::kColName)->setText(QStringLiteral("Variant A"));
    m_view->GridModel()->item(2, CHarloView::kColComment)->setText(QStringLiteral("thicker carpet"));
    EXPECT_EQ(Project()->GetModel(2)->GetName(), QStringLiteral("Variant A"));
    EXPECT_EQ(Project()->GetModel(2)->GetComment(), QStringLiteral("thicker carpet"));
}

TEST_F(ProjectViewTest, OnlyTheRefreshOfAnotherViewRebuildsTheGrid)
{
    const int fills = m_view->GetFillCount();
    m_view->OnUpdate(m_view, IHarloView::kHintRefresh);
    m_view->OnUpdate(nullptr, 0);
    EXPECT_EQ(m_view->GetFillCount(), fills);
    m_view->OnUpdate(nullptr, IHarloView::kHintRefresh);
    EXPECT_EQ(m_view->GetFillCount(), fills + 1);
}

TEST_F(ProjectViewTest, WithoutASelectionTheDefaultModelsRowIsSelected)
{
    m_view->clearSelection();
    EXPECT_EQ(m_view->GetSelectedModel(), 1);
    ASSERT_EQ(m_view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(m_view->selectionModel()->selectedRows().front().row(), 1);
    m_view->selectRow(3);
    EXPECT_EQ(m_view->GetSelectedModel(), 3);
    // The model's own level counts from project level 40.
    SetProgressLevel(Project()->GetModel(3), 50);
    EXPECT_EQ(m_view->GetSelectedModelLevel(), 50);
    SetProgressLevel(Project(), 30);
    EXPECT_EQ(m_view->GetSelectedModelLevel(), 0);
}

} // namespace

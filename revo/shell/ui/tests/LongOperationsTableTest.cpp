// The model program's long operations of docs/long-operations.md that run without OpenGL, each
// interrupted once from its own progress (at the first pump after its first progress step) by
// each way a user or a script could get in: the close box of the window that runs it, the main
// window's close box, a toolbar button, a button of a modeless window, and a script's writes. The
// user acts through the window system as a user does (tests/support/SeaUserInput.h). Each case's
// run is compared with an undisturbed run of the same operation on the same sample. The 3D
// window's operations are LongOperationsTableGLTest's (LongOperationsSupport.h).
#include "LongOperationsSupport.h"

#include "shell/CRevoProject.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QRegularExpression>

using namespace revo_win_test;
using namespace scripted_windows;
using namespace long_operations_test;

namespace {

class LongOperationsTableTest : public LongOperationsFixture {
public: // the cases use these
    /// The base model's result of a solve of "Inputs": its name and modal energies, or "none".
    QString SolvedResult()
    {
        CHSEAProject* base = m_app.GetModelProject(0);
        CHSEAResultData* result = nullptr;
        for (int i = 0; base && i < base->GetChildCount(); ++i)
            if (base->GetChild(i)->GetName().startsWith(QLatin1String("ASEA Result [Inputs")))
                result = dynamic_cast<CHSEAResultData*>(base->GetChild(i));
        if (!result || !result->GetModalEnergyData())
            return QStringLiteral("none");
        QStringList values;
        for (double v : result->GetModalEnergyData()->GetValues())
            values << QString::number(v, 'g', 17);
        // The name without the element's id, which differs from copy to copy.
        return QString(result->GetName()).remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)"))) + QLatin1Char(':') + values.join(QLatin1Char(' '));
    }

    /// The loss factors of a model project's analytical and hybrid data, as the solves read them.
    QString LossFactors(int model)
    {
        CHSEAProject* project = m_app.GetModelProject(model);
        QStringList values;
        for (const CZoData* data : {static_cast<const CZoData*>(project ? project->GetASEAData() : nullptr),
                                    static_cast<const CZoData*>(project ? project->GetHSEAData() : nullptr)}) {
            const CZoMatFunc* eta = data ? data->GetEtaMatrix() : nullptr;
            if (!eta) {
                values << QStringLiteral("none");
                continue;
            }
            for (double v : eta->GetValues())
                values << QString::number(v, 'g', 17);
        }
        return values.join(QLatin1Char(' '));
    }
};

using Case = long_operations_test::Case<LongOperationsTableTest>;

QWidget* OpenClfMagnification(LongOperationsTableTest& t)
{
    return t.Press(RevoCmd::ClfMagnification) ? GetClfMagDialog() : nullptr;
}

QWidget* OpenSolveWindow(LongOperationsTableTest& t)
{
    return t.Press(RevoCmd::Solve) ? GetSolveDialog() : nullptr;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {QStringLiteral("Solve"),
         [](LongOperationsTableTest& t) {
             if (!t.Press(RevoCmd::Solve) || !GetSolveDialog())
                 return false;
             CDlgSolveWnd* solve = GetSolveDialog();
             for (int i = 0; i < solve->GetDataSetList()->count(); ++i) {
                 QListWidgetItem* item = solve->GetDataSetList()->item(i);
                 item->setCheckState(item->text().startsWith(QLatin1String("Inputs (")) ? Qt::Checked : Qt::Unchecked);
             }
             solve->GetModelDataChoice()->button(CDlgSolve::kAnalyticalData)->click();
             solve->GetButton(QDialogButtonBox::Ok)->click(); // returns when the solve ended
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetSolveDialog(); },
         [](LongOperationsTableTest& t) { return t.SolvedResult(); }, OpenClfMagnification},
        // On the first modified model, whose hybrid data the OK rebuilds with the CLFs.
        {QStringLiteral("CLF Magnification"),
         [](LongOperationsTableTest& t) {
             t.m_frame->GetProjectWindow()->SetActiveTab(1);
             QWidget* dialog = OpenClfMagnification(t);
             if (!dialog)
                 return false;
             static_cast<QDialog*>(dialog)->accept(); // returns when the update ended
             t.Settle();
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetClfMagDialog(); },
         [](LongOperationsTableTest& t) { return t.LossFactors(1); }, OpenSolveWindow, false},
        // Menu commands whose progress is the status bar's: no window of their own.
        {QStringLiteral("Rebuild Hybrid Data"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             t.m_frame->GetProjectWindow()->SetActiveTab(1);
             return t.Press(RevoCmd::RebuildHybrid);
         },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.LossFactors(1); }, OpenClfMagnification, false},
        {QStringLiteral("Update All Models"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             return t.Press(RevoCmd::UpdateAllModels);
         },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.LossFactors(0) + QLatin1Char('|') + t.LossFactors(1); },
         OpenClfMagnification, false},
    };
    return cases;
}

TEST_F(LongOperationsTableTest, EveryTestedRowHasItsCase)
{
    const std::vector<lo::Row> rows = RevoRows(false);
    ASSERT_FALSE(rows.empty()) << qPrintable(lo::TablePath());
    QSet<QString> keys;
    for (const Case& c : Cases())
        keys.insert(c.key);
    EXPECT_EQ(lo::Mismatch(rows, keys).toStdString(), "");
}

TEST_F(LongOperationsTableTest, NothingGetsInWhileAnOperationRuns)
{
    RunEveryColumn(Cases(), RevoRows(false));
}

} // namespace

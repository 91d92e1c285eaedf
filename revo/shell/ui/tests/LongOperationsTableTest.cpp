// The model program's long operations of docs/long-operations.md that run without OpenGL, each
// interrupted once from its own progress (at the first pump after its first progress step) by
// each way a user or a script could get in: the close box of the window that runs it, the main
// window's close box, a toolbar button, a button of a modeless window, a script's writes and the
// keys a user presses on the main window. The user acts through the X server as a user does
// (tests/support/SeaXInput.h). Each case's run is compared with an undisturbed run of the same
// operation on the same document. The 3D window's operations are LongOperationsTableGLTest's
// (LongOperationsSupport.h).
#include "RevoRunSupport.h"
#include "LongOperationsSupport.h"

#include "ui/CColorComboBox.h"
#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetNewModelWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CPSheetSelectCavExpResWnd.h"

#include "modify/CDlgModifyLayer.h"

#include "exchange/CModelImporter.h"

#include "shell/CRevoCorvelCheck.h"
#include "shell/CRevoProject.h"
#include "shell/RevoAppStringIds.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHistoryClock.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEARegOptions.h"
#include "modeldb/CModelData.h"
#include "settings/CSettingsStore.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include "FakeSiblings.h"
#include "ModelGenerator.h"
#include "SeaStandInScripts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QProgressBar>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTimeZone>

#include <optional>
#include <utility>

using namespace revo_win_test;
using namespace scripted_windows;
using namespace long_operations_test;

namespace {

/// The trim dialog's model, its cavity and the shell whose trim the case thickens.
const QString kTrimModel = QStringLiteral("Modified 2");
const QString kTrimCavity = QStringLiteral("Footwell front-C-L");
const QString kTrimShell = QStringLiteral("Floor front-L");

/// The user's part in File > New from a model file: the kind of new model, then the file; false
/// for any other dialog.
bool AnswerNewFromModelFile(QDialog* dialog, const QString& modelFile)
{
    if (auto* kind = qobject_cast<CDlgNewModelWnd*>(dialog)) {
        kind->SetChoice(CModelImporter::kModelFiles);
        kind->GetOkButton()->click();
        return true;
    }
    if (auto* sheet = qobject_cast<CPSheetNewModelWnd*>(dialog)) {
        sheet->GetModelPage()->GetFileEdit()->setText(modelFile);
        sheet->accept();
        return true;
    }
    return false;
}

class LongOperationsTableTest : public LongOperationsFixture {
public: // the cases use these
    void TearDown() override
    {
        m_answers.reset();
        if (std::exchange(m_clockFixed, false))
            CHistoryClock::Set(std::move(m_previousClock));
        CloseModifyLayerDialog();
        CloseModifyTrimDialog();
        CloseTrimOptDialog();
        LongOperationsFixture::TearDown();
    }

    /// A fresh copy of a document on a generated grid model of 1,568 subsystems, with an input
    /// set "Inputs" of a source on every 25th subsystem, the model's tab active; false when it
    /// fails. Its solve works for seconds after its first step (the sample's is over before the
    /// program has shown that step), so that a Cancel from that step stops it. Made once.
    bool FreshGrid()
    {
        if (m_grid.isEmpty() && !MakeGridDocument())
            return false;
        const QString copy = m_env.Path(QStringLiteral("grid.revo"));
        QFile::remove(copy);
        if (!QFile::copy(m_grid, copy) || !m_app.ReopenDocumentFile(copy))
            return false;
        Settle();
        m_document = m_app.GetDocument()->GetPathName();
        m_frame->GetProjectWindow()->SetActiveTab(0);
        return true;
    }
    bool MakeGridDocument()
    {
        const QString file = m_env.Path(QStringLiteral("grid.xml"));
        CModelData model;
        if (ModelGenerator::BuildGridModel(model, 1500) < 1500 || !model.ExportFor206(file, QStringLiteral("test"), true)
            || !ModelGenerator::WriteAseaText(model, m_env.Path(QStringLiteral("grid.dat")), QStringLiteral("test"),
                                              QStringLiteral("01/01/2024 00:00"), nullptr))
            return false;
        CRevoDoc* doc = m_app.OpenDocumentFile(QString());
        CHSEAProject* base = doc ? doc->GetProject().CreateBaseModelProject(file, 1, 0, 1) : nullptr;
        if (!base)
            return false;
        doc->AddToProjectWindow(base);
        CASEAModelData* data = base->GetASEAData();
        // Made as the input dialog makes a set: named after its number in the model.
        auto* inputs = new CHSEAGeneralData(QStringLiteral("Inputs"), base, ElementType::InputPowerData,
                                            data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        for (int i = 0; i < data->GetSubsystemCount(); i += 25)
            if (!inputs->CreateInputPowerFunc(data->GetSubsystem(i), CHSEAGeneralData::kInputPower))
                return false;
        const QString path = m_env.Path(QStringLiteral("grid-made.revo"));
        if (!doc->DoSave(path))
            return false;
        m_grid = path;
        return true;
    }

    /// Results > Trim Optimization on the base model's result of "Inputs", the front cabin its
    /// target, the "Inputs" load case and three bands checked: its window, waiting for its OK, or
    /// null.
    CDlgTrimOptWnd* OpenTrimOpt()
    {
        return OpenTrimOptimisation(m_frame, m_result->GetName(), QStringLiteral("Cabin rear"));
    }

    /// What the trim optimisation leaves with the base model: its results and the values of each
    /// one's functions (the SPLs of the limit models, the added masses), and the count of model
    /// projects (the limit models go once solved).
    QString TrimOptResult()
    {
        QStringList text{QStringLiteral("%1 models").arg(m_app.GetDocument()->GetProject().GetModelProjectCount())};
        CHSEAProject* base = m_app.GetModelProject(0);
        for (int i = 0; base && i < base->GetChildCount(); ++i) {
            const auto* result = dynamic_cast<const CHSEAResultData*>(base->GetChild(i));
            if (!result)
                continue;
            text << WithoutId(result->GetName());
            for (const CMElement* child : result->GetChildren())
                if (const auto* f = dynamic_cast<const CZoVecFunc*>(child))
                    text << QStringLiteral("  %1: %2").arg(WithoutId(f->GetName()), ValuesDigest(f->GetValues()));
        }
        return text.join(QLatin1Char('\n'));
    }

    int ModelIndex(const QString& name)
    {
        for (int i = 0; i < m_app.GetModelProjectCount(); ++i)
            if (m_app.GetModelProject(i)->GetName() == name)
                return i;
        return -1;
    }

    /// Model > Modify Trims on the trim model, its floor towards the footwell chosen, the first
    /// trim's plate layer 5 mm thicker through the layer dialog; the trim dialog, waiting for its
    /// OK, or null.
    CDlgModifyTrimWnd* ThickerFloorTrim()
    {
        const int model = ModelIndex(kTrimModel);
        if (model < 0)
            return nullptr;
        m_frame->GetProjectWindow()->SetActiveTab(model);
        if (!Press(RevoCmd::ModifyTrims) || !GetModifyTrimDialog())
            return nullptr;
        CDlgModifyTrimWnd* dialog = GetModifyTrimDialog();
        QComboBox* cavities = dialog->GetCavityBox();
        cavities->setCurrentIndex(cavities->findText(kTrimCavity));
        emit cavities->activated(cavities->currentIndex());
        QTableWidget* shells = dialog->GetShellList();
        for (int r = 0; r < shells->rowCount(); ++r)
            if (shells->item(r, 0)->text() == kTrimShell)
                emit shells->cellClicked(r, 0);
        if (dialog->Logic().GetShell() != kTrimShell || dialog->GetTrimList()->rowCount() == 0)
            return nullptr;
        dialog->SelectTrimRow(0);
        dialog->GetButton(1013)->click();
        CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
        if (!layers)
            return nullptr;
        for (int r = 0; r < layers->GetGrid()->rowCount(); ++r)
            if (layers->GetGrid()->item(r, 1)->text() == QLatin1String("Plate"))
                layers->SetCurrentLayer(r);
        QLineEdit* thickness = layers->GetEdit(CDlgModifyLayer::kThickness);
        thickness->setText(QString::number(thickness->text().toDouble() + 5.0));
        layers->GetButton(4005)->click();
        layers->findChild<QPushButton*>(QStringLiteral("1"))->click();
        Settle();
        return GetModifyLayerDialog() ? nullptr : dialog;
    }

    /// The trim model's loss factors and its floor's TL, as the recalculation leaves them.
    QString TrimResult()
    {
        const int model = ModelIndex(kTrimModel);
        CHSEAProject* project = model < 0 ? nullptr : m_app.GetModelProject(model);
        const CZoTrimDatabase* trims = project && project->GetASEAData() ? project->GetASEAData()->GetTrimDatabase() : nullptr;
        const CZoTrimMapSet* floor = trims ? trims->GetTrimSet(kTrimShell) : nullptr;
        const auto* tl = floor ? dynamic_cast<const CZoFunc*>(floor->GetTL()) : nullptr;
        QStringList values;
        for (int b = 0; tl && b < tl->GetDataCount(); ++b)
            values << QString::number(tl->DataValue(b), 'g', 17);
        return LossFactors(model) + QStringLiteral(" | TL ") + (tl ? values.join(QLatin1Char(' ')) : QStringLiteral("none"));
    }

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
        return WithoutId(result->GetName()) + QLatin1Char(':') + ValuesDigest(result->GetModalEnergyData()->GetValues());
    }

    /// An element's name without its id, which differs from copy to copy.
    static QString WithoutId(QString name) { return name.remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)"))); }
    /// Values to all their digits, as a count and a digest a failure can print.
    template <class Values>
    static QString ValuesDigest(const Values& values)
    {
        QStringList digits;
        for (double v : values)
            digits << QString::number(v, 'g', 17);
        return QStringLiteral("%1 values %2")
            .arg(digits.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(digits.join(QLatin1Char(' ')).toUtf8(), QCryptographicHash::Sha256).toHex()));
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

    /// The SEA modeller's stand-in for the cavity experimental results: its measured energy ratios
    /// of every subsystem with the cavity are 1, and 2 once it has recalculated them with the
    /// kept local points. False when the base model has no hybrid data.
    bool ScriptModeller()
    {
        CHSEAProject* base = m_app.GetModelProject(0);
        const CZoData* hybrid = base ? base->GetHSEAData() : nullptr;
        if (!hybrid)
            return false;
        if (!m_siblings)
            m_siblings = std::make_unique<CFakeSiblings>();
        m_siblings->Script(CRevoCorvelCheck::kClassName,
                           SeaStandInScripts::CavityExperimentalModeller(hybrid->GetFreqCount(), CRevoCorvelCheck::kMinimumVersion));
        return true;
    }

    /// The grid model's files and document, made once (MakeGridDocument); then the fresh sample.
    bool FreshSampleBesideGrid() { return (!m_grid.isEmpty() || MakeGridDocument()) && FreshSample(); }

    /// The dialogs of a run that replaces the document answered as `answer` does (it cancels any
    /// other, which its list then shows), and its questions: "Save changes?" No, so that the
    /// document on disk stays as it was, every other OK.
    void AnswerDocumentRun(std::function<void(QDialog*)> answer)
    {
        m_env.messages.clear();
        m_answers.emplace(std::move(answer));
        // A new model's history is stamped with the time: fixed, so that two runs compare.
        if (!m_clockFixed) {
            m_previousClock = CHistoryClock::Set([] { return QDateTime::fromSecsSinceEpoch(1767603600, QTimeZone::utc()); });
            m_clockFixed = true;
        }
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            m_env.messages << text;
            switch (flags & 0xF) {
            case IRevoUserInteraction::kYesNoCancel: return IRevoUserInteraction::kIdNo;
            case IRevoUserInteraction::kYesNo: return IRevoUserInteraction::kIdYes;
            default: return IRevoUserInteraction::kIdOk;
            }
        });
    }
    QStringList Answered() const { return m_answers ? m_answers->seen : QStringList(); }

    /// What the user has once a new or opened document is there: its name, its models, the base
    /// model's subsystems and their modal densities and wave numbers, for an opened one what a save
    /// would write of it (a new model's data sets take numbers that go on from run to run), and
    /// the dialogs and messages the run showed.
    QString DocumentResult(bool savedData)
    {
        CRevoDoc* doc = m_app.GetDocument();
        if (!doc)
            return QStringLiteral("no document");
        QStringList text{doc->GetPathName(), QStringLiteral("%1 models").arg(doc->GetProject().GetModelProjectCount())};
        const CHSEAProject* base = m_app.GetModelProject(0);
        const CASEAModelData* data = base ? base->GetASEAData() : nullptr;
        if (data) {
            text << QStringLiteral("%1 subsystems").arg(data->GetSubsystemCount());
            for (const CZoVecFunc* f : {data->GetModalDensity(), data->GetWaveNumber()})
                text << (f ? ValuesDigest(f->GetValues()) : QStringLiteral("none"));
        }
        if (savedData)
            text << QString::fromLatin1(QCryptographicHash::hash(SavedData(*doc), QCryptographicHash::Sha256).toHex());
        text << QStringLiteral("dialogs: ") + Answered().join(QStringLiteral(", "));
        text << QStringLiteral("messages: ") + m_env.messages.join(QLatin1Char('|'));
        return text.join(QLatin1Char('\n'));
    }

    std::unique_ptr<CFakeSiblings> m_siblings;
    QString m_grid; ///< the grid model's document, copied for each run
    std::optional<ModalAnswers> m_answers; ///< the dialogs' answers of a run that replaces the document
    bool m_clockFixed = false;
    std::function<QDateTime()> m_previousClock;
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
        // On a generated model whose solve outlasts its first step by seconds (LongOperationsTableTest::FreshGrid).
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
         [](LongOperationsTableTest& t) { return t.SolvedResult(); }, OpenClfMagnification, true, nullptr, nullptr,
         [](LongOperationsTableTest& t) { return t.FreshGrid(); }},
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
        // File > Import > Cavity Experimental Results..., the modeller's project and the first
        // cavity given, both local points kept, Finish; the Save As that follows is cancelled.
        {QStringLiteral("cavity experimental results import"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             ModalAnswers answers([&](QDialog* d) {
                 auto* wizard = qobject_cast<CPSheetSelectCavExpResWnd*>(d);
                 if (!wizard)
                     return;
                 wizard->GetCavityCombo()->setCurrentIndex(0);
                 wizard->GetPathEdit()->setText(t.m_env.Path(QStringLiteral("car.cvl")));
                 wizard->next();
                 wizard->accept(); // returns when the update ended
             });
             return t.Press(RevoCmd::ImportCavityExpResults) && answers.seen.value(0) == QLatin1String("CPSheetSelectCavExpResWnd");
         },
         [](LongOperationsTableTest&) -> QWidget* {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* wizard = qobject_cast<CPSheetSelectCavExpResWnd*>(w); wizard && wizard->isVisible())
                     return wizard;
             return nullptr;
         },
         [](LongOperationsTableTest& t) { return t.LossFactors(0) + QLatin1Char('|') + t.LossFactors(1); },
         OpenClfMagnification, true, nullptr, [](LongOperationsTableTest& t) { return t.ScriptModeller(); }},
        // OK in the trim dialog after a trim's layer was made thicker: the model's recalculation,
        // whose TL calculation of the trim sets makes the status bar's first steps (right after
        // the calculation where the process knows the sets' TLs from an earlier run).
        {QStringLiteral("trim TL calculation"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             CDlgModifyTrimWnd* dialog = t.ThickerFloorTrim();
             if (!dialog)
                 return false;
             QPushButton* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
             if (!ok || !ok->isEnabled())
                 return false;
             ok->click(); // returns when the recalculation ended
             t.Settle();
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetModifyTrimDialog(); },
         [](LongOperationsTableTest& t) { return t.TrimResult(); }, OpenSolveWindow},
        // OK in the trim optimisation's window and OK to its question: the IL=0 and IL=inf limit
        // models of each shell towards the front cabin, made, solved and removed one after the
        // other on a worker; its bar's first step is the first shell's IL=0 model.
        {QStringLiteral("trim optimisation"),
         [](LongOperationsTableTest& t) {
             t.AnswerQuestionsYes();
             CDlgTrimOptWnd* dialog = t.OpenTrimOpt();
             if (!dialog)
                 return false;
             dialog->GetOkButton()->click(); // returns when the run ended
             t.Settle();
             return true;
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetTrimOptDialog(); },
         [](LongOperationsTableTest& t) { return t.TrimOptResult(); }, OpenClfMagnification, true,
         [](LongOperationsTableTest&) {
             CDlgTrimOptWnd* dialog = GetTrimOptDialog();
             return dialog && dialog->Logic().IsRunning() && dialog->GetProgressBar()->value() >= 1;
         },
         [](LongOperationsTableTest&) {
             // The program offers the command where the setting allows it.
             return CSettingsStore(CHSEARegOptions().GetKeyPath()).WriteInt(RevoAppText(RevoAppStr::RegTrimOptimisation), 1);
         }},
        // File > New, the grid model's files (1,568 subsystems and their text) chosen, the cavity
        // points closed: its first step is the program handling events while the model file is
        // read, after the sheet and before the cavity points.
        {QStringLiteral("File > New from model files"),
         [](LongOperationsTableTest& t) { return t.Press(RevoCmd::FileNew); },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.DocumentResult(false); }, nullptr, true,
         [](LongOperationsTableTest& t) {
             return CZoModalLoop::IsRunning()
                 && t.Answered() == QStringList{QStringLiteral("CDlgNewModelWnd"), QStringLiteral("CPSheetNewModelWnd")};
         },
         [](LongOperationsTableTest& t) {
             const QString modelFile = t.m_env.Path(QStringLiteral("grid.xml"));
             t.AnswerDocumentRun([modelFile](QDialog* dialog) {
                 if (!AnswerNewFromModelFile(dialog, modelFile))
                     dialog->reject(); // the cavity points, and anything the user's input opened
             });
             return true;
         },
         [](LongOperationsTableTest& t) { return t.FreshSampleBesideGrid(); }},
        // File > Open of the grid model's document over the sample, chosen in the file dialog:
        // its first step is the program handling events while the file is read, the sample still
        // open.
        {QStringLiteral("Open a document"),
         [](LongOperationsTableTest& t) { return t.Press(RevoCmd::FileOpen); },
         [](LongOperationsTableTest&) -> QWidget* { return nullptr; },
         [](LongOperationsTableTest& t) { return t.DocumentResult(true); }, nullptr, true,
         [](LongOperationsTableTest& t) {
             return CZoModalLoop::IsRunning() && t.Answered() == QStringList{QStringLiteral("QFileDialog")}
                 && t.m_app.GetDocument() && t.m_app.GetDocument()->GetPathName() == t.m_document;
         },
         [](LongOperationsTableTest& t) {
             t.AnswerDocumentRun([&t](QDialog* dialog) {
                 auto* files = qobject_cast<QFileDialog*>(dialog);
                 if (files && t.Answered().size() == 1) {
                     files->selectFile(t.m_grid);
                     dialog->accept();
                 } else {
                     dialog->reject(); // anything the user's input opened
                 }
             });
             return true;
         },
         [](LongOperationsTableTest& t) { return t.FreshSampleBesideGrid(); }},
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

// File > New from the grid model's files (1,568 subsystems and their text), as a user makes it:
// the model files chosen, the cavity points closed; the model read, its analytical data
// calculated. Watched once, without interruptions.
TEST_F(LongOperationsTableTest, ANewModelFromLargeModelFilesKeepsTheMainThreadHandlingEvents)
{
    ASSERT_TRUE(FreshSample());
    ASSERT_TRUE(MakeGridDocument());
    const QString modelFile = m_env.Path(QStringLiteral("grid.xml"));
    AnswerQuestionsYes();
    m_env.messages.clear();
    QStringList seen;
    {
        ModalAnswers answers([&](QDialog* dialog) {
            if (!AnswerNewFromModelFile(dialog, modelFile) && qobject_cast<CDlgCavityVolWnd*>(dialog)) {
                dialog->reject();
            }
        });
        lo::WatchedRun watched;
        ASSERT_TRUE(Press(RevoCmd::FileNew));
        EXPECT_EQ(lo::StallFailure(QStringLiteral("File > New from model files"), watched.Stalls()).toStdString(), "");
        seen = answers.seen;
    }
    Settle();
    EXPECT_EQ(seen.join(QStringLiteral(", ")).toStdString(), "CDlgNewModelWnd, CPSheetNewModelWnd, CDlgCavityVolWnd");
    EXPECT_EQ(m_env.messages.join(QLatin1Char('|')).toStdString(), "The process is complete.");
    ASSERT_EQ(m_app.GetDocument()->GetProject().GetModelProjectCount(), 1);
    EXPECT_GE(m_app.GetModelProject(0)->GetASEAData()->GetSubsystemCount(), 1500);
}

// File > Open of the grid model's document (1,568 subsystems) over the sample, the file chosen in
// the file dialog as a user chooses it. Watched once, without interruptions.
TEST_F(LongOperationsTableTest, OpeningALargeDocumentKeepsTheMainThreadHandlingEvents)
{
    ASSERT_TRUE(MakeGridDocument());
    ASSERT_TRUE(FreshSample());
    AnswerQuestionsYes();
    m_env.messages.clear();
    QStringList seen;
    {
        ModalAnswers answers([&](QDialog* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                files->selectFile(m_grid);
            dialog->accept();
        });
        lo::WatchedRun watched;
        ASSERT_TRUE(Press(RevoCmd::FileOpen));
        EXPECT_EQ(lo::StallFailure(QStringLiteral("Open a document"), watched.Stalls()).toStdString(), "");
        seen = answers.seen;
    }
    Settle();
    EXPECT_EQ(seen, QStringList{QStringLiteral("QFileDialog")});
    EXPECT_EQ(m_env.messages.join(QLatin1Char('|')).toStdString(), "Save changes to " + m_document.toStdString() + "?");
    EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), m_grid.toStdString());
    ASSERT_NE(m_app.GetModelProject(0), nullptr);
    EXPECT_GE(m_app.GetModelProject(0)->GetASEAData()->GetSubsystemCount(), 1500);
}

TEST_F(LongOperationsTableTest, NothingGetsInWhileAnOperationRuns)
{
    RunEveryColumn(Cases(), RevoRows(false));
}

} // namespace

// The design program's long operations of docs/long-operations.md, each interrupted once from its
// own progress (inside the first pump of its progress window) by each way a user or a script
// could get in: the close box of the window that runs it, the main window's close box, the
// toolbar's target box, the modeless Delete Models window's Delete, a script's writes, and the
// keyboard (the main window activated, then Ctrl+W, Ctrl+F4, Alt+F4, Ctrl+O, Ctrl+S, Escape and
// every shortcut of its menus). The user acts through the X server as a user does
// (tests/support/SeaXInput.h, SeaKeyboardColumn.h), and the program's own pump reads the input
// before the interruption ends; then, as a user quicker than a busy program, the column's input
// again with a second one, both handled in one turn of the pump. Nothing the user did may act
// then or after the run. Each case's run is compared with an undisturbed run of the same
// operation on the same sample, with the model program doing the calculation (the FEM transfer's
// plate data are answered as it gives them); what a run writes to a file is compared as the file
// reads back.
#include "L6WinTestSupport.h"

#include "analyses/CFemCalc.h"
#include "analyses/ui/CDlgWizTransferToFem.h"
#include "analyses/ui/CDlgWizL6FlatSample.h"
#include "automation/CDispatch.h"
#include "automation/CRevoWrapper.h"
#include "core/CProgressState.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoStringList.h"
#include "element/CZoVecFunc.h"
#include "framework/CJoltWrapper.h"
#include "framework/CQuillWrapper.h"
#include "automation/CProjectManager.h"
#include "etl/CDlgSetLevelToCalc.h"
#include "etl/ui/CDlgExchangeEtl.h"
#include "etl/ui/CDlgPostProcessing.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "framework/ui/CColorButton.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryOutputSource.h"
#include "presentation/SummaryOutputHooks.h"
#include "presentation/ui/CHarloSheetFrame.h"
#include "shell/CAppProxy.h"
#include "shell/HarloCommandIds.h"
#include "ui/CDlgDefPartRefAreaWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgProgress.h"
#include "ui/CHarloCallGate.h"
#include "ui/CHarloFrame.h"
#include "ui/CMainFrame.h"
#include "ui/CSummaryFrame.h"
#include "ui/CSummaryView.h"
#include "ui/SummaryCommandIds.h"
#include "ui/tests/HarloScriptClose.h"
#include "ui/tests/ModalTestSupport.h"
#include "workbook/CWorkbook.h"

#include "framework/CZoModalLoop.h"

#include "SeaKeyboardColumn.h"
#include "SeaLongOperationWatch.h"
#include "SeaLongOperations.h"
#include "SeaStandInScripts.h"
#include "SeaWorkbookText.h"
#include "SeaXInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QRadioButton>
#include <QMdiArea>
#include <QStatusBar>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace lo = sea_long_operations;
using namespace l6_win_test;

namespace {

/// The progress window's sink, which hands `pending` (once) to the first pump of the operation's
/// progress window: the interruption runs inside the program's own event handling there.
class InterruptingSink : public IProgressSink {
public:
    InterruptingSink(std::unique_ptr<IProgressSink> inner, std::function<void()>& pending)
        : m_inner(std::move(inner)), m_pending(pending)
    {
    }
    void ShowState(const CProgressState& state) override
    {
        if (m_inner)
            m_inner->ShowState(state);
    }
    void EnableCancel(bool enable) override
    {
        if (m_inner)
            m_inner->EnableCancel(enable);
    }
    void PumpMessages() override
    {
        if (m_pending) {
            QTimer::singleShot(0, qApp, std::exchange(m_pending, nullptr));
        }
        if (m_inner)
            m_inner->PumpMessages();
    }

private:
    std::unique_ptr<IProgressSink> m_inner;
    std::function<void()>& m_pending;
};

/// A script's write as the automation server passes it to the program: "ran" or the error.
QString ScriptWrite(const char* name, const std::function<void()>& call)
{
    CAutoMember member;
    member.name = QString::fromLatin1(name);
    member.reads = false;
    try {
        CHarloCallGate::Run(member, false, [&call] {
            call();
            return QVariant();
        });
        return QStringLiteral("ran");
    } catch (const COleDispatchException& e) {
        return QStringLiteral("%1 %2").arg(e.m_wCode).arg(QString::fromUtf8(e.what()));
    }
}

/// The program's own handling of events where it stands (inside an operation: its run's pump),
/// which reads what the user gave through the X server.
void ProgramPump()
{
    CZoModalLoop::Pump(CZoModalLoop::RunningWindow());
}

/// The user's click on a window's close box through the X server, and what it did.
QString CloseBoxAsUser(QWidget* window)
{
    return sea_x_input::CloseBoxOutcome(window, ProgramPump);
}

/// The user's click on a button through the X server, read by the program's pump.
bool ClickAsUser(QWidget* button)
{
    return sea_x_input::Click(button) && sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
}

/// The column's input once more with a second one, both given before the program reads either
/// and handled by its pump in one turn, as from a user quicker than a busy program: the close box
/// of the window that runs the work and Ctrl+O in the main window, the main window's close box and
/// Ctrl+W, the toolbar's target box clicked and an entry chosen with Down and Return, the modeless
/// window's Delete and Return, Ctrl+W and Ctrl+O. What was given, ending "in one turn" once the
/// program (its `pump`) has handled it.
QString OneTurn(const QString& column, QWidget* itsWindow, QMainWindow* main, QComboBox* target, QPushButton* deleteButton,
                const std::function<void()>& pump)
{
    using Keys = std::initializer_list<QKeyCombination>;
    const auto press = [](Keys keys) {
        bool pressed = true;
        for (const QKeyCombination& key : keys)
            pressed = sea_x_input::Press(key) && pressed;
        return pressed;
    };
    // Where no window manager gives the keyboard to the window clicked, the test does it.
    const auto into = [&press](QWidget* window, Keys keys) { return sea_x_input::Activate(window) && press(keys); };
    QString given;
    bool sent = false;
    if (column == QLatin1String("its window")) {
        given = QStringLiteral("its window's close box, Ctrl+O");
        sent = sea_x_input::ClickCloseBox(itsWindow) && into(main, {QKeyCombination(Qt::ControlModifier, Qt::Key_O)});
    } else if (column == QLatin1String("main window")) {
        given = QStringLiteral("the main window's close box, Ctrl+W");
        sent = sea_x_input::ClickCloseBox(main) && into(main, {QKeyCombination(Qt::ControlModifier, Qt::Key_W)});
    } else if (column == QLatin1String("toolbar")) {
        given = QStringLiteral("the target box, Down, Return");
        sent = sea_x_input::Activate(main) && sea_x_input::Click(target) &&
               press({QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::Key_Return)});
    } else if (column == QLatin1String("modeless")) {
        given = QStringLiteral("Delete, Return");
        sent = sea_x_input::Activate(deleteButton) && sea_x_input::Click(deleteButton) &&
               press({QKeyCombination(Qt::Key_Return)});
    } else {
        given = QStringLiteral("Ctrl+W, Ctrl+O");
        sent = into(main, {QKeyCombination(Qt::ControlModifier, Qt::Key_W), QKeyCombination(Qt::ControlModifier, Qt::Key_O)});
    }
    if (!sent)
        return given + QStringLiteral(" not given");
    if (!sea_x_input::InOneTurn(pump))
        return given + QStringLiteral(" never read");
    return given + QStringLiteral(" in one turn");
}

/// The user as the fixture records them, who chooses `path` in a save-file dialog.
class SavingTo : public IHarloUserInteraction {
public:
    explicit SavingTo(QString path) : m_path(std::move(path)) { m_previous = SetHarloUserInteraction(this); }
    ~SavingTo() override { SetHarloUserInteraction(m_previous); }
    SavingTo(const SavingTo&) = delete;
    SavingTo& operator=(const SavingTo&) = delete;
    void ShowMessage(const QString& text) override
    {
        if (m_previous)
            m_previous->ShowMessage(text);
    }
    Answer AskYesNo(const QString& text) override { return m_previous ? m_previous->AskYesNo(text) : Answer::No; }
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return m_path; }

private:
    QString m_path;
    IHarloUserInteraction* m_previous = nullptr;
};

/// A workbook file read back: every sheet's name and every cell that holds a text.
QString WorkbookText(const QString& path)
{
    if (!QFile::exists(path))
        return QStringLiteral("no file");
    std::unique_ptr<CWorkbook> book;
    try {
        book = CWorkbook::Open(path);
    } catch (const std::exception& e) {
        return QStringLiteral("unreadable: %1").arg(QString::fromUtf8(e.what()));
    }
    return SeaWorkbookText::Of(*book);
}
/// While it lives, the named sibling classes start the siblings' scripted stand-in, which reads
/// its scripts from `dir`; afterwards the model program's class starts the model program again.
class StandIns {
public:
    StandIns(const QString& dir, const QStringList& classes) : m_dir(dir)
    {
        QDir().mkpath(dir);
        qputenv("SEA_FAKE_DIR", dir.toUtf8());
        CSettingsStore programs(CDispatch::kProgramsKey);
#ifdef SEA_FAKE_SIBLING
        for (const QString& c : classes)
            programs.WriteString(c, QStringLiteral(SEA_FAKE_SIBLING));
#endif
    }
    ~StandIns()
    {
#ifdef REVO_PROGRAM
        CSettingsStore(CDispatch::kProgramsKey).WriteString(CRevoWrapper::kClassName, QStringLiteral(REVO_PROGRAM));
#endif
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;
    void Script(const QString& className, const QString& json) const
    {
        QFile f(m_dir + QLatin1Char('/') + className + QStringLiteral(".json"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(json.toUtf8());
    }

private:
    QString m_dir;
};


class LongOperationsTableTest : public L6WinTest {
public: // the cases use these
    using L6WinTest::m_app;
    using L6WinTest::m_models;
    using L6WinTest::m_dir;
    using L6WinTest::m_system;
    using L6WinTest::BuildResults;
    using L6WinTest::OpenBar;
    using L6WinTest::Project;
    bool RegisterSummary() const override { return true; }
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not part of this build";
#else
        L6WinTest::SetUp();
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey)
                        .WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        RegisterSummaryWorkbookOutputs(); // as the program does when it starts
        m_previous = SetProgressSinkFactory([this](CProgressState& state, QObject* parent) -> std::unique_ptr<IProgressSink> {
            std::unique_ptr<IProgressSink> inner = m_previous ? m_previous(state, parent) : nullptr;
            return std::make_unique<InterruptingSink>(std::move(inner), m_interrupt);
        });
#endif
    }
    void TearDown() override
    {
        if (!m_app)
            return;
        SetProgressSinkFactory(m_previous);
        SummaryOutputHooks() = CSummaryOutputHooks();
        if (CDlgDeleteModelsWnd* d = CDlgDeleteModelsWnd::Instance())
            d->close();
        CloseExchangeEtlAcDialog();
        ClosePostProcessingDialog();
        Settle();
        L6WinTest::TearDown();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    /// The sample opened again from its files, one model and one acoustic SYSTEM to calculate.
    void FreshSample()
    {
        if (m_app->GetHarloDoc())
            ASSERT_EQ(ScriptCloseProjectFile(*m_app), QStringLiteral("ran"));
        Settle();
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"}) {
            QFile::remove(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        }
        m_project = m_dir.filePath(QStringLiteral("sample-car.hlo"));
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        m_ui->messages.clear();
        m_app->OpenSummary(kHarloKindAcoustic);
    }
    /// Only the first model and its first acoustic SYSTEM to calculate.
    void OneSystemToCalculate()
    {
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m)
            project->GetModel(m)->SetCalcCheck(m == m_models[0]);
        CHarloSystemGroup* group = project->GetModel(m_models[0])->GetSystemGroup(kHarloKindAcoustic);
        ASSERT_GT(group->GetSystemCount(), 0);
        m_systemName = group->GetSystem(0)->GetName();
        for (int s = 0; s < group->GetSystemCount(); ++s)
            group->GetSystem(s)->SetEnabled(s == 0 ? 1 : 0);
    }
    CHarloSheetFrame* Sheet()
    {
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CHarloSheetFrame*>(w))
                return f;
        return nullptr;
    }
    CHarloFrame* ProjectWindow()
    {
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CHarloFrame*>(w))
                return f;
        return nullptr;
    }
    CSummaryFrame* Summary()
    {
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CSummaryFrame*>(w))
                return f;
        return nullptr;
    }
    /// Every model's name and its acoustic SYSTEMs' ETLs, band by band, as the summary reads them.
    QString ModelsAndEtls()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        QStringList lines;
        for (int m = 0; m < Project()->GetModelCount(); ++m) {
            CHarloModelData* model = Project()->GetModel(m);
            lines << model->GetName();
            CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
            for (int s = 0; group && s < group->GetSystemCount(); ++s) {
                QStringList values;
                if (const CZoFunc* etl = group->GetSystem(s)->GetSystemEtl(false))
                    for (int b = 0; b < etl->GetDataCount(); ++b)
                        values << QString::number(etl->DataValue(b), 'g', 17);
                lines << group->GetSystem(s)->GetName() + QLatin1String(": ") + values.join(QLatin1Char(' '));
            }
        }
        return lines.join(QLatin1Char('\n'));
    }
    /// The calculated SYSTEM as a user reads it: its level and its ETL, band by band.
    QString CalculatedSystem()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        CHarloSystemGroup* group = Project()->GetModel(m_models[0])->GetSystemGroup(kHarloKindAcoustic);
        const int index = group->FindSystemIndex(m_systemName);
        CHarloSystem* system = index >= 0 ? group->GetSystem(index) : nullptr;
        if (!system)
            return QStringLiteral("no SYSTEM");
        QStringList values;
        if (const CZoFunc* etl = system->GetSystemEtl(false))
            for (int b = 0; b < etl->GetDataCount(); ++b)
                values << QString::number(etl->DataValue(b), 'g', 17);
        return QStringLiteral("L%1: %2").arg(system->GetCalculatedLevel()).arg(values.join(QLatin1Char(' ')));
    }

    /// The first structural SYSTEM's common name, and the models of its design sheet: the first
    /// one came from the Fennic sibling as a FEM model.
    QString FemSystem()
    {
        CHarloProject* project = Project();
        CZoStringList* names = project->GetNameList(5, 1);
        if (names && names->GetCount() > 0)
            return names->GetAt(0);
        CHarloSystemGroup* group = project->GetModel(m_models[0])->GetSystemGroup(kHarloKindStructural);
        return group && group->GetSystemCount() > 0 ? group->GetSystem(0)->GetName() : QString();
    }
    /// The stiffness ratios of the FEM model's SYSTEM as its window shows them (its copy text).
    QString StiffnessRatios()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        CZoArray<int> fem;
        fem.Add(m_models[0]);
        std::vector<CMElement*> ratios;
        CFemCalc(Project()).GetStiffnessRatios(FemSystem(), fem, ratios);
        QStringList texts;
        for (CMElement* ratio : ratios)
            texts << (ratio ? CFemCalc::RatioText(dynamic_cast<CZoVecFunc*>(ratio)) : QStringLiteral("no Dp Ratio"));
        return texts.join(QLatin1Char('\n'));
    }
    /// The structural design sheet of the FEM model's SYSTEM and another model, with the plate
    /// data and materials answered as the model program gives them (its FEM transfer's); null
    /// where it does not open.
    CHarloSheetFrame* FemSheet()
    {
        CHarloModelData* model = Project()->GetModel(m_models[0]);
        const QString name = FemSystem();
        CHarloSystem* system = name.isEmpty() ? nullptr : FindModelSystemMapped(name, m_models[0], kHarloKindStructural);
        if (!system)
            return nullptr;
        system->GetOrAddPartsEtl(model->GetOctaveManager(), 0);
        model->SetSourceType(CHarloSheetDoc::kFennicSource);
        model->SetID(CHarloSheetDoc::kFemModelType);
        CDlgWizTransferToFem::SetCalcMaker([project = Project()] {
            auto calc = std::make_unique<CFemCalc>(project);
            calc->SetDensityReader([](CHarloModelData&, const QString& plate, double* density, double* thickness) {
                *density = 7800.0;
                *thickness = 0.0008 + 0.0001 * double(plate.size() % 5);
                return true;
            });
            calc->SetMaterialReader([](CHarloModelData&, const QString& plate, int bands, FemPlateMaterial* m) {
                m->youngs = 2.1e11;
                for (int b = 0; b < bands; ++b)
                    m->youngsByBand.push_back(2.1e11 * (1.0 + 0.01 * b));
                m->poisson = 0.3;
                m->perimeter = 3.0 + 0.1 * double(plate.size());
                return true;
            });
            return calc;
        });
        CZoArray<int> models;
        models.Add(m_models[0]);
        models.Add(m_models[1]);
        if (!m_app->OpenSheetWindow(name, models, kHarloKindStructural) || !Sheet())
            return nullptr;
        Sheet()->OnUpdateSheet();
        return Sheet();
    }
    /// The FEM model's panels' plate data as its import leaves them: area density, thickness and
    /// density, panel by panel.
    QString PanelDensities()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        const CZoArray<PLATEPROP>& plates = Project()->GetModel(m_models[0])->GetPlateProps();
        QStringList lines;
        for (int i = 0; i < plates.GetSize(); ++i)
            lines << QStringLiteral("%1 %2 %3")
                         .arg(plates[i].dAreaDensity, 0, 'g', 17)
                         .arg(plates[i].dThickness, 0, 'g', 17)
                         .arg(plates[i].dDensity, 0, 'g', 17);
        return lines.join(QLatin1Char('\n'));
    }
    QString LevelTablePath() const { return m_dir.filePath(QStringLiteral("levels.xlsx")); }
    QString SystemEtlsPath() const { return m_dir.filePath(QStringLiteral("system-etls.xlsx")); }
    /// The default model's enabled SYSTEMs with their parts, as the reference-area dialog lists
    /// them (`listed`), or with every part list the import fills.
    QString DefaultModelParts(bool listed)
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        CHarloModelData* model = Project()->GetModel(1);
        const CZoStringList& excluded = model->GetCalcTextList();
        QStringList lines;
        for (int kind : {kHarloKindStructural, kHarloKindAcoustic}) {
            CHarloSystemGroup* group = model->GetSystemGroup(kind);
            for (int s = 0; group && s < group->GetEnabledSystemCount(); ++s) {
                CHarloSystem* system = group->GetEnabledSystem(s);
                QStringList parts;
                for (int list = 0; list < (listed ? 1 : 4); ++list) {
                    const TagEtlPartsList& records = system->GetEtlPartsList(list);
                    for (int r = 0; r < records.GetSize(); ++r)
                        if (!listed || excluded.GetIndex(records.GetAt(r)->strText1) < 0)
                            parts << (listed ? records.GetAt(r)->strText2 : records.GetAt(r)->strText1);
                }
                lines << system->GetName() + QLatin1String(": ") + parts.join(QLatin1String(", "));
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    /// The Jolt sibling's folder with the rig's base files, and its script.
    void JoltFolder(const StandIns& standIns)
    {
        const QString jolt = m_dir.filePath(QStringLiteral("jolt"));
        QDir().mkpath(jolt);
        for (const char* name : {"Jolt_BASE.revo", "Jolt_BASE.quill"}) {
            QFile f(jolt + QLatin1Char('/') + QLatin1String(name));
            if (f.open(QIODevice::WriteOnly))
                f.write("the stand-ins never read it");
        }
        standIns.Script(CJoltWrapper::kClassName, QString::fromUtf8(SeaStandInScripts::JoltRig(jolt)));
    }
    /// The flat-sample cases of "Felt" in the acoustic SYSTEMs of both models, their IL and
    /// absorption band by band.
    QString FeltCases()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        QStringList lines;
        for (int slot = 0; slot < 2; ++slot) {
            CHarloSystemGroup* group = Project()->GetModel(m_models[slot])->GetSystemGroup(kHarloKindAcoustic);
            for (int s = 0; group && s < group->GetSystemCount(); ++s) {
                auto* felt = dynamic_cast<CMirelData*>(
                    group->GetSystem(s)->GetMirelPartFunc(QStringLiteral("Felt"), CMakeL6Results::kTrimsTarget));
                const CFlatSampleData* sample = felt ? felt->GetFlatSample() : nullptr;
                for (int i = 0; sample && i < sample->GetCaseCount(); ++i) {
                    const CFlatSampleData::CCase* c = sample->GetCase(i);
                    QStringList il, alpha;
                    for (double v : c->il)
                        il << QString::number(v, 'g', 17);
                    for (double v : c->alpha)
                        alpha << QString::number(v, 'g', 17);
                    lines << QStringLiteral("%1 %2: IL %3; Alpha %4")
                                 .arg(group->GetSystem(s)->GetName(), c->name, il.join(QLatin1Char(' ')), alpha.join(QLatin1Char(' ')));
                }
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    /// The part materials of the first model's SYSTEM of the L6 results as the import leaves
    /// them: parts, their materials with properties, and the layers of each material.
    QString PartMaterials()
    {
        if (!m_app->GetHarloDoc())
            return QStringLiteral("no project");
        CHarloSystemGroup* group = Project()->GetModel(m_models[0])->GetSystemGroup(kHarloKindAcoustic);
        const CTakPartsGroup* parts = group && group->GetSystemCount() > 0 ? group->GetSystem(0)->GetPartsGroup() : nullptr;
        QStringList lines;
        for (const CMElement* p : parts ? parts->GetChildren() : std::vector<CMElement*>()) {
            const auto* part = dynamic_cast<const CTakPart*>(p);
            if (!part)
                continue;
            lines << QStringLiteral("part %1 %2 lock %3").arg(part->GetPartId(), part->GetPartName()).arg(part->GetLockNumber());
            for (const CMElement* m : part->GetChildren()) {
                const auto* material = dynamic_cast<const CTakPartMaterial*>(m);
                if (!material)
                    continue;
                lines << QStringLiteral("  material %1 %2 type %3 (%4) %5 %6 %7")
                             .arg(material->GetId(), material->GetName(), material->GetTypeName())
                             .arg(material->GetTypeIndex())
                             .arg(material->GetProperty(0))
                             .arg(material->GetProperty(1))
                             .arg(material->GetProperty(12));
                for (const CMElement* l : material->GetChildren())
                    if (const auto* layer = dynamic_cast<const CTakPartLayer*>(l))
                        lines << QStringLiteral("    sheet %1 layer %2 face %3: %4 mm, %5 m2")
                                     .arg(layer->GetSheet())
                                     .arg(layer->GetLayer())
                                     .arg(layer->GetFace())
                                     .arg(layer->GetThickness())
                                     .arg(layer->GetArea());
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    ProgressSinkFactory m_previous;
    std::function<void()> m_interrupt;
    QString m_project;
    QString m_systemName;
};

/// One row of the table: how its operation starts as a user starts it, the window that runs it,
/// and what its run leaves (compared with an undisturbed run's).
struct Case {
    QString key;
    std::function<void(LongOperationsTableTest&)> run;
    std::function<QWidget*(LongOperationsTableTest&)> itsWindow;
    std::function<QString(LongOperationsTableTest&)> result;
    bool quiet = false; ///< the run tells the user nothing at its end
    QStringList ownDialogs = {}; ///< the dialogs the run opens once it is under way
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // The summary's Calculate ETLs of the model's row to level 5, the long run confirmed.
        {QStringLiteral("Calculate ETLs (summary)"),
         [](LongOperationsTableTest& t) {
             t.OneSystemToCalculate();
             CSummaryFrame* summary = t.Summary();
             ASSERT_NE(summary, nullptr);
             const int model = t.m_models[0];
             OnModal<CDlgSetLevelToCalcWnd>([model](CDlgSetLevelToCalcWnd* dialog) {
                 const auto& rows = dialog->Rules().Rows();
                 int row = -1;
                 for (size_t r = 0; r < rows.size(); ++r)
                     if (rows[r].model == model)
                         row = int(r);
                 ASSERT_GE(row, 0) << "the model is no row of the level dialog";
                 QTableWidgetItem* item = dialog->Grid()->item(CDlgSetLevelToCalcWnd::GridRow(row),
                                                               CDlgSetLevelToCalcWnd::GridColumn(CDlgSetLevelToCalc::kL5));
                 ASSERT_NE(item, nullptr);
                 item->setCheckState(Qt::Checked);
                 ClickOk(dialog);
             });
             summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
             t.Settle();
         },
         [](LongOperationsTableTest& t) -> QWidget* { return t.Summary(); },
         [](LongOperationsTableTest& t) { return t.CalculatedSystem(); }},
        // The program's Calculate ETLs with the SYSTEM's design sheet the active window.
        {QStringLiteral("Calculate ETLs (sheet)"),
         [](LongOperationsTableTest& t) {
             t.OneSystemToCalculate();
             CZoArray<int> models;
             models.Add(t.m_models[0]);
             models.Add(t.m_models[1]);
             ASSERT_TRUE(t.m_app->OpenSheetWindow(t.m_systemName, models, kHarloKindAcoustic));
             CHarloSheetFrame* sheet = t.Sheet();
             ASSERT_NE(sheet, nullptr);
             sheet->OnUpdateSheet();
             t.m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(sheet);
             t.m_app->GetMainFrame()->OnCommand(HarloCmd::CalculateEtls);
             t.Settle();
         },
         [](LongOperationsTableTest& t) -> QWidget* { return t.Sheet(); },
         [](LongOperationsTableTest& t) { return t.CalculatedSystem(); }},
        // Modified 1 <- Base model, Dash, all its plates, from the summary's Replace ETLs.
        {QStringLiteral("Replace ETLs"),
         [](LongOperationsTableTest& t) {
             CSummaryFrame* summary = t.Summary();
             ASSERT_NE(summary, nullptr);
             summary->GetBar()->Button(SummaryCmd::ReplaceEtls)->click();
             t.Settle();
             CDlgExchangeEtl* dialog = GetExchangeEtlDialog(kHarloKindAcoustic);
             ASSERT_NE(dialog, nullptr);
             const int replaced = dialog->GetReplacedCombo()->findText(QStringLiteral("Modified 1"), Qt::MatchContains);
             ASSERT_GE(replaced, 0);
             dialog->GetReplacedCombo()->setCurrentIndex(replaced);
             emit dialog->GetReplacedCombo()->activated(replaced);
             dialog->GetFromModelRadio()->setChecked(true);
             const int from = dialog->GetFromCombo()->findText(QStringLiteral("Base model"), Qt::MatchContains);
             ASSERT_GE(from, 0);
             dialog->GetFromCombo()->setCurrentIndex(from);
             emit dialog->GetFromCombo()->activated(from);
             QListWidget* systems = dialog->GetSystemList();
             int dash = -1;
             for (int i = 0; i < systems->count(); ++i)
                 if (systems->item(i)->text().contains(QStringLiteral("Dash")))
                     dash = i;
             ASSERT_GE(dash, 0);
             systems->item(dash)->setCheckState(Qt::Checked);
             systems->setCurrentRow(dash);
             dialog->GetCheckAll()->setChecked(true);
             dialog->GetOkButton()->click(); // returns when the replacement ended
             t.Settle();
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetExchangeEtlDialog(kHarloKindAcoustic); },
         [](LongOperationsTableTest& t) { return t.ModelsAndEtls(); }},
        // The FEM transfer bar over the structural sheet of a FEM model and another model, its
        // "Calculate Equivalent Stiffness": the plate data answered as the model program gives
        // them, the calculation and its progress window the program's own. The bar opens (and
        // imports the panels' densities) before the interruption waits for a progress window.
        {QStringLiteral("FEM transfer output"),
         [](LongOperationsTableTest& t) {
             CHarloSheetFrame* sheet = t.FemSheet();
             ASSERT_NE(sheet, nullptr);
             CHarloModelData* model = t.Project()->GetModel(t.m_models[0]);
             std::function<void()> pending = std::exchange(t.m_interrupt, nullptr);
             sheet->Button(CHarloSheetFrame::TransferToFem)->click();
             t.m_interrupt = std::move(pending);
             CDlgWizTransferToFem* bar = CDlgWizTransferToFem::Current();
             ASSERT_NE(bar, nullptr);
             // The area densities as the user set them: ratios that differ by panel.
             CZoArray<PLATEPROP>& plates = model->GetPlateProps();
             ASSERT_GT(plates.GetSize(), 1) << "the FEM model's panels were not imported";
             for (int i = 0; i < plates.GetSize(); ++i)
                 plates[i].dAreaDensity *= 1.0 + 0.15 * (i % 4);
             bar->Button(CDlgWizTransferToFem::kStiffness)->click();
             CDlgWizTransferToFem::SetCalcMaker(nullptr);
             t.Settle();
         },
         [](LongOperationsTableTest&) -> QWidget* { return CDlgWizTransferToFem::Current(); },
         [](LongOperationsTableTest& t) { return t.StiffnessRatios(); },
         true},
        // The design sheet's Transfer to FEM on the FEM model, whose panels have no plate data
        // yet: the bar opens once they are read from the model program, panel by panel.
        {QStringLiteral("FEM panel densities import"),
         [](LongOperationsTableTest& t) {
             CHarloSheetFrame* sheet = t.FemSheet();
             ASSERT_NE(sheet, nullptr);
             ASSERT_EQ(t.Project()->GetModel(t.m_models[0])->GetPlateProps().GetSize(), 0);
             sheet->Button(CHarloSheetFrame::TransferToFem)->click(); // returns when the bar opened
             CDlgWizTransferToFem::SetCalcMaker(nullptr);
             t.Settle();
         },
         [](LongOperationsTableTest& t) -> QWidget* { return t.Sheet(); },
         [](LongOperationsTableTest& t) { return t.PanelDensities(); },
         true},
        // The summary's "Level to Output", every level of every model, into one workbook file:
        // the file of the run before stays there, so a run that is stopped shows over it.
        {QStringLiteral("level-table output"),
         [](LongOperationsTableTest& t) {
             CSummaryFrame* summary = t.Summary();
             ASSERT_NE(summary, nullptr);
             OnModal<CDlgSelOutputLevel>([](CDlgSelOutputLevel* dialog) {
                 dialog->GetCheckAll()->setChecked(true);
                 ClickOk(dialog);
             });
             const SavingTo file(t.LevelTablePath());
             summary->GetBar()->Button(SummaryCmd::LevelToOutput)->click();
             t.Settle();
         },
         [](LongOperationsTableTest& t) -> QWidget* { return t.Summary(); },
         [](LongOperationsTableTest& t) { return WorkbookText(t.LevelTablePath()); }},
        // The summary's "Output to Excel" of two models, every SYSTEM ticked in its
        // post-processing window, whose own "Output to Excel" writes their sheets into one
        // workbook file (the file of the run before stays there).
        {QStringLiteral("Output to Excel"),
         [](LongOperationsTableTest& t) {
             CSummaryFrame* summary = t.Summary();
             ASSERT_NE(summary, nullptr);
             // The two models' columns marked as the user clicks their model IDs.
             for (int slot : {0, 1}) {
                 const int column = summary->GetSummaryDoc().GetColumnOfModel(t.m_models[slot]);
                 ASSERT_GE(column, 0);
                 summary->GetView()->OnCellClicked(1, 2 + column);
             }
             ASSERT_EQ(summary->GetView()->GetMarkedModels().GetSize(), 2);
             summary->UpdateControls();
             summary->GetBar()->Button(SummaryCmd::OutputToExcel)->click();
             CDlgPostProcessing* dialog = GetPostProcessingDialog();
             ASSERT_NE(dialog, nullptr);
             dialog->GetCheckAll()->setChecked(true);
             const SavingTo file(t.SystemEtlsPath());
             dialog->GetOutputButton()->click(); // returns when the output ended
             t.Settle();
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetPostProcessingDialog(); },
         [](LongOperationsTableTest& t) { return WorkbookText(t.SystemEtlsPath()); }},
        // The project window's Define Ref. Area on the default model, whose SYSTEMs have no parts
        // yet: they are read from the model program before the dialog shows them.
        {QStringLiteral("Define Ref. Area parts import"),
         [](LongOperationsTableTest& t) {
             CHarloFrame* frame = t.ProjectWindow();
             ASSERT_NE(frame, nullptr);
             QString shown;
             OnModal<CDlgDefPartRefAreaWnd>([&shown](CDlgDefPartRefAreaWnd* dialog) {
                 QStringList lines;
                 for (int s = 0; s < dialog->Tree()->topLevelItemCount(); ++s) {
                     QTreeWidgetItem* system = dialog->Tree()->topLevelItem(s);
                     QStringList parts;
                     for (int p = 0; p < system->childCount(); ++p)
                         parts << system->child(p)->text(0);
                     lines << system->text(0) + QLatin1String(": ") + parts.join(QLatin1String(", "));
                 }
                 shown = lines.join(QLatin1Char('\n'));
                 dialog->reject();
             });
             t.m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(frame);
             t.m_app->GetMainFrame()->UpdateCommandUi();
             QPushButton* button = frame->GetBar()->Button(HarloCmd::DefineRefArea);
             ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
             button->click();
             t.Settle();
             // The dialog shows the parts the project holds now.
             EXPECT_EQ(shown.toStdString(), t.DefaultModelParts(true).toStdString());
         },
         [](LongOperationsTableTest& t) -> QWidget* { return t.ProjectWindow(); },
         [](LongOperationsTableTest& t) { return t.DefaultModelParts(false); },
         true, {QStringLiteral("CDlgDefPartRefAreaWnd")}},
        // The L6 results bar's Flat Sample of "Felt", whose first model has a case not calculated
        // yet: its Calculate IL/Alpha runs the case on the model program (the stand-in here).
        {QStringLiteral("TL/IL/absorption analysis"),
         [](LongOperationsTableTest& t) {
             t.BuildResults();
             ASSERT_FALSE(t.HasFatalFailure());
             auto* felt = dynamic_cast<CMirelData*>(t.m_system[0]->GetMirelPartFunc(QStringLiteral("Felt"), CMakeL6Results::kTrimsTarget));
             ASSERT_TRUE(felt && felt->GetFlatSample());
             felt->GetFlatSample()->AddCase({0, 1}, {2.0, 10.0});
             const StandIns standIns(t.m_dir.filePath(QStringLiteral("stand-ins")),
                                     {CJoltWrapper::kClassName, CRevoWrapper::kClassName});
             t.JoltFolder(standIns);
             standIns.Script(CRevoWrapper::kClassName, QString::fromLatin1(SeaStandInScripts::kFlatSampleRevo));
             CDlgShowL6Results* bar = t.OpenBar();
             ASSERT_EQ(bar->GetSelectedPart(), 1) << "Felt";
             OnModal<CDlgWizL6FlatSample>([](CDlgWizL6FlatSample* wizard) {
                 wizard->Button(CDlgWizL6FlatSample::kCalculate)->click(); // returns when the run ended
             });
             bar->Button(CDlgShowL6Results::FlatSample)->click();
             t.Settle();
         },
         [](LongOperationsTableTest&) -> QWidget* {
             // Under its progress window, the modal one now.
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* wizard = qobject_cast<CDlgWizL6FlatSample*>(w); wizard && wizard->isVisible())
                     return wizard;
             return nullptr;
         },
         [](LongOperationsTableTest& t) { return t.FeltCases(); }},
        // The L6 results bar's Parts Information of "Felt", whose first model's SYSTEM has not
        // read its part materials yet: they come from the model's post-processor project (the
        // stand-in), one worksheet after the other, before the window shows them.
        {QStringLiteral("L6 results"),
         [](LongOperationsTableTest& t) {
             t.BuildResults();
             ASSERT_FALSE(t.HasFatalFailure());
             CHarloModelData* model = t.Project()->GetModel(t.m_models[0]);
             CHarloSystem* system = t.m_system[0];
             CMElementList& groups = system->GetPartsGroups();
             while (groups.GetSize() > 0) {
                 CMElement* group = groups.GetAt(0);
                 groups.RemoveAt(0);
                 delete group;
             }
             // The worksheet that carries Felt on the SYSTEM's first panel.
             CZoArray<int> plates, cavities;
             CProjectManager::GetSystemSubsystemIndices(model, system, plates, cavities, false);
             ASSERT_GT(plates.GetSize(), 0);
             auto* sheet = new TAG_PARTSGROUP;
             sheet->strNumber = QStringLiteral("FELT-WS");
             sheet->strName = QStringLiteral("Felt sheet");
             sheet->plates.Add(plates[0]);
             model->GetPartsGroupList(0).Add(sheet);
             auto* panel = new CMirelData(model->GetSubsystemList(1).GetAt(plates[0])->strName, 2, system->GetOrAddMirelData());
             auto* except = new CMirelData(QStringLiteral("Except Leaks"), CMakeL6Results::kExceptLeaks, panel);
             auto* trims = new CMirelData(QStringLiteral("All Trims"), CMakeL6Results::kTrimsTarget, except);
             (new CMirelData(QStringLiteral("[12]Felt"), 10, trims))->m_area = 0.6;
             model->SetQuillProjectFile(QStringLiteral("felt.quill"));
             const StandIns standIns(t.m_dir.filePath(QStringLiteral("stand-ins")), {CQuillWrapper::kClassName});
             standIns.Script(CQuillWrapper::kClassName, QString::fromLatin1(SeaStandInScripts::kFeltQuill));
             CDlgShowL6Results* bar = t.OpenBar();
             ASSERT_EQ(bar->GetSelectedPart(), 1) << "Felt";
             bar->Button(CDlgShowL6Results::PartsInfo)->click();
             t.Settle();
         },
         [](LongOperationsTableTest&) -> QWidget* { return GetL6ResultsDialog(); },
         [](LongOperationsTableTest& t) { return t.PartMaterials(); }},
    };
    return cases;
}

TEST_F(LongOperationsTableTest, EveryTestedRowHasItsCase)
{
    const std::vector<lo::Row> rows = lo::RowsOf(QStringLiteral("harlo"));
    ASSERT_FALSE(rows.empty()) << qPrintable(lo::TablePath());
    QSet<QString> keys;
    for (const Case& c : Cases())
        keys.insert(c.key);
    EXPECT_EQ(lo::Mismatch(rows, keys), QString());
}

/// The child windows of the main window, as the user sees them listed.
QStringList ChildWindows(CMainFrame* main)
{
    QStringList windows;
    for (QMdiSubWindow* w : main->GetMdiArea()->subWindowList())
        if (w->isVisible())
            windows << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    windows.sort();
    return windows;
}

/// Each row of the table a test of its own, named after its operation.
class LongOperationsRowTest : public LongOperationsTableTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongOperationsRowTest, NothingGetsInWhileTheOperationRuns)
{
    const Case& c = Cases().at(size_t(GetParam()));
    const std::vector<lo::Row> rows = lo::RowsOf(QStringLiteral("harlo"));
    const lo::Row* row = lo::RowOf(rows, c.key);
    ASSERT_NE(row, nullptr) << qPrintable(c.key);
    if (!row->tested)
        GTEST_SKIP() << "its row is open: the case waits for the fix the row needs";
    ASSERT_TRUE(sea_x_input::Available()) << "no X server with XTest to give the input through";

    // The undisturbed run, and what the sample holds before one.
    FreshSample();
    ASSERT_FALSE(HasFatalFailure());
    const QString before = c.result(*this);
    lo::WatchedRun watched;
    c.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lo::StallFailure(c.key, watched.Stalls()).toStdString(), "");
    // What the user is told at the end, and what the run leaves.
    const QString told = m_ui->messages.value(m_ui->messages.size() - 1);
    EXPECT_NE(told.isEmpty(), !c.quiet) << qPrintable(m_ui->messages.join(QLatin1Char('\n')));
    const QString undisturbed = c.result(*this);
    const int models = Project()->GetModelCount();
    const QStringList windowsAfter = ChildWindows(m_app->GetMainFrame());
    ASSERT_NE(undisturbed.toStdString(), before.toStdString()) << "the run changed nothing";

    for (const QString& column : lo::Columns()) {
        const QString expect = row->expect.value(column);
        if (expect == QLatin1String("-"))
            continue;
        SCOPED_TRACE(column.toStdString() + ": " + expect.toStdString());
        FreshSample();
        ASSERT_FALSE(HasFatalFailure());
        // The modeless Delete Models window, every model ticked, and the toolbar's target box.
        m_app->GetHarloDoc()->ShowDeleteModels();
        QPointer<CDlgDeleteModelsWnd> modeless = CDlgDeleteModelsWnd::Instance();
        ASSERT_FALSE(modeless.isNull());
        modeless->CheckAll(true);
        QPushButton* deleteButton = nullptr;
        for (QPushButton* b : modeless->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Delete"))
                deleteButton = b;
        ASSERT_NE(deleteButton, nullptr);
        int deletes = 0;
        const QMetaObject::Connection clicked = QObject::connect(deleteButton, &QPushButton::clicked, [&] { ++deletes; });
        CMainFrame* main = m_app->GetMainFrame();
        QComboBox* target = main->GetBar()->target;
        ASSERT_GT(target->count(), 1);
        const QString targetBefore = target->currentText();

        QString closeOutcome;
        QStringList scriptOutcomes;
        QStringList keys;
        std::optional<sea_keyboard_column::CommandWatch> commands;
        std::optional<sea_keyboard_column::DialogWatch> dialogs;
        std::optional<sea_keyboard_column::PressAtClose> atClose;
        bool read = false;
        QString said;
        QString oneTurn;
        QString saidAfterTheTurn;
        QPointer<QWidget> window;
        bool windowStayed = false;
        m_interrupt = [&] {
            window = c.itsWindow(*this);
            if (column == QLatin1String("script")) {
                CAppProxy proxy(m_app.get());
                scriptOutcomes << ScriptWrite("CloseProjectFile", [&] { proxy.CloseProjectFile(); })
                               << ScriptWrite("OpenProjectFile", [&] { proxy.OpenProjectFile(m_project); })
                               << ScriptWrite("Save", [&] { proxy.Save(); });
            } else {
                commands.emplace(main);
                dialogs.emplace(c.ownDialogs);
                if (column == QLatin1String("its window")) {
                    closeOutcome = CloseBoxAsUser(window);
                } else if (column == QLatin1String("main window")) {
                    closeOutcome = CloseBoxAsUser(main);
                } else if (column == QLatin1String("toolbar")) {
                    sea_x_input::Choose(target, 1, ProgramPump);
                } else if (column == QLatin1String("modeless")) {
                    ClickAsUser(deleteButton);
                } else {
                    keys = sea_keyboard_column::PressAll(main, ProgramPump);
                    atClose.emplace(qobject_cast<QWidget*>(CZoModalLoop::RunningWindow()));
                }
                read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
                // What the user reads of the refusal.
                said = main->statusBar()->currentMessage();
                oneTurn = OneTurn(column, window, main, target, deleteButton, ProgramPump);
                saidAfterTheTurn = main->statusBar()->currentMessage();
            }
            windowStayed = !window.isNull() && window->isVisible();
            // The rule's other half: the progress window's Cancel stays within the user's reach.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CDlgProgress*>(w); progress && progress->isVisible())
                    EXPECT_FALSE(sea_user_input::Blocked(progress)) << "a modal window keeps the user from Cancel";
        };
        lo::WatchedRun watchedRun;
        c.run(*this);
        EXPECT_EQ(lo::StallFailure(c.key, watchedRun.Stalls()).toStdString(), "");
        QObject::disconnect(clicked);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(m_interrupt, nullptr) << "the operation's progress window never pumped";
        // What the program kept of the user's input acts now, if anything does.
        Settle();

        // The program and its project stay; nothing the user or the script tried happened.
        ASSERT_NE(m_app->GetHarloDoc(), nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(Project()->GetModelCount(), models) << "not the undisturbed run's models";
        EXPECT_EQ(deletes, 0) << "the modeless window took a click";
        EXPECT_FALSE(modeless.isNull() || !modeless->isVisible()) << "the modeless window closed";
        EXPECT_EQ(target->currentText().toStdString(), targetBefore.toStdString()) << "the target box took a choice";
        EXPECT_EQ(ChildWindows(main), windowsAfter) << "not the undisturbed run's windows";
        if (expect == QLatin1String("busy")) {
            for (const QString& outcome : scriptOutcomes)
                EXPECT_TRUE(outcome.startsWith(QLatin1String("1 "))) << qPrintable(outcome);
            EXPECT_EQ(scriptOutcomes.size(), 3);
        } else {
            EXPECT_TRUE(read) << "the program never read the user's input while it ran";
            EXPECT_TRUE(said.startsWith(QLatin1String("The program is busy with a long operation")))
                << "the status bar says \"" << said.toStdString() << "\" while the program refuses the user";
        }
        if (expect == QLatin1String("blocked") &&
            (column == QLatin1String("its window") || column == QLatin1String("main window"))) {
            EXPECT_NE(closeOutcome.toStdString(), "closed");
            EXPECT_TRUE(windowStayed) << "the window that runs it went";
        }
        if (column != QLatin1String("script")) {
            keys << oneTurn;
            EXPECT_TRUE(oneTurn.endsWith(QLatin1String(" in one turn"))) << qPrintable(oneTurn);
            EXPECT_TRUE(saidAfterTheTurn.startsWith(QLatin1String("The program is busy with a long operation")))
                << "after " << oneTurn.toStdString() << " the status bar says \"" << saidAfterTheTurn.toStdString() << '"';
            EXPECT_EQ(commands->ran.join(QStringLiteral(", ")).toStdString(), "")
                << "commands ran of " << keys.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(dialogs->unasked.join(QStringLiteral(", ")).toStdString(), "")
                << "dialogs opened of " << keys.join(QStringLiteral(", ")).toStdString();
        }
        if (column == QLatin1String("keyboard")) {
            EXPECT_TRUE(windowStayed) << "the window that runs it went";
            EXPECT_FALSE(keys.join(QStringLiteral(", ")).contains(QLatin1String("never moved")))
                << "the click on the main window did not hand the keyboard to the progress window";
            EXPECT_TRUE(atClose && atClose->pressed) << "no keys as the progress window closed";
        }
        EXPECT_EQ(m_ui->messages.value(m_ui->messages.size() - 1).toStdString(), told.toStdString())
            << m_ui->messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.result(*this).toStdString(), undisturbed.toStdString());
        commands.reset();
        dialogs.reset();
        atClose.reset();
        if (CDlgDeleteModelsWnd* d = CDlgDeleteModelsWnd::Instance())
            d->close();
        CloseExchangeEtlAcDialog();
        ClosePostProcessingDialog();
        Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LongOperationsRowTest, ::testing::Range(0, int(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name;
                             for (const QChar ch : Cases().at(size_t(info.param)).key)
                                 name += ch.isLetterOrNumber() ? char(ch.toLatin1()) : '_';
                             return name;
                         });

// The whole sample, every model and every acoustic SYSTEM, calculated to level 5 from the
// summary: the table's first row on its largest input, watched once without interruptions (the
// rows' tests run one SYSTEM of one model to keep their time).
TEST_F(LongOperationsTableTest, TheWholeSampleToLevel5KeepsTheMainThreadHandlingEvents)
{
    FreshSample();
    ASSERT_FALSE(HasFatalFailure());
    CHarloProject* project = Project();
    for (int m = 0; m < project->GetModelCount(); ++m) {
        project->GetModel(m)->SetCalcCheck(true);
        if (CHarloSystemGroup* group = project->GetModel(m)->GetSystemGroup(kHarloKindAcoustic))
            for (int s = 0; s < group->GetSystemCount(); ++s)
                group->GetSystem(s)->SetEnabled(1);
    }
    CSummaryFrame* summary = Summary();
    ASSERT_NE(summary, nullptr);
    const QString before = ModelsAndEtls();
    int rows = 0;
    OnModal<CDlgSetLevelToCalcWnd>([&rows](CDlgSetLevelToCalcWnd* dialog) {
        for (size_t r = 0; r < dialog->Rules().Rows().size(); ++r)
            if (QTableWidgetItem* item = dialog->Grid()->item(CDlgSetLevelToCalcWnd::GridRow(int(r)),
                                                              CDlgSetLevelToCalcWnd::GridColumn(CDlgSetLevelToCalc::kL5))) {
                item->setCheckState(Qt::Checked);
                ++rows;
            }
        ClickOk(dialog);
    });
    lo::WatchedRun watched;
    summary->GetBar()->Button(SummaryCmd::CalculateEtls)->click();
    EXPECT_EQ(lo::StallFailure(QStringLiteral("Calculate ETLs (summary)"), watched.Stalls()).toStdString(), "");
    Settle();
    EXPECT_EQ(rows, project->GetModelCount());
    EXPECT_NE(ModelsAndEtls().toStdString(), before.toStdString()) << "the run changed nothing";
}

// The level tables written once, then written again and cancelled with the progress window's
// Cancel at its first step: the user is told, and the file of the first run stays as it was.
TEST_F(LongOperationsTableTest, ACancelledLevelTableOutputLeavesTheEarlierFile)
{
    const Case* level = nullptr;
    for (const Case& c : Cases())
        if (c.key == QLatin1String("level-table output"))
            level = &c;
    ASSERT_NE(level, nullptr);
    FreshSample();
    ASSERT_FALSE(HasFatalFailure());
    level->run(*this);
    ASSERT_FALSE(HasFatalFailure());
    const QString good = level->result(*this);
    ASSERT_TRUE(good.startsWith(QLatin1Char('['))) << qPrintable(good);

    FreshSample();
    ASSERT_FALSE(HasFatalFailure());
    QString pressed = QStringLiteral("no progress window");
    m_interrupt = [&pressed] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CDlgProgress*>(w); progress && progress->isVisible())
                pressed = ClickAsUser(progress->CancelButton()) ? QString() : QStringLiteral("no click");
    };
    level->run(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_interrupt, nullptr) << "the operation's progress window never pumped";
    EXPECT_EQ(pressed, QString());
    EXPECT_TRUE(m_ui->messages.contains(CProgressState::kInterrupted)) << qPrintable(m_ui->messages.join(QLatin1Char('\n')));
    EXPECT_EQ(m_ui->messages.value(m_ui->messages.size() - 1), CHarloDoc::kProcessCancelled);
    EXPECT_EQ(level->result(*this).toStdString(), good.toStdString());
}

// The rows whose progress window hangs from a bar: the user's click on its Cancel, through the
// window system at the first step, stops the run, which leaves what it was to change as it was:
// the flat sample's new case without values, the SYSTEM without part materials.
TEST_F(LongOperationsTableTest, TheProgressWindowsCancelStopsTheRun)
{
    const struct {
        QString key;
        QString left;
    } stops[] = {
        {QStringLiteral("TL/IL/absorption analysis"), QStringLiteral("Dash FS01: IL ; Alpha ")},
        {QStringLiteral("L6 results"), QString()},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.key.toStdString());
        const Case* c = nullptr;
        for (const Case& candidate : Cases())
            c = candidate.key == stop.key ? &candidate : c;
        ASSERT_NE(c, nullptr);
        FreshSample();
        ASSERT_FALSE(HasFatalFailure());
        bool clicked = false;
        m_interrupt = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CDlgProgress*>(w); progress && progress->isVisible())
                    clicked = ClickAsUser(progress->CancelButton());
        };
        m_ui->messages.clear();
        c->run(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(m_interrupt, nullptr) << "the operation's progress window never pumped";
        EXPECT_TRUE(clicked) << "no progress window to click";
        EXPECT_TRUE(m_ui->messages.contains(CProgressState::kInterrupted)) << m_ui->messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(m_ui->messages.contains(CMakeL6Results::kImportFailed)) << "a Cancel is no failure";
        EXPECT_EQ(c->result(*this).toStdString(), stop.left.toStdString());
        Settle();
    }
}

} // namespace

/*
 * Answers automation clients for one open project: its names, counts, frequencies, ETL values,
 * saving and calculation. Readers check their arguments first, then look the data up in the
 * project and return null or zero where nothing is stored. Saving and calculating are refused
 * while the program is busy. CalculateEtls runs with a CServerMonitor that keeps the event loop
 * turning and writes progress text into this object, so LastCalculationResult can be read during
 * the run and gives the final text after it.
 */
#include "shell/CHarloDocAuto.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCalculation.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/CHarloDocument.h"
#include "shell/CHarloFuncAuto.h"
#include "shell/HarloAutoErrors.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "etl/CEtlCalcCommand.h"
#include "framework/CZoModalLoop.h"
#include "gfx/COctaveManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Element types of the level-2 components under a SYSTEM ETL, by component (0 is the ETL).
constexpr int kAcousticComponents[] = {0, HarloType::EtlAbsorptionTarget, HarloType::EtlInsulation,
                                       HarloType::EtlAbsorptionSource};
// Indexed by the component number a client passes. Entry 0 is a placeholder, because
// FindL2Function returns the ETL itself for component 0 before it reads the table.
constexpr int kStructuralComponents[] = {0, 2, 28, 29, 30, 31};

} // namespace

// The server keeps answering while the calculation waits for its workers: other clients' calls
// are served from the waiting loop, and what the progress window would show is kept for
// LastCalculationResult.
class CHarloDocAuto::CServerMonitor : public IEtlCalcMonitor {
public:
    explicit CServerMonitor(CHarloDocAuto& owner) : m_owner(owner)
    {
        // Set before the first progress report, so a client that asks early already sees that a
        // run is going on.
        m_owner.m_progress = kProcessRunning;
    }
    // Empty progress text is what marks the run as over for LastCalculationResult. Clearing it in
    // the destructor covers an exception leaving the run as well.
    ~CServerMonitor() override { m_owner.m_progress.clear(); }
    void OnProgress(const CProgressState& state) override
    {
        QStringList lines{kProcessRunning};
        const int span = state.GetHigh() - state.GetLow();
        // The position is scaled to the range: low 0, high 200 and position 50 give 25. An empty
        // range gives 0 instead of dividing by zero, and the clamp holds a position outside the
        // range to 0 or 100.
        const int done = span > 0 ? std::clamp(100 * (state.GetPosition() - state.GetLow()) / span, 0, 100) : 0;
        lines << QStringLiteral("%1 % done").arg(done);
        for (const QString& line : {state.GetFirstLine(), state.GetSecondLine(), state.GetThirdLine()}) {
            if (!line.isEmpty())
                lines << line;
        }
        // The text is replaced as a whole, so a client sees one complete report and not a growing
        // log.
        m_owner.m_progress = lines.join(QLatin1Char('\n'));
    }
    void PumpEvents() override
    {
        // The calls of other clients arrive as posted events and are served here; no user input
        // meanwhile, and a call that writes is answered busy. The user's refused input is told
        // what runs.
        const CZoModalLoop::COperation named(QStringLiteral("Calculate ETLs"));
        // Calls served here run inside CalculateEtls, on the same objects. That is why the writing
        // methods test IsBusy before they touch the project.
        CZoModalLoop::Pump();
    }

private:
    CHarloDocAuto& m_owner;
};

const CAutoClass& CHarloDocAuto::AutoClass()
{
    // Built once, on the first call, and shared by all objects of this class.
    static const CAutoClass cls = [] {
        using D = CHarloDocAuto;
        CAutoClass c(kClassName);
        c.Get(QStringLiteral("FilePathName"), &D::FilePathName)                     // 1
            .Get(QStringLiteral("AppVersion"), &D::AppVersion)                      // 2
            .WriteMethod(QStringLiteral("Save"), &D::Save)                          // 3
            .WriteMethod(QStringLiteral("SaveAs"), &D::SaveAs)                      // 4
            .ReadMethod(QStringLiteral("EnabledSystemCount"), &D::EnabledSystemCount)    // 5
            .ReadMethod(QStringLiteral("EnabledSystemName"), &D::EnabledSystemName)      // 6
            .Get(QStringLiteral("ModelDataCount"), &D::ModelDataCount)              // 7
            .ReadMethod(QStringLiteral("ModelDataName"), &D::ModelDataName)         // 8
            .Get(QStringLiteral("FreqCount"), &D::FreqCount)                        // 9
            .Get(QStringLiteral("Freq"), &D::Freq)                                  // 10
            .ReadMethod(QStringLiteral("L1EtlFuncData"), &D::L1EtlFuncData)         // 11
            .ReadMethod(QStringLiteral("L1EtlData"), &D::L1EtlData)                 // 12
            .ReadMethod(QStringLiteral("L2EtlFuncData"), &D::L2EtlFuncData)         // 13
            .ReadMethod(QStringLiteral("L2EtlData"), &D::L2EtlData)                 // 14
            .WriteMethod(QStringLiteral("CalculateEtls"), &D::CalculateEtls)        // 15
            .Get(QStringLiteral("LastCalculationResult"), &D::LastCalculationResult); // 16
        return c;
    }();
    return cls;
}

CHarloDocAuto::CHarloDocAuto(CHarloDocument& doc)
    : m_doc(doc)
{
}

CHarloProject* CHarloDocAuto::Project() const
{
    return m_doc.Doc().GetProject();
}

void CHarloDocAuto::CheckModel(long model, int position) const
{
    // Models count from zero, so with 3 models 0 to 2 pass. `position` is the place of the
    // argument in the client's call, counted from 1, and goes into the error.
    if (model < 0 || model >= Project()->GetModelCount())
        HarloAutoErrors::ThrowBadArgument(position);
}

void CHarloDocAuto::CheckBand(long band, int position) const
{
    // Without a band table FreqCount is 0 and every index is refused. Freq relies on this when it
    // uses the table without a null test.
    if (band < 0 || band >= FreqCount())
        HarloAutoErrors::ThrowBadArgument(position);
}

void CHarloDocAuto::CheckKind(long kind, int position)
{
    if (kind != 1 && kind != 2)
        HarloAutoErrors::ThrowBadArgument(position);
}

CHarloSystem* CHarloDocAuto::FindSystem(const QString& name, long model, long kind) const
{
    return FindModelSystemMapped(name, int(model), int(kind));
}

double CHarloDocAuto::ValueAt(const CZoFunc* func, long band)
{
    // A missing function, or one with fewer values than the band asks for, reads as 0.0. Negative
    // bands are not tested here, so callers run CheckBand first.
    return func && band < func->GetDataCount() ? func->DataValue(int(band)) : 0.0;
}

CZoFunc* CHarloDocAuto::FindL2Function(CHarloSystem* system, int kind, int component)
{
    // Components are looked up under the SYSTEM ETL fetched with flanking off, so the level-2
    // calls have no flanking argument.
    CZoFunc* etl = system ? system->GetSystemEtl(false) : nullptr;
    if (!etl || component == 0)
        return etl;
    // The bounds keep the index inside the table: structural components run from 1 to 5, acoustic
    // ones from 1 to 3. Component 4 is therefore looked up for kind 1 and gives null for kind 2.
    if (kind == 1)
        return component > 0 && component < 6 ? FindFuncOfType(kStructuralComponents[component], etl) : nullptr;
    return component > 0 && component < 4 ? FindFuncOfType(kAcousticComponents[component], etl) : nullptr;
}

QString CHarloDocAuto::FilePathName() const
{
    return m_doc.GetPathName();
}

QString CHarloDocAuto::AppVersion() const
{
    return m_doc.Doc().GetFileVersion();
}

bool CHarloDocAuto::Save()
{
    // Tested before anything else, so a save that arrives from the waiting loop of a calculation
    // cannot write a project that is being changed.
    if (CHarloCommandTarget::IsBusy())
        HarloAutoErrors::ThrowBusy();
    return SaveProject(m_doc, QString());
}

bool CHarloDocAuto::SaveAs(const QString& path)
{
    if (CHarloCommandTarget::IsBusy())
        HarloAutoErrors::ThrowBusy();
    // Has to be caught here, because SaveProject takes an empty path as a plain save and would
    // write to the project's present file.
    if (path.isEmpty())
        return false;
    HarloAutoErrors::CheckClientPath(path, 1);
    return SaveProject(m_doc, path);
}

bool CHarloDocAuto::SaveProject(CHarloDocument& doc, const QString& path)
{
    // False without a write: a project without a file whose save dialog was cancelled (a server
    // has none).
    const bool saved = path.isEmpty() ? doc.DoFileSave() : doc.SaveAs(path);
    // An error text left by the save separates a failed write, which is raised to the client, from
    // a save that did not take place, which returns false.
    if (!saved && !doc.Doc().GetLastSaveError().isEmpty())
        HarloAutoErrors::ThrowNotWritten(doc.Doc().GetLastSaveError());
    return saved;
}

long CHarloDocAuto::EnabledSystemCount(long kind) const
{
    CheckKind(kind, 1);
    const CHarloSystemGroup* group = Project()->GetSystemGroup(int(kind), 1);
    return group ? group->GetEnabledSystemCount() : 0;
}

QString CHarloDocAuto::EnabledSystemName(long index, long kind) const
{
    // The count comes first, so a bad kind (no group, no SYSTEMs) reports the index.
    const CHarloSystemGroup* group = kind == 1 || kind == 2 ? Project()->GetSystemGroup(int(kind), 1) : nullptr;
    const int count = group ? group->GetEnabledSystemCount() : 0;
    // Also guards the lookup below: without a group the count is 0, every index is refused, and
    // the null group is not reached.
    if (index < 0 || index >= count)
        HarloAutoErrors::ThrowBadArgument(1);
    const CHarloSystem* system = group->GetEnabledSystem(int(index));
    return system ? system->GetName() : QString(QLatin1String(""));
}

long CHarloDocAuto::ModelDataCount() const
{
    return Project()->GetModelCount();
}

QString CHarloDocAuto::ModelDataName(long index) const
{
    CheckModel(index, 1);
    return Project()->GetModel(int(index))->GetName();
}

long CHarloDocAuto::FreqCount() const
{
    const COctaveManager* bands = Project()->GetFreqBands();
    return bands ? bands->GetFreqCount() : 0;
}

double CHarloDocAuto::Freq(long index) const
{
    CheckBand(index, 1);
    return Project()->GetFreqBands()->GetFreq(int(index));
}

CHarloFuncAuto* CHarloDocAuto::L1EtlFuncData(const QString& name, long model, long kind, bool flanking)
{
    CheckModel(model, 2);
    CheckKind(kind, 3);
    CHarloSystem* system = FindSystem(name, model, kind);
    const CZoFunc* func = system ? system->GetSystemEtl(flanking) : nullptr;
    // Null tells the client there is no such SYSTEM or no ETL for it, which is not an error.
    // Nothing in this class keeps the new object.
    return func ? new CHarloFuncAuto(*func) : nullptr;
}

double CHarloDocAuto::L1EtlData(const QString& name, long model, long band, long kind, bool flanking)
{
    CheckModel(model, 2);
    CheckBand(band, 3);
    CheckKind(kind, 4);
    CHarloSystem* system = FindSystem(name, model, kind);
    // A missing ETL and a stored zero both read as 0.0. A client that must tell them apart can ask
    // L1EtlFuncData, which returns null for the missing one.
    return ValueAt(system ? system->GetSystemEtl(flanking) : nullptr, band);
}

CHarloFuncAuto* CHarloDocAuto::L2EtlFuncData(const QString& name, long model, long kind, long component)
{
    CheckModel(model, 2);
    CheckKind(kind, 3);
    // The upper limit depends on the kind, so CheckKind has to come first. Component 4 is accepted
    // for kind 1 and refused for kind 2.
    if (component < 0 || component > (kind == 1 ? 5 : 3))
        HarloAutoErrors::ThrowBadArgument(4);
    const CZoFunc* func = FindL2Function(FindSystem(name, model, kind), int(kind), int(component));
    return func ? new CHarloFuncAuto(*func) : nullptr;
}

double CHarloDocAuto::L2EtlData(const QString& name, long model, long band, long kind, long component)
{
    CheckModel(model, 2);
    CheckBand(band, 3);
    CheckKind(kind, 4);
    if (component < 0 || component > (kind == 1 ? 5 : 3))
        HarloAutoErrors::ThrowBadArgument(5);
    // The lookups pass null along: an unknown name gives no SYSTEM, then no function, and ValueAt
    // turns that into 0.0.
    return ValueAt(FindL2Function(FindSystem(name, model, kind), int(kind), int(component)), band);
}

bool CHarloDocAuto::CalculateEtls(const QVariant& kind, const QVariant& level)
{
    // A second client can call this from the waiting loop of the first run. The test keeps that
    // call from starting a nested calculation.
    if (CHarloCommandTarget::IsBusy())
        HarloAutoErrors::ThrowBusy();
    // An omitted kind means acoustic. The check after it matters because CHarloCalculation::Run
    // treats any kind but 1 as 2, so a kind of 7 would otherwise run as acoustic.
    const long k = kind.isValid() ? kind.toInt() : 2;
    CheckKind(k, 1);
    // Empty: each model to its own level, as the menu command does.
    const long lv = level.isValid() ? level.toInt() : 0;
    // Only an omitted level may be 0. A client that passes 0 itself is refused, as is a value that
    // does not convert to a number, since toInt gives 0 for it.
    if (level.isValid() && (lv < 2 || lv > 5))
        HarloAutoErrors::ThrowBadArgument(2);
    CHarloApp* app = CHarloApp::Current();
    // The calculation works on the program's open project, while a client may still hold the
    // object of another one. Without this test the run would change a different project than the
    // one asked for.
    if (!app || app->GetProjectDocument() != &m_doc) {
        m_lastResult = QStringLiteral("The project is no longer the program's open project.");
        return false;
    }
    CHarloCalculation::Result result;
    {
        // The inner block ends the monitor before the result is stored, so the progress text is
        // gone by the time the final text is set.
        CServerMonitor monitor(*this);
        result = CHarloCalculation::Run(*app, int(k), nullptr, int(lv), &monitor);
    }
    // Kept for failed and cancelled runs too. The return value says only whether the run
    // succeeded, and the client reads the reason from LastCalculationResult.
    m_lastResult = result.Text();
    return result.ok;
}

QString CHarloDocAuto::LastCalculationResult() const
{
    // Progress text wins while a run is going on, so the outcome of an earlier run is hidden until
    // the monitor ends. Before any run the answer is empty.
    return m_progress.isEmpty() ? m_lastResult : m_progress;
}

#include "analyses/CFlatSampleCalcCase.h"

#include "analyses/CFlatSampleCalc.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "automation/CRevoModelProject.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoUnfixVecFunc.h"
#include "etl/CEtlAdmission.h"
#include "etl/CEtlWorker.h"
#include "framework/CZoFuncDispatchCopy.h"

#include <QFileInfo>

#include <csignal>

namespace {

/// The flat-sample column of a vector function the model program returned; false (with
/// nothing read) when there is no function. A function without the column leaves `has` false.
bool ReadPlateColumn(const CDispatch& data, std::vector<double>& out, bool& has)
{
    has = false;
    if (!data.GetIDispatch())
        return false;
    CZoUnfixVecFunc f;
    if (!CZoFuncDispatchCopy::CopyDataFromIDispatch(f, data))
        return false;
    const int column = f.GetIndex(CFlatSampleCalc::kPlateColumn);
    if (column < 0)
        return true;
    out.clear();
    for (int i = 0; i < f.GetDataCount(); ++i)
        out.push_back(f.DataValue(i, column));
    has = true;
    return true;
}

} // namespace

CFlatSampleCalcCase::CFlatSampleCalcCase(CFlatSampleData::CCase* c, const QString& baseModel, const QString& caseFile)
    : m_case(c), m_baseModel(baseModel), m_caseFile(caseFile)
{
}

CFlatSampleCalcCase::~CFlatSampleCalcCase()
{
    thread.reset();
    try {
        EndProcess();
    } catch (const std::exception&) {
        // The process has ended already.
    }
}

bool CFlatSampleCalcCase::Calculate()
{
    if (m_case->IsCalculated())
        return true;
    bool connected = m_revo.HasApplication();
    if (!connected) {
        try {
            connected = m_revo.Connect();
        } catch (const std::exception&) {
            connected = false;
        }
    }
    if (!connected) {
        // Which program was tried, and why it did not serve: the user can mend that.
        QString text = QStringLiteral("Failed to run Revo application.\n[%1]")
                           .arg(CDispatch::ServerProgram(CRevoWrapper::kClassName));
        if (!m_revo.GetStartError().isEmpty())
            text += QLatin1Char('\n') + m_revo.GetStartError();
        HarloUser().ShowMessage(text);
        return false;
    }
    {
        std::lock_guard lock(m_processMutex);
        m_processId.store(m_revo.GetProcessID());
    }
    m_revo.SetVisible(false);
    if (!m_revo.HasProject() && !m_revo.OpenProjectFile(m_baseModel)) {
        HarloUser().ShowMessage(QStringLiteral("Revo project file could not be opened.\n[%1]").arg(m_baseModel));
        return false;
    }
    int claimed = Claimed;
    state.compare_exchange_strong(claimed, Running);
    // The model program raises the reason of a refused import; the case's message carries it.
    QString why;
    bool imported = false;
    try {
        imported = m_revo.ImportQuillFromFile(0, m_caseFile);
    } catch (const COleDispatchException& e) {
        why = e.m_strDescription;
    }
    if (!imported) {
        HarloUser().ShowMessage(QStringLiteral("Quill Import Error : [Quill] %1,[Revo] %2")
                                    .arg(QFileInfo(m_caseFile).fileName(), QFileInfo(m_baseModel).fileName())
                                + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
        return false;
    }
    CRevoModelProject project;
    if (!m_revo.GetModelProject(0, &project))
        return false;
    project.UpdateASEAData(true);
    std::vector<double> il, alpha;
    bool hasIl = false, hasAlpha = false;
    if (!ReadPlateColumn(project.GetCavityILDataDispatch(CFlatSampleCalc::kCavity, 1), il, hasIl)
        || !ReadPlateColumn(project.GetCavityACDataDispatch(CFlatSampleCalc::kCavity, 1), alpha, hasAlpha)) {
        HarloUser().ShowMessage(QStringLiteral("Failed to calc. IL [%1].").arg(m_case->name));
        return false;
    }
    // IL and Alpha are stored only as a pair: a case with one of them would be saved as pairs of
    // the wrong length, and a case without both is calculated again next time.
    if (hasIl && hasAlpha && il.size() == alpha.size()) {
        m_case->il = std::move(il);
        m_case->alpha = std::move(alpha);
    }
    EndProcess();
    return true;
}

uint64_t CFlatSampleCalcCase::GetPeakMemory() const
{
    if (state.load() != Running)
        return 0;
    std::lock_guard lock(m_processMutex);
    return CEtlAdmission::PeakMemoryOf(m_processId.load());
}

void CFlatSampleCalcCase::SignalProcess(bool force)
{
    std::lock_guard lock(m_processMutex);
    const int64_t pid = m_processId.load();
    if (pid > 0)
        ::kill(pid_t(pid), force ? SIGKILL : SIGTERM); // our own child, not reaped yet
}

void CFlatSampleCalcCase::EndProcess()
{
    {
        std::lock_guard lock(m_processMutex);
        m_processId.store(0);
    }
    if (m_revo.HasApplication())
        m_revo.Terminate();
}

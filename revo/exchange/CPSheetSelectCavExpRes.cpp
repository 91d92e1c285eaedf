/*
 * Works out by how much the energy ratios between one cavity and its connected subsystems change
 * when some measurement points are left out, and scales the base model's CLFs by that change. The
 * state passes through m_ratio: it is rebuilt with one column per connected subsystem, filled with
 * the inverse of the old ratios, multiplied by the new ones and then used as a factor in the
 * update log. A project has to be open in the sibling and the local-point flags collected before
 * UpdateBaseModel runs. The steps on the sibling catch its exceptions and turn them into a message
 * and a false result.
 */
#include "exchange/CPSheetSelectCavExpRes.h"

#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CImportTexts.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CUpdateLog.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"

#include <QFileInfo>

namespace {

using UI = IRevoUserInteraction;

/// Subsystem kind of the cavities in the geometry model's subsystem lists.
constexpr int kCavities = 6;

} // namespace

CPSheetSelectCavExpRes::CPSheetSelectCavExpRes(CHSEAProject* base)
    : m_base(base)
{
}

// The project and the application are let go without "Close" or "Quit"; the sibling we started
// ends with its last driver.
CPSheetSelectCavExpRes::~CPSheetSelectCavExpRes() = default;

void CPSheetSelectCavExpRes::Message(const QString& text)
{
    RevoContext().UserInteraction().ShowMessage(text, UI::kOk | UI::kIconWarning);
}

QStringList CPSheetSelectCavExpRes::FillCavityList() const
{
    // A missing base project, geometry model or subsystem set gives an empty list, not an error.
    const CModelData* model = m_base ? m_base->GetModelData() : nullptr;
    const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr;
    return set ? CModelSubsystemSet::Names(set->GetSubsystemsList(kCavities, 0)) : QStringList();
}

bool CPSheetSelectCavExpRes::OnWizardNext()
{
    if (m_cavityName.isEmpty()) {
        Message(ImportText(ImportStr::MsgNoCavity));
        return false;
    }
    if (m_path.isEmpty()) {
        Message(ImportText(ImportStr::MsgNoCorvelProject));
        return false;
    }
    // The result is dropped because the next page copes without a project: FillLocalPoints returns
    // an empty list when none is held.
    OpenProject();
    return true;
}

bool CPSheetSelectCavExpRes::OpenProject()
{
    try {
        // The application is started once and kept, so a second Next with another path swaps only
        // the project file.
        if (!m_app.GetIDispatch()) {
            if (!m_app.CreateDispatch(CDlgImportHSEAModel::kClassName)) {
                Message(ImportText(ImportStr::MsgCorvelNotOpened));
                return false;
            }
            CDispParams visible(1);
            visible.SetBool(0, false);
            m_app.PutPropertyByName(QStringLiteral("Visible"), &visible);
        }
        // A project from an earlier Next is closed in the sibling before the new path is opened.
        if (m_project.GetIDispatch()) {
            CDispatch file = m_app.GetDispatch(QStringLiteral("ProjectFile"));
            if (file.GetIDispatch())
                file.InvokeMethodByName(QStringLiteral("Close"));
        }
        CDispParams path(1);
        // The sibling is another process with its own working directory, so a relative path could
        // lead somewhere else there.
        path.SetString(0, QFileInfo(m_path).absoluteFilePath());
        CDispatch opened = m_app.CallDispatch(QStringLiteral("OpenProjectFile"), &path);
        if (!opened.GetIDispatch())
            return false;
        m_project = opened.GetDispatch(QStringLiteral("Project"));
        return m_project.GetIDispatch() != nullptr;
    } catch (const COleException&) {
    } catch (const COleDispatchException&) {
    }
    // Both handlers above are empty and fall through to this message; the returns inside the try
    // block do not reach it.
    Message(ImportText(ImportStr::MsgCorvelConnection));
    return false;
}

QStringList CPSheetSelectCavExpRes::FillLocalPoints()
{
    QStringList points;
    if (!m_project.GetIDispatch() || m_cavityName.isEmpty())
        return points;
    try {
        CDispParams cavity(1);
        cavity.SetString(0, m_cavityName);
        // Local points count from 1, so a count of 3 gives "LP #1", "LP #2" and "LP #3". If the
        // call throws, the list is still empty when it is returned.
        const long n = m_project.CallLong(QStringLiteral("GetLocalPointCount"), &cavity);
        for (long i = 1; i <= n; ++i)
            points << QStringLiteral("LP #%1").arg(i);
    } catch (const COleException&) {
        Message(ImportText(ImportStr::MsgCorvelConnection));
    } catch (const COleDispatchException&) {
        Message(ImportText(ImportStr::MsgCorvelConnection));
    }
    return points;
}

void CPSheetSelectCavExpRes::CollectLpFlags(const std::vector<bool>& checked)
{
    // Position i stands for "LP #i+1", so the caller must pass the checks in the order of
    // FillLocalPoints. Checks of true, false, true become -1, 0, -1.
    m_lpFlags.assign(checked.size(), 0);
    for (size_t i = 0; i < checked.size(); ++i)
        m_lpFlags[i] = checked[i] ? short(-1) : short(0);
}

bool CPSheetSelectCavExpRes::UpdateBaseModel()
{
    CRevoWaitCursor wait(RevoContext().UserInteraction());
    m_notUpdated.clear();
    BuildRatioFunction();
    // The order matters: the old ratios must be read before the sibling recalculates, because the
    // same query answers with the new ones afterwards. The chain stops at the first failing step,
    // and the update log is applied in the last one, so an earlier failure leaves the CLFs alone.
    if (m_ratio && ReadBaseRatios() && RecalcExperimentalRatios() && ApplyToBaseModel())
        return true;
    Message(ImportText(ImportStr::MsgRatiosFailed));
    return false;
}

void CPSheetSelectCavExpRes::BuildRatioFunction()
{
    // The previous result is dropped first, so an early return leaves m_ratio null and
    // UpdateBaseModel cannot go on with old factors.
    m_update.Clear();
    m_ratio.reset();
    CASEAModelData* analytical = m_base ? m_base->GetASEAData() : nullptr;
    CHSEAModelData* hybrid = m_base ? m_base->GetHSEAData() : nullptr;
    if (!analytical || !hybrid)
        return; // nothing to scale: the update fails
    const CZoSubsystemTable& table = m_base->GetSubsystemTable();
    for (int i = 0; i < table.GetCount(); ++i) {
        const QString& name = table.GetAt(i);
        // One connected band is enough to take the subsystem in. The cavity itself is passed over,
        // as it cannot form a pair with itself.
        if (name != m_cavityName && analytical->IsConnectedInAnyBand(name, m_cavityName))
            m_update.Add(name);
    }
    m_ratio = std::make_unique<CZoVecFunc>(QString(), m_update, hybrid->GetFreqCount());
}

bool CPSheetSelectCavExpRes::GetEnergyRatio(const QString& subsystem, std::vector<double>& out)
{
    // Positions the sibling leaves out hold 0, which leaves the pair unchanged.
    std::fill(out.begin(), out.end(), 0.0);
    CDispatch data = m_project.GetDispatch(QStringLiteral("ExpSEAData"));
    if (!data.GetIDispatch() || data.GetLong(QStringLiteral("Count")) <= 0)
        return false;
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch item = data.GetDispatch(QStringLiteral("Item"), &first);
    if (!item.GetIDispatch())
        return false;
    CDispParams args(5);
    args.SetString(0, subsystem);
    args.SetString(1, m_cavityName);
    args.SetLong(2, -1);
    args.SetBool(3, false);
    args.SetBool(4, true);
    const QVariant result = item.CallVariant(QStringLiteral("GetEnergyRatio"), &args);
    // The answer has to be an array of doubles exactly; another variant type counts as a failed
    // read and is not converted.
    if (CAutoVariant::VarTypeOf(result) != VARTYPE(VT_ARRAY | VT_R8))
        return false;
    QVariantList values;
    CAutoVariant::Elements(result, &values);
    // Stops at the shorter of the two lengths: surplus values are ignored, and bands without a
    // value keep the 0 set above.
    for (size_t i = 0; i < out.size() && i < size_t(values.size()); ++i)
        out[i] = values[qsizetype(i)].toDouble();
    return true;
}

bool CPSheetSelectCavExpRes::ReadBaseRatios()
{
    return ReadEnergyRatios(true);
}

bool CPSheetSelectCavExpRes::ReadEnergyRatios(bool reciprocal)
{
    const int n = m_ratio->GetDataCount();
    // One buffer serves all the subsystems. That works because GetEnergyRatio zeroes it before
    // each read, so nothing carries over from the subsystem before.
    std::vector<double> er(size_t(n), 0.0);
    try {
        for (int s = 0; s < m_ratio->GetSubsystemCount(); ++s) {
            if (!GetEnergyRatio(m_ratio->GetSubsystem(s), er))
                return false;
            for (int b = 0; b < n; ++b) {
                double& value = m_ratio->DataValue(b, s);
                // The first pass stores 1 / old and the second multiplies by new. An old ratio of
                // 0.5 and a new one of 0.8 give 2.0 and then 1.6. An old ratio of 0 stores 0,
                // which stays 0 after the second pass and makes LogClfUpdate refuse the pair.
                if (reciprocal)
                    value = er[size_t(b)] > 0.0 ? 1.0 / er[size_t(b)] : 0.0;
                else
                    value *= er[size_t(b)];
            }
        }
    } catch (const COleException&) {
        Message(ImportText(ImportStr::MsgCorvelConnection));
        return false;
    } catch (const COleDispatchException&) {
        Message(ImportText(ImportStr::MsgCorvelConnection));
        return false;
    }
    return true;
}

bool CPSheetSelectCavExpRes::RecalcDaqData(const QString& subsystem)
{
    QVariantList flags;
    for (short f : m_lpFlags)
        flags << QVariant(f != 0);
    CDispParams args(6);
    args.SetString(0, m_cavityName);
    args.SetVariantArray(1, flags);
    args.SetString(2, subsystem);
    args.SetString(3, m_cavityName);
    // The sibling answers through two out-arguments: a note, which is not read, and the text of
    // its error.
    QVariant note;
    // The sibling writes into both variants by reference, so they have to live until the call has
    // returned.
    QVariant error;
    args.SetVariantRef(4, &note);
    args.SetVariantRef(5, &error);
    if (m_project.CallBool(QStringLiteral("RecalcDaqData"), &args))
        return true;
    QVariant text;
    if (CAutoVariant::ChangeType(error, VT_BSTR, &text) != S_OK || text.toString().isEmpty())
        text = ImportText(ImportStr::MsgRecalcFailed); // a sibling that gives no reason
    Message(text.toString());
    return false;
}

bool CPSheetSelectCavExpRes::RecalcExperimentalRatios()
{
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    const int count = m_ratio->GetSubsystemCount();
    ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui);
    try {
        for (int s = 0; s < count; ++s) {
            const QString& name = m_ratio->GetSubsystem(s);
            ui.SetStatusText(QStringLiteral("Updating Corvel Exp. ERs [%1]/[%2]...").arg(m_cavityName, name));
            if (!RecalcDaqData(name)) {
                // The progress display is ended by hand before returning, as in the handlers
                // below, where it has to be gone before the message appears.
                progressScope.End();
                return false;
            }
            ui.StepProgress();
        }
    } catch (const COleException&) {
        progressScope.End();
        Message(ImportText(ImportStr::MsgCorvelConnection));
        return false;
    } catch (const COleDispatchException&) {
        progressScope.End();
        Message(ImportText(ImportStr::MsgCorvelConnection));
        return false;
    }
    progressScope.End();
    // Runs after the last subsystem is recalculated and turns the stored inverses into new / old.
    return ReadEnergyRatios(false);
}

bool CPSheetSelectCavExpRes::LogClfUpdate(int index, const QString& from, const QString& to, CUpdateLog& log)
{
    CHSEAModelData* hybrid = m_base->GetHSEAData();
    const int n = hybrid->GetFreqCount();
    if (n > m_ratio->GetDataCount())
        return false;
    // Every band is checked before anything is logged, so a refused pair leaves no partial
    // records. The negated comparison also refuses a NaN.
    for (int b = 0; b < n; ++b)
        if (!(m_ratio->DataValue(b, index) > 0.0))
            return false;
    std::vector<double> clf(size_t(n), 0.0);
    if (!hybrid->ExtractClf(from, to, clf.data(), n))
        return false;
    // The record holds the finished CLF and not the factor: 0.002 with a ratio of 1.6 is logged as
    // 0.0032.
    for (int b = 0; b < n; ++b)
        log.AddUpdate(CUpdateRecord(from, to, CUpdateRecord::kDirectClf, b, clf[size_t(b)] * m_ratio->DataValue(b, index)));
    return true;
}

bool CPSheetSelectCavExpRes::ApplyToBaseModel()
{
    CHSEAModelData* hybrid = m_base->GetHSEAData();
    // Copies go to GetWaveType, so the chosen cavity name and the update table keep their text
    // whatever it does to its argument.
    QString cavity = m_cavityName;
    m_base->GetWaveType(cavity, true);
    CUpdateLog log(hybrid);
    for (int i = 0; i < m_ratio->GetSubsystemCount(); ++i) {
        QString name = m_ratio->GetSubsystem(i);
        m_base->GetWaveType(name, true);
        // The second call logs the opposite direction with the same ratio column, so both CLFs of
        // the pair are scaled alike. A pair whose first direction is refused goes on the list for
        // the user.
        if (LogClfUpdate(i, name, cavity, log))
            LogClfUpdate(i, cavity, name, log);
        else
            m_notUpdated += QStringLiteral("%1<->%2\n").arg(name, cavity);
    }
    // Nothing to change is no failure: the data set would refuse an empty log.
    if (log.GetUpdateCount() > 0 && !m_base->ApplyUpdateLog(hybrid, &log))
        return false;
    // Pairs left out are reported but do not make the update fail: the others have been applied by
    // now and the caller has to rebuild and save.
    if (!m_notUpdated.isEmpty())
        RevoContext().UserInteraction().ShowMessage(ImportText(ImportStr::MsgNotUpdated, {m_notUpdated}),
                                                    UI::kOk | UI::kIconInformation);
    return true;
}

/*
 * Turns the user's choice for one subsystem of a result into the function to show: the plain
 * level, or a four-column comparison kept under the result. The constructor lists the result names
 * of the base model, OnOK acts on the choice and leaves the function in m_function, and
 * MakeComparison fills the columns from levels computed for the purpose. OnOK returns false when
 * nothing could be made, and m_function then keeps its earlier value.
 */
#include "shell/CDlgShowData.h"

#include "shell/CRevoProject.h"

#include "element/CZoSubsystemTable.h"
#include "element/ElementTypes.h"
#include "model/CDBFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <memory>

namespace {

constexpr int kComparisonSuffix = 7835;

/// The result's level function of the subsystem, computed anew and not kept.
std::unique_ptr<CDBFunc> Levels(CHSEAResultData* result, int kind, const QString& subsystem)
{
    CDBFunc* f = kind == CDlgShowData::kVelocityLevel ? result->GetVelocityLevelData(subsystem, 0)
                                                      : result->GetSPLData(subsystem, 0);
    return std::unique_ptr<CDBFunc>(f);
}

} // namespace

// The names are read once here, so they can be out of date by the time OnOK runs; OnOK therefore
// searches the base model again.
CDlgShowData::CDlgShowData(CRevoProject* project, int kind, CHSEAResultData* result, const QString& subsystem)
    : m_project(project), m_kind(kind), m_result(result), m_subsystem(subsystem)
{
    if (CHSEAProject* base = BaseModel()) {
        CMElementList found;
        base->Find(ElementType::ResultData, found, true);
        for (CMElement* e : found)
            m_names.append(e->GetName());
    }
}

// The base model is the project's first model project, and null when there is none.
CHSEAProject* CDlgShowData::BaseModel() const
{
    return m_project && m_project->GetModelProjectCount() > 0 ? m_project->GetModelProject(0) : nullptr;
}

// Position of the base result that has the same name as the shown one, or -1 if there is none.
int CDlgShowData::OwnNameIndex() const
{
    return m_result ? int(m_names.indexOf(m_result->GetName())) : -1;
}

bool CDlgShowData::OnOK(int choice, const QString& listText)
{
    if (!m_result)
        return false;
    switch (choice) {
    case 0:
        m_function = m_kind == kVelocityLevel ? static_cast<CMElement*>(m_result->GetVelocityLevelData(m_subsystem, 1))
                                              : static_cast<CMElement*>(m_result->GetSPLData(m_subsystem, 1));
        return true;
    case 1:
        // Without another result, just the first column gets levels; the other three are filled
        // with kNoLevel.
        m_function = MakeComparison(m_result, nullptr, m_kind, m_subsystem, QStringLiteral("Ext. Result"));
        return true;
    case 2: {
        CHSEAProject* base = BaseModel();
        CHSEAResultData* other = nullptr;
        if (base) {
            CMElementList found;
            base->Find(ElementType::ResultData, found, true);
            // An element with the right name but another class sets `other` back to null and the
            // search goes on, so the first real result of that name wins.
            for (CMElement* e : found)
                if (e->GetName() == listText && (other = dynamic_cast<CHSEAResultData*>(e)))
                    break;
        }
        if (!other)
            return false; // the named result is gone: the dialog stays open
        m_function = MakeComparison(m_result, other, m_kind, m_subsystem, QStringLiteral("Base Result"));
        return true;
    }
    default:
        return false;
    }
}

CMultiDBFunc* CDlgShowData::MakeComparison(CHSEAResultData* result, CHSEAResultData* other, int kind,
                                           const QString& subsystem, const QString& secondColumn)
{
    QString suffix = RevoContext().LoadString(kComparisonSuffix);
    if (suffix.isEmpty())
        suffix = QStringLiteral(" Comparison");
    // The name does not depend on the second column, so external and base comparisons of one
    // subsystem share one function, and the later choice overwrites the earlier.
    const QString name = RevoContext().FormatString(kind == kVelocityLevel ? RevoStr::VelocityLevelName
                                                                           : RevoStr::CavitySplName,
                                                    {subsystem}) + suffix;
    CZoSubsystemTable columns;
    for (const QString& c : {QStringLiteral("This Result"), secondColumn, QStringLiteral("Diff."), QStringLiteral("Ext. Diff.")})
        columns.Add(c);

    // The element type names the quantity: the windows label, weight and title by it.
    const int typeId = kind == kVelocityLevel ? ElementType::VelocityLevels : ElementType::CavitySpl;
    const int bands = result->GetFreqCount();
    auto* function = dynamic_cast<CMultiDBFunc*>(result->FindOneChild(name));
    // Reuse needs an equal band count, because the rows are then overwritten in place without
    // resizing. The column names are set again since the second one may differ from last time.
    if (function && function->GetDataCount() == bands) {
        function->SetSubsystemTable(columns);
        function->SetID(typeId);
    } else {
        function = new CMultiDBFunc(name, columns, bands, result, typeId);
    }

    // Both level functions are temporary and are freed on return; the comparison holds copies of
    // their values.
    const std::unique_ptr<CDBFunc> shown = Levels(result, kind, subsystem);
    const std::unique_ptr<CDBFunc> theirs = other ? Levels(other, kind, subsystem) : nullptr;
    for (int b = 0; b < bands; ++b) {
        function->DataIndex(b) = result->GetFreq(b);
        // Bands beyond the end of the level function count as missing.
        const double mine = shown && b < shown->GetDataCount() ? shown->DataValue(b) : CHSEAResultData::kNoLevel;
        function->DataValue(b, 0) = mine;
        // The two results are paired by band index, while the row's frequency comes from `result`.
        // Levels of 80 and 74.5 give a difference of 5.5; if either is at or below kNoLevel, the
        // difference is kNoLevel.
        if (theirs && b < theirs->GetDataCount()) {
            const double other = theirs->DataValue(b);
            function->DataValue(b, 1) = other;
            // A difference with a missing level is missing too.
            function->DataValue(b, 2) = mine > CHSEAResultData::kNoLevel && other > CHSEAResultData::kNoLevel
                ? mine - other
                : CHSEAResultData::kNoLevel;
        } else {
            function->DataValue(b, 1) = CHSEAResultData::kNoLevel;
            function->DataValue(b, 2) = CHSEAResultData::kNoLevel;
        }
        // The fourth column is written on each pass so that a reused function keeps no old values
        // there.
        function->DataValue(b, 3) = CHSEAResultData::kNoLevel;
    }
    return function;
}

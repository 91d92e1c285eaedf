/*
 * Edits a trim's user functions and area density on a copy, then mirrors them to an optional
 * partner. A function is reached by button index, which SlotOf turns into the trim's slot;
 * MakeTable hands out its points and ApplyTable writes them back at once. The area density stays
 * text until OnOK, which checks it and the function values before it writes the density or touches
 * the partner.
 */
#include "modify/CDlgModifyTrimFunc.h"

#include "modify/RevoModifyStringIds.h"

#include "element/CZoFunc.h"
#include "trim/CZoTrim.h"

#include <cmath>

namespace {

/// The user functions in button order: the first is the insertion loss and the third the
/// absorption coefficient, as the model export reads them.
constexpr int kSlots[CDlgModifyTrimFunc::kFunctionCount] = {CZoTrim::funcIL, CZoTrim::funcUser, CZoTrim::funcAbsorption,
                                                            CZoTrim::funcILResonant};

} // namespace

CDlgModifyTrimFunc::CDlgModifyTrimFunc(CZoTrim* copy, CZoTrim* partner) : m_copy(copy), m_partner(partner)
{
    m_scalarText = m_copy ? QString::asprintf("%g", m_copy->GetAreaDensity()) : QString();
}

// The button index is not the slot number; an index outside 0 to 3 gives -1, which GetFunction
// turns into null.
int CDlgModifyTrimFunc::SlotOf(int index)
{
    return index >= 0 && index < kFunctionCount ? kSlots[index] : -1;
}

QString CDlgModifyTrimFunc::FunctionName(int index)
{
    switch (index) {
    case 0: return QStringLiteral("Insertion loss [dB]");
    case 1: return QStringLiteral("User function");
    case 2: return QStringLiteral("Absorption coefficient");
    case 3: return QStringLiteral("Resonant insertion loss [dB]");
    default: return QString();
    }
}

// Zero passes NotNegative but not Positive, so an absorption of 0 is accepted while a user
// function value of 0 is refused.
CFuncTableEdit::ERule CDlgModifyTrimFunc::RuleOf(int index)
{
    switch (index) {
    case 1: return CFuncTableEdit::ERule::Positive;
    case 2: return CFuncTableEdit::ERule::NotNegative;
    default: return CFuncTableEdit::ERule::Any;
    }
}

CZoFunc* CDlgModifyTrimFunc::GetFunction(int index) const
{
    const int slot = SlotOf(index);
    return m_copy && slot >= 0 ? m_copy->GetFunc(slot) : nullptr;
}

bool CDlgModifyTrimFunc::MakeTable(int index, CFuncTableEdit& table) const
{
    const CZoFunc* f = GetFunction(index);
    if (!f)
        return false;
    // The table gets its own copy of the points, so abandoning it leaves the function as it was.
    std::vector<double> freqs, values;
    for (int i = 0; i < f->GetDataCount(); ++i) {
        freqs.push_back(f->DataIndex(i));
        values.push_back(f->DataValue(i));
    }
    table = CFuncTableEdit(FunctionName(index), std::move(freqs), std::move(values), RuleOf(index));
    return true;
}

void CDlgModifyTrimFunc::ApplyTable(int index, const CFuncTableEdit& table)
{
    if (CZoFunc* f = GetFunction(index)) {
        table.WriteTo(*f);
        m_okEnabled = true;
    }
}

bool CDlgModifyTrimFunc::OnOK(QString& error)
{
    if (!m_copy)
        return false;
    bool ok = false;
    const double scalar = m_scalarText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(scalar)) {
        error = RevoModifyText(RevoModifyStr::MsgNotANumber, {QStringLiteral("Area density")});
        return false;
    }
    // Each function over its own points (they need not have the same count).
    for (int index = 0; index < kFunctionCount; ++index) {
        const CZoFunc* f = GetFunction(index);
        const CFuncTableEdit::ERule rule = RuleOf(index);
        // A function the trim lacks is null and skips the loop, so it counts as valid.
        for (int i = 0; f && i < f->GetDataCount(); ++i) {
            const double v = f->DataValue(i);
            if (rule == CFuncTableEdit::ERule::NotNegative && v < 0.0) {
                error = RevoModifyText(RevoModifyStr::MsgFuncValueNegative, {FunctionName(index)});
                return false;
            }
            // Written as a negated comparison so that NaN is refused together with zero and
            // negative values.
            if (rule == CFuncTableEdit::ERule::Positive && !(v > 0.0)) {
                error = RevoModifyText(RevoModifyStr::MsgFuncValueNotPositive, {FunctionName(index)});
                return false;
            }
        }
    }
    if (!(scalar > 0.0)) {
        error = RevoModifyText(RevoModifyStr::MsgFuncScalarNotPositive);
        return false;
    }
    // Writing starts only here, after the last check, so a refusal leaves density and partner
    // untouched.
    m_copy->SetAreaDensity(scalar);
    if (m_partner) {
        // All four, so the symmetric shell keeps no stale function.
        for (int index = 0; index < kFunctionCount; ++index) {
            const CZoFunc* from = GetFunction(index);
            CZoFunc* to = nullptr;
            if (from) {
                // The partner gets its own object, so later edits of one trim's function do not
                // reach the other.
                to = new CZoFunc(from->GetName(), from->GetDataCount());
                *to = *from;
            }
            // A function missing from the copy is passed as null, replacing whatever the partner
            // had in that slot.
            m_partner->SetFunc(SlotOf(index), to);
        }
        m_partner->SetAreaDensity(scalar);
    }
    return true;
}

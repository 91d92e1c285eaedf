/*
 * Runs the checks and bookkeeping of the trim calculation options. OnInit must run once the caller
 * has filled the fields, because it takes the snapshot that the change tests compare against. OnOK
 * turns the typed texts into fields, and the tests then read those fields, so they describe the
 * edits only after a successful OK.
 */
#include "modify/CDlgTrimCalcOption.h"

#include "modify/CTrimEditSession.h"
#include "modify/RevoModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <cmath>

namespace {

// Two decimals in exponent form, so 0.01 becomes "1.00e-02"; IsModified relies on this same
// rounding.
QString IDlfText(double value)
{
    return QString::asprintf("%.2e", value);
}

bool ReadInt(const QString& text, const QString& field, int low, int high, int& value)
{
    double v = 0.0;
    if (!CTrimEditSession::ReadNumber(text, field, CTrimEditSession::ENumber::Any, v))
        return false;
    // The floor test refuses fractions: 45.5 fails for the range 0 to 90, while 90 itself passes.
    // The cast below is reached only by whole numbers within the range.
    if (v < low || v > high || v != std::floor(v)) {
        RevoContext().UserInteraction().ShowMessage(
            RevoModifyText(RevoModifyStr::MsgValueOutOfRange, {field, QString::number(low), QString::number(high)}),
            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return false;
    }
    value = int(v);
    return true;
}

} // namespace

void CDlgTrimCalcOption::OnInit()
{
    m_initCavityIDlfText = IDlfText(m_initCavityIDlf);
    // The choice is derived with a margin below 1.0 instead of an exact comparison: 0.8 gives 1
    // and 1.0 gives 0.
    m_factorChoice = m_factor < 0.999 ? 1 : 0;
    m_openAngle = m_maxFieldAngle;
    m_openMethod = m_calcMethod;
    m_openRes = m_fieldAngleRes;
    m_openUnpeak = m_ilUnpeak;
    m_openStiffness = m_modifiedStiffness;
    m_openIDlfText = m_initCavityIDlfText;
    m_openFactorChoice = m_factorChoice;
    m_openRebuild = m_hybridRebuildChoice;
    m_plateDefaultsAtOpening = m_plateDefaults;
}

bool CDlgTrimCalcOption::OnOK(const QString& maxAngleText, const QString& resolutionText, const QString& idlfText)
{
    // All three texts are read into locals first, so a refusal of the last one leaves the first
    // two fields untouched. The chain stops at the first refusal, so one message appears at most.
    int angle = 0;
    int resolution = 0;
    double idlf = 0.0;
    if (!ReadInt(maxAngleText, QStringLiteral("Max field angle"), 0, 90, angle)
        || !ReadInt(resolutionText, QStringLiteral("Field angle resolution"), 10, 1000, resolution)
        || !CTrimEditSession::ReadNumber(idlfText, QStringLiteral("Initial cavity IDLF"),
                                         CTrimEditSession::ENumber::Positive, idlf))
        return false;
    m_maxFieldAngle = angle;
    m_fieldAngleRes = resolution;
    m_initCavityIDlfText = idlfText.trimmed();
    m_initCavityIDlf = idlf;
    m_factor = m_factorChoice == 1 ? 0.8 : 1.0;
    return true;
}

bool CDlgTrimCalcOption::AreOptionsChanged() const
{
    return m_maxFieldAngle != m_openAngle || m_calcMethod != m_openMethod || m_fieldAngleRes != m_openRes
        || m_ilUnpeak != m_openUnpeak || m_modifiedStiffness != m_openStiffness
        || m_factorChoice != m_openFactorChoice || m_plateDefaults;
}

bool CDlgTrimCalcOption::IsFactorChanged() const
{
    return m_hybridRebuildChoice != m_openRebuild;
}

bool CDlgTrimCalcOption::IsModified() const
{
    // The IDLF is compared as rounded text, so a change from 0.01 to 0.010001 does not count as
    // one.
    return AreOptionsChanged() || IDlfText(m_initCavityIDlf) != m_openIDlfText || IsFactorChanged();
}

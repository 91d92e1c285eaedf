/*
 * Checks the user-defined contribution values and decides from the preset name which choice radios
 * start disabled; only the third form can refuse a percentage.
 */
#include "shell/CDlgUserCont.h"

#include "gfx/CGfxUtil.h"

bool CDlgUserCont::Validate(QString*) const
{
    return true;
}

std::vector<int> CDlgUserCont::DisabledControls() const
{
    if (CGfxUtil::GetWaveType(m_name) == CGfxUtil::kWaveCavity)
        return {4306, 4309};
    return {};
}

std::vector<int> CDlgUserCont1::DisabledControls() const
{
    if (CGfxUtil::GetWaveType(m_name) == CGfxUtil::kWaveCavity)
        return {4306};
    return {};
}

bool CDlgUserCont2::Validate(QString* message) const
{
    // An unchanged opening value of 120 passes, while 121 typed over it is refused.
    if ((m_percent >= 0.0f && m_percent <= 100.0f) || m_shownPercent == m_percent)
        return true;
    if (message)
        *message = QStringLiteral("Enter a number between 0 and 100.");
    return false;
}

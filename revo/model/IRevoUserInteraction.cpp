#include "IRevoUserInteraction.h"

int CHeadlessUserInteraction::ShowMessage(const QString& text, unsigned flags)
{
    NoteMessage(text);
    // Nobody can agree to anything: questions get the answer that takes no step.
    switch (flags & 0xF) {
    case kOkCancel:
    case kYesNoCancel:
        return kIdCancel;
    case kYesNo:
        return kIdNo;
    default:
        return kIdOk;
    }
}

int IRevoUserInteraction::ShowEtaMatrixCorrections(const CEtaMatrixCorrection&, bool)
{
    return kIdOk;
}

namespace {
// Automation calls run on the thread of the program's windows, one after another or nested.
int g_automationCalls = 0;
} // namespace

CAutomationCallScope::CAutomationCallScope()
{
    ++g_automationCalls;
}

CAutomationCallScope::~CAutomationCallScope()
{
    --g_automationCalls;
}

bool CAutomationCallScope::IsActive()
{
    return g_automationCalls > 0;
}

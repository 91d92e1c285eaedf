/*
 * Keeps one program-wide context pointer and falls back to a headless context while it is null.
 * Both RevoContext and SetRevoProjectContext first hook the element library's text loader and
 * message handler to the current context, so its texts and errors take the same route as the
 * program's own. The base class defaults build on the few methods an implementation must supply: a
 * formatted message, for instance, runs through LoadString, FormatString and UserInteraction.
 */
#include "IRevoProjectContext.h"

#include "CASEAModelData.h"
#include "CHSEAProject.h"
#include "CSEAModelData.h"
#include "IRevoUserInteraction.h"
#include "RevoStringIds.h"

#include "element/CZoData.h"
#include "gfx/CGfxUtil.h"

#include <atomic>

namespace {

/// No document, English texts, cautious answers.
class CHeadlessRevoContext : public IRevoProjectContext {
public:
    CHSEAProject* GetModelProject(int) const override { return nullptr; }
    int IndexOfModelProject(const CHSEAProject*) const override { return -1; }
    CHSEAOptions* GetActiveOptions() const override { return nullptr; }
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return m_ui; }

private:
    // Mutable because UserInteraction is const yet hands out a changeable reference; the last
    // message noted stays here between calls.
    mutable CHeadlessUserInteraction m_ui;
};

CHeadlessRevoContext& Headless()
{
    static CHeadlessRevoContext context;
    return context;
}

std::atomic<IRevoProjectContext*> s_context{nullptr};

// The element library reaches the string table and the message boxes through the context too.
void InstallElementHooks()
{
    // The initialiser runs once, on the first call. The hooks ask for RevoContext at each use
    // instead of capturing a pointer, so they follow later changes of context.
    static const bool installed = [] {
        CZoData::SetTextLoader([](int id) { return RevoContext().LoadString(id); });
        CZoData::SetMessageHandler([](int, const QString& text) {
            RevoContext().UserInteraction().ShowMessage(text, IRevoUserInteraction::kIconError);
        });
        return true;
    }();
    (void)installed;
}

} // namespace

IRevoProjectContext& RevoContext()
{
    InstallElementHooks();
    IRevoProjectContext* context = s_context.load();
    return context ? *context : Headless();
}

void SetRevoProjectContext(IRevoProjectContext* context)
{
    InstallElementHooks();
    s_context.store(context);
}

CRevoContextScope::CRevoContextScope(IRevoProjectContext* context) : m_previous(s_context.load())
{
    SetRevoProjectContext(context);
}

CRevoContextScope::~CRevoContextScope()
{
    // Scopes must end in the reverse order of their start. If an outer scope ended first, the
    // inner one would put the outer's context back after its end.
    s_context.store(m_previous);
}

CZoSubsystemTable IRevoProjectContext::GetInputSubsystemTable() const
{
    return CZoSubsystemTable();
}

bool IRevoProjectContext::IsSingleWaveModel(bool warn) const
{
    const CHSEAProject* base = GetModelProject(0);
    if (!base)
        return false;
    const CSEAModelData* data = base->GetASEADataBase(warn);
    // The count is tested first because subsystem 0 is read next.
    if (!data || data->GetSubsystemCount() == 0)
        return false;
    return CGfxUtil::GetWaveType(data->GetSubsystem(0), 0) == CGfxUtil::kWaveFlexural;
}

QString IRevoProjectContext::LoadString(int id) const
{
    return RevoStringText(id);
}

QString IRevoProjectContext::GetApplicationName() const
{
    return QStringLiteral("Revo");
}

QString IRevoProjectContext::GetFileVersion() const
{
    return QStringLiteral("4.0.0 build(1)");
}

QString IRevoProjectContext::GetVersionStamp() const
{
    return QStringLiteral("Revo 4.0.0.1");
}

QString IRevoProjectContext::GetRegistryKey() const
{
    return QStringLiteral("Vornhal Works");
}

void IRevoProjectContext::NotifyElementRemoving(int, CMElement*) {}

void IRevoProjectContext::NotifyElementAdded(int, CMElement*) {}

void IRevoProjectContext::NotifyValuesChanged(CMElement*) {}

QString IRevoProjectContext::FormatString(int id, const QStringList& args) const
{
    return RevoFormatText(LoadString(id), args);
}

int IRevoProjectContext::Message(int id, const QStringList& args, unsigned flags) const
{
    // With the default flags 0x30 the button bits are 0x30 & 0xF = 0, so the headless answer is
    // kIdOk.
    return UserInteraction().ShowMessage(FormatString(id, args), flags);
}

void IRevoProjectContext::SetModelModified(int index, bool recalc)
{
    CHSEAProject* project = GetModelProject(index);
    CASEAModelData* data = project ? project->GetASEAData() : nullptr;
    // Without `recalc` this default changes nothing.
    if (data && recalc)
        data->Recalculate(true);
}

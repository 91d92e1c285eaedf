#include "core/IHarloUserInteraction.h"

#include <QtDebug>

namespace {

// Without an interface installed (automation, batch use) messages go to the log and every
// question gets the cautious answer.
class CSilentInteraction final : public IHarloUserInteraction {
public:
    void ShowMessage(const QString& text) override { qWarning().noquote() << text; }
    Answer AskYesNo(const QString& text) override
    {
        qWarning().noquote() << text << "-> No";
        return Answer::No;
    }
};

CSilentInteraction g_silent;
IHarloUserInteraction* g_ui = nullptr;
thread_local IHarloUserInteraction* t_ui = nullptr;

} // namespace

IHarloUserInteraction& HarloUser()
{
    if (t_ui)
        return *t_ui;
    return g_ui ? *g_ui : g_silent;
}

IHarloUserInteraction* SetThreadHarloUserInteraction(IHarloUserInteraction* ui)
{
    IHarloUserInteraction* old = t_ui;
    t_ui = ui;
    return old;
}

IHarloUserInteraction* SetHarloUserInteraction(IHarloUserInteraction* ui)
{
    IHarloUserInteraction* old = g_ui;
    g_ui = ui;
    return old;
}

/*
 * Keeps one settings store behind an open flag: Open sets both, Close clears both, and reads and
 * writes test the flag before they touch the pointer, so a closed object answers with false or -1.
 */
#include "CHSEARegOptions.h"

#include "IRevoProjectContext.h"
#include "IRevoUserInteraction.h"
#include "RevoStringIds.h"

#include "settings/CSettingsStore.h"

CHSEARegOptions::CHSEARegOptions()
    : m_keyPath(RevoContext().FormatString(RevoStr::RegHseaOptionsKey, {RevoContext().GetRegistryKey()}))
{
}

CHSEARegOptions::~CHSEARegOptions() = default;

bool CHSEARegOptions::Open()
{
    auto store = std::make_unique<CSettingsStore>(m_keyPath);
    if (!store->IsOpen()) {
        RevoContext().Message(RevoStr::MsgRegistryKeyNotOpened, {}, IRevoUserInteraction::kIconError);
        m_open = 0;
        return false;
    }
    m_store = std::move(store);
    m_open = 1;
    return true;
}

void CHSEARegOptions::Close()
{
    m_store.reset();
    m_open = 0;
}

bool CHSEARegOptions::Contains(const QString& name) const
{
    return m_open && m_store->Contains(name);
}

int CHSEARegOptions::ReadDWord(const QString& name) const
{
    // A stored -1 looks the same as a missing value, so a caller that must tell them apart asks
    // Contains first.
    if (!Contains(name))
        return -1;
    return m_store->ReadInt(name, -1);
}

bool CHSEARegOptions::ReadString(const QString& name, QString& text) const
{
    if (!Contains(name))
        return false;
    // Longer text is cut and still counts as read; on false, text is left untouched.
    text = m_store->ReadString(name).left(255);
    return true;
}

bool CHSEARegOptions::WriteString(const QString& name, const QString& text)
{
    return m_open && m_store->WriteString(name, text);
}

bool CHSEARegOptions::WriteInt(const QString& name, int value)
{
    return m_open && m_store->WriteInt(name, value);
}

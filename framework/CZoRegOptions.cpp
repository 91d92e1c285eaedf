/*
 * Gives access to whole numbers in a settings key through a store that exists only after a
 * successful Open. Open replaces the store and reports a failure to the user, and the reads and
 * writes test both the flag and the store. The two static calls each open an options object of
 * their own, which lets go of the key on return.
 */
#include "framework/CZoRegOptions.h"

#include "framework/CLanguageLibrary.h"
#include "framework/CZoMessageSink.h"
#include "framework/CZoWinApp.h"

#include "settings/CSettingsStore.h"

#include <QCoreApplication>

namespace {
// The design program's text; the model program's comes from its language table.
const char* const kOpenFailedDefault = "Error : Fail to Open the Registry File (%s)";

// The program's own key: the application object's registry key and name, else Qt's.
QString DefaultKeyPath()
{
    if (const CZoWinApp* app = CZoWinApp::Current())
        return CSettingsStore::ProgramKey(app->GetRegistryKey(), app->GetAppName());
    return CSettingsStore::ProgramKey(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}
} // namespace

CZoRegOptions::CZoRegOptions(const QString& keyPath)
    : m_keyPath(keyPath.isEmpty() ? DefaultKeyPath() : keyPath)
{
}

CZoRegOptions::~CZoRegOptions() = default;

bool CZoRegOptions::Open()
{
    // An earlier store goes before the new one is made, so reopening never holds two at once.
    m_pStore.reset();
    auto store = std::make_unique<CSettingsStore>(m_keyPath);
    if (!store->IsOpen()) {
        m_bOpened = false;
        QString text = CLanguageLibrary::LoadString(kMsgOpenFailed);
        if (text.isEmpty())
            text = QString::fromLatin1(kOpenFailedDefault);
        CZoMessageSink::Show(QString(text).replace(QStringLiteral("%s"), m_keyPath));
        return false;
    }
    m_pStore = std::move(store);
    m_bOpened = true;
    return true;
}

bool CZoRegOptions::WriteInt(const QString& name, int value)
{
    return m_bOpened && m_pStore && m_pStore->WriteInt(name, value);
}

bool CZoRegOptions::ReadInt(const QString& name, int& value) const
{
    // On every failure `value` is left as the caller set it, which is how the static calls below
    // keep their default. Stored text " 42 " reads as 42, while "12x" is refused.
    if (!m_bOpened || !m_pStore || !m_pStore->Contains(name))
        return false;
    bool ok = false;
    const int v = m_pStore->ReadString(name).trimmed().toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

int CZoRegOptions::GetAutoCheckLastVer()
{
    CZoRegOptions options(CSettingsStore::kMakerKey);
    int value = CSettingsStore::kDefaultAutoCheckLastVer;
    if (options.Open())
        options.ReadInt(CSettingsStore::kAutoCheckLastVer, value);
    return value;
}

bool CZoRegOptions::ToggleAutoCheckLastVer()
{
    CZoRegOptions options(CSettingsStore::kMakerKey);
    int value = CSettingsStore::kDefaultAutoCheckLastVer;
    if (!options.Open())
        return false;
    // The result is not tested: with nothing stored, the default 1 stays and 0 is written.
    options.ReadInt(CSettingsStore::kAutoCheckLastVer, value);
    return options.WriteInt(CSettingsStore::kAutoCheckLastVer, value != 0 ? 0 : 1);
}

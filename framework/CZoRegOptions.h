// A settings key of the current user (the registry stand-in), opened for one operation: open,
// read or write whole numbers, let go. Every read and write is refused until Open succeeded.
#pragma once

#include <QString>

#include <memory>

class CSettingsStore;

class CZoRegOptions {
public:
    /// String id of the message shown when the key cannot be opened ("%s": the key path).
    static constexpr int kMsgOpenFailed = 12302;

    /// An empty path means the program's own key "Software\<registry key>\<application>\Settings"
    /// (of the application object, else of Qt's organisation and application name). Opens nothing.
    explicit CZoRegOptions(const QString& keyPath = QString());
    virtual ~CZoRegOptions();
    CZoRegOptions(const CZoRegOptions&) = delete;
    CZoRegOptions& operator=(const CZoRegOptions&) = delete;

    /// Opens (creating when needed) the key; on failure shows message 12302 and returns false.
    bool Open();
    bool IsOpened() const { return m_bOpened; }
    const QString& GetKeyPath() const { return m_keyPath; }

    /// False when not opened or the value cannot be written.
    bool WriteInt(const QString& name, int value);
    /// False when not opened or the value is absent or not a whole number.
    bool ReadInt(const QString& name, int& value) const;

    // "AutoCheckLastVer", a value both programs share under the maker's key, through an options
    // object of its own opened for the call: a key that cannot be opened shows message 12302.
    // (The readers of CSettingsStore.h are the quiet ones, for states asked on every menu update.)
    /// The value; 1 when the key cannot be opened or the value not read.
    static int GetAutoCheckLastVer();
    /// Turns the value over (nonzero becomes 0, 0 becomes 1); false, with nothing written, when
    /// the key cannot be opened or written.
    static bool ToggleAutoCheckLastVer();

private:
    QString m_keyPath;
    bool m_bOpened = false;
    std::unique_ptr<CSettingsStore> m_pStore;
};

// The registry stand-in: one settings key of the current user (for example
// "Software\Vornhal Works"), kept in an INI file under the user's configuration folder with the
// registry's key paths and value names. Every typed read checks the stored text and falls back
// to the caller's default when it is absent or not a valid value of that type.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

class CSettingsStore {
public:
    /// The maker's key, holding the values both programs share.
    static const QString kMakerKey;
    /// Shared value names under the maker's key, with their defaults.
    static const QString kLanguage;          // 9 English, 17 Japanese
    static const QString kAutoCheckLastVer;  // nonzero: look for a newer version at start
    static constexpr int kDefaultLanguage = 9;
    static constexpr int kDefaultAutoCheckLastVer = 1;

    /// "Software\<registry key>\<application name>\Settings": a program's own key.
    static QString ProgramKey(const QString& registryKey, const QString& appName);

    /// Opens (or creates on first write) the key of that path, backslash-separated.
    explicit CSettingsStore(const QString& keyPath);
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    const QString& KeyPath() const { return m_keyPath; }
    /// False when the settings file exists but cannot be read, or its folder cannot be written.
    bool IsOpen() const;
    bool Contains(const QString& name) const;

    QString ReadString(const QString& name, const QString& def = QString()) const;
    /// The value as a whole number in the range of int; `def` when absent or not such a number.
    int ReadInt(const QString& name, int def = 0) const;
    /// The value as a finite number; `def` when absent or not a number.
    double ReadDouble(const QString& name, double def = 0.0) const;
    QStringList ReadStringList(const QString& name, const QStringList& def = QStringList()) const;

    // Writes reach the file at once; false when it cannot be written.
    bool WriteString(const QString& name, const QString& value);
    bool WriteInt(const QString& name, int value);
    /// Written locale-free with enough digits to read back the same double; NaN and infinity
    /// are refused (false).
    bool WriteDouble(const QString& name, double value);
    bool WriteStringList(const QString& name, const QStringList& value);
    bool Remove(const QString& name);

    /// The folder the settings file lives in: the user's configuration folder unless a test
    /// (or a portable installation) pointed it elsewhere with SetRootPath.
    static QString RootPath();
    /// Points every store made afterwards at `dir`; an empty text restores the default.
    static void SetRootPath(const QString& dir);
    /// The INI file that holds every key.
    static QString FilePath();

private:
    QString ValueKey(const QString& name) const;
    bool Store(const QString& name, const QVariant& value);

    QString m_keyPath;
    QString m_group; // the key path with '/' separators
    std::unique_ptr<QSettings> m_settings;
};

// The shared values of both programs, each over its own store on the maker's key.
/// "Language"; 9 when absent or unreadable.
int GetLanguageOption();
void SetLanguageOption(int lang);
/// "AutoCheckLastVer"; 1 when absent or unreadable.
int GetAutoCheckLastVer();
void SetAutoCheckLastVer(int flag);

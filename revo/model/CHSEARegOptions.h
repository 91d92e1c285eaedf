// The settings key of the hybrid-model options (string 7623 formatted with the application's
// registry key) and the typed access the model program uses for its own settings.
#pragma once

#include <QString>

#include <memory>

class CSettingsStore;

class CHSEARegOptions {
public:
    /// Builds the key path; closed.
    CHSEARegOptions();
    ~CHSEARegOptions();
    CHSEARegOptions(const CHSEARegOptions&) = delete;
    CHSEARegOptions& operator=(const CHSEARegOptions&) = delete;

    const QString& GetKeyPath() const { return m_keyPath; }
    /// Opens (or creates) the key; on failure message 12302 and false.
    bool Open();
    void Close();
    bool IsOpen() const { return m_open != 0; }

    /// The value, -1 when closed or when it cannot be read as a whole number.
    int ReadDWord(const QString& name) const;
    /// True with the text (at most 255 characters) when read.
    bool ReadString(const QString& name, QString& text) const;
    bool WriteString(const QString& name, const QString& text);
    bool WriteInt(const QString& name, int value);
    bool Contains(const QString& name) const;

private:
    QString m_keyPath;
    int32_t m_open = 0;
    std::unique_ptr<CSettingsStore> m_store;
};

// The recent-file list of a program: the last documents opened or saved, newest first, kept in
// the settings where the original framework kept them ("Software\<maker>\<program>\Recent File
// List", values "File1", "File2", ...). The File menu lists them; choosing one opens it.
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr int kDefaultSize = 4;
    static inline const QString kSection = QStringLiteral("Recent File List");

    /// An empty list of at most `size` entries, kept under the program's key.
    CRecentFileList(const QString& registryKey, const QString& appName, int size = kDefaultSize);

    /// Reads the stored entries (missing or empty values are skipped).
    void ReadList();
    /// Writes the entries; false when the settings cannot be written.
    bool WriteList() const;

    /// Puts `path` (made absolute) first, dropping an older entry of the same file and the
    /// oldest beyond the size, and writes the list.
    void Add(const QString& path);
    /// Drops entry `index` (a file that could not be opened) and writes the list.
    void Remove(int index);

    int GetSize() const { return m_size; }
    int GetCount() const { return int(m_files.size()); }
    /// Entry `index`; empty when out of range.
    QString GetFile(int index) const { return m_files.value(index); }
    const QStringList& GetFiles() const { return m_files; }
    /// The menu text of entry `index`: "&<n> <file name>" (n from 1); a name that another entry
    /// shares comes with its folder ("<folder>/<name>") or, failing that, its whole path.
    QString GetMenuText(int index) const;

    QString GetKeyPath() const { return m_keyPath; }

private:
    QString m_keyPath;
    int m_size;
    QStringList m_files;
};

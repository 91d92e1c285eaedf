// One language's string table: the texts a program shows, by string id. A table comes from a
// table file of its language or is made by the program from its built-in texts; a table may fall
// back to another one for the ids it lacks, so a translation that is not complete yet still
// shows every text.
//
// Table file: UTF-8; first line kFileHeader; then one text per line, "<id><TAB><text>", with
// line breaks, tabs and backslashes written as \n, \t, \r and \\; empty lines and lines
// starting with '#' are skipped; LF or CR LF line ends.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class CStringTable {
public:
    /// The first line of every table file.
    static const QString kFileHeader;

    explicit CStringTable(const QString& name = QString());

    /// The library name the table was loaded as ("Revo_eng", "Revo_jpn").
    const QString& GetName() const { return m_name; }
    /// The text of `id`: the table's own, else the fallback's; empty when neither has it.
    QString Text(int id) const;
    /// True when the table itself (not its fallback) holds `id`.
    bool Contains(int id) const { return m_texts.contains(id); }
    int GetCount() const { return int(m_texts.size()); }
    void SetText(int id, const QString& text) { m_texts.insert(id, text); }
    /// Texts this table lacks are asked of `fallback` (may be empty).
    void SetFallback(std::function<QString(int id)> fallback) { m_fallback = std::move(fallback); }

    /// Reads a table file; on any error the table keeps what it held and `error` names the file
    /// and the line.
    bool LoadFile(const QString& path, QString* error = nullptr);
    /// Writes the table's own texts, ordered by id, through a temporary file.
    bool SaveFile(const QString& path, QString* error = nullptr) const;

    /// "\\", "\n", "\r" and "\t" as two-character escapes, so that each text takes one line.
    static QString EscapeText(const QString& text);
    /// The reverse of EscapeText; false on an unknown escape or a trailing backslash.
    static bool UnescapeText(const QString& text, QString& out);

private:
    QString m_name;
    QHash<int, QString> m_texts;
    std::function<QString(int)> m_fallback;
};

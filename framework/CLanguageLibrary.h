// Finding and loading a language's string table by its library name ("Revo_eng", "Revo_jpn"),
// and the program's current resource table that every text is loaded from. A library is a table
// file "<name>.tbl" in one of the language folders, else a table the program built in and
// registered under that name; one that is neither is missing.
#pragma once

#include "framework/CStringTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CLanguageLibrary {
public:
    using Factory = std::function<std::shared_ptr<CStringTable>()>;

    /// Registers the built-in table of `name` (replacing one registered before); an empty
    /// factory removes it.
    static void RegisterBuiltIn(const QString& name, Factory factory);
    static bool HasBuiltIn(const QString& name);

    /// The folders searched for table files, in order; the program's "lang" folder beside its
    /// executable unless set.
    static QStringList GetSearchFolders();
    static void SetSearchFolders(const QStringList& folders);
    /// "<name>.tbl".
    static QString FileName(const QString& name);

    /// Loads library `name`: a table file in the first folder that has one, else the built-in
    /// table. Null when missing or unreadable; `error` then says why (naming the file and line
    /// when a file was bad).
    static std::shared_ptr<const CStringTable> Load(const QString& name, QString* error = nullptr);

    /// The resource table every text comes from (the application's current language); null when
    /// none is set.
    static std::shared_ptr<const CStringTable> GetResourceTable();
    static void SetResourceTable(std::shared_ptr<const CStringTable> table);
    /// The resource table's text of `id`; empty when no table is set or it lacks the id.
    static QString LoadString(int id);
};

/*
 * Finds string tables by library name and holds the one the program currently takes its texts
 * from. Load tries the search folders in order and then the registered factories, but does not
 * install its result; a caller passes that to SetResourceTable, after which LoadString reads from
 * it. The registrations, folders and current table share one state behind one mutex.
 */
#include "framework/CLanguageLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

struct LibraryState {
    std::mutex mutex;
    QHash<QString, CLanguageLibrary::Factory> builtIns;
    QStringList folders;
    // Tells an empty folder list that was set on purpose, which turns the file search off, from
    // one not set yet.
    bool foldersSet = false;
    std::shared_ptr<const CStringTable> resource;
};

LibraryState& State()
{
    // Built on first use, so a registration made during static initialisation already finds a
    // complete state.
    static LibraryState state;
    return state;
}

} // namespace

void CLanguageLibrary::RegisterBuiltIn(const QString& name, Factory factory)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (factory)
        s.builtIns.insert(name, std::move(factory));
    else
        s.builtIns.remove(name);
}

bool CLanguageLibrary::HasBuiltIn(const QString& name)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.builtIns.contains(name);
}

QStringList CLanguageLibrary::GetSearchFolders()
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.foldersSet)
        return s.folders;
    // applicationDirPath needs an application object; before there is one the default is no
    // folders, and since it is not stored, a later call can still find the folder.
    if (!QCoreApplication::instance())
        return {};
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/lang")};
}

void CLanguageLibrary::SetSearchFolders(const QStringList& folders)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.folders = folders;
    s.foldersSet = true;
}

QString CLanguageLibrary::FileName(const QString& name)
{
    return name + QStringLiteral(".tbl");
}

std::shared_ptr<const CStringTable> CLanguageLibrary::Load(const QString& name, QString* error)
{
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no language library name");
        return nullptr;
    }
    for (const QString& folder : GetSearchFolders()) {
        const QString path = QDir(folder).filePath(FileName(name));
        if (!QFileInfo(path).isFile())
            continue;
        auto table = std::make_shared<CStringTable>(name);
        // A file that exists but cannot be loaded ends the search: later folders and the built-in
        // table are not tried, so the bad file is reported, not masked.
        if (!table->LoadFile(path, error))
            return nullptr;
        return table;
    }
    Factory factory;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // Copied under the lock but run after it is released; the mutex is not recursive, so a
        // factory calling back into this class would otherwise deadlock. An unknown name gives an
        // empty factory.
        factory = s.builtIns.value(name);
    }
    if (factory) {
        if (std::shared_ptr<CStringTable> table = factory())
            return table;
    }
    if (error)
        *error = QStringLiteral("the language library \"%1\" was not found").arg(name);
    return nullptr;
}

std::shared_ptr<const CStringTable> CLanguageLibrary::GetResourceTable()
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.resource;
}

void CLanguageLibrary::SetResourceTable(std::shared_ptr<const CStringTable> table)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.resource = std::move(table);
}

QString CLanguageLibrary::LoadString(int id)
{
    // The shared pointer keeps the table alive during the lookup even if another thread replaces
    // it.
    const auto table = GetResourceTable();
    return table ? table->Text(id) : QString();
}

/*
 * Keeps a map from each user document to its work copy and settles all copies together at the end.
 * Acquire fills the map, MarkCommitted flags the entries worth keeping, and a commit or Discard
 * empties it, so the destructor has nothing left to remove after a commit. CAtomicFile does the
 * file work; the choice of which copies survive is made here.
 */
#include "etl/CEtlWorkDocuments.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"

#include <QFileInfo>

#include <utility>
#include <vector>

CEtlWorkDocuments::~CEtlWorkDocuments()
{
    Discard();
}

// The absolute path makes a relative and a full spelling of one file share a copy, and it also
// serves as the destination at the commit.
QString CEtlWorkDocuments::Key(const QString& document)
{
    return QFileInfo(document).absoluteFilePath();
}

QString CEtlWorkDocuments::Acquire(const QString& document, QString* error)
{
    if (document.isEmpty())
        return QString();
    const QString key = Key(document);
    const auto it = m_documents.find(key);
    if (it != m_documents.end())
        return it->second.copy;
    // A missing document leaves `error` untouched, so a caller can tell it from a copy that
    // failed.
    if (!QFileInfo(key).isFile())
        return QString();
    QString why;
    const QString copy = CAtomicFile::BeginCopy(key, &why);
    if (copy.isEmpty()) {
        if (error)
            *error = why;
        return QString();
    }
    m_documents[key].copy = copy;
    return copy;
}

QString CEtlWorkDocuments::WorkPathOf(const QString& document) const
{
    if (document.isEmpty())
        return QString();
    const auto it = m_documents.find(Key(document));
    return it == m_documents.end() ? QString() : it->second.copy;
}

void CEtlWorkDocuments::MarkCommitted(const QString& document)
{
    // A document without a work copy is passed over; there is nothing to put in its place.
    const auto it = m_documents.find(Key(document));
    if (it != m_documents.end())
        it->second.committed = true;
}

QStringList CEtlWorkDocuments::Commit()
{
    QStringList failures;
    for (auto& [document, entry] : m_documents) {
        if (!entry.committed) {
            CAtomicFile::DiscardCopy(entry.copy);
            continue;
        }
        // A failed replacement is noted and the loop goes on, so the other documents are still
        // replaced.
        if (const QString why = CAtomicFile::CommitCopy(entry.copy, document); !why.isEmpty())
            failures << why;
    }
    m_documents.clear();
    return failures;
}

QStringList CEtlWorkDocuments::CommitWithProject(const QString& project,
                                                 const std::function<QString(const QString& path)>& write)
{
    // The new project goes into a registered copy first, so that it is renamed with the others.
    QString why;
    const QString copy = CAtomicFile::BeginCopy(project, &why);
    if (!copy.isEmpty()) {
        why = write(copy);
        if (!why.isEmpty())
            CAtomicFile::DiscardCopy(copy);
    }
    // Covers both a copy that could not be begun and a failed write. No document has been replaced
    // yet, so dropping the work copies leaves the files as they were.
    if (!why.isEmpty()) {
        Discard();
        return {why};
    }
    // The project leads the list: with two marked documents and one unmarked, three renames go out
    // as one call and the unmarked copy is removed.
    std::vector<std::pair<QString, QString>> renames{{copy, Key(project)}};
    for (auto& [document, entry] : m_documents) {
        if (entry.committed)
            renames.emplace_back(entry.copy, document);
        else
            CAtomicFile::DiscardCopy(entry.copy);
    }
    // From here the marked copies are in the hands of CommitCopies; a later Discard must not find
    // them.
    m_documents.clear();
    return CAtomicFile::CommitCopies(renames);
}

QStringList CEtlWorkDocuments::CommitWithDocument(IHarloDocumentContext& document)
{
    const QString path = document.GetPathName();
    CHarloProject* project = document.GetProject();
    if (path.isEmpty() || !project)
        return Commit();
    const QStringList failures = CommitWithProject(
        path, [project](const QString& file) { return CHarloDoc::WriteProjectFile(file, *project); });
    // After any failure the document stays modified, so the user can still save it. Contexts other
    // than CHarloDoc have their flag left alone.
    if (failures.isEmpty()) {
        if (auto* doc = dynamic_cast<CHarloDoc*>(&document))
            doc->SetModifiedFlag(false);
    }
    return failures;
}

void CEtlWorkDocuments::Discard()
{
    for (auto& [document, entry] : m_documents)
        CAtomicFile::DiscardCopy(entry.copy);
    m_documents.clear();
}

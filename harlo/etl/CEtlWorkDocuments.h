// The model-program documents a calculation changes. The target-SPL pass saves its imports and
// results into the model's document for the items that follow; it saves them into a work copy
// beside the user's document instead, the items read that copy, and the user's document is
// replaced by it only when the results made on it are committed. A cancelled or failed run
// leaves the user's documents as they were, and the copies of a program that dies are removed
// at the next start (they are temporaries of CAtomicFile's naming).
//
// Used on the calculation's own (user-interface) thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class IHarloDocumentContext;

class CEtlWorkDocuments {
public:
    CEtlWorkDocuments() = default;
    /// Removes every copy not committed.
    ~CEtlWorkDocuments();
    CEtlWorkDocuments(const CEtlWorkDocuments&) = delete;
    CEtlWorkDocuments& operator=(const CEtlWorkDocuments&) = delete;

    /// The work copy that stands in for `document`, made on first use. Empty when there is no
    /// such document (the model program then says it cannot open it), and empty with the reason
    /// in `error` when the copy cannot be made.
    QString Acquire(const QString& document, QString* error);
    /// The work copy of `document`; empty when this calculation made none.
    QString WorkPathOf(const QString& document) const;
    /// Results made on the copy of `document` went into the project: the copy replaces it at
    /// the commit.
    void MarkCommitted(const QString& document);

    /// Puts every copy marked committed in the place of its document and removes the others.
    /// One line per document that could not be replaced (its copy is removed).
    QStringList Commit();
    /// Writes the project file through `write` (given the path to write) and puts it in place
    /// together with every copy marked committed, as one change that a program dying half way
    /// cannot tear: the next start completes it. The others are removed. Empty on success, else
    /// one line per file not replaced (the project's failure leaves every file as it was).
    QStringList CommitWithProject(const QString& project, const std::function<QString(const QString& path)>& write);
    /// CommitWithProject of `document`'s project in its file: how every program puts a
    /// calculation's files in place. A design-program document is unmodified afterwards. A
    /// document without a file commits the copies alone (its caller writes the project).
    QStringList CommitWithDocument(IHarloDocumentContext& document);
    /// Removes every copy; the documents stay as they were.
    void Discard();

private:
    struct Entry {
        QString copy;
        bool committed = false;
    };
    static QString Key(const QString& document);

    std::map<QString, Entry> m_documents; // by the document's absolute path
};

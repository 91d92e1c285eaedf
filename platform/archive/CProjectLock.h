// One writer per project: a program that calculates or saves a design project holds it, and
// another that would write it refuses at once, naming the holder. The hold is an flock on a small
// file beside the project, ".<name>.lock", in which the holder writes its program name and
// process id; the system drops it when the holder dies, however it dies, and the holder removes
// the file when it lets go (the next start, when it died: the file is entered with the unfinished
// saves). Nothing here ever waits.
#pragma once

#include <QString>

#include <utility>

class CProjectLock {
public:
    CProjectLock() = default;
    ~CProjectLock() { Release(); }
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;
    /// The hold passes over whole: it is never let go of in between.
    CProjectLock(CProjectLock&& other) noexcept { *this = std::move(other); }
    CProjectLock& operator=(CProjectLock&& other) noexcept;

    /// Takes the hold of `project` (letting go of one this object had on another). True when it
    /// is held, or when its folder takes no lock file (a read-only folder, where no program
    /// writes it either). False when another program holds it, with `holder` naming it as
    /// "calc-etls (process id 1234)".
    bool TryHold(const QString& project, QString* holder);
    /// Lets go of the hold; nothing when none is held.
    void Release();
    /// The project this object holds; empty when none.
    const QString& Project() const { return m_project; }

    /// The lock file of `project`.
    static QString LockPath(const QString& project);
    /// The words a program that would write `project` says when `holder` has it.
    static QString HeldText(const QString& project, const QString& holder);

private:
    QString m_project;
    QString m_path;
    QString m_entry; ///< its entry in the unfinished saves' markers
    int m_fd = -1;
};

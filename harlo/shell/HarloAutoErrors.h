// The errors the design program's automation members raise: each with its code, its text and
// when it is raised. The members raise them through the functions below; the automation page
// lists them from the table.
#pragma once

#include <QString>

#include <vector>

struct HarloAutoError {
    int code = 0;
    QString text;  ///< as the client receives it ("%d" stands for an argument's position)
    QString when;  ///< for the documentation
};

namespace HarloAutoErrors {

inline constexpr int kBusy = 1;
inline constexpr int kBadArgument = 2;       ///< string 11901
inline constexpr int kFileRefused = 4;       ///< the reader's own reason

/// Every error, in code order.
const std::vector<HarloAutoError>& All();

/// Code 2, "The argument of the %d joint is unjust." with the argument's position (from 1).
[[noreturn]] void ThrowBadArgument(int position);
/// Code 1: a member that changes the project was called while a calculation runs.
[[noreturn]] void ThrowBusy();
/// Code 1: a member that changes the project was called while a modal dialog of the program is open.
[[noreturn]] void ThrowBusyInDialog();
/// Code 1: a member that changes the project was called while a context menu of the program is open.
[[noreturn]] void ThrowBusyInMenu();
/// Code 1: a member that changes the project was called while a long operation of the windows runs
/// (a calculation, a replacement, a wait); its progress window's Cancel is the one way in.
[[noreturn]] void ThrowBusyWorking();
/// Code 4: a file the member was to read is refused; `reason` names the file and the line.
[[noreturn]] void ThrowFileRefused(const QString& reason);
/// Code 4: a file the member was to write could not be written (a full or read-only disk);
/// `reason` names the file and the system's cause. The file stays as it was.
[[noreturn]] void ThrowNotWritten(const QString& reason);
/// Code 2 for argument `position` unless `path` is a complete, absolute path: a client's path is
/// never taken relative to the server's working folder.
void CheckClientPath(const QString& path, int position);

} // namespace HarloAutoErrors

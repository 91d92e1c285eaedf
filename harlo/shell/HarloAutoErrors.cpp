/*
 * Raises each automation error as a COleDispatchException with a code and a text, and keeps a
 * table describing the same cases. The busy functions share one code and differ only in text, and
 * the two file functions share another, so the code alone does not tell a client which case it
 * met. Table and functions are tied only by the shared constants and texts: a new case needs an
 * entry in All as well as a function that throws it.
 */
#include "shell/HarloAutoErrors.h"

#include "shell/HarloAppStringIds.h"

#include "automation/CAutoFilePath.h"
#include "automation/COleException.h"

namespace {
// Used by both the table and the throwing functions, so the documented text and the one a client
// receives stay the same.
const QString kBusyText = QStringLiteral("The design program is busy with a calculation.");
const QString kBusyInDialogText = QStringLiteral("The design program is waiting for a dialog to close.");
const QString kBusyInMenuText = QStringLiteral("The design program is waiting for a menu to close.");
const QString kBusyWorkingText = QStringLiteral("The design program is busy with a long operation.");
} // namespace

const std::vector<HarloAutoError>& HarloAutoErrors::All()
{
    // The entries copy the busy texts above, so the first call must come after this file's
    // constants are initialised, not from another file's static initialiser. The bad-argument
    // entry keeps its "%d" unfilled, and the file entries hold a description in angle brackets,
    // because their real text is known only when the error is thrown.
    static const std::vector<HarloAutoError> errors = {
        {kBusy, kBusyText,
         QStringLiteral("a member that opens, makes, saves or closes the project, or starts a calculation, is "
                        "called while a calculation runs")},
        {kBusy, kBusyInDialogText,
         QStringLiteral("in the design program a user started, a member that is not a read (a put, or a method whose "
                        "name does not start with \"Get\" or \"Is\") is called while one of its modal dialogs is open "
                        "(a set-up dialog such as Define SYSTEM, Select Parts or Name Mapping, a question): the call is "
                        "refused, never run inside the dialog; close the dialog and call again")},
        {kBusy, kBusyInMenuText,
         QStringLiteral("in the design program a user started, a member that is not a read is called while one of "
                        "its context menus is open: the call is refused, never run under the menu")},
        {kBusy, kBusyWorkingText,
         QStringLiteral("a member that is not a read is called while a long operation runs and shows its progress "
                        "(Calculate ETLs, Replace ETLs, a calculation another client started): the call is refused "
                        "until the operation has ended")},
        {kBadArgument, HarloAppStringText(HarloAppStr::ErrBadArgument),
         QStringLiteral("an argument of a document member is out of its range (a kind other than 1 or 2, a level "
                        "other than 2 to 5, an index, model, band or component outside its count); a path given to "
                        "OpenProjectFile, SaveAs or ProjectFilePath is not complete and absolute")},
        {kFileRefused, QStringLiteral("<why the file was refused, with its name and line>"),
         QStringLiteral("OpenProjectFile: the file is not a design project or is damaged; the project that was open "
                        "stays open as it was")},
        {kFileRefused, QStringLiteral("<why the file could not be written: its name and the system's reason>"),
         QStringLiteral("Save or SaveAs (of the application or of the project) could not write the project file (a "
                        "full disk, a folder that cannot be written); the file stays as it was")},
    };
    return errors;
}

void HarloAutoErrors::ThrowBadArgument(int position)
{
    // Position 2 gives "The argument of the 2 joint is unjust."
    throw COleDispatchException(kBadArgument, HarloAppText(HarloAppStr::ErrBadArgument, {QString::number(position)}));
}

void HarloAutoErrors::ThrowBusy()
{
    throw COleDispatchException(kBusy, kBusyText);
}

void HarloAutoErrors::ThrowBusyInDialog()
{
    throw COleDispatchException(kBusy, kBusyInDialogText);
}

void HarloAutoErrors::ThrowBusyInMenu()
{
    throw COleDispatchException(kBusy, kBusyInMenuText);
}

void HarloAutoErrors::ThrowBusyWorking()
{
    throw COleDispatchException(kBusy, kBusyWorkingText);
}

void HarloAutoErrors::ThrowFileRefused(const QString& reason)
{
    // The reason goes out unchanged, without passing through HarloAppText, so a "%s" in a file
    // name is left as it is.
    throw COleDispatchException(kFileRefused, reason);
}

void HarloAutoErrors::ThrowNotWritten(const QString& reason)
{
    // Same code as a refused read; a client tells the two apart by the member it called or by the
    // reason.
    throw COleDispatchException(kFileRefused, reason);
}

// Returns normally for a complete path and throws otherwise, so a member must call it before it
// uses the path or changes anything.
void HarloAutoErrors::CheckClientPath(const QString& path, int position)
{
    if (!CAutoFilePath::IsComplete(path))
        ThrowBadArgument(position);
}

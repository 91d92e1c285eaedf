// The argument and error conventions shared by the model program's automation objects: the
// errors a member raises (a code and a text of the string table with the offending argument's
// position or name as insert), the conversion of optional arguments, index checks, and the
// completion of subsystem names with the wave mark the base model gives them.
#pragma once

#include "automation/AutomationTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace RevoAutoStr {
inline constexpr int ArgInvalid = 11901;      ///< "%d": argument cannot be converted, null or empty
inline constexpr int ArgOutOfRange = 11902;   ///< "%d": index out of range
inline constexpr int ArgNotFound = 11903;     ///< "%d": what the argument names does not exist
inline constexpr int ArgBadType = 11904;      ///< "%d": type the member does not accept
inline constexpr int ArrayUnreadable = 11910; ///< array unreadable, or no analytical data
inline constexpr int ArgMissing = 11911;      ///< "%d": a required argument is missing
inline constexpr int NotMade = 11913;         ///< model project or element missing
inline constexpr int UnknownSubsystem = 8098; ///< "%s": name that completes to nothing
} // namespace RevoAutoStr

/// One kind of error the model program's objects raise, as their documentation lists it.
struct RevoAutoError {
    /// A failure of the call itself (reported with its result code), not an automation exception.
    bool failure = false;
    /// The exception's code, or the failure's result code.
    quint32 code = 0;
    /// The text's string id; 0 where the text below is given instead.
    int stringId = 0;
    QString text;
    /// When it is raised.
    QString when;
};

class CHSEAProject;

class CRevoAutoArgs {
public:
    /// Every kind of error the objects raise, in the order the documentation lists them.
    static const std::vector<RevoAutoError>& Errors();
    /// The text of a string id with its insert place ("%d", "%s") kept.
    static QString RawText(int stringId);

    /// The text of a string id (the string table's, else the built-in English one) with its
    /// "%d" or "%s" replaced by `insert`.
    static QString FormatText(int stringId, const QString& insert = QString());
    /// Raises the automation exception (code, text of the string id with the insert).
    [[noreturn]] static void Throw(int code, int stringId, const QString& insert = QString(),
                                   unsigned helpContext = 0);
    [[noreturn]] static void Throw(int code, int stringId, int position)
    {
        Throw(code, stringId, QString::number(position));
    }
    /// The code and text of the busy error: the program runs a member or a long operation, and
    /// the member called would change, replace or save what that one uses.
    static constexpr int kBusyCode = 1;
    static QString BusyText();
    [[noreturn]] static void ThrowBusy();
    /// The same code while a context menu of the windows is open.
    static QString BusyInMenuText();
    [[noreturn]] static void ThrowBusyInMenu();
    /// The same code while a modal dialog of the windows waits for the user.
    static QString BusyInDialogText();
    [[noreturn]] static void ThrowBusyInDialog();
    /// Raises code 3 for the argument at `position`: the usual text, then `why` (a clause).
    [[noreturn]] static void ThrowOutOfRange(int position, const QString& why);
    /// Raises code 4 with a fixed text ("_UpdateASEAData: Model Project Not Found").
    [[noreturn]] static void ThrowText(const QString& text, int code = 4);
    /// Raises "not available" for a member whose window or importer this program lacks.
    [[noreturn]] static void ThrowNotAvailable(const QString& member);

    // Optional arguments: an empty value is missing and gives the default; a value that cannot
    // be converted raises `code`/`stringId` with the argument's position.
    static int OptionalInt(const QVariant& v, int def, int position, int code = 2,
                           int stringId = RevoAutoStr::ArgInvalid);
    static bool OptionalBool(const QVariant& v, bool def, int position, int code = 2,
                             int stringId = RevoAutoStr::ArgInvalid);
    /// A null text when missing.
    static QString OptionalText(const QVariant& v, int position, int code = 2,
                                int stringId = RevoAutoStr::ArgInvalid);

    /// 3/11902 with the position when index is outside 0..count-1.
    static void CheckIndex(int index, int count, int position);
    /// 2/11901 with the position when the text is null.
    static const QString& RequireText(const QString& text, int position);

    /// True for a file a client may have the server write: a complete, absolute path (the check
    /// the design program's server makes too).
    static bool IsOutputPath(const QString& path);
    /// Raises "_<member>: " with message 7885 when the model project holds a lock: a locked model
    /// never leaves the program, by whatever member it is asked for.
    static void CheckExportAllowed(const CHSEAProject* project, const QString& member);
    /// Raises the protected-model error of `member` (code 4, text 7885).
    [[noreturn]] static void ThrowProtected(const QString& member);
    /// Forgets the messages shown so far, before the work whose failure ThrowFailure reports.
    static void ForgetMessages();
    /// Raises code 4 "_<member>: <reason>" for work that failed: `reason` when given, else the
    /// message the program showed for it (the file and, for a text, the line), else `fallback`.
    [[noreturn]] static void ThrowFailure(const QString& member, const QString& reason, const QString& fallback);
    /// Raises code 4 "_<member>: <source>: <reason>" for an import that failed: the message the
    /// program showed for it (the file and, for a text, the line where it has them), else
    /// `fallback`; the source leads unless the reason names it already.
    [[noreturn]] static void ThrowImportFailure(const QString& member, const QString& source, const QString& fallback);

    /// A worksheet list: it must be a one-dimensional array of 32-bit integers. Another type
    /// raises 5/11904, more dimensions 2/11901, both with the position.
    static QList<int> IntArray(const QVariant& v, int position);
    /// An array of at least `minCount` reals (single or double); anything else raises 5/11904
    /// with the position.
    static QList<double> RealArray(const QVariant& v, int minCount, int position);
};

/// The name unchanged when it carries a wave mark; else with the mark the base model project
/// gives that subsystem appended (a name the model does not know stays as it is); empty when
/// there is no base model project.
QString CompleteSubsystemName(const QString& name);

/*
 * Checks and converts the arguments of automation members and raises their errors. Optional values
 * are converted or replaced by a default, required ones are tested, and a failure ends in an
 * exception carrying a code and a text. RawText finds the text of a string id and FormatText puts
 * the position or name into it. Other throwers build their text from the member's name and the
 * message the program would have shown. Errors lists these errors with their causes, and
 * CompleteSubsystemName completes names for the members.
 */
#include "automation/CRevoAutoArgs.h"

#include "automation/CAutoFilePath.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "gfx/CGfxUtil.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"
#include "shell/CModelExportGuard.h"
#include "shell/RevoAppStringIds.h"

namespace {

// Built-in texts of the automation errors; a language table may give its own.
QString BuiltInText(int id)
{
    // The placeholders %d and %s are filled in by FormatText. An id that is not listed gives an
    // empty text, which makes RawText go on to the program's own messages.
    switch (id) {
    case RevoAutoStr::ArgInvalid:
        return QStringLiteral("The argument of the %d joint is unjust.");
    case RevoAutoStr::ArgOutOfRange:
        return QStringLiteral("Argument %d is out of range.");
    case RevoAutoStr::ArgNotFound:
        return QStringLiteral("What argument %d names does not exist.");
    case RevoAutoStr::ArgBadType:
        return QStringLiteral("Argument %d has a type this member does not accept.");
    case RevoAutoStr::ArrayUnreadable:
        return QStringLiteral("The array cannot be read, or the model project has no analytical SEA data.");
    case RevoAutoStr::ArgMissing:
        return QStringLiteral("Argument %d is missing.");
    case RevoAutoStr::NotMade:
        return QStringLiteral("The model project or the data set does not exist.");
    case RevoAutoStr::UnknownSubsystem:
        return QStringLiteral("Unknown subsystem name: %s");
    default:
        return QString();
    }
}

} // namespace

bool CRevoAutoArgs::IsOutputPath(const QString& path)
{
    return CAutoFilePath::IsComplete(path);
}

void CRevoAutoArgs::CheckExportAllowed(const CHSEAProject* project, const QString& member)
{
    // A null project passes. Only an existing project that the guard refuses raises.
    if (project && !CModelExportGuard::IsExportAllowed(project))
        ThrowProtected(member);
}

void CRevoAutoArgs::ThrowProtected(const QString& member)
{
    ThrowText(QStringLiteral("_%1: ").arg(member) + FormatText(CModelExportGuard::kMsgProtected));
}

// Takes the last message and drops it. Called before an operation, it keeps an old message from
// being reported by ThrowFailure or ThrowImportFailure as the reason for a new failure.
void CRevoAutoArgs::ForgetMessages()
{
    RevoContext().UserInteraction().TakeLastMessage();
}

void CRevoAutoArgs::ThrowFailure(const QString& member, const QString& reason, const QString& fallback)
{
    // A client sees no message box: the text it would have shown is the error's.
    const QString shown = RevoContext().UserInteraction().TakeLastMessage();
    // The caller's own reason comes first, then the message the program would have shown, then the
    // fallback. The message is taken even when the reason wins, so it cannot turn up in a later
    // error.
    const QString why = !reason.isEmpty() ? reason : !shown.isEmpty() ? shown : fallback;
    ThrowText(QStringLiteral("_%1: ").arg(member) + why);
}

void CRevoAutoArgs::ThrowImportFailure(const QString& member, const QString& source, const QString& fallback)
{
    QString why = RevoContext().UserInteraction().TakeLastMessage();
    if (why.isEmpty())
        why = fallback;
    // Names the source unless the message already does. For NewProject1 with source "model.txt"
    // and message "No data", the client reads "_NewProject1: model.txt: No data". The search is
    // case-sensitive.
    if (!source.isEmpty() && !why.contains(source))
        why = source + QStringLiteral(": ") + why;
    ThrowText(QStringLiteral("_%1: ").arg(member) + why);
}

QString CRevoAutoArgs::RawText(int stringId)
{
    // The language table is asked first, so its text replaces the built-in one. If all three
    // sources have nothing, the result is empty and FormatText supplies a general text.
    QString text = RevoContext().LoadString(stringId);
    if (text.isEmpty())
        text = BuiltInText(stringId);
    if (text.isEmpty())
        text = RevoAppText(stringId); // the program's own messages, such as 7885 of a locked model
    return text;
}

QString CRevoAutoArgs::FormatText(int stringId, const QString& insert)
{
    QString text = RawText(stringId);
    // An unknown id still gives a usable message: id 500 with insert "abc" becomes "Error 500:
    // abc". The placeholder is added only when there is something to insert.
    if (text.isEmpty())
        text = QStringLiteral("Error %1").arg(stringId) + (insert.isEmpty() ? QString() : QStringLiteral(": %s"));
    // Only one placeholder is replaced: the first %d, or the first %s if there is no %d. "Argument
    // %d is out of range." with "3" becomes "Argument 3 is out of range." A text without a
    // placeholder is returned as it is and the insert is dropped.
    int at = text.indexOf(QLatin1String("%d"));
    if (at < 0)
        at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, insert);
    return text;
}

// A description of the errors for readers; the throwing functions do not consult it, so a new
// error has to be entered here separately. The same string id can appear under several codes, as
// ArgNotFound does under 2 and 4.
const std::vector<RevoAutoError>& CRevoAutoArgs::Errors()
{
    using namespace RevoAutoStr;
    // Built at the first call and then kept, so the texts formatted here stay in the language of
    // that moment. An entry with string id 0 carries its text itself, while one with an id leaves
    // the text empty. The leading flag is true for the one entry whose code is an HRESULT and not
    // a dispatch error number.
    static const std::vector<RevoAutoError> errors = {
        {false, kBusyCode, 0, BusyText(),
         QStringLiteral("a member that changes, replaces, closes or saves the document (a put, or a method that is "
                        "not marked \"reads\") is called while another member or a long operation of the windows "
                        "runs")},
        {false, kBusyCode, 0, BusyInDialogText(),
         QStringLiteral("the same kind of member is called while a modal dialog of the windows waits for the user (a "
                        "question such as \"Save changes to ...?\", a file dialog, a modification dialog)")},
        {false, kBusyCode, 0, BusyInMenuText(),
         QStringLiteral("the same kind of member is called while a context menu of the windows is open")},
        {false, 2, ArgInvalid, {},
         QStringLiteral("an optional argument cannot be converted; a required text or name is null or empty")},
        {false, 2, ArgNotFound, {},
         QStringLiteral("a required argument of a post-processor import is null, or its model index is out of range")},
        {false, 3, ArgOutOfRange, {},
         QStringLiteral("an index (model project, band, subsystem, list position, face, layer, view kind) is out "
                        "of range")},
        {false, 4, NotMade, {},
         QStringLiteral("the model project of an index does not exist, an element a member must make was not "
                        "made, or the object's element or item has been deleted or its document closed")},
        {false, 4, ArgNotFound, {},
         QStringLiteral("the geometry model, the analytical data or the result that the arguments name does not "
                        "exist; an object argument is empty")},
        {false, 4, 0, QStringLiteral("_<member>: ASEA Data Not Found (and the like)"),
         QStringLiteral("a member of a model project or of the document misses the data set or model project it "
                        "works on; the text names the member")},
        {false, 4, 0, QStringLiteral("Model data not found.\n[Type=<kind>]"),
         QStringLiteral("Solve or SolveBy1W: the model project has no data set of that kind")},
        {false, 4, 0, QStringLiteral("_<member>: ") + FormatText(CModelExportGuard::kMsgProtected),
         QStringLiteral("an export (ExportASEAModel, ExportJunctionAdjustment, ExportHSEAModel, "
                        "ExportSubsystemTrimData, ExportData) of a model project that holds a panel or trim-part "
                        "lock; a Duplicate or Add that would put data of such a model project (a copy, a removed "
                        "element, a table or solution calculated from it) into another model project; an Update "
                        "or CalcInputPower that would solve another model project's data on it")},
        {false, 4, 0, QStringLiteral("_<member>: <why, naming the file and, for a text, the line>"),
         QStringLiteral("a file could not be read or written: OpenProjectFile of a file that is no document it "
                        "can read, ImportInputPowerFile or ImportData of a file that is refused (missing, no workbook, "
                        "a text the program wrote that was cut short, a disk too full for a workbook's sheet), Save "
                        "or SaveAs that could not "
                        "write the document, an export (ExportASEAModel, ExportHSEAModel, ExportJunctionAdjustment, "
                        "ExportSubsystemTrimData, ExportData) that could not write its files (a full disk, a folder "
                        "that cannot be written: the system's reason), the files there staying as they were; an import that "
                        "failed (NewProject1, NewProject2, NewProject4, ImportHSEAModel, the post-processor "
                        "imports): the text is the reason the program gives, after the source it names")},
        {false, 4, 0, QStringLiteral("_Solve: <why the model could not be solved>"),
         QStringLiteral("Solve: the input powers cannot be set (the data set holds none) or the solver gave no "
                        "result; the text says which")},
        {false, 4, 0, QStringLiteral("_<member>: not available in this program (no window or importer for it)"),
         QStringLiteral("the member needs an importer or a window the model program does not have")},
        {false, 5, ArgBadType, {},
         QStringLiteral("an argument has a type the member does not accept, or an optional kind is outside 0..1")},
        {false, 10, ArrayUnreadable, {},
         QStringLiteral("an array cannot be read, or the model project has no analytical data")},
        {false, 10, UnknownSubsystem, {},
         QStringLiteral("a subsystem name completes to nothing (no base model project), or a result member that makes "
                        "a table or function is given a name the result does not hold; the insert is the name")},
        {false, 11, ArgMissing, {}, QStringLiteral("a required argument is missing")},
        {false, 383, 0, QStringLiteral("Set not supported (read-only property)."),
         QStringLiteral("a put on a property that has only a get")},
        {true, quint32(E_NOTIMPL), 0, COleException::DescribeCode(E_NOTIMPL),
         QStringLiteral("a kind argument the member does not support (GetCavityACData, GetCavityILData, "
                        "GetCavityTLData, GetPlateTLData, GetPlateACData)")},
    };
    return errors;
}

// Does not return. Callers rely on this and use a checked value or pointer right after the test
// without an else branch.
void CRevoAutoArgs::Throw(int code, int stringId, const QString& insert, unsigned helpContext)
{
    throw COleDispatchException(code, FormatText(stringId, insert), helpContext);
}

// The three busy texts are functions so that the throwers and the Errors table share one wording.
QString CRevoAutoArgs::BusyText()
{
    return QStringLiteral("The model program is busy with a long operation.");
}

// All three busy errors carry the same code, kBusyCode, so a client can handle them alike and only
// the text tells which one it is.
void CRevoAutoArgs::ThrowBusy()
{
    throw COleDispatchException(kBusyCode, BusyText());
}

QString CRevoAutoArgs::BusyInMenuText()
{
    return QStringLiteral("The model program is waiting for a menu to close.");
}

void CRevoAutoArgs::ThrowBusyInMenu()
{
    throw COleDispatchException(kBusyCode, BusyInMenuText());
}

QString CRevoAutoArgs::BusyInDialogText()
{
    return QStringLiteral("The model program is waiting for a dialog to close.");
}

void CRevoAutoArgs::ThrowBusyInDialog()
{
    throw COleDispatchException(kBusyCode, BusyInDialogText());
}

// The text goes out as given, without a lookup by string id.
void CRevoAutoArgs::ThrowText(const QString& text, int code)
{
    throw COleDispatchException(code, text);
}

void CRevoAutoArgs::ThrowOutOfRange(int position, const QString& why)
{
    QString text = FormatText(RevoAutoStr::ArgOutOfRange, QString::number(position));
    // The closing full stop is removed so that the reason can follow in the same sentence.
    // Position 3 with "only 5 bands" gives "Argument 3 is out of range: only 5 bands." from the
    // built-in text.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    ThrowText(text + QStringLiteral(": ") + why + QLatin1Char('.'), 3);
}

void CRevoAutoArgs::ThrowNotAvailable(const QString& member)
{
    throw COleDispatchException(
        4, QStringLiteral("_%1: not available in this program (no window or importer for it)").arg(member));
}

// A missing value gives `def` without any conversion. One that cannot become a 32-bit integer
// raises the code and text the caller chose, with the argument's position.
int CRevoAutoArgs::OptionalInt(const QVariant& v, int def, int position, int code, int stringId)
{
    if (CAutoVariant::IsEmpty(v))
        return def;
    QVariant out;
    if (CAutoVariant::ChangeType(v, VT_I4, &out) != S_OK)
        Throw(code, stringId, position);
    return out.toInt();
}

bool CRevoAutoArgs::OptionalBool(const QVariant& v, bool def, int position, int code, int stringId)
{
    if (CAutoVariant::IsEmpty(v))
        return def;
    QVariant out;
    // The conversion decides what counts as a truth value. A value it refuses raises and does not
    // fall back to `def`, which stands for a missing argument only.
    if (CAutoVariant::ChangeType(v, VT_BOOL, &out) != S_OK)
        Throw(code, stringId, position);
    return out.toBool();
}

QString CRevoAutoArgs::OptionalText(const QVariant& v, int position, int code, int stringId)
{
    // A missing argument gives a null string, not an error.
    if (CAutoVariant::IsEmpty(v))
        return QString();
    // Objects and arrays have no text form.
    const VARTYPE vt = CAutoVariant::VarTypeOf(v);
    // Tested before the conversion, so the refusal does not depend on what ChangeType makes of
    // such values. The bit test catches arrays whatever their element type.
    if (vt == VT_DISPATCH || (vt & (VT_ARRAY | VT_ARRAY2D)))
        Throw(code, stringId, position);
    QVariant out;
    if (CAutoVariant::ChangeType(v, VT_BSTR, &out) != S_OK)
        Throw(code, stringId, position);
    return out.toString();
}

// Accepts 0 to count - 1: with a count of 3, index 2 passes and 3 raises. A count of 0 refuses
// every index.
void CRevoAutoArgs::CheckIndex(int index, int count, int position)
{
    if (index < 0 || index >= count)
        Throw(3, RevoAutoStr::ArgOutOfRange, position);
}

const QString& CRevoAutoArgs::RequireText(const QString& text, int position)
{
    // Only a null string raises; an empty one passes, and a caller that needs content must test
    // for it. The result refers to the caller's own string and is valid only as long as that
    // string is.
    if (text.isNull())
        Throw(2, RevoAutoStr::ArgInvalid, position);
    return text;
}

QList<int> CRevoAutoArgs::IntArray(const QVariant& v, int position)
{
    const VARTYPE vt = CAutoVariant::VarTypeOf(v);
    // The array flags are masked off to compare the element type alone, and the second half
    // refuses a single integer. Two-dimensional integer arrays get past this test on purpose,
    // because they raise a different error below.
    if ((vt & ~VARTYPE(VT_ARRAY | VT_ARRAY2D)) != VT_I4 || !(vt & (VT_ARRAY | VT_ARRAY2D)))
        Throw(5, RevoAutoStr::ArgBadType, position);
    if (vt & VT_ARRAY2D)
        Throw(2, RevoAutoStr::ArgInvalid, position);
    QVariantList items;
    // The type is right by now, so a failure here means that the contents could not be read, which
    // has its own code, 10.
    if (!CAutoVariant::Elements(v, &items))
        Throw(10, RevoAutoStr::ArrayUnreadable);
    QList<int> out;
    out.reserve(items.size());
    for (const QVariant& item : items)
        out.append(item.toInt());
    return out;
}

QList<double> CRevoAutoArgs::RealArray(const QVariant& v, int minCount, int position)
{
    const VARTYPE vt = CAutoVariant::VarTypeOf(v);
    // An exact comparison: single values, two-dimensional arrays and integer arrays all raise 5.
    // Single-precision elements are widened to double below.
    if (vt != (VT_ARRAY | VT_R4) && vt != (VT_ARRAY | VT_R8))
        Throw(5, RevoAutoStr::ArgBadType, position);
    QVariantList items;
    // Too few elements raise the same error as a wrong type. Elements beyond `minCount` are kept,
    // so the list may be longer than the caller asked for.
    if (!CAutoVariant::Elements(v, &items) || items.size() < minCount)
        Throw(5, RevoAutoStr::ArgBadType, position);
    QList<double> out;
    out.reserve(items.size());
    for (const QVariant& item : items)
        out.append(item.toDouble());
    return out;
}

// An empty result is the sign of failure, and the caller must test it, as no error is raised here.
QString CompleteSubsystemName(const QString& name)
{
    if (CGfxUtil::GetWaveType(name) != CGfxUtil::kNoWave)
        return name;
    // Completion needs model project 0. A name that already has a wave type has returned above, so
    // it works without any project.
    CHSEAProject* base = RevoContext().GetModelProject(0);
    if (!base)
        return QString();
    QString completed = name;
    // The call works on the copy, and whatever it leaves there is the result. The caller's name
    // stays unchanged.
    base->GetWaveType(completed, true);
    return completed;
}

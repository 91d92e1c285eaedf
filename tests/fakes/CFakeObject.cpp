/*
 * Plays a scripted automation server: a JSON script names objects and what their members answer,
 * and the calls and puts that arrive are logged as text. Load builds the objects; a call then
 * reaches Call, which logs, counts, may hold or throw, applies its side effects and turns the JSON
 * answer into a variant through ToValue. Puts and "set" entries go through SetAnswer and so change
 * later answers. The objects share their owner's log, call counter and name table, which lets a
 * call on one object change another. Until Load has run, Application and Object find nothing.
 */
#include "CFakeObject.h"

#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every member takes up to this many optional arguments, enough for any call of the siblings.
constexpr int kMaxArgs = 8;

// The key of a "byArgs" entry: the arguments as untyped text joined by commas. The number 3 and
// the text "3" share a key, and (3, missing, "a") gives "3,,a".
QString ArgsKey(const QVariantList& args)
{
    QStringList parts;
    for (const QVariant& a : args)
        parts.append(a.isValid() ? a.toString() : QString());
    // Optional arguments left out at the end must not change the key, so "3,," becomes "3". An
    // empty string counts as left out too, and with no arguments the key is empty.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char(','));
}

// For the log, where types matter: each argument goes through Describe, and trailing ones are
// dropped if invalid, while an empty string stays.
QString ArgsText(const QVariantList& args)
{
    QVariantList trimmed = args;
    while (!trimmed.isEmpty() && !trimmed.last().isValid())
        trimmed.removeLast();
    QStringList parts;
    for (const QVariant& a : trimmed)
        parts.append(CFakeSibling::Describe(a));
    return parts.join(QLatin1Char(','));
}

} // namespace

// The owner is kept as a plain pointer and used in each Call and Put, so it must outlive this
// object.
CFakeObject::CFakeObject(CFakeSibling* owner, const QString& name, const QJsonObject& members)
    : m_owner(owner), m_name(name), m_class(name)
{
    for (auto it = members.begin(); it != members.end(); ++it) {
        const QString member = it.key();
        Member m;
        const QJsonValue spec = it.value();
        // One of these keys is enough to make a JSON object a rule. Another object, such as {"R8":
        // 1.5}, is the answer itself. A rule without "result" answers an empty value.
        if (spec.isObject() && (spec.toObject().contains(QLatin1String("result"))
                                || spec.toObject().contains(QLatin1String("byArgs"))
                                || spec.toObject().contains(QLatin1String("set"))
                                || spec.toObject().contains(QLatin1String("error"))
                                || spec.toObject().contains(QLatin1String("quit"))
                                || spec.toObject().contains(QLatin1String("copyFile"))
                                || spec.toObject().contains(QLatin1String("out"))
                                || spec.toObject().contains(QLatin1String("hold")))) {
            const QJsonObject o = spec.toObject();
            m.result = o.value(QLatin1String("result"));
            const QJsonObject by = o.value(QLatin1String("byArgs")).toObject();
            for (auto b = by.begin(); b != by.end(); ++b)
                m.byArgs[b.key()] = b.value();
            m.set = o.value(QLatin1String("set")).toObject();
            m.error = o.value(QLatin1String("error"));
            m.quit = o.value(QLatin1String("quit")).toBool();
            const QJsonValue copy = o.value(QLatin1String("copyFile"));
            // A single copy is wrapped as a list of one. With no "copyFile" the list holds one
            // entry that is no object, which Call skips as empty.
            m.copyFile = copy.isArray() ? copy.toArray() : QJsonArray{copy};
            m.out = o.value(QLatin1String("out")).toObject();
            m.hold = o.value(QLatin1String("hold")).toString();
        } else {
            m.result = spec;
        }
        // Filed in lower case, as Find looks it up; two names that differ in case alone would
        // share one entry, the later one winning.
        m_members[member.toLower()] = m;

        // Every member is a property with a setter: a method call or get runs it, a put stores.
        CAutoMember entry;
        entry.name = member;
        entry.kind = CAutoMember::Property;
        entry.vtResult = VT_VARIANT;
        entry.params.assign(kMaxArgs, VT_VARIANT);
        // The name is captured by value because the callback outlives the loop. The cast holds
        // because the entry goes into this object's own class table.
        entry.call = [member](CAutoObject& self, const QVariantList& args) {
            return static_cast<CFakeObject&>(self).Call(member, args);
        };
        entry.put = [member](CAutoObject& self, const QVariantList& args, const QVariant& value) {
            static_cast<CFakeObject&>(self).Put(member, args, value);
        };
        m_class.Add(std::move(entry));
    }
}

// An unknown name gets a new, blank entry rather than a failure, so "set" can give an answer to a
// member the script did not list. That does not add it to the class table.
CFakeObject::Member& CFakeObject::Find(const QString& member)
{
    return m_members[member.toLower()];
}

// An empty key replaces the general answer and drops the per-argument ones, which would otherwise
// still win in Call. A scripted "error" stays, so such a member goes on throwing.
void CFakeObject::SetAnswer(const QString& member, const QString& argsKey, const QJsonValue& value)
{
    Member& m = Find(member);
    if (argsKey.isEmpty()) {
        m.result = value;
        m.byArgs.clear();
    } else {
        m.byArgs[argsKey] = value;
    }
}

QVariant CFakeObject::Call(const QString& member, const QVariantList& args)
{
    // Logged before anything can throw or hold, so a failed or held call is in the log too. The
    // multi-argument arg() fills all places in one pass, leaving a "%1" inside an argument's text
    // alone.
    m_owner->Log(QStringLiteral("%1.%2(%3)").arg(m_name, member, ArgsText(args)));
    if (m_owner->CountCall())
        throw COleDispatchException(1, QStringLiteral("injected failure"));
    Member& m = Find(member);
    // The hold comes before the scripted error, so a member can be held first and then fail.
    if (!m.hold.isEmpty())
        Hold(m.hold);
    if (m.error.isArray()) {
        const QJsonArray e = m.error.toArray();
        throw COleDispatchException(e.at(0).toInt(), e.at(1).toString());
    }
    const auto by = m.byArgs.find(ArgsKey(args));
    // Copied before "set" is applied: a member with result 1 that sets itself to 2 answers 1 now
    // and 2 on the next call.
    const QJsonValue answer = by != m.byArgs.end() ? by->second : m.result;
    // A member that fails only for some arguments: {"error": [code, text]} in their place.
    if (by != m.byArgs.end() && answer.isObject() && answer.toObject().value(QLatin1String("error")).isArray()) {
        const QJsonArray e = answer.toObject().value(QLatin1String("error")).toArray();
        throw COleDispatchException(e.at(0).toInt(), e.at(1).toString());
    }
    // Targets read "object.Member", split at the first dot. The empty key makes the new answer
    // hold for any arguments; an object that does not exist is passed over.
    for (auto it = m.set.begin(); it != m.set.end(); ++it) {
        const QString target = it.key();
        const int dot = target.indexOf(QLatin1Char('.'));
        if (CFakeObject* obj = m_owner->Object(target.left(dot)))
            obj->SetAnswer(target.mid(dot + 1), QString(), it.value());
    }
    for (const QJsonValue& entry : m.copyFile) {
        const QJsonObject copy = entry.toObject();
        if (copy.isEmpty())
            continue;
        // "whenArg"/"is": only when that argument is the named object.
        if (copy.contains(QLatin1String("whenArg"))) {
            const int when = copy.value(QLatin1String("whenArg")).toInt();
            if (when < 0 || when >= args.size()
                || CFakeSibling::Describe(args[when]) != QLatin1String("OBJ:") + copy.value(QLatin1String("is")).toString())
                continue;
        }
        // A missing "toArg" reads as 0, the first argument. An index out of range leaves the path
        // empty and nothing is copied.
        const int arg = copy.value(QLatin1String("toArg")).toInt();
        QString to = arg >= 0 && arg < args.size() ? args[arg].toString() : QString();
        // "ext": the file beside the argument's, its extension replaced.
        const QString ext = copy.value(QLatin1String("ext")).toString();
        if (!to.isEmpty() && !ext.isEmpty()) {
            const int dot = to.lastIndexOf(QLatin1Char('.'));
            // A dot counts as an extension only after the last slash. With ext ".out",
            // "/tmp/a.b/x.dat" becomes "/tmp/a.b/x.out", but "/tmp/a.b/x" becomes "/tmp/a.b/x.out"
            // by appending.
            to = (dot > to.lastIndexOf(QLatin1Char('/')) ? to.left(dot) : to) + ext;
        }
        if (!to.isEmpty()) {
            // QFile::copy does not overwrite, so an earlier file at the target has to go first.
            QFile::remove(to);
            QFile::copy(copy.value(QLatin1String("from")).toString(), to);
        }
    }
    // The keys are argument indexes written as text, since JSON keys are strings.
    for (auto it = m.out.begin(); it != m.out.end(); ++it)
        CAutoServer::SetOutArgument(it.key().toInt(), m_owner->ToValue(it.value()));
    if (m.quit)
        m_owner->RequestQuit();
    return m_owner->ToValue(answer);
}

// Blocks the calling thread until a file named path exists. The claim file is left in place, so
// later calls with the same path go straight on.
void CFakeObject::Hold(const QString& path)
{
    // Only the first call of all the fakes sharing the path holds: it alone creates the claim.
    const QByteArray claim = QFile::encodeName(path + QStringLiteral(".claim"));
    const int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ::close(fd);
    // "<path>.held" appears whole, with the pid in it, in one rename.
    const QString part = path + QStringLiteral(".held.part");
    QFile held(part);
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    if (!held.open(QIODevice::WriteOnly) || held.write(pid) != pid.size())
        return;
    // Closing flushes the buffered pid; renaming before that could show an empty file.
    held.close();
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path + QStringLiteral(".held")).constData()) != 0)
        return;
    // The time limit keeps a fake from waiting for ever if nobody creates the file. The steady
    // clock is not moved by changes of the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!QFile::exists(path) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Stores the value as the answer of later calls. The member's scripted error, hold and side
// effects are not run by a put.
void CFakeObject::Put(const QString& member, const QVariantList& args, const QVariant& value)
{
    m_owner->Log(QStringLiteral("%1.%2(%3)=%4").arg(m_name, member, ArgsText(args),
                                                    CFakeSibling::Describe(value)));
    if (m_owner->CountCall())
        throw COleDispatchException(1, QStringLiteral("injected failure"));
    QJsonValue stored;
    // Bool is tested first because it also converts to double. Text is kept out of the number
    // branch, so "12" stays text.
    if (value.userType() == QMetaType::Bool)
        stored = value.toBool();
    else if (value.canConvert<double>() && value.userType() != QMetaType::QString)
        stored = value.toDouble();
    else
        stored = value.toString();
    // A put with arguments changes the answer for those arguments alone: putting 5 at index 2
    // stores it under "2". A put without arguments replaces all the answers.
    SetAnswer(member, ArgsKey(args), stored);
}

// Without SEA_FAKE_DIR, or without a script file in it, this succeeds with a bare "app" object. A
// script that cannot be read or is no JSON object gives false and fills error, which must not be
// null.
bool CFakeSibling::Load(const QString& className, QString* error)
{
    const QString dir = qEnvironmentVariable("SEA_FAKE_DIR");
    QJsonObject script;
    if (!dir.isEmpty()) {
        m_logPath = dir + QLatin1Char('/') + className + QStringLiteral(".log");
        QFile f(dir + QLatin1Char('/') + className + QStringLiteral(".json"));
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read %1").arg(f.fileName());
                return false;
            }
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
            if (!doc.isObject()) {
                *error = QStringLiteral("%1: %2").arg(f.fileName(), pe.errorString());
                return false;
            }
            script = doc.object();
        }
    }
    m_stayAfterQuit = script.value(QLatin1String("stayAfterQuit")).toBool();
    m_failAtCall = script.value(QLatin1String("failAtCall")).toInt();
    QJsonObject objects = script.value(QLatin1String("objects")).toObject();
    if (!objects.contains(QLatin1String("app")))
        objects.insert(QLatin1String("app"), QJsonObject());
    // Names starting with "@" are resolved when an answer is given, not here, so objects may refer
    // to each other in any order.
    for (auto it = objects.begin(); it != objects.end(); ++it)
        m_objects[it.key()] = std::make_unique<CFakeObject>(this, it.key(), it.value().toObject());
    return true;
}

CFakeObject* CFakeSibling::Application() const
{
    return Object(QStringLiteral("app"));
}

// Returns nullptr for an unknown name; the object stays owned by the table.
CFakeObject* CFakeSibling::Object(const QString& name) const
{
    const auto it = m_objects.find(name);
    return it == m_objects.end() ? nullptr : it->second.get();
}

// Turns a JSON answer into the variant a caller receives. Null, an undefined value and an object
// without a known type tag give an invalid variant.
QVariant CFakeSibling::ToValue(const QJsonValue& v) const
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type, so a whole number becomes an int: 2.0 answers as 2. A script
        // that needs the double writes {"R8": 2}.
        if (d == double(int(d)))
            return int(d);
        return d;
    }
    case QJsonValue::String: {
        const QString s = v.toString();
        if (s == QLatin1String("$pid"))
            return int(::getpid());
        if (s.startsWith(QLatin1Char('@'))) {
            CFakeObject* obj = Object(s.mid(1));
            return obj ? QVariant::fromValue(static_cast<CAutoObject*>(obj)) : QVariant();
        }
        return s;
    }
    case QJsonValue::Object: {
        // A typed value: {"R8": x}, {"I4": n}, {"I2": n}, or a typed array such as {"R8": []}.
        const QJsonObject o = v.toObject();
        // The element type comes from what the converter returns, not from the data, so even an
        // empty array keeps its type.
        const auto typed = [&](const char* tag, auto one) -> QVariant {
            const QJsonValue x = o.value(QLatin1String(tag));
            if (!x.isArray())
                return QVariant::fromValue(one(x));
            QList<decltype(one(x))> l;
            for (const QJsonValue& e : x.toArray())
                l.append(one(e));
            return QVariant::fromValue(l);
        };
        if (o.contains(QLatin1String("R8")))
            return typed("R8", [](const QJsonValue& x) { return x.toDouble(); });
        if (o.contains(QLatin1String("I4")))
            return typed("I4", [](const QJsonValue& x) { return x.toInt(); });
        if (o.contains(QLatin1String("I2")))
            return QVariant::fromValue(short(o.value(QLatin1String("I2")).toInt()));
        return QVariant();
    }
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        // Starting from "not empty" keeps [] from passing as a matrix. An empty row or a
        // non-number also rules the matrix out.
        bool allRows = !a.isEmpty(), allIntRows = !a.isEmpty();
        for (const QJsonValue& row : a) {
            allRows = allRows && row.isArray() && !row.toArray().isEmpty();
            for (const QJsonValue& e : row.toArray()) {
                allRows = allRows && e.isDouble();
                allIntRows = allIntRows && e.isDouble() && e.toDouble() == double(int(e.toDouble()));
            }
        }
        if (allRows) { // two dimensions: rows of numbers
            QDoubleMatrix reals;
            QIntMatrix ints;
            for (const QJsonValue& row : a) {
                reals.append(QList<double>());
                ints.append(QList<int>());
                for (const QJsonValue& e : row.toArray()) {
                    reals.last().append(e.toDouble());
                    ints.last().append(e.toInt());
                }
            }
            // One fraction makes the whole matrix real: [[1,2],[3,4]] gives ints, [[1,2],[3,4.5]]
            // doubles.
            return allIntRows ? QVariant::fromValue(ints) : QVariant::fromValue(reals);
        }
        // Picks the narrowest list that fits all elements: [1,2] is ints, [1,2.5] doubles,
        // ["a","b"] text. Ints are tried before doubles because they pass both tests.
        bool allInt = !a.isEmpty(), allNum = !a.isEmpty(), allText = !a.isEmpty();
        for (const QJsonValue& e : a) {
            allNum = allNum && e.isDouble();
            allInt = allInt && e.isDouble() && e.toDouble() == double(int(e.toDouble()));
            // A reference to an object is not plain text: it must reach the mixed list below,
            // where ToValue resolves it.
            allText = allText && e.isString() && !e.toString().startsWith(QLatin1Char('@'));
        }
        if (allInt) {
            QList<int> l;
            for (const QJsonValue& e : a)
                l.append(e.toInt());
            return QVariant::fromValue(l);
        }
        if (allNum) {
            QList<double> l;
            for (const QJsonValue& e : a)
                l.append(e.toDouble());
            return QVariant::fromValue(l);
        }
        if (allText) {
            QStringList l;
            for (const QJsonValue& e : a)
                l.append(e.toString());
            return l;
        }
        QVariantList l;
        for (const QJsonValue& e : a)
            l.append(ToValue(e));
        return l;
    }
    default:
        return QVariant();
    }
}

// Writes a value as "type:value" for the log. Call also compares this text to tell whether an
// argument is the object named by "is".
QString CFakeSibling::Describe(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("EMPTY");
    if (v.userType() == qMetaTypeId<CAutoObject*>()) {
        const auto* obj = dynamic_cast<const CFakeObject*>(v.value<CAutoObject*>());
        return QStringLiteral("OBJ:") + (obj ? obj->Name() : QStringLiteral("?"));
    }
    const VARTYPE vt = CAutoVariant::VarTypeOf(v);
    if (vt & VT_ARRAY) {
        QVariantList items;
        CAutoVariant::Elements(v, &items);
        QStringList parts;
        // The type stands once before the bracket, so it is cut from each element, as in I4[1,2].
        // Cutting at the first colon keeps later colons of a text.
        for (const QVariant& e : items)
            parts.append(Describe(e).section(QLatin1Char(':'), 1));
        const VARTYPE elem = vt & ~VARTYPE(VT_ARRAY);
        const QString tag = elem == VT_I4 ? QStringLiteral("I4")
            : elem == VT_R8               ? QStringLiteral("R8")
            : elem == VT_BSTR             ? QStringLiteral("BSTR")
                                          : QStringLiteral("VAR");
        return tag + QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    switch (vt) {
    case VT_I2:
        return QStringLiteral("I2:%1").arg(v.toInt());
    case VT_I4:
        return QStringLiteral("I4:%1").arg(v.toInt());
    case VT_UI4:
        return QStringLiteral("UI4:%1").arg(v.toUInt());
    case VT_R4:
    case VT_R8:
        // %g keeps six significant digits: 1234567 is logged as 1.23457e+06.
        return QStringLiteral("R8:") + QString::asprintf("%g", v.toDouble());
    case VT_BOOL:
        return QStringLiteral("BOOL:%1").arg(v.toBool() ? 1 : 0);
    case VT_BSTR:
        return QStringLiteral("BSTR:") + v.toString();
    default:
        return QStringLiteral("VT%1:").arg(vt) + v.toString();
    }
}

// The file is closed again on return, so a line can be read by others before the call it names
// goes on.
void CFakeSibling::Log(const QString& line) const
{
    if (m_logPath.isEmpty())
        return;
    QFile f(m_logPath);
    // One write per line in append mode, so lines of several fakes do not mix.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

// Call and Put of all objects share this counter. The test is for equality, so one call fails and
// those after it go through again.
bool CFakeSibling::CountCall()
{
    return ++m_calls == m_failAtCall;
}

// Does nothing when no quit callback is set.
void CFakeSibling::RequestQuit() const
{
    if (m_quit)
        m_quit();
}

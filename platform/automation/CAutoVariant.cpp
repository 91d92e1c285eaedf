/*
 * Converts automation values between their in-memory QVariant form, the form QtDBus marshals, and
 * a requested VARTYPE. Received values enter through FromWire, which unwraps variants and leaves
 * containers to DecodeArgument; the two call each other until plain values remain, and ToWire is
 * the way back. ChangeType coerces: scalars go through ReadScalar and a helper for the target
 * kind, arrays are split by Elements and coerced element by element through ChangeType again.
 * Coercion failures come back as an HRESULT, wire failures are thrown as COleException. The set of
 * metatype ids that count as objects is shared by the whole process under a mutex.
 */
#include "automation/CAutoVariant.h"

#include "automation/CAutoObject.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>

// Marshals as '(so)'. The path is wrapped in QDBusObjectPath so that it gets the type 'o'; as a
// plain QString it would make '(ss)', which DecodeArgument rejects.
QDBusArgument& operator<<(QDBusArgument& arg, const CAutoObjectRef& ref)
{
    arg.beginStructure();
    arg << ref.service << QDBusObjectPath(ref.path);
    arg.endStructure();
    return arg;
}

// Reads the fields in the order they were written. QtDBus needs a QDBusObjectPath to receive an
// 'o', so the text is taken out of it afterwards.
const QDBusArgument& operator>>(const QDBusArgument& arg, CAutoObjectRef& ref)
{
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> ref.service >> path;
    arg.endStructure();
    ref.path = path.path();
    return arg;
}

namespace {

// Guards the set below. ObjectTypes hands out a bare reference, so a caller holds this lock for as
// long as it uses the set.
std::mutex g_objectTypesMutex;
std::set<int>& ObjectTypes()
{
    // Built on first use, so a registration made during static initialization finds the three
    // built-in types already in place.
    static std::set<int> types{qMetaTypeId<CAutoObjectRef>(), qMetaTypeId<CAutoObject*>(),
                               qMetaTypeId<CDispatch>()};
    return types;
}

template <class T>
int Id()
{
    return qMetaTypeId<T>();
}

// Tells the caller which output of ReadScalar was filled: i for Integer and Bool, d for Real, s
// for Text. With None all three are left untouched.
enum class Scalar { None, Integer, Real, Bool, Text };

// Reads a scalar as the coercion needs it; Bool gives -1 or 0 as an integer.
Scalar ReadScalar(const QVariant& v, long long* i, double* d, QString* s)
{
    switch (v.userType()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Long:
        *i = v.toLongLong();
        return Scalar::Integer;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value above 2^63-1 does not fit i, so it goes out as a Real and may lose low
        // digits. ToText therefore handles this type separately.
        if (u > qulonglong(std::numeric_limits<long long>::max())) {
            *d = double(u);
            return Scalar::Real;
        }
        *i = (long long)u;
        return Scalar::Integer;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        *d = v.toDouble();
        return Scalar::Real;
    // Kept apart from Integer so that ToText can tell them apart. Since true is -1, coercing it to
    // VT_UI1 gives an overflow, while VT_I2 gives -1.
    case QMetaType::Bool:
        *i = v.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return Scalar::Bool;
    case QMetaType::QString:
        *s = v.toString();
        return Scalar::Text;
    default:
        return Scalar::None;
    }
}

// A whole number from any scalar; text is parsed locale-free and rounded like a real.
HRESULT ToInteger(const QVariant& v, long long lo, long long hi, long long* out)
{
    long long i = 0;
    double d = 0;
    QString s;
    switch (ReadScalar(v, &i, &d, &s)) {
    case Scalar::Integer:
    case Scalar::Bool:
        break;
    case Scalar::Text: {
        bool ok = false;
        d = s.trimmed().toDouble(&ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        [[fallthrough]];
    }
    case Scalar::Real:
        if (!std::isfinite(d))
            return DISP_E_OVERFLOW;
        // Rounding comes before the range test, so for VT_I2 32767.4 becomes 32767 and fits, while
        // 32767.5 becomes 32768 and overflows. Ties go to the even neighbour: 2.5 gives 2, 3.5
        // gives 4.
        d = std::nearbyint(d); // half to even
        if (d < double(lo) || d > double(hi))
            return DISP_E_OVERFLOW;
        i = (long long)d;
        break;
    case Scalar::None:
        return DISP_E_TYPEMISMATCH;
    }
    // Integers and booleans skip the real branch, so this is their range check: 40000 asked for as
    // VT_I2 stops here.
    if (i < lo || i > hi)
        return DISP_E_OVERFLOW;
    *out = i;
    return S_OK;
}

// Widens any scalar to double without a range check; the VT_R4 case in ChangeType adds its own.
// True becomes -1.0, and integers beyond 2^53 may lose their low digits.
HRESULT ToReal(const QVariant& v, double* out)
{
    long long i = 0;
    double d = 0;
    QString s;
    switch (ReadScalar(v, &i, &d, &s)) {
    case Scalar::Integer:
    case Scalar::Bool:
        *out = double(i);
        return S_OK;
    case Scalar::Real:
        *out = d;
        return S_OK;
    case Scalar::Text: {
        bool ok = false;
        d = s.trimmed().toDouble(&ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        *out = d;
        return S_OK;
    }
    case Scalar::None:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

// Any nonzero number is true, whatever its sign. Text is first compared with the two words,
// ignoring case, and then parsed as a number: "FALSE" and "0.0" give false, "-3" gives true, "yes"
// and blank text are mismatches.
HRESULT ToBool(const QVariant& v, bool* out)
{
    long long i = 0;
    double d = 0;
    QString s;
    switch (ReadScalar(v, &i, &d, &s)) {
    case Scalar::Integer:
    case Scalar::Bool:
        *out = i != 0;
        return S_OK;
    case Scalar::Real:
        *out = d != 0.0;
        return S_OK;
    case Scalar::Text: {
        const QString t = s.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return S_OK;
        }
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return S_OK;
        }
        bool ok = false;
        d = t.toDouble(&ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        *out = d != 0.0;
        return S_OK;
    }
    case Scalar::None:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

// Turns a scalar into text with a precision that suits its source type. Bool needs its own case,
// as the default branch accepts just Integer and large unsigned values.
HRESULT ToText(const QVariant& v, QString* out)
{
    switch (v.userType()) {
    case QMetaType::QString:
        *out = v.toString();
        return S_OK;
    case QMetaType::Bool:
        *out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return S_OK;
    // Seven significant digits hide the noise of widening a float: 0.1f prints as 0.1, where
    // fifteen digits would give 0.100000001490116.
    case QMetaType::Float:
        *out = QString::number(double(v.toFloat()), 'g', 7);
        return S_OK;
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3. The 'g' format switches to
    // an exponent once fifteen digits are not enough: 1e15 prints as 1e+15.
    case QMetaType::Double:
        *out = QString::number(v.toDouble(), 'g', 15);
        return S_OK;
    default: {
        long long i = 0;
        double d = 0;
        QString s;
        if (ReadScalar(v, &i, &d, &s) == Scalar::Integer) {
            *out = QString::number(i);
            return S_OK;
        }
        // Reached by values above 2^63-1, which ReadScalar reports as Real. Printing the unsigned
        // value directly keeps all its digits.
        if (v.userType() == QMetaType::ULongLong) {
            *out = QString::number(v.toULongLong());
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    }
}

// Supplies what an empty value becomes when ChangeType is asked for a type. An array type gives an
// array without elements, in the same container ChangeArray would build. A type without a zero
// here, such as VT_DISPATCH, stays empty, and ChangeType still reports S_OK.
QVariant ZeroOf(VARTYPE vt)
{
    if (vt & VT_ARRAY2D) {
        // The mask drops the array flags and leaves the element type. VT_I2 shares a container
        // with VT_I4, and VT_R4 with VT_R8, because there are no list forms for the narrower
        // types.
        switch (vt & 0xfff) {
        case VT_R8:
        case VT_R4:
            return QVariant::fromValue(QDoubleMatrix());
        case VT_I4:
        case VT_I2:
            return QVariant::fromValue(QIntMatrix());
        case VT_BSTR:
            return QVariant::fromValue(QStringMatrix());
        default:
            return QVariant::fromValue(QVariantMatrix());
        }
    }
    if (vt & VT_ARRAY) {
        switch (vt & 0xfff) {
        case VT_R8:
        case VT_R4:
            return QVariant::fromValue(QList<double>());
        case VT_I4:
        case VT_I2:
            return QVariant::fromValue(QList<int>());
        case VT_BSTR:
            return QVariant(QStringList());
        default:
            return QVariant(QVariantList());
        }
    }
    switch (vt) {
    case VT_I2:
        return QVariant::fromValue(short(0));
    case VT_I4:
        return QVariant(0);
    case VT_UI1:
        return QVariant::fromValue(uchar(0));
    case VT_UI2:
        return QVariant::fromValue(ushort(0));
    case VT_UI4:
        return QVariant(0u);
    case VT_I8:
        return QVariant(qlonglong(0));
    case VT_R4:
        return QVariant(0.0f);
    case VT_R8:
        return QVariant(0.0);
    case VT_BOOL:
        return QVariant(false);
    case VT_BSTR:
        return QVariant(QString());
    default:
        return QVariant();
    }
}

// Builds the canonical array of element type `elem` from converted elements.
template <class T>
QVariant ListOf(const QVariantList& items)
{
    QList<T> out;
    out.reserve(items.size());
    for (const QVariant& it : items)
        out.append(it.value<T>());
    return QVariant::fromValue(out);
}

// Coerces an array element by element and writes `out` after the last one has succeeded; the first
// failure ends the work with its own code. The list {1, empty, "3"} asked for as VT_R8 elements
// gives {1.0, 0.0, 3.0}, as ChangeType turns the empty element into zero.
HRESULT ChangeArray(const QVariant& in, VARTYPE vt, QVariant* out)
{
    QVariantList items;
    // A scalar is not promoted to a one-element array; it fails here. A two-dimensional input
    // yields its rows, which pass as elements of a VT_VARIANT array but mismatch when a number or
    // text is wanted.
    if (!CAutoVariant::Elements(in, &items))
        return DISP_E_TYPEMISMATCH;
    const bool twoD = (vt & VT_ARRAY2D) != 0;
    const VARTYPE elem = vt & 0xfff;
    QVariantList converted;
    converted.reserve(items.size());
    for (const QVariant& it : items) {
        QVariant c;
        HRESULT hr;
        if (twoD) {
            // A row must itself be an array.
            if (!(CAutoVariant::VarTypeOf(it) & VT_ARRAY))
                return DISP_E_TYPEMISMATCH;
            // The recursive call brings each row into its canonical list type, which ListOf needs
            // to extract it below. The check before it also refuses an empty value as a row, which
            // ChangeType would otherwise turn into an empty row.
            hr = CAutoVariant::ChangeType(it, VT_ARRAY | elem, &c);
        } else {
            hr = CAutoVariant::ChangeType(it, elem == VT_VARIANT ? VT_VARIANT : elem, &c);
        }
        if (hr != S_OK)
            return hr;
        converted.append(c);
    }
    if (twoD) {
        switch (elem) {
        case VT_R8:
        case VT_R4:
            *out = ListOf<QList<double>>(converted);
            return S_OK;
        case VT_I4:
        case VT_I2:
            *out = ListOf<QList<int>>(converted);
            return S_OK;
        case VT_BSTR:
            *out = ListOf<QStringList>(converted);
            return S_OK;
        default:
            *out = ListOf<QVariantList>(converted);
            return S_OK;
        }
    }
    // Elements have been limited to the requested type by now, and just the container is wider:
    // 40000 has failed for VT_I2, and 0.1 asked for as VT_R4 is stored as the double nearest to
    // the float, about 0.10000000149.
    switch (elem) {
    case VT_R8:
    case VT_R4:
        *out = ListOf<double>(converted);
        return S_OK;
    case VT_I4:
    case VT_I2:
        *out = ListOf<int>(converted);
        return S_OK;
    case VT_BSTR: {
        QStringList l;
        for (const QVariant& it : converted)
            l.append(it.toString());
        *out = QVariant(l);
        return S_OK;
    }
    // Other element types, VT_UI1 for instance, stay boxed in a QVariantList. The elements have
    // the requested type, but VarTypeOf reports the array as one of VT_VARIANT.
    default:
        *out = QVariant(converted);
        return S_OK;
    }
}

// Picks the container for decoded elements from the wire signature rather than from the elements,
// so an array that arrives empty keeps its type and dimension: an empty 'aav' is still a
// QVariantMatrix.
QVariant TypedArray(const QString& elemSig, const QVariantList& items)
{
    auto all = [&](auto pred) {
        for (const QVariant& it : items)
            if (!pred(it))
                return false;
        return true;
    };
    if (elemSig == QLatin1String("d"))
        return ListOf<double>(items);
    if (elemSig == QLatin1String("i"))
        return ListOf<int>(items);
    if (elemSig == QLatin1String("s")) {
        QStringList l;
        for (const QVariant& it : items)
            l.append(it.toString());
        return QVariant(l);
    }
    if (elemSig == QLatin1String("ad")
        && all([](const QVariant& v) { return v.userType() == Id<QList<double>>(); }))
        return ListOf<QList<double>>(items);
    if (elemSig == QLatin1String("ai")
        && all([](const QVariant& v) { return v.userType() == Id<QList<int>>(); }))
        return ListOf<QList<int>>(items);
    if (elemSig == QLatin1String("as")
        && all([](const QVariant& v) { return v.userType() == QMetaType::QStringList; }))
        return ListOf<QStringList>(items);
    // Each row was decoded on its own, so its type is checked before extraction. If one row
    // differs, the whole array falls back to a QVariantList and keeps its rows as they are.
    if (elemSig == QLatin1String("av")
        && all([](const QVariant& v) { return v.userType() == QMetaType::QVariantList; }))
        return ListOf<QVariantList>(items);
    return QVariant(items);
}

/// Text that arrived is never the null text (that one travels as the empty value).
QStringList NotNull(QStringList list)
{
    for (QString& s : list) {
        if (s.isNull())
            s = QLatin1String("");
    }
    return list;
}

// Decodes a container QtDBus left unparsed. Reading moves the argument's cursor, so each branch
// consumes what it inspects. A `break` out of the switch means the type is not accepted and leads
// to the throw at the end.
QVariant DecodeArgument(const QDBusArgument& a)
{
    switch (a.currentType()) {
    case QDBusArgument::ArrayType: {
        // Drops the leading 'a' to get the element signature: 'aad' gives 'ad', an array whose
        // elements are arrays of doubles.
        const QString elemSig = a.currentSignature().mid(1);
        // Arrays of plain numbers and texts are read in one go: boxing each element in a
        // variant first costs more than the bus's own transfer of a large table.
        if (elemSig == QLatin1String("d"))
            return QVariant::fromValue(qdbus_cast<QList<double>>(a));
        if (elemSig == QLatin1String("i"))
            return QVariant::fromValue(qdbus_cast<QList<int>>(a));
        if (elemSig == QLatin1String("s"))
            return QVariant(NotNull(qdbus_cast<QStringList>(a)));
        if (elemSig == QLatin1String("ad"))
            return QVariant::fromValue(qdbus_cast<QDoubleMatrix>(a));
        if (elemSig == QLatin1String("ai"))
            return QVariant::fromValue(qdbus_cast<QIntMatrix>(a));
        if (elemSig == QLatin1String("as")) {
            QStringMatrix rows = qdbus_cast<QStringMatrix>(a);
            for (QStringList& row : rows)
                row = NotNull(row);
            return QVariant::fromValue(rows);
        }
        // The slower path for the other signatures, such as 'av', 'ax' or 'aav'. asVariant takes
        // one element and advances; nested containers come back as a QDBusArgument, which FromWire
        // sends here again.
        QVariantList items;
        a.beginArray();
        while (!a.atEnd())
            items.append(CAutoVariant::FromWire(a.asVariant()));
        a.endArray();
        return TypedArray(elemSig, items);
    }
    case QDBusArgument::StructureType:
        // This is the one structure the operator above can read; any other leaves the switch and
        // is refused.
        if (a.currentSignature() == QLatin1String("(so)")) {
            CAutoObjectRef ref;
            a >> ref;
            return QVariant::fromValue(ref);
        }
        break;
    case QDBusArgument::MapType: {
        // The empty dictionary is the wire's empty value; D-Bus has no null.
        a.beginMap();
        const bool empty = a.atEnd();
        // Entries are read and dropped, key then value, to bring the cursor to the end of the map
        // before it is closed. A map that had entries is then refused.
        while (!a.atEnd()) {
            a.beginMapEntry();
            a.asVariant();
            a.asVariant();
            a.endMapEntry();
        }
        a.endMap();
        if (empty)
            return QVariant();
        break;
    }
    // asVariant returns a basic value directly and a variant as a QDBusVariant; FromWire unwraps
    // the second and normalizes both.
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return CAutoVariant::FromWire(a.asVariant());
    default:
        break;
    }
    throw COleException(DISP_E_TYPEMISMATCH,
                        QStringLiteral("Type mismatch: the wire type %1 is not an automation value.")
                            .arg(a.currentSignature()));
}

} // namespace

// Repeated and concurrent calls are harmless, as the first one does the work and the others wait
// for it. Without the registration QtDBus cannot marshal the object structure or the matrices,
// which it does not know by itself.
void CAutoVariant::RegisterTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<CAutoObjectRef>();
        qDBusRegisterMetaType<QList<double>>();
        qDBusRegisterMetaType<QList<int>>();
        qDBusRegisterMetaType<QDoubleMatrix>();
        qDBusRegisterMetaType<QIntMatrix>();
        qDBusRegisterMetaType<QStringMatrix>();
        qDBusRegisterMetaType<QVariantMatrix>();
    });
}

// The effect is process-wide and there is no removal. Adding an id twice changes nothing. From
// then on ChangeType, VarTypeOf and MapObjects treat values of that type as objects.
void CAutoVariant::RegisterObjectType(int metaTypeId)
{
    std::lock_guard lock(g_objectTypesMutex);
    ObjectTypes().insert(metaTypeId);
}

bool CAutoVariant::IsObject(const QVariant& v)
{
    if (!v.isValid())
        return false;
    // The mutex is not recursive, so IsObject must not be called by code that already holds it.
    std::lock_guard lock(g_objectTypesMutex);
    return ObjectTypes().count(v.userType()) != 0;
}

// Classifies by the stored metatype, without looking at the value. Both 64-bit types report VT_I8,
// and a type outside the automation set reports VT_ERROR.
VARTYPE CAutoVariant::VarTypeOf(const QVariant& v)
{
    if (!v.isValid())
        return VT_EMPTY;
    const int t = v.userType();
    switch (t) {
    case QMetaType::Short:
        return VT_I2;
    case QMetaType::Int:
    case QMetaType::Long:
        return VT_I4;
    case QMetaType::UInt:
        return VT_UI4;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return VT_I8;
    case QMetaType::UChar:
        return VT_UI1;
    case QMetaType::UShort:
        return VT_UI2;
    case QMetaType::Float:
        return VT_R4;
    case QMetaType::Double:
        return VT_R8;
    case QMetaType::Bool:
        return VT_BOOL;
    case QMetaType::QString:
        return VT_BSTR;
    case QMetaType::QStringList:
        return VT_ARRAY | VT_BSTR;
    case QMetaType::QVariantList:
        return VT_ARRAY | VT_VARIANT;
    default:
        break;
    }
    // These ids are assigned at run time, so they cannot be case labels and are compared one by
    // one.
    if (t == Id<QList<double>>())
        return VT_ARRAY | VT_R8;
    if (t == Id<QList<int>>())
        return VT_ARRAY | VT_I4;
    if (t == Id<QDoubleMatrix>())
        return VT_ARRAY2D | VT_R8;
    if (t == Id<QIntMatrix>())
        return VT_ARRAY2D | VT_I4;
    if (t == Id<QStringMatrix>())
        return VT_ARRAY2D | VT_BSTR;
    if (t == Id<QVariantMatrix>())
        return VT_ARRAY2D | VT_VARIANT;
    // Comes last because it takes the lock; scalars and arrays are classified without it.
    if (IsObject(v))
        return VT_DISPATCH;
    return VT_ERROR;
}

// Boxes the elements with their own type: a QList<double> gives double variants, a QDoubleMatrix
// gives one QList<double> variant per row. For a non-array, an empty value included, `out` is left
// as it was.
bool CAutoVariant::Elements(const QVariant& v, QVariantList* out)
{
    const int t = v.userType();
    QVariantList items;
    auto take = [&](const auto& list) {
        for (const auto& e : list)
            items.append(QVariant::fromValue(e));
    };
    if (t == QMetaType::QVariantList)
        items = v.toList();
    else if (t == QMetaType::QStringList)
        take(v.toStringList());
    else if (t == Id<QList<double>>())
        take(v.value<QList<double>>());
    else if (t == Id<QList<int>>())
        take(v.value<QList<int>>());
    else if (t == Id<QDoubleMatrix>())
        take(v.value<QDoubleMatrix>());
    else if (t == Id<QIntMatrix>())
        take(v.value<QIntMatrix>());
    else if (t == Id<QStringMatrix>())
        take(v.value<QStringMatrix>());
    else if (t == Id<QVariantMatrix>())
        take(v.value<QVariantMatrix>());
    else
        return false;
    *out = items;
    return true;
}

// The early returns depend on their order. VT_VARIANT comes first so that an empty value stays
// empty; emptiness is tested before the array branch so that an empty value becomes an empty array
// instead of a mismatch.
HRESULT CAutoVariant::ChangeType(const QVariant& in, VARTYPE vt, QVariant* out)
{
    if (vt == VT_VARIANT) {
        *out = in;
        return S_OK;
    }
    if (vt == VT_EMPTY) {
        *out = QVariant();
        return S_OK;
    }
    if (!in.isValid()) {
        *out = ZeroOf(vt);
        return S_OK;
    }
    if (vt & (VT_ARRAY | VT_ARRAY2D))
        return ChangeArray(in, vt, out);
    // Keeps objects and arrays away from the scalar conversions. VT_DISPATCH is let through
    // because its own case makes the check.
    if (vt != VT_DISPATCH && (IsObject(in) || (VarTypeOf(in) & (VT_ARRAY | VT_ARRAY2D))))
        return DISP_E_TYPEMISMATCH;

    long long i = 0;
    HRESULT hr = S_OK;
    // The integer cases differ in their bounds and final type alone. "40000" overflows as VT_I2
    // and gives 40000 as VT_I4; -1 overflows for each of the unsigned types.
    switch (vt) {
    case VT_I2:
        if ((hr = ToInteger(in, -32768, 32767, &i)) == S_OK)
            *out = QVariant::fromValue(short(i));
        return hr;
    case VT_I4:
        if ((hr = ToInteger(in, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &i))
            == S_OK)
            *out = QVariant(int(i));
        return hr;
    case VT_UI1:
        if ((hr = ToInteger(in, 0, 255, &i)) == S_OK)
            *out = QVariant::fromValue(uchar(i));
        return hr;
    case VT_UI2:
        if ((hr = ToInteger(in, 0, 65535, &i)) == S_OK)
            *out = QVariant::fromValue(ushort(i));
        return hr;
    case VT_UI4:
        if ((hr = ToInteger(in, 0, 4294967295LL, &i)) == S_OK)
            *out = QVariant(uint(i));
        return hr;
    case VT_I8:
        if ((hr = ToInteger(in, std::numeric_limits<long long>::min(),
                            std::numeric_limits<long long>::max(), &i))
            == S_OK)
            *out = QVariant(qlonglong(i));
        return hr;
    case VT_R4: {
        double d = 0;
        if ((hr = ToReal(in, &d)) != S_OK)
            return hr;
        // A finite double beyond the float range, such as 1e39, is an overflow. Infinity and NaN
        // have float forms and pass through.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            return DISP_E_OVERFLOW;
        *out = QVariant(float(d));
        return S_OK;
    }
    case VT_R8: {
        double d = 0;
        if ((hr = ToReal(in, &d)) == S_OK)
            *out = QVariant(d);
        return hr;
    }
    case VT_BOOL: {
        bool b = false;
        if ((hr = ToBool(in, &b)) == S_OK)
            *out = QVariant(b);
        return hr;
    }
    case VT_BSTR: {
        QString s;
        if ((hr = ToText(in, &s)) == S_OK)
            *out = QVariant(s);
        return hr;
    }
    case VT_DISPATCH:
        if (!IsObject(in))
            return DISP_E_TYPEMISMATCH;
        *out = in;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Descends just into the two containers that can hold mixed values; typed lists of numbers or text
// cannot contain an object and are returned unchanged. What `fn` returns is not searched again,
// and no lock is held while it runs, so it may call IsObject itself.
QVariant CAutoVariant::MapObjects(const QVariant& v, const std::function<QVariant(const QVariant&)>& fn)
{
    if (IsObject(v))
        return fn(v);
    const int t = v.userType();
    if (t == QMetaType::QVariantList) {
        QVariantList l = v.toList();
        for (QVariant& e : l)
            e = MapObjects(e, fn);
        return QVariant(l);
    }
    if (t == Id<QVariantMatrix>()) {
        QVariantMatrix m = v.value<QVariantMatrix>();
        for (QVariantList& row : m)
            for (QVariant& e : row)
                e = MapObjects(e, fn);
        return QVariant::fromValue(m);
    }
    return v;
}

// Peels wrappers first and then admits a fixed list of plain types. Nested variants are unwrapped
// by recursion.
QVariant CAutoVariant::FromWire(const QVariant& v)
{
    const int t = v.userType();
    if (t == Id<QDBusVariant>())
        return FromWire(v.value<QDBusVariant>().variant());
    if (t == Id<QDBusArgument>())
        return DecodeArgument(v.value<QDBusArgument>());
    // A bare path carries no bus name, so the service stays empty, which stands for the server the
    // message came from.
    if (t == Id<QDBusObjectPath>())
        return QVariant::fromValue(CAutoObjectRef{QString(), v.value<QDBusObjectPath>().path()});
    // The same rule as for maps in DecodeArgument, for a dictionary that QtDBus has already turned
    // into a QVariantMap.
    if (t == QMetaType::QVariantMap) {
        if (v.toMap().isEmpty())
            return QVariant();
        throw COleException(DISP_E_TYPEMISMATCH,
                            QStringLiteral("Type mismatch: only an empty dictionary is a value (empty)."));
    }
    if (t == Id<CAutoObjectRef>())
        return v;
    switch (t) {
    case QMetaType::QString: {
        // Text that arrived is never the null text; that one travels as empty.
        const QString s = v.toString();
        return QVariant(s.isNull() ? QString(QLatin1String("")) : s);
    }
    case QMetaType::QStringList:
        return v;
    // QtDBus delivers 'ay' as a QByteArray. The cast to uchar keeps bytes above 127 positive where
    // char is signed: 0xFF becomes 255, not -1.
    case QMetaType::QByteArray: {
        QVariantList l;
        for (char c : v.toByteArray())
            l.append(QVariant::fromValue(uchar(c)));
        return QVariant(l);
    }
    // Float is absent because D-Bus has no such type; an R4 that ToWire sent comes back as a
    // double.
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v;
    default:
        break;
    }
    throw COleException(DISP_E_TYPEMISMATCH,
                        QStringLiteral("Type mismatch: %1 is not an automation value.")
                            .arg(QString::fromLatin1(v.typeName())));
}

// Prepares a value for marshalling, going into mixed arrays so that empties, floats and objects
// inside them are changed too. Values that need no change are returned as they are.
QVariant CAutoVariant::ToWire(const QVariant& v)
{
    if (!v.isValid())
        return QVariant(QVariantMap());
    const int t = v.userType();
    // Has to come before the IsObject test, since a reference counts as an object as well. Other
    // objects must have been replaced by references first, for which MapObjects can serve;
    // otherwise the call throws.
    if (t == Id<CAutoObjectRef>()) {
        const CAutoObjectRef ref = v.value<CAutoObjectRef>();
        // Without a bus name the object belongs to the called server and travels as 'o'; with one
        // it stays a CAutoObjectRef and travels as '(so)'.
        if (ref.service.isEmpty())
            return QVariant::fromValue(QDBusObjectPath(ref.path));
        return v;
    }
    if (IsObject(v))
        throw COleException(DISP_E_TYPEMISMATCH,
                            QStringLiteral("Type mismatch: an object without a wire reference."));
    switch (t) {
    case QMetaType::Float:
        return QVariant(double(v.toFloat()));
    case QMetaType::Long:
        return QVariant(int(v.toLongLong()));
    case QMetaType::QString:
        return QVariant(v.toString().isNull() ? QString(QLatin1String("")) : v.toString());
    case QMetaType::QVariantList: {
        QVariantList l = v.toList();
        // QtDBus wraps each element in a variant itself.
        for (QVariant& e : l)
            e = ToWire(e);
        return QVariant(l);
    }
    default:
        break;
    }
    if (t == Id<QVariantMatrix>()) {
        QVariantMatrix m = v.value<QVariantMatrix>();
        for (QVariantList& row : m)
            for (QVariant& e : row)
                e = ToWire(e);
        return QVariant::fromValue(m);
    }
    return v;
}

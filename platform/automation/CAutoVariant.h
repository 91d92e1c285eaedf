// Automation values as QVariant, and their form on the D-Bus wire.
//
// A value is one of: empty (an invalid QVariant), short (I2), int (I4), uint (UI4), qlonglong
// (I8), uchar (UI1), ushort (UI2), float (R4), double (R8), bool (BOOL), QString (BSTR; a null
// QString is the null text), an object (a CAutoObjectRef on the wire, a CDispatch in a client,
// a CAutoObject* in a server), a one-dimensional array (QList<double>, QList<int>, QStringList,
// QVariantList) or a two-dimensional one (QList<QList<double>>, QList<QList<int>>,
// QList<QStringList>, QList<QVariantList>: rows).
//
// On the wire (inside the variants of Invoke): int16 'n', int32 'i', uint32 'u', int64 'x',
// byte 'y', uint16 'q', double 'd' (R4 travels as 'd'), boolean 'b', string 's', an object of the
// called server as object path 'o' and one of another server as '(so)' (bus name, path), arrays as
// 'ad', 'ai', 'as', 'av', two dimensions as 'aad', 'aai', 'aas', 'aav'. D-Bus has no null value,
// so empty (also a missing optional argument, and a null text) is the empty dictionary 'a{sv}'.
#pragma once

#include "automation/AutomationTypes.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDBusArgument;

/// An automation object as the wire names it: the bus name of its server (empty: the server
/// the message came from or goes to) and its object path.
struct CAutoObjectRef {
    QString service;
    QString path;
    bool operator==(const CAutoObjectRef&) const = default;
};
Q_DECLARE_METATYPE(CAutoObjectRef)

QDBusArgument& operator<<(QDBusArgument& arg, const CAutoObjectRef& ref);
const QDBusArgument& operator>>(const QDBusArgument& arg, CAutoObjectRef& ref);

using QDoubleMatrix = QList<QList<double>>;
using QIntMatrix = QList<QList<int>>;
using QStringMatrix = QList<QStringList>;
using QVariantMatrix = QList<QVariantList>;

class CAutoVariant {
public:
    /// Registers the wire forms of the value types with QtDBus (done by servers and clients).
    static void RegisterTypes();
    /// Makes values of `metaTypeId` count as objects (VT_DISPATCH).
    static void RegisterObjectType(int metaTypeId);
    static bool IsObject(const QVariant& v);

    static bool IsEmpty(const QVariant& v) { return !v.isValid(); }
    /// The value's type; VT_ARRAY or VT_ARRAY2D combined with the element type for arrays.
    static VARTYPE VarTypeOf(const QVariant& v);
    /// Coerces `in` to `vt` the way automation coerces arguments and results: numbers round
    /// half to even, true is -1, text is parsed locale-free, empty gives the type's zero.
    /// S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW; `out` is set only on success.
    static HRESULT ChangeType(const QVariant& in, VARTYPE vt, QVariant* out);
    /// The elements of an array value (rows of a two-dimensional one); false for non-arrays.
    static bool Elements(const QVariant& v, QVariantList* out);

    /// Replaces every object in `v`, also inside arrays, by what `fn` makes of it.
    static QVariant MapObjects(const QVariant& v, const std::function<QVariant(const QVariant&)>& fn);

    /// A value received from QtDBus (basic value, QDBusVariant, QDBusArgument, object path)
    /// in the form above; objects become CAutoObjectRef. Throws COleException
    /// (DISP_E_TYPEMISMATCH) for a wire type outside the table.
    static QVariant FromWire(const QVariant& v);
    /// A value ready for QtDBus to marshal inside a variant; objects must be CAutoObjectRef.
    static QVariant ToWire(const QVariant& v);
};

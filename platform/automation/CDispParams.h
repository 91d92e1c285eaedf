// The argument list of one automation call. Arguments are set by their position in the
// server's parameter list (0 = first), whatever order the wire uses. A new argument is empty
// until a setter fills it; an empty argument is what a server sees as a missing optional one.
// For a property put the value is the last argument and the list carries one named argument,
// DISPID_PROPERTYPUT, which the driver sets on each call.
#pragma once

#include "automation/AutomationTypes.h"
#include "automation/CAutoVariant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <map>

class CDispatch;

class CDispParams {
public:
    CDispParams() = default;
    /// A list of n empty arguments.
    explicit CDispParams(int n);
    virtual ~CDispParams();
    /// A list of longs or of texts, in order: the common argument lists of the proxies.
    static CDispParams Longs(std::initializer_list<long> values);
    static CDispParams Texts(std::initializer_list<QString> texts);

    int Count() const { return int(m_args.size()); }
    /// 0 clears the list; on an empty list, n > 0 makes n empty arguments. Resizing a filled
    /// list keeps the arguments that still fit, and new ones are empty.
    void SetCount(int n);

    /// The general setter: stores the value as it is (see CAutoVariant for the value forms).
    /// Every setter throws std::out_of_range for a position outside the list.
    void SetArg(int i, const QVariant& value);
    const QVariant& Arg(int i) const;
    const QVariantList& Args() const { return m_args; }
    /// Empties argument i.
    void ClearArg(int i);
    void ClearAll();

    /// One named argument DISPID_PROPERTYPUT for a put, none otherwise.
    void SetPropertyPutNamedArg(unsigned short flags);
    int NamedArgCount() const { return m_propertyPut ? 1 : 0; }
    DISPID NamedArg() const { return m_propertyPut ? DISPID_PROPERTYPUT : DISPID_UNKNOWN; }

    // Typed setters, by position.
    void SetShort(int i, short value);
    void SetLong(int i, long value);
    void SetFloat(int i, float value);
    void SetDouble(int i, double value);
    void SetULong(int i, unsigned long value);
    /// Nonzero is true (VARIANT_TRUE on the wire), zero false.
    void SetBool(int i, int value);
    void SetBool(int i, bool value);
    /// A null text (nullptr or a null QString) is sent as the null text, "" as an empty one.
    void SetString(int i, const char* text);
    void SetString(int i, const QString& text);
    /// No reference is added for the server; the list keeps the object alive until the
    /// argument is overwritten or the list goes, so it cannot vanish before the call.
    void SetDispatch(int i, const CDispatch& dispatch);
    /// A value as it is: arrays, typed optional arguments, an explicitly empty argument.
    void SetVariant(int i, const QVariant& value);
    void SetDoubleArray(int i, const QList<double>& values);
    void SetLongArray(int i, const QList<int>& values);
    void SetStringArray(int i, const QStringList& values);
    void SetVariantArray(int i, const QVariantList& values);
    /// A by-reference argument: the server sees `target`'s value and may write its own into it,
    /// which arrives in `target` after the call (an untouched one keeps its value). The caller
    /// owns `target`; it must outlive the call. Another setter at i ends the reference.
    void SetVariantRef(int i, QVariant* target);
    /// The positions of the by-reference arguments, ascending.
    QList<int> RefPositions() const;
    /// After a call: the server's values of the by-reference arguments, in RefPositions order.
    void StoreRefs(const QVariantList& values);
    /// Two dimensions: a list of rows.
    void SetDoubleArray2D(int i, const QDoubleMatrix& rows);

private:
    QVariant& At(int i);

    QVariantList m_args;
    std::map<int, QVariant*> m_refs; ///< by-reference arguments, by position
    bool m_propertyPut = false;
};

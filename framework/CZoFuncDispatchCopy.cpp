#include "framework/CZoFuncDispatchCopy.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispatch.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"

#include <QList>
#include <QStringList>

#include <cmath>

namespace {

/// What the function answers of its points; false when the answers do not fit together.
struct RemoteFunc {
    int points = 0;
    int width = 0;
    QList<double> freqs;
    QList<double> values;
};

const QString kWholeMember = QStringLiteral("GetFuncData");

/// The answers of GetDataIndexArray, GetValueArray and GetSubsystemArray, from one call where
/// the server has the member that gives all three, else from one call each.
struct Answers {
    QVariant freqs;
    QVariant values;
    QVariant names;
};

/// The three answers from one answer of GetFuncData.
bool Split(const QVariant& whole, Answers& a)
{
    QVariantList parts;
    if (!CAutoVariant::Elements(whole, &parts) || parts.size() != 3)
        return false;
    a.freqs = parts[0];
    a.values = parts[1];
    a.names = parts[2];
    return true;
}

bool Ask(const CDispatch& source, bool withNames, Answers& a)
{
    CDispatch object(source);
    if (object.GetIDOfName(kWholeMember) != DISPID_UNKNOWN)
        return Split(object.CallVariant(kWholeMember), a);
    if (withNames)
        a.names = object.CallVariant(QStringLiteral("GetSubsystemArray"));
    a.freqs = object.CallVariant(QStringLiteral("GetDataIndexArray"));
    a.values = object.CallVariant(QStringLiteral("GetValueArray"));
    return true;
}

bool ReadDoubles(const QVariant& answer, QList<double>& out)
{
    if (!answer.isValid()) {
        out.clear();
        return true;
    }
    if (CAutoVariant::VarTypeOf(answer) == VARTYPE(VT_ARRAY | VT_R8)) {
        out = answer.value<QList<double>>();
        return true;
    }
    QVariantList elements;
    if (!CAutoVariant::Elements(answer, &elements))
        return false;
    out.clear();
    for (const QVariant& e : elements) {
        bool ok = false;
        const double value = e.toDouble(&ok);
        if (!ok)
            return false;
        out.append(value);
    }
    return true;
}

/// The points and the values; `width` is the values per point the caller expects (1 for a
/// spectrum, the column count of a vector function). The two arrays say all there is: the
/// points' count is the frequencies', and the values must fill the points exactly.
bool Read(const Answers& a, RemoteFunc& f, int width)
{
    if (width < 0)
        return false;
    if (!ReadDoubles(a.freqs, f.freqs) || !ReadDoubles(a.values, f.values))
        return false;
    f.points = int(f.freqs.size());
    f.width = width;
    if (f.values.size() != qsizetype(f.points) * f.width)
        return false;
    // Nothing that is not a number enters a local function.
    for (double v : f.freqs)
        if (!std::isfinite(v))
            return false;
    for (double v : f.values)
        if (!std::isfinite(v))
            return false;
    return true;
}

/// The vector function the answers describe into `func`; false when they do not fit together.
bool Copy(CZoVecFunc& func, const Answers& a);

} // namespace

bool CZoFuncDispatchCopy::CopyDataFromIDispatch(CZoFunc& func, const CDispatch& object)
{
    Answers a;
    if (!object.GetIDispatch() || !Ask(object, false, a))
        return false;
    RemoteFunc f;
    if (!Read(a, f, 1))
        return false;
    CZoFunc copy(func.GetName(), f.points);
    for (int i = 0; i < f.points; ++i) {
        copy.DataIndex(i) = f.freqs[i];
        copy.DataValue(i) = f.values[i];
    }
    func = copy;
    return true;
}

bool CZoFuncDispatchCopy::CopyDataFromIDispatch(CZoVecFunc& func, const CDispatch& object)
{
    Answers a;
    if (!object.GetIDispatch() || !Ask(object, true, a))
        return false;
    return Copy(func, a);
}

bool CZoFuncDispatchCopy::CopyFuncData(CZoVecFunc& func, const QVariant& data)
{
    Answers a;
    return Split(data, a) && Copy(func, a);
}

namespace {

bool Copy(CZoVecFunc& func, const Answers& a)
{
    QStringList names;
    if (a.names.isValid()) {
        QVariantList elements;
        if (!CAutoVariant::Elements(a.names, &elements))
            return false;
        for (const QVariant& e : elements)
            names.append(e.toString());
    }
    RemoteFunc f;
    if (!Read(a, f, int(names.size())))
        return false;
    CZoSubsystemTable table;
    for (const QString& name : names)
        table.Add(name);
    CZoVecFunc copy(func.GetName(), table, f.points);
    // A table that merges equal names would not line up with the values.
    if (copy.GetValuesPerPoint() != f.width)
        return false;
    for (int i = 0; i < f.points; ++i) {
        copy.DataIndex(i) = f.freqs[i];
        for (int c = 0; c < f.width; ++c)
            copy.DataValue(i, c) = f.values[qsizetype(i) * f.width + c];
    }
    func = copy;
    return true;
}

} // namespace

/*
 * Keeps the arguments of one automation call by position, and beside them a map from position to
 * the caller's variable for by-reference ones. Setters write through At, which checks the position
 * and ends an earlier reference there. CDispatch::Invoke sets the property-put flag, sends the
 * arguments, then hands the server's values to StoreRefs.
 */
#include "automation/CDispParams.h"

#include "automation/CDispatch.h"

#include <stdexcept>

CDispParams::CDispParams(int n)
{
    SetCount(n);
}

CDispParams::~CDispParams() = default;

CDispParams CDispParams::Longs(std::initializer_list<long> values)
{
    CDispParams params(int(values.size()));
    int i = 0;
    for (long v : values)
        params.SetLong(i++, v);
    return params;
}

CDispParams CDispParams::Texts(std::initializer_list<QString> texts)
{
    CDispParams params(int(texts.size()));
    int i = 0;
    for (const QString& t : texts)
        params.SetString(i++, t);
    return params;
}

void CDispParams::SetCount(int n)
{
    if (n <= 0) {
        m_args.clear();
        m_refs.clear();
        return;
    }
    m_args.resize(n);
    // Shrinking from 4 to 2 drops the references at 2 and 3, so RefPositions never names an
    // argument that is gone.
    m_refs.erase(m_refs.lower_bound(n), m_refs.end());
}

QVariant& CDispParams::At(int i)
{
    if (i < 0 || i >= m_args.size())
        throw std::out_of_range("automation argument position " + std::to_string(i)
                                + " outside a list of " + std::to_string(m_args.size()));
    // Without this, StoreRefs would still write into the old target after a plain value replaced
    // it.
    m_refs.erase(i);
    return m_args[i];
}

void CDispParams::SetVariantRef(int i, QVariant* target)
{
    // At must run before the new target is recorded, as it erases the entry for i. The value is
    // copied now, so later changes to target are not sent.
    QVariant& arg = At(i);
    arg = target ? *target : QVariant();
    if (target)
        m_refs[i] = target;
}

QList<int> CDispParams::RefPositions() const
{
    QList<int> out;
    for (const auto& [position, target] : m_refs)
        out.append(position);
    return out;
}

void CDispParams::StoreRefs(const QVariantList& values)
{
    // Values pair with targets by rank: with references at 1 and 3, values[0] goes to 1 and
    // values[1] to 3. Targets beyond a short list stay untouched.
    int k = 0;
    for (const auto& [position, target] : m_refs) {
        if (k >= values.size())
            break;
        *target = values[k++];
    }
}

const QVariant& CDispParams::Arg(int i) const
{
    if (i < 0 || i >= m_args.size())
        throw std::out_of_range("automation argument position " + std::to_string(i)
                                + " outside a list of " + std::to_string(m_args.size()));
    return m_args[i];
}

void CDispParams::SetArg(int i, const QVariant& value)
{
    At(i) = value;
}

void CDispParams::ClearArg(int i)
{
    At(i) = QVariant();
}

void CDispParams::ClearAll()
{
    // The count stays; only SetCount changes it.
    for (QVariant& a : m_args)
        a = QVariant();
    m_refs.clear();
}

void CDispParams::SetPropertyPutNamedArg(unsigned short flags)
{
    // Assigned both ways, so a list reused for a get after a put carries no named argument.
    m_propertyPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
}

void CDispParams::SetShort(int i, short value)
{
    // fromValue keeps the type short; the plain constructor would store an int.
    At(i) = QVariant::fromValue(value);
}

void CDispParams::SetLong(int i, long value)
{
    At(i) = QVariant(int(value));
}

void CDispParams::SetFloat(int i, float value)
{
    At(i) = QVariant(value);
}

void CDispParams::SetDouble(int i, double value)
{
    At(i) = QVariant(value);
}

void CDispParams::SetULong(int i, unsigned long value)
{
    At(i) = QVariant(uint(value));
}

void CDispParams::SetBool(int i, int value)
{
    At(i) = QVariant(value != 0);
}

void CDispParams::SetBool(int i, bool value)
{
    At(i) = QVariant(value);
}

void CDispParams::SetString(int i, const char* text)
{
    At(i) = text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

void CDispParams::SetString(int i, const QString& text)
{
    // QVariant(text) would be a valid variant even for a null text, so null is mapped to an empty
    // argument here.
    At(i) = text.isNull() ? QVariant() : QVariant(text);
}

void CDispParams::SetDispatch(int i, const CDispatch& dispatch)
{
    At(i) = dispatch.GetIDispatch() ? QVariant::fromValue(dispatch) : QVariant();
}

void CDispParams::SetVariant(int i, const QVariant& value)
{
    At(i) = value;
}

void CDispParams::SetDoubleArray(int i, const QList<double>& values)
{
    At(i) = QVariant::fromValue(values);
}

void CDispParams::SetLongArray(int i, const QList<int>& values)
{
    At(i) = QVariant::fromValue(values);
}

void CDispParams::SetStringArray(int i, const QStringList& values)
{
    At(i) = QVariant(values);
}

void CDispParams::SetVariantArray(int i, const QVariantList& values)
{
    At(i) = QVariant(values);
}

void CDispParams::SetDoubleArray2D(int i, const QDoubleMatrix& rows)
{
    At(i) = QVariant::fromValue(rows);
}

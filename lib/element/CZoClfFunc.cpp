/*
 * Keeps the two directions of a subsystem pair as interleaved columns and moves them to and from
 * text and archives. Text holds one line per direction, the second with the names swapped, and
 * Import takes the pair only when the lines mirror each other.
 */
#include "element/CZoClfFunc.h"

#include "element/CZoTextFile.h"

IMPLEMENT_SERIAL(CZoClfFunc, CZoFuncElement)

namespace {
constexpr uint16_t kClfFuncSchema = 1;
}

CZoClfFunc::CZoClfFunc(const QString& name, const QString& subsystem1, const QString& subsystem2, int pointCount,
                       CMElement* parent, int typeId)
    : CZoFuncElement(name, pointCount, parent, typeId, 2), m_subsystem{subsystem1, subsystem2}
{
}

// When both subsystems carry the same name, the first one wins and 0 is returned.
int CZoClfFunc::GetIndex(const QString& name) const
{
    if (name == m_subsystem[0])
        return 0;
    if (name == m_subsystem[1])
        return 1;
    return -1;
}

QString CZoClfFunc::GetSubsystem(int i) const
{
    return i == 0 || i == 1 ? m_subsystem[i] : QString();
}

void CZoClfFunc::SetSubsystems(const QString& subsystem1, const QString& subsystem2)
{
    m_subsystem[0] = subsystem1;
    m_subsystem[1] = subsystem2;
}

CZoClfFunc& CZoClfFunc::operator=(const CZoClfFunc& other)
{
    CopyFuncData(other);
    m_subsystem[0] = other.m_subsystem[0];
    m_subsystem[1] = other.m_subsystem[1];
    return *this;
}

bool CZoClfFunc::operator==(const CZoClfFunc& other) const
{
    return m_subsystem[0] == other.m_subsystem[0] && m_subsystem[1] == other.m_subsystem[1] && HasSameData(other);
}

bool CZoClfFunc::Export(CZoTextFile& file) const
{
    return WriteHeader(file) && WriteValueLine(file, QStringList{m_subsystem[0], m_subsystem[1]}, 0)
        && WriteValueLine(file, QStringList{m_subsystem[1], m_subsystem[0]}, 1);
}

bool CZoClfFunc::Import(CZoTextFile& file)
{
    QString name;
    int typeId = 0;
    QStringList extra;
    if (!ReadHeader(file, name, typeId, extra))
        return false;
    // A function that already has points passes their number on as the count to expect; an empty
    // one passes -1 and takes its size from the first line below.
    const int points = GetDataCount() > 0 ? GetDataCount() : -1;
    QStringList first;
    QStringList second;
    std::vector<double> forward;
    std::vector<double> backward;
    if (!ReadValueLine(file, 2, first, forward, points)
        || !ReadValueLine(file, 2, second, backward, int(forward.size())))
        return false;
    // Checked before anything is stored, so name, type, subsystems and values change only once
    // both lines have been read and matched.
    if (second[0] != first[1] || second[1] != first[0]) {
        file.SetError(QStringLiteral("%1, line %2: the reverse direction of \"%3\" and \"%4\" expected")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(first[0], first[1]));
        return false;
    }
    SetName(name);
    SetID(typeId);
    SetSubsystems(first[0], first[1]);
    if (GetDataCount() == 0)
        SetDataCount(int(forward.size()));
    // Point p fills places 2p and 2p + 1: point 3 puts its forward value at 6 and its backward
    // value at 7.
    for (size_t p = 0; p < forward.size(); ++p) {
        m_values[p * 2] = forward[p];
        m_values[p * 2 + 1] = backward[p];
    }
    return true;
}

void CZoClfFunc::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kClfFuncSchema);
        ar << m_subsystem[0] << m_subsystem[1];
        return;
    }
    ar.ReadSchema(kClfFuncSchema, "CZoClfFunc");
    QString s1;
    QString s2;
    ar >> s1 >> s2;
    // DataValue steps through the values two at a time, so another stride from the base part would
    // mix up points and directions.
    if (m_stride != 2)
        ar.Fail(QStringLiteral("CLF function \"%1\" of width %2").arg(GetName().left(64)).arg(m_stride));
    SetSubsystems(s1, s2);
}

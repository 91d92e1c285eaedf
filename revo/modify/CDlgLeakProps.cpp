/*
 * Carries one leak's values as text between the leak and its dialog: the constructors fill the
 * text from defaults or from an existing leak, and Read turns it back into numbers. The leak
 * itself is not written here; whoever applies the values finds it again through the shell, pointer
 * and index kept with them.
 */
#include "modify/CDlgLeakProps.h"

#include "modify/CTrimEditSession.h"

#include "trim/CZoLeak.h"

namespace {
QString Number(double v)
{
    return QString::asprintf("%g", v);
}
} // namespace

CDlgLeakProps::CDlgLeakProps(const QString& shell)
    : m_name(QStringLiteral("Leak"))
    , m_shell(shell)
{
    // Read fetches these entries with at(), which throws for a missing key, so all four must exist
    // from the start.
    for (int f : {kDepth, kFirstSize, kSecondSize, kResistance})
        m_text[f] = QStringLiteral("0");
}

CDlgLeakProps::CDlgLeakProps(const QString& shell, const CZoLeak* leak, int index)
    : CDlgLeakProps(shell)
{
    if (!leak)
        return;
    m_leak = leak;
    m_index = index;
    m_name = leak->GetName();
    // Taken over as a plain number, so the leak's kinds and EKind must agree in value; a kind
    // outside the three makes Read return false.
    m_kind = leak->GetKind();
    m_text[kDepth] = Number(leak->GetDepth());
    m_text[kResistance] = Number(leak->GetResistance());
    if (m_kind == kCircle) {
        // A radius of 0.05 becomes the text "0.1", which ApplyProps halves again.
        m_text[kFirstSize] = Number(2.0 * leak->GetRadius());
        m_text[kSecondSize] = Number(0.0);
    } else {
        m_text[kFirstSize] = Number(leak->GetWidth());
        m_text[kSecondSize] = Number(leak->GetLength());
    }
}

QString CDlgLeakProps::FieldName(int field)
{
    switch (field) {
    case kName: return QStringLiteral("Name");
    case kDepth: return QStringLiteral("D (m)");
    case kFirstSize: return QStringLiteral("W (m)");
    case kSecondSize: return QStringLiteral("L (m)");
    case kResistance: return QStringLiteral("R");
    default: return QString();
    }
}

bool CDlgLeakProps::Read(Values& values) const
{
    using ENumber = CTrimEditSession::ENumber;
    if (m_kind != kSlit && m_kind != kCircle && m_kind != kRectangle)
        return false;
    // Filled aside and copied out only at the end, so a refusal leaves the caller's values
    // unchanged.
    Values v;
    // A round hole's size is its diameter; its second size is not used and not checked.
    const QString first = m_kind == kCircle ? QStringLiteral("Diameter (m)") : FieldName(kFirstSize);
    if (!CTrimEditSession::ReadNumber(m_text.at(kDepth), FieldName(kDepth), ENumber::Positive, v.depth)
        || !CTrimEditSession::ReadNumber(m_text.at(kFirstSize), first, ENumber::Positive, v.first))
        return false;
    if (m_kind != kCircle
        && !CTrimEditSession::ReadNumber(m_text.at(kSecondSize), FieldName(kSecondSize), ENumber::Positive, v.second))
        return false;
    if (!CTrimEditSession::ReadNumber(m_text.at(kResistance), FieldName(kResistance), ENumber::NotNegative,
                                      v.resistance))
        return false;
    values = v;
    return true;
}

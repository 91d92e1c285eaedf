/*
 * Fills the option members from the settings on construction, and from an archive when a document
 * is loaded. Each read or save opens its own CHSEARegOptions, and a failed open leaves usable
 * defaults. The model switches read in the constructor are starting values that Serialize
 * overwrites on load. The default targets travel as one text, which SetDefaultTargets splits and
 * GetDefaultTargetsText joins again.
 */
#include "CHSEAOptions.h"

#include "CHSEARegOptions.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CHSEAOptions, CObject)

namespace {
QString Name(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

CHSEAOptions::CHSEAOptions()
{
    m_labels[0][0] = QStringLiteral("FALSE");
    m_labels[0][1] = QStringLiteral("TRUE");
    m_labels[1][0] = QStringLiteral("CGM");
    m_labels[1][1] = QStringLiteral("SVD");
    m_labels[2][0] = m_labels[3][0] = QStringLiteral("3 Waves");
    m_labels[2][1] = m_labels[3][1] = QStringLiteral("F-F Wave");
    m_firstOptionWord = 0;
    ReadModelOptions();
    ReadViewOptions();
}

void CHSEAOptions::ReadModelOptions()
{
    CHSEARegOptions reg;
    // All four switches go to 0 here, so a repeated call never leaves values from an earlier read.
    if (!reg.Open()) {
        m_keepClfReciprocity = m_symmetricCopy = m_clfConstraint = m_dlfConstraint = 0;
        return;
    }
    auto read = [&reg](const char* name) { return reg.Contains(Name(name)) ? reg.ReadDWord(Name(name)) : 0; };
    m_keepClfReciprocity = read(kKeepClfReciprocity);
    m_symmetricCopy = read(kSymmetricCopy);
    m_clfConstraint = read(kClfConstraint);
    m_dlfConstraint = read(kDlfConstraint);
}

void CHSEAOptions::ReadViewOptions()
{
    // Defaults are set before the open, so the early return below leaves a complete set; they
    // match the fallbacks passed to read().
    m_decimalPlaces = 2;
    m_tableCellWidth = 10;
    m_iconWidth = 0;
    m_weightingFilter = 1;
    m_useDefaultTarget = 0;
    m_defaultTargets.Clear();
    CHSEARegOptions reg;
    if (!reg.Open())
        return;
    auto read = [&reg](const char* name, int def) { return reg.Contains(Name(name)) ? reg.ReadDWord(Name(name)) : def; };
    m_decimalPlaces = read(kDecimalPlaces, 2);
    m_tableCellWidth = read(kTableCellWidth, 10);
    m_iconWidth = read(kIconWidth, 0);
    m_weightingFilter = read(kWeightingFilter, 1);
    m_useDefaultTarget = read(kUseDefaultTarget, 0);
    QString targets;
    if (reg.ReadString(Name(kDefaultTargets), targets))
        SetDefaultTargets(targets);
}

bool CHSEAOptions::SaveViewOptions() const
{
    CHSEARegOptions reg;
    // The && chain does not roll back: values written before a failure stay written.
    return reg.Open() && reg.WriteInt(Name(kDecimalPlaces), m_decimalPlaces)
        && reg.WriteInt(Name(kTableCellWidth), m_tableCellWidth) && reg.WriteInt(Name(kIconWidth), m_iconWidth)
        && reg.WriteInt(Name(kWeightingFilter), m_weightingFilter)
        && reg.WriteInt(Name(kUseDefaultTarget), m_useDefaultTarget)
        && reg.WriteString(Name(kDefaultTargets), GetDefaultTargetsText());
}

void CHSEAOptions::SetDefaultTargets(const QString& text)
{
    m_defaultTargets.Clear();
    qsizetype pos = 0;
    while (pos < text.size()) {
        // "A;B" gives "A" at pos 0, then pos 2 finds no ";" and takes "B". "A;" ends with pos
        // equal to the size, so no empty name follows the last ";".
        const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (end < 0) {
            m_defaultTargets.Add(text.mid(pos).left(kMaxTextLength));
            break;
        }
        m_defaultTargets.Add(text.mid(pos, end - pos).left(kMaxTextLength));
        pos = end + 1;
    }
}

QString CHSEAOptions::GetDefaultTargetsText() const
{
    QString text;
    for (const QString& name : m_defaultTargets.Names())
        text += name + QLatin1Char(';');
    return text;
}

bool CHSEAOptions::FindDefaultTarget(const CZoSubsystemTable& table, QString& name) const
{
    name.clear();
    if (!m_useDefaultTarget)
        return false;
    // List order sets the priority, not the order in the table; name stays empty when false is
    // returned.
    for (const QString& target : m_defaultTargets.Names()) {
        if (table.GetIndex(target) >= 0) {
            name = target;
            return true;
        }
    }
    return false;
}

void CHSEAOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // This order is the stored format and must match the words[] indices used on loading.
        ar << m_firstOptionWord << m_clfConstraint << m_dlfConstraint << m_keepClfReciprocity << m_symmetricCopy;
        return;
    }
    ar.ReadSchema(kSchema, "CHSEAOptions");
    int32_t words[5] = {};
    for (int32_t& w : words)
        ar >> w;
    m_firstOptionWord = words[0];
    m_clfConstraint = words[1];
    m_dlfConstraint = words[2];
    m_keepClfReciprocity = words[3];
    m_symmetricCopy = words[4];
}

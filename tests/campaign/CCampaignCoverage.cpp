/*
 * Gathers tallies during a campaign run and turns them into the report's text at the end. The
 * recording methods each add to a set or to a map keyed by loop, row, operation or menu kind,
 * where the first mention of a key creates its entry at zero. Lines() is const and resets nothing,
 * so it reports whatever has been recorded up to the call. Rows recorded as interrupted, with keys
 * or with reads, show up there only if SetRows() listed them.
 */
#include "CCampaignCoverage.h"

#include <QMetaObject>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

// QWidget is polymorphic, so typeid(*w) gives the class of the object itself rather than QWidget.
// Names are worked out for the first window of a class; later ones stop at the failed insert.
void CCampaignCoverage::WindowShown(const QWidget* w)
{
    if (!w)
        return;
    // The widget's own class, which the meta object names only for classes with Q_OBJECT, and
    // the classes with one it derives from (a viewer's base class names its row too).
    if (!m_seen.insert(std::type_index(typeid(*w))).second)
        return;
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    if (status == 0 && name)
        m_classes.insert(QString::fromLatin1(name));
    // __cxa_demangle allocates its result with malloc, so it has to be released with free and not
    // delete. After a failure name is null, which free accepts.
    std::free(name);
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
        m_classes.insert(QString::fromLatin1(m->className()));
}

void CCampaignCoverage::CallMet(const QString& loop, bool busy)
{
    auto& counts = m_calls[loop];
    ++counts.first;
    if (busy)
        ++counts.second;
}

void CCampaignCoverage::Interrupted(const QString& operation)
{
    ++m_interrupted[operation];
}

void CCampaignCoverage::RowInterrupted(const QString& row)
{
    ++m_rowCounts[row];
}

void CCampaignCoverage::KeysPressed(const QString& row, const QStringList& keys)
{
    // A set keeps each key once however often it was pressed. The entry is created even for an
    // empty list, and the row then gets a keys line with nothing after the colon.
    auto& pressed = m_rowKeys[row];
    for (const QString& key : keys)
        pressed.insert(key);
}

void CCampaignCoverage::ReadsMade(const QString& loop, const QString& row, int reads, int busy)
{
    auto& counts = m_reads[loop];
    counts.first += reads;
    counts.second += busy;
    // Busy answers are kept by loop only; a row gets just its number of reads.
    if (!row.isEmpty())
        m_rowReads[row] += reads;
}

void CCampaignCoverage::Compared(const QString& loop, bool changed)
{
    auto& counts = m_compared[loop];
    ++counts.first;
    if (changed)
        ++counts.second;
}

void CCampaignCoverage::QtMenuOpened(const QString& kind)
{
    ++m_qtMenus[kind].first;
}

void CCampaignCoverage::QtMenuActed(const QString& kind)
{
    ++m_qtMenus[kind].second;
}

QStringList CCampaignCoverage::Lines() const
{
    QStringList lines;
    QStringList classes;
    // The walk up the superclasses also recorded Qt's own classes, such as QWidget and QObject;
    // the test for a leading C drops them here.
    for (const QString& c : m_classes)
        if (c.startsWith(QLatin1Char('C')))
            classes << c;
    lines << QStringLiteral("campaign: coverage: shown %1").arg(classes.join(QLatin1Char(' ')));
    for (const auto& [loop, counts] : m_calls)
        lines << QStringLiteral("campaign: coverage: calls under %1: %2, busy %3").arg(loop).arg(counts.first).arg(counts.second);
    for (const auto& [operation, count] : m_interrupted)
        lines << QStringLiteral("campaign: coverage: interrupted %1x: %2").arg(count).arg(operation);
    for (const auto& [loop, counts] : m_reads)
        lines << QStringLiteral("campaign: coverage: reads under %1: %2, busy %3").arg(loop).arg(counts.first).arg(counts.second);
    for (const auto& [loop, counts] : m_compared)
        lines << QStringLiteral("campaign: coverage: saves compared under %1: %2, changed %3").arg(loop).arg(counts.first).arg(counts.second);
    for (const auto& [kind, counts] : m_qtMenus)
        lines << QStringLiteral("campaign: coverage: qt menu %1: opened %2, acted %3").arg(kind).arg(counts.first).arg(counts.second);
    // Every row, the ones not met with 0, so that the script can list what no run met; with the
    // keys pressed and the reads made while it ran.
    for (const QString& row : m_rows) {
        const auto found = m_rowCounts.find(row);
        lines << QStringLiteral("campaign: coverage: row %1x: %2").arg(found == m_rowCounts.end() ? 0 : found->second).arg(row);
        const auto keys = m_rowKeys.find(row);
        // The two-argument arg() fills both places in one pass, so a % followed by a digit in the
        // row's text is not taken for a place marker.
        if (keys != m_rowKeys.end())
            lines << QStringLiteral("campaign: coverage: row keys: %1: %2").arg(row, QStringList(keys->second.begin(), keys->second.end()).join(QLatin1Char(' ')));
        const auto reads = m_rowReads.find(row);
        if (reads != m_rowReads.end())
            lines << QStringLiteral("campaign: coverage: row reads: %1: %2").arg(row).arg(reads->second);
    }
    return lines;
}

#include "CCampaignCoverage.h"

#include <QMetaObject>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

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

QStringList CCampaignCoverage::Lines() const
{
    QStringList lines;
    QStringList classes;
    for (const QString& c : m_classes)
        if (c.startsWith(QLatin1Char('C')))
            classes << c;
    lines << QStringLiteral("campaign: coverage: shown %1").arg(classes.join(QLatin1Char(' ')));
    for (const auto& [loop, counts] : m_calls)
        lines << QStringLiteral("campaign: coverage: calls under %1: %2, busy %3").arg(loop).arg(counts.first).arg(counts.second);
    for (const auto& [operation, count] : m_interrupted)
        lines << QStringLiteral("campaign: coverage: interrupted %1x: %2").arg(count).arg(operation);
    // Every row, the ones not met with 0, so that the script can list what no run met.
    for (const QString& row : m_rows) {
        const auto found = m_rowCounts.find(row);
        lines << QStringLiteral("campaign: coverage: row %1x: %2").arg(found == m_rowCounts.end() ? 0 : found->second).arg(row);
    }
    return lines;
}

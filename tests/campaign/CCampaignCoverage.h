// What one campaign run reached, printed at its end for scripts/campaign.sh to add up over the
// runs: the window classes shown, the script's calls by the kind of event loop they met and how
// many of them were answered busy, and the long operations the user or the script interrupted:
// by the step that started them and by their row of docs/long-operations.md.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <typeindex>

class QWidget;

class CCampaignCoverage
{
public:
    /// Kinds of loop a call can meet: "main" (none), "dialog", "menu", "progress" (a progress
    /// window is up) and "work" (the program handles events inside a step's own work without
    /// a window of its own).
    void WindowShown(const QWidget* w);
    void CallMet(const QString& loop, bool busy);
    void Interrupted(const QString& operation);
    /// The rows of docs/long-operations.md the report lists (each, met or not), and one met.
    void SetRows(const QStringList& rows) { m_rows = rows; }
    void RowInterrupted(const QString& row);
    /// The closing lines, each beginning "campaign: coverage: ".
    QStringList Lines() const;

private:
    std::set<std::type_index> m_seen;
    std::set<QString> m_classes;
    std::map<QString, std::pair<int, int>> m_calls; // loop -> calls, busy answers
    std::map<QString, int> m_interrupted;
    QStringList m_rows;
    std::map<QString, int> m_rowCounts;
};

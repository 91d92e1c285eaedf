// What one campaign run reached, printed at its end for scripts/campaign.sh to add up over the
// runs: the window classes shown, the script's calls by the kind of event loop they met and how
// many of them were answered busy, the reads it made by loop and the saves compared around them,
// Qt's own menus opened, and the long operations the user or the script interrupted: by the step
// that started them and by their row of docs/long-operations.md, with the keys pressed and the
// reads made while each row's operation ran.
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
    /// Keys the user pressed while a row's operation ran (their text, "Ctrl+W").
    void KeysPressed(const QString& row, const QStringList& keys);
    /// Reads the script made under a loop (and while a row's operation ran, where `row` is not
    /// empty), how many were answered busy.
    void ReadsMade(const QString& loop, const QString& row, int reads, int busy);
    /// Two saves compared around reads made under a loop; whether a byte changed.
    void Compared(const QString& loop, bool changed);
    /// One of Qt's own menus opened by the user (its kind: "system menu", ...), and one of its
    /// commands chosen.
    void QtMenuOpened(const QString& kind);
    void QtMenuActed(const QString& kind);
    /// The closing lines, each beginning "campaign: coverage: ".
    QStringList Lines() const;

private:
    std::set<std::type_index> m_seen;
    std::set<QString> m_classes;
    std::map<QString, std::pair<int, int>> m_calls; // loop -> calls, busy answers
    std::map<QString, int> m_interrupted;
    QStringList m_rows;
    std::map<QString, int> m_rowCounts;
    std::map<QString, std::set<QString>> m_rowKeys;
    std::map<QString, int> m_rowReads;
    std::map<QString, std::pair<int, int>> m_reads;    // loop -> reads, busy answers
    std::map<QString, std::pair<int, int>> m_compared; // loop -> comparisons, changed
    std::map<QString, std::pair<int, int>> m_qtMenus;  // kind -> opened, acted in
};

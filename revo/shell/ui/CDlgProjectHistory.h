// The project history of one model project as a tree with columns: the history itself at the
// root and the histories it came from below it, each with its file, program version, dates,
// path and note. Modal; it only shows.
#pragma once

#include <QDialog>

class CProjectHistory;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgProjectHistory : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5108;
    enum EColumn { kColFile, kColVersion, kColCreated, kColModified, kColPath, kColNote, kColumnCount };

    explicit CDlgProjectHistory(const CProjectHistory* history, QWidget* parent = nullptr);

    QTreeWidget* GetTree() const { return m_tree; }
    /// "%Y/%m/%d [%H:%M:%S]" in local time of seconds since 1970.
    static QString DateText(int64_t seconds);

private:
    QTreeWidgetItem* AddItem(const CProjectHistory* history, QTreeWidgetItem* parent);

    QTreeWidget* m_tree; // control 1070
};

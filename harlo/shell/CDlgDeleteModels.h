// The rules of "Delete Models" without its widgets: every model but the target and the default
// model listed by its ID, check boxes, and the deletion of the checked ones by ID after a
// question. The rows are those of the moment the dialog was made.
#pragma once

#include <QString>

#include <vector>

class CHarloProject;

class CDlgDeleteModels {
public:
    struct Row {
        int id = 0;
        QString name;
        bool checked = false;
    };

    explicit CDlgDeleteModels(CHarloProject* project);

    const std::vector<Row>& Rows() const { return m_rows; }
    void SetChecked(int row, bool checked);
    void CheckAll(bool checked);
    /// "&Delete": asks 2116; on Yes deletes the checked models that still exist. Returns the
    /// number deleted, -1 when the user said No (the dialog stays open).
    int Delete();

private:
    CHarloProject* m_pProject;
    std::vector<Row> m_rows;
};

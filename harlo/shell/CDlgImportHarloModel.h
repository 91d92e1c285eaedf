// The rules of "Import Harlo Model" without its widgets: another design project read from its
// file (the open project document is left alone), its models listed with their notes and model
// program files, and the checked ones handed out as models of their own for the caller to add.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CHarloModelData;
class CHarloProject;

class CDlgImportHarloModel {
public:
    struct Row {
        QString name;
        QString notes;
        QString fileName;  ///< the link's project file without its folder
        bool checked = false;
    };

    CDlgImportHarloModel();
    ~CDlgImportHarloModel();

    /// Reads the other project; false (rows emptied, message shown) when it cannot be read.
    bool Open(const QString& path);
    const QString& GetProjectFile() const { return m_path; }
    const std::vector<Row>& Rows() const { return m_rows; }
    void SetChecked(int row, bool checked);
    /// OK is enabled exactly while a row is checked.
    bool IsOkEnabled() const;
    /// The checked models, in row order, taken out of the other project; false when none.
    bool TakeChosen(std::vector<std::unique_ptr<CHarloModelData>>& chosen);

private:
    QString m_path;
    std::unique_ptr<CHarloProject> m_pOther;
    std::vector<Row> m_rows;
};

// "Settings of Replaced Model": how a model made by the ETL replacement was made, and "Show ETL
// Graph", which compares it with the values its replacement used. Modeless, one at a time;
// Escape does not close it; it closes when its project or models go.
#pragma once

#include "etl/CExchangedModelInfo.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class CDlgExchangedModelInfo : public QDialog {
    Q_OBJECT
public:
    CDlgExchangedModelInfo(int model, QWidget* parent = nullptr);
    ~CDlgExchangedModelInfo() override;

    const CExchangedModelInfo& GetInfo() const { return m_info; }
    QLabel* GetBaseLabel() const { return m_base; }
    QLabel* GetFlankingLabel() const { return m_flanking; }
    QLabel* GetSourceLabel() const { return m_source; }
    QListWidget* GetSystemList() const { return m_systems; }
    QTableWidget* GetPlateList() const { return m_plates; }
    QPushButton* GetGraphButton() const { return m_graph; }
    /// Why the graph button is grey, hidden when it is not.
    QLabel* GetReasonLabel() const { return m_reason; }
    void ShowPlates(int system);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CloseIfGone();

    CExchangedModelInfo m_info;
    QLabel* m_base = nullptr;
    QLabel* m_flanking = nullptr;
    QLabel* m_source = nullptr;
    QListWidget* m_systems = nullptr;
    QTableWidget* m_plates = nullptr;
    QPushButton* m_graph = nullptr;
    QLabel* m_reason = nullptr;
};

/// The open settings dialog (shown unchanged), or a new one for the model.
CDlgExchangedModelInfo* ShowExchangedModelInfoDialog(int model, QWidget* parent);
void CloseExchangedModelInfoDialog();

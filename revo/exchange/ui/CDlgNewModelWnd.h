// The new-model dialog: where the new model project comes from (a Bex project, a project of the
// SEA modelling program (base model only), model files, a Bex project with a VA One model) and,
// for the SEA modeller, how its measured plate loss factors are taken. OK needs a choice.
#pragma once

#include <QDialog>

#include <functional>

class CZoTrimDatabase;
class QButtonGroup;
class QGroupBox;
class QPushButton;

class CDlgNewModelWnd : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5126;

    /// `newDocument`: the import makes the base model (else it adds a model project).
    explicit CDlgNewModelWnd(bool newDocument, QWidget* parent = nullptr);

    /// The choice (CModelImporter::EChoice), -1 when none.
    int GetChoice() const;
    void SetChoice(int choice);
    /// The SEA modeller's experimental-data option (radio group 1011), -1 for other sources.
    int GetExperimentalOption() const;
    QButtonGroup* GetExperimentalOptions() const { return m_experimentalOptions; }
    QButtonGroup* GetChoices() const { return m_choices; }
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetTrimOptionsButton() const { return m_trimOptions; }
    /// The trim database whose calculation options the new model takes (not owned), and the
    /// document's hybrid build mode; the trim options button works once they are set.
    void SetTrimTemplate(CZoTrimDatabase* templateDb, std::function<int()> getHybridMode,
                         std::function<void(int)> setHybridMode);
    /// The trim calculation options dialog on the template database; false on Cancel.
    bool EditTrimOptions();

private:
    void UpdateControls();

    bool m_newDocument;
    CZoTrimDatabase* m_template = nullptr;
    std::function<int()> m_getHybridMode;
    std::function<void(int)> m_setHybridMode;
    QButtonGroup* m_choices;
    QPushButton* m_trimOptions;
    QPushButton* m_ok;
    QGroupBox* m_experimental;
    QButtonGroup* m_experimentalOptions;
};

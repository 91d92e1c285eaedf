// The model program's docking "Project Window": one tab per model project of the open document,
// each holding the element tree of that model. It also dispatches the model data and result
// views: a command asks it for a subsystem (or pair), it builds the wanted function, adds it to
// the model's tree and opens its table window; it builds comparisons of all results of a model
// into one function and keeps one comparison window per kind. The private messages other windows
// sent it in the original are plain member calls here.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class CComparisonBuilder;
class CDlgSelectSubsystem;
class CDlgSelectSubsystemPair;
class CHSEAProject;
class CMElement;
class CMElementGuard;
class CMElementList;
class CMTreeCtrl;
class CMultiDBFunc;
class CRevoDoc;
class CShowResultBuilder;
class IProjectWindowServices;
class QTabWidget;

class CDockTreeWnd : public QDockWidget {
    Q_OBJECT
public:
    /// Codes of the choosers' and dialogs' answers.
    static constexpr int kDialogOk = 1;
    static constexpr int kDialogClose = 2;
    static constexpr int kDialogOkComparison = 4801;
    /// Commands the input power, one-watt and input energy calls take.
    static constexpr int kOpenInputPower = 2379;
    static constexpr int kReopenHybridSolve = 2380;
    static constexpr int kOpenOneWatt = 2565;
    static constexpr int kReopenOneWattSolve = 2567;
    static constexpr int kReopenInputEnergy = 2579;
    /// The delete command the main frame routes here.
    static constexpr int kDeleteCommand = 57635;

    explicit CDockTreeWnd(QWidget* parent = nullptr);
    ~CDockTreeWnd() override;

    /// The program's windows and dialogs (not owned; null: the harmless defaults).
    void SetServices(IProjectWindowServices* services);
    IProjectWindowServices& Services() const;
    /// The document shown; null: the application's open document.
    void SetRevoDoc(CRevoDoc* doc) { m_pDoc = doc; }
    CRevoDoc* GetRevoDoc() const;
    /// The document's index of a model project element; -1 without document.
    int GetModelProjectIndex(const CMElement* element) const;
    /// Replaces the function builder (tests); null restores the model's own.
    void SetShowResultBuilder(std::unique_ptr<CShowResultBuilder> builder);

    // --- tabs and trees ------------------------------------------------------------------------
    /// Adds and activates a tab (with its tree) for the next model project.
    CMTreeCtrl* AddModelTab(const QString& name);
    /// Removes tab `index` with its tree; later tabs move down. Nothing when out of range.
    void RemoveModelTab(int index);
    void RenameTab(int index, const QString& name);
    int GetTabCount() const;
    /// -1 without tabs.
    int GetActiveTabIndex() const;
    void SetActiveTab(int index);
    CMTreeCtrl* GetActiveTree() const;
    /// Index -1: the active tab; null when out of range.
    CMTreeCtrl* GetTree(int index) const;
    /// Clears `list` and fills it with the active tree's selected elements.
    void GetSelection(CMElementList* list) const;
    CMElement* GetSelectedElement() const;
    /// Removes every tab and closes the remembered comparison windows.
    void RemoveAllTabs();

    // --- what other windows tell the project window ---------------------------------------------
    /// The element joins tab `tab`'s tree (-1: the active tab; out of range: nothing); with
    /// `modifies` the document is marked modified.
    void AddElement(int tab, CMElement* element, bool modifies = true);
    /// The element leaves tab `tab`'s tree (-1: the active tab; out of range: nothing).
    void RemoveElement(int tab, CMElement* element);
    /// A table window on `tableData` closes; `modified` when its document was changed.
    /// -1 for a null element, else 0.
    int OnTableWindowClosed(CMElement* tableData, bool modified);
    /// The 3D model changed: an open 3D model window is opened again.
    void On3DModelChanged();
    /// The single-subsystem choice: code 1 or 4801 (the chooser's OK), 2 (it closed) or a
    /// command id with its element.
    void OnSelectSubsystem(int code, CMElement* element = nullptr);
    /// The subsystem-pair choice, with the same codes.
    void OnSelectSubsystemPair(int code, CMElement* element = nullptr);
    /// The open choosers (null when none).
    CDlgSelectSubsystem* GetSubsystemDialog() const;
    CDlgSelectSubsystemPair* GetPairDialog() const;
    /// The input power data dialog: 2 closed, 2379 open for `model`, 2380 reopen the solve dialog.
    void OnInputPowerDialog(int code, int model);
    /// The one-watt input power dialog: 2 closed, 2565 open, 2567 reopen the solve dialog.
    void OnOneWattDialog(int code, int model);
    /// The input energy data dialog: 2 close, 2579 reopen for `model`.
    void OnInputEnergyDialog(int code, int model);

    // --- views and comparisons -------------------------------------------------------------------
    /// Builds and shows the function of a command for an element (a data set or a result).
    void ShowResult(int commandId, CMElement* element, const QString& name1, const QString& name2);
    /// The next comparison command adds all results of its model to one function.
    void StartComparison();
    bool IsComparisonRunning() const;
    /// The comparison window and function remembered for a comparison type (5, 53, 54, 57).
    QWidget* GetComparisonWindow(int typeId) const;
    CMultiDBFunc* GetComparisonFunction(int typeId) const;
    /// The mode of the last show-data or mode dialog; -1 before.
    int GetShowDataMode() const { return m_nShowDataMode; }

    // --- delete command ----------------------------------------------------------------------------
    bool CanDeleteSelection() const;
    /// Asks for each selected element and deletes the confirmed ones (with their children).
    void DeleteSelection();

signals:
    /// An element was double-clicked; its table window has been asked for already
    /// (IProjectWindowServices::OpenDataTableWindow).
    void elementActivated(CMElement* element);

private:
    struct ComparisonSlot {
        QPointer<QWidget> window;
        CMultiDBFunc* function = nullptr;
        /// Forgets the function when it is destroyed without notice.
        std::shared_ptr<CMElementGuard> guard;
    };

    CMTreeCtrl* TreeAt(int tab) const;
    CMElement* ShowDataDialog(int command, CMElement* result, const QString& name);
    void BuildComparison(CMElement* firstResult, int command, const QString& name1, const QString& name2);
    void AddComparisonToTree(CMElement* firstResult);
    QWidget* OpenTable(CMElement* element);
    void AskSubsystem(int commandId, CMElement* element);
    void AskSubsystemPair(int commandId, CMElement* element);
    static CHSEAProject* ModelProjectOf(const CMElement* element);
    void ForgetElement(CMElement* element);
    void OnTreeDoubleClicked();
    static int ComparisonSlotOf(int typeId);

    QTabWidget* m_wndTabs = nullptr;
    IProjectWindowServices* m_pServices = nullptr;
    CRevoDoc* m_pDoc = nullptr;
    std::unique_ptr<CShowResultBuilder> m_pBuilder;
    std::unique_ptr<CComparisonBuilder> m_pComparison;
    int m_nShowDataMode = -1;
    bool m_bShowDataCancelled = false;
    QPointer<QWidget> m_pInputPowerDlg;
    QPointer<QWidget> m_p1WInputPowerDlg;
    QPointer<CDlgSelectSubsystem> m_pSubsystemDlg;
    QPointer<CDlgSelectSubsystemPair> m_pPairDlg;
    struct PendingChoice {
        int commandId = 0;
        CMElement* element = nullptr;
        /// Closes the choice when the element is destroyed without notice.
        std::shared_ptr<CMElementGuard> guard;
    };
    PendingChoice m_subsystemChoice;
    PendingChoice m_pairChoice;
    std::array<ComparisonSlot, 4> m_comparisons; // energy, vibration level, SPL, energy ratio
    int m_nWatchId = 0;
};

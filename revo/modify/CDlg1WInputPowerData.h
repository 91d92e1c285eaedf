// The one-watt input power dialog without its window: the base model's one-watt data sets, each
// with input-power functions and one checked source subsystem. Data sets are kept by identity,
// not by name: every new one starts as "1W Input Power Data", so names repeat, and Delete, Rename
// and Add source must act on the set the user chose.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class C1WInputPowerData;
class CHSEAProject;
class CMElement;

class CDlg1WInputPowerData {
public:
    static constexpr int kResource = 5085;
    static inline const QString kNewDataSetName = QStringLiteral("1W Input Power Data");
    /// The name of a set made by Add source: "1W " and the chosen subsystem.
    static inline const QString kSourceNameFormat = QStringLiteral("1W %1");

    struct Entry {
        QString name;
        C1WInputPowerData* dataSet = nullptr;
        /// Reads null once the set is gone, by whatever path.
        std::shared_ptr<CMElementGuard> guard;
    };
    struct Row {
        QString subsystem;
        bool checked = false;
    };

    /// `base` is the base model project (not owned).
    explicit CDlg1WInputPowerData(CHSEAProject* base);

    /// Null once the model project is gone.
    CHSEAProject* GetModelProject() const;

    /// Called while a listed data set or the model project is being deleted, by whatever path
    /// (it must touch neither): the window refreshes once the deletion is over.
    void SetGoneNotice(std::function<void()> notice);
    /// The sets again after one went elsewhere; the chosen one stays chosen while it exists.
    void RefillKeepingChoice();

    // --- data sets --------------------------------------------------------------------------------
    void FillDataSetBox();
    const std::vector<Entry>& GetDataSets() const { return m_entries; }
    bool ChooseDataSet(int index);
    /// The chosen data set; null when none or when it no longer exists.
    C1WInputPowerData* GetChosen() const;
    int GetChosenIndex() const { return m_chosen; }
    C1WInputPowerData* NewDataSet();
    bool DeleteDataSet();
    bool RenameDataSet(const QString& name);

    // --- sources ------------------------------------------------------------------------------------
    /// The subsystems of the chosen set's input powers in child order; the source's row is checked.
    void FillSubsystemList();
    const std::vector<Row>& GetRows() const { return m_rows; }
    void SetRowChecked(int row, bool checked);
    /// Add source, before the subsystem is asked: the chosen set, or a new one (`created`).
    C1WInputPowerData* BeginAddSource(bool& created);
    /// Add source, after the question: with a chosen plain name, a new set is renamed after it,
    /// the function made and (for a new set) the source set. False when nothing was added.
    bool FinishAddSource(C1WInputPowerData* dataSet, bool created, const QString& subsystem);
    /// The function of a row: the set's first input-power function of that subsystem.
    CMElement* GetFunction(int row) const;
    bool DeleteFunction(int row);

    // --- OK, close, Cancel ----------------------------------------------------------------------------
    /// Exactly one checked row becomes the source; otherwise message 7811 and false. Passes
    /// without a chosen set.
    bool StoreSource();
    /// OK: stores the source when the check passes; the chosen set and its list stay shown.
    bool OnOK();
    /// Close and Cancel: true when the dialog may close.
    bool CanClose();

private:
    bool IsAlive(const CMElement* dataSet) const;
    void Select(const C1WInputPowerData* dataSet);

    CMElementPtr<CHSEAProject> m_project;
    std::function<void()> m_goneNotice;
    std::vector<Entry> m_entries;
    int m_chosen = -1;
    std::vector<Row> m_rows;
};

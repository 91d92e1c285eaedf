// The input power and input energy dialogs without their windows: the ordinary input data sets of
// one model project (elements of type 60 that are not one-watt sets), each shown by name and kept
// by identity (several may share a name), and the functions of the chosen set. The power dialog
// lists input powers; the energy dialog lists target energies, pressures and velocities and turns
// them into input powers with a model data set. Changes go straight into the model project; the
// project window hears of every element added or removed.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CHSEAGeneralData;
class CHSEAProject;
class CMElement;

class CDlgInputPowerData {
public:
    static constexpr int kResource = 5076;
    /// The name of a new data set.
    static inline const QString kNewDataSetName = QStringLiteral("Input Power Data");

    struct Entry {
        QString name;
        CHSEAGeneralData* dataSet = nullptr;
        /// Reads null once the set is gone, by whatever path.
        std::shared_ptr<CMElementGuard> guard;
    };
    struct Function {
        QString subsystem;
        CMElement* function = nullptr;
    };

    /// The model project of `modelIndex`, or `project` when given.
    explicit CDlgInputPowerData(int modelIndex, CHSEAProject* project = nullptr);
    virtual ~CDlgInputPowerData();
    CDlgInputPowerData(const CDlgInputPowerData&) = delete;
    CDlgInputPowerData& operator=(const CDlgInputPowerData&) = delete;

    int GetModelIndex() const { return m_modelIndex; }
    /// Null once the model project is gone.
    CHSEAProject* GetModelProject() const;

    /// Called while a listed data set or the model project is being deleted, by whatever path
    /// (it must touch neither): the window refreshes once the deletion is over.
    void SetGoneNotice(std::function<void()> notice);
    /// The sets again after one went elsewhere; the chosen one stays chosen while it exists.
    void RefillKeepingChoice();

    /// Whether the dialog lists this function (the power dialog: input powers, element type 3).
    virtual bool IsListedFunction(const CMElement* element) const;
    /// Whether the picker asks for the kind of a new function (the energy dialog does).
    virtual bool PickerAsksKind() const { return false; }

    // --- data sets (combo box 4779) -----------------------------------------------------------
    /// Refills the box and empties the choice (the function list with it).
    void FillDataSetBox();
    const std::vector<Entry>& GetDataSets() const { return m_entries; }
    /// Chooses entry `index` (-1 none) and refills the function list; false when out of range.
    bool ChooseDataSet(int index);
    /// The chosen data set; null when none or when it no longer exists.
    CHSEAGeneralData* GetChosen() const;
    int GetChosenIndex() const { return m_chosen; }
    /// Whether the buttons that need a chosen data set (2002, 2003, 4778, 2232) are enabled.
    bool HasChosen() const { return GetChosen() != nullptr; }

    /// Button 2231: a new data set over the model's band range, chosen.
    CHSEAGeneralData* NewDataSet();
    /// Button 2232: deletes the chosen data set.
    bool DeleteDataSet();
    /// Button 4781 after the rename dialog's OK.
    bool RenameDataSet(const QString& name);

    // --- functions (list box 4210) --------------------------------------------------------------
    void FillFunctionList();
    const std::vector<Function>& GetFunctions() const { return m_functions; }
    /// Button 2003: deletes the function of row `row`.
    bool DeleteFunction(int row);
    /// The function of a row (button 4778, double-click); null out of range or gone.
    CMElement* GetFunction(int row) const;

protected:
    /// True when `dataSet` is still one of the model project's data sets.
    bool IsAlive(const CMElement* dataSet) const;
    int ProjectIndex() const;

    int m_modelIndex;
    CMElementPtr<CHSEAProject> m_project;
    std::function<void()> m_goneNotice;
    std::vector<Entry> m_entries;
    int m_chosen = -1;
    std::vector<Function> m_functions;
};

class CDlgInputEnergyData : public CDlgInputPowerData {
public:
    static constexpr int kResource = 5107;
    /// Model data choice (radio group 4305).
    static constexpr int kHybridData = 0;
    static constexpr int kAnalyticalData = 1;

    enum class EConvert { NothingChosen, NoModelData, Refused, Converted, Failed };

    using CDlgInputPowerData::CDlgInputPowerData;

    bool IsListedFunction(const CMElement* element) const override;
    bool PickerAsksKind() const override { return true; }

    int m_modelDataChoice = kHybridData;

    /// Button 2579: asks first, then replaces the chosen set's input powers by those that make the
    /// chosen model data give its target values, and says how it went.
    EConvert ApplyToModel();
};

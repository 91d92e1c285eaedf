// The summary controller's document: for one kind of analysis a matrix of SYSTEMs (rows) by
// models (columns) whose cells hold one ETL value per SYSTEM and model, averaged over each
// model's band range, and the bands of one selected row. It keeps nothing of its own: rows,
// columns and matrices are derived again from the current project on every refill, and nothing
// is saved. With left-right averaging on it builds and refreshes the hidden "-LR" SYSTEMs whose
// functions are the band means of a left and a right SYSTEM. It also writes the summary's
// clipboard texts. The windows (frame, table, commands) live in presentation/ui.
#pragma once

#include "shell/CHarloResultDoc.h"

#include "element/CZoArray.h"
#include "element/CZoSubsystemTable.h"

#include <QString>

#include <memory>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CZoFunc;
class CZoMatFunc;
class CZoVecFunc;

class CSummaryDoc : public CHarloResultDoc {
public:
    /// Element type of an averaged SYSTEM: group lists (types 93 and 124) never show it.
    static constexpr int kAveragedSystemType = 110;
    /// The side-averaged SYSTEM's name suffix.
    static inline const QString kAveragedSuffix = QStringLiteral("-LR");

    explicit CSummaryDoc(int kind);
    ~CSummaryDoc() override;

    /// 2 acoustic, 1 structural.
    int GetKind() const { return m_nKind; }
    CHarloProject* GetProject() const;

    // --- columns (models) ------------------------------------------------------------------------
    /// Lists every model whose display order is above 0, smallest order first (equal orders
    /// keep the model group's order), and their names.
    void BuildColumns();
    /// Model index (position in the project's model group) of each column.
    const CZoArray<int>& GetColumnModels() const { return m_columnModels; }
    int GetColumnCount() const { return m_columnModels.GetSize(); }
    const CZoSubsystemTable& GetColumnNames() const { return m_columnNames; }
    /// Column position of a model, -1 when it is not a column.
    int GetColumnOfModel(int model) const;
    /// Column of the project's reference model, -1 when that model is not a column.
    int GetReferenceColumn() const;

    // --- rows (SYSTEMs) and matrices ---------------------------------------------------------------
    /// Rebuilds rows, both matrices and every column; returns the value matrix (owned here,
    /// valid until the next call). BuildColumns must have run before.
    CZoMatFunc* UpdateEtlMatrix();
    CZoMatFunc* GetValueMatrix() const { return m_pValues.get(); }
    CZoMatFunc* GetEtlMatrix() const { return m_pEtls.get(); }
    int GetRowCount() const { return m_rowNames.GetCount(); }
    /// The row's common SYSTEM name (an averaged row: the base name without its side mark).
    const QString& GetRowSubsystem(int row) const { return m_rowNames.GetAt(row); }
    /// The row's SYSTEM index among all SYSTEMs of model 1's group (averaged: the left one's).
    int GetRowSystemIndex(int row) const;
    const CZoArray<int>& GetRowSystemIndices() const { return m_rowSystems; }
    bool IsRowAveraged(int row) const;
    /// The row's SYSTEM in a model: the "-LR" SYSTEM of an averaged row, else the mapped one.
    CHarloSystem* FindRowSystem(int row, int model) const;

    /// One flag per row, 1 when the row is chosen for output (sized and set by the
    /// post-processing dialog, read by the workbook output).
    CZoArray<int>& GetOutputRows() { return m_outputRows; }
    const CZoArray<int>& GetOutputRows() const { return m_outputRows; }

    // --- the selected row's bands ---------------------------------------------------------------------
    /// A new band function of the row: one point per band of the project, one column per model
    /// column; its type id is the function type shown (-1 when the last column had none).
    CZoVecFunc* BuildRowBands(int row);
    CZoVecFunc* GetRowBands() const { return m_pRowBands.get(); }

    // --- what is shown ------------------------------------------------------------------------------------
    int GetValueKind() const { return m_nValueKind; }
    void SetValueKind(int kind) { m_nValueKind = kind; }
    bool GetShowDifference() const { return m_bShowDifference; }
    void SetShowDifference(bool show) { m_bShowDifference = show; }
    /// The horizontal axis the graph panes were built for (0 frequency, 1 SYSTEM).
    int GetHorizontalAxis() const { return m_nHorizontalAxis; }
    /// After the options sheet: true when the project's axis differs from the stored one (the
    /// frame then rebuilds its graph panes); the new axis is stored.
    bool ApplyHorizontalAxis();

    /// The table text of a value cell: empty for 0; with the difference display, the distance
    /// from the error-limit line below the reference value. `low` tells the red style: the value
    /// lies more than the error limit below the reference model's value of the row.
    QString CellText(int row, int column, bool* low = nullptr) const;
    /// True when the reference model's column holds a value in some row: only then can the
    /// difference display show anything.
    bool ReferenceHasValues() const;
    /// Why the difference display would be empty (the reference is not a column or has no
    /// values), for the user; empty when the reference has values.
    QString ReferenceEmptyReason() const;

    // --- clipboard texts ----------------------------------------------------------------------------------
    /// The value-kind label, then the table from its second header row: every cell followed by
    /// a tab, every row ended by a line feed.
    QString CopyTableText() const;
    /// With the SYSTEM axis the table text; otherwise the row bands' text (empty without them).
    QString CopyGraphText() const;

    // --- per kind ------------------------------------------------------------------------------------------
    /// The function type of a value kind; -1 for "Calc. - Exp. ER" and outside the table.
    virtual int GetFuncType(int valueKind) const = 0;
    virtual QString GetValueKindName() const = 0;
    /// The label line ("SYSTEM ETL [dB]\n").
    virtual QString GetValueKindLabel() const = 0;
    virtual int GetValueKindCount() const = 0;
    /// True for a row the summary shows (acoustic: its SYSTEM touches a column model's target).
    virtual bool IsRowShown(const QString& systemName) const { return true; }
    /// Error bars of the SYSTEM difference graph.
    virtual bool ShowErrorBars() const { return false; }
    virtual bool IsCoherenceKind() const = 0;
    /// Refreshes the P^2 ratio functions of every enabled SYSTEM in every column model;
    /// returns the number of enabled SYSTEMs.
    virtual int UpdateRatioFuncs() = 0;

    /// Band average of "ER" (or "ER (Base Model)") minus "Exp. ER" of the flanking SYSTEM ETL;
    /// 0 when any of them is missing.
    static double GetCalcExpErAverage(CHarloSystem* system, int start, int end, bool useBase);

protected:
    /// Fills one column of both matrices; returns the row count.
    virtual int FillColumn(int model, int column);
    /// Fills one column of the row band function.
    virtual void FillRowBands(int row, int model, int column);
    /// The value kind that takes the three acoustic components (acoustic 0..3) or the plain
    /// function's children (structural 0..5); the other kinds read the flanking function.
    virtual bool IsComponentKind() const = 0;
    virtual void FillCellComponents(CHarloSystem* system, int row, int column, int start, int end) = 0;
    virtual void FillBandsComponents(CHarloSystem* system, const CHarloModelData& model, int column) = 0;
    /// The calc-minus-experimental ER kind.
    virtual int CalcExpErKind() const = 0;

    /// Band range of a model for this kind, clamped to its bands.
    void GetBandRange(const CHarloModelData& model, int& start, int& end) const;
    void SetCell(int row, int column, double etl, double value);
    void SetValueCell(int row, int column, double value);
    void SetColumnNoData(int column);

private:
    void RebuildRows();
    void SortByValue(int refColumn);
    void SortByDifference(int compareColumn, int refColumn);
    void SortByDisplayOrder(int refColumn);
    void SwapRows(int a, int b, int col1, int col2);
    void MakeLeftRightSystems(const QString& base);
    CHarloSystem* FindSideSystem(int model, const QString& base, const QString& side) const;
    void MakeAveragedSystem(int model, const QString& base, CHarloSystem* left, CHarloSystem* right);
    void DropAveragedSystem(int model, const QString& base);

    int m_nKind;
    std::unique_ptr<CZoMatFunc> m_pEtls;
    std::unique_ptr<CZoMatFunc> m_pValues;
    std::unique_ptr<CZoVecFunc> m_pRowBands;
    CZoSubsystemTable m_columnNames;
    CZoSubsystemTable m_rowNames;
    CZoArray<int> m_rowAveraged;
    int m_nHorizontalAxis = 0;
    CZoArray<int> m_columnModels;
    CZoArray<int> m_rowSystems;
    int m_nValueKind = 0;
    bool m_bShowDifference = false;
    CZoArray<int> m_outputRows;
};

/// The acoustic summary (template 111).
class CSummaryDocAc : public CSummaryDoc {
public:
    CSummaryDocAc() : CSummaryDoc(2) {}
    int GetFuncType(int valueKind) const override;
    QString GetValueKindName() const override;
    QString GetValueKindLabel() const override;
    int GetValueKindCount() const override { return 8; }
    bool IsRowShown(const QString& systemName) const override;
    bool ShowErrorBars() const override;
    bool IsCoherenceKind() const override { return GetValueKind() == 7; }
    int UpdateRatioFuncs() override;

protected:
    bool IsComponentKind() const override { return GetValueKind() >= 0 && GetValueKind() <= 3; }
    void FillCellComponents(CHarloSystem* system, int row, int column, int start, int end) override;
    void FillBandsComponents(CHarloSystem* system, const CHarloModelData& model, int column) override;
    int CalcExpErKind() const override { return 4; }
};

/// The structural summary (template 122).
class CSummaryDocSt : public CSummaryDoc {
public:
    CSummaryDocSt() : CSummaryDoc(1) {}
    int GetFuncType(int valueKind) const override;
    QString GetValueKindName() const override;
    QString GetValueKindLabel() const override;
    int GetValueKindCount() const override { return 10; }
    bool IsCoherenceKind() const override { return GetValueKind() == 9; }
    int UpdateRatioFuncs() override;

protected:
    bool IsComponentKind() const override { return GetValueKind() >= 0 && GetValueKind() <= 5; }
    void FillCellComponents(CHarloSystem* system, int row, int column, int start, int end) override;
    void FillBandsComponents(CHarloSystem* system, const CHarloModelData& model, int column) override;
    int CalcExpErKind() const override { return 6; }
};

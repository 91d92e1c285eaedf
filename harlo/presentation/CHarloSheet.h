// The logic common to the acoustic and the structural design sheet: the frozen header (rows 1
// to 5), the level-0 block (the target SPL of each input power per model), value and label
// cells, the row helpers of the level blocks, the copy text and the graphs that open from a
// clicked value. It fills a CSheetGrid and never touches a widget: the sheet window draws the
// grid and passes clicks back; what a click opens goes through the callbacks below, so the
// window (or a test) decides how it is shown.
#pragma once

#include "presentation/CSheetGrid.h"
#include "presentation/CSheetOutputParts.h"

#include "element/CZoArray.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSheetDoc;
class CHarloSystem;
class CMElement;
class CZoFunc;

/// What a clicked value asks the ETL graph window to show.
struct CSheetGraphRequest {
    CZoArray<int> models;
    std::vector<CZoFunc*> funcs;   ///< one per model (null: none)
    QStringList names;             ///< legend names; empty entries keep the model's own
    QString title;
    QString subtitle;
    QString systemName;            ///< the sheet's SYSTEM: the graph closes once no model has it
    int kind = 2;
};

class CHarloSheet {
public:
    // Header colours (0xRRGGBB).
    static constexpr uint32_t kL0Colour = 0xCCFFCC;
    static constexpr uint32_t kL1Colour = 0x99CCFF;
    static constexpr uint32_t kL2Colour = 0xF8CBAD;
    static constexpr uint32_t kL3Colour = 0xFFCC00;
    static constexpr uint32_t kL4Colour = 0xB4C6E7;
    static constexpr uint32_t kL5Colour = 0xC6E0B4;
    static constexpr uint32_t kLabelColour = 0xFFFFCC;
    static constexpr int kFirstBodyRow = 6;
    /// The two dialogs of the sheet: "Exp. Diaplay Option" and "L0 Diaplay Option".
    static constexpr int kExpDisplayDialog = 1249;
    static constexpr int kL0DisplayDialog = 24182;
    static inline const QString kNoPowerContribution = QStringLiteral("No Power Contribution Data !");

    /// A row of a level block read from the ETL tree: the item type under the top
    /// function (0 the top itself) and the type under that item (0 none), with the row's label.
    struct LevelRow {
        int row;
        int parent;
        int child;
        const char* label;
    };

    explicit CHarloSheet(CHarloSheetDoc& doc);
    virtual ~CHarloSheet();

    /// The sheet of the document's kind (structural or acoustic), not built yet. The workbook
    /// outputs build one without a window and read its grid.
    static std::unique_ptr<CHarloSheet> Create(CHarloSheetDoc& doc);

    CHarloSheetDoc& GetDocument() const { return m_doc; }
    const CSheetGrid& Grid() const { return m_grid; }
    int GetModelCount() const { return m_n; }
    const QString& GetBandText() const { return m_bandText; }

    /// The grid set-up (once) and its fill.
    void Build();
    /// Refills everything below and inside the header; the set-up stays.
    void Refill();
    bool IsBuilt() const { return m_bBuilt; }

    /// A click on a value cell; the grid is refilled first, so no function of an older fill
    /// is used after the project tree changed.
    void Click(int row, int column);

    /// The table as text (rows and columns without the headers in the out arguments).
    QString CopyText(int& rows, int& columns) const;

    bool IsLevelReached(int level) const;

    /// The height of a text wrapped to a width (the window's font); set, every fill makes each
    /// body row tall enough for its row heads' whole texts. Without it the rows keep their height.
    std::function<int(const QString& text, int width)> measureText;
    /// The room a cell's text leaves to the cell's edges (left and right together, top and bottom).
    static constexpr int kTextMarginX = 6;
    static constexpr int kTextMarginY = 2;

    // What a click opens. The defaults go through the application's routing.
    std::function<void(const CSheetGraphRequest&)> showGraph;
    /// The choice (0, 1) of a display-option dialog, -1 for Cancel.
    std::function<int(int dialogId)> askChoice;
    std::function<void(const CZoArray<int>& models, const std::vector<CMElement*>& cases, const QString& title,
                       const QString& subtitle)>
        showPowerContributions;

protected:
    // Hooks of the subclasses, each first calling the base version.
    virtual void InitGrid();
    virtual void FillGrid();
    virtual void OnCellClicked(int row, int column);
    virtual void ColorRows();
    virtual void SetBandHeader();
    virtual void SetModelNameHeaders();

    CSheetGrid& MutableGrid() { return m_grid; }
    void FitRowHeights();
    CHarloProject* GetProject() const;
    CHarloSystem* GetSystem(int i) const;
    CHarloModelData* GetModel(int i) const;
    QString GetModelName(int i) const;
    /// The child of that type of SYSTEM i's ETL (with or without flanking); null when missing,
    /// and for a measured type when model i was not measured itself.
    CZoFunc* EtlChild(int i, bool flanking, int type) const;
    int GetSheetKind() const;

    void EnsureRows(int row);
    /// The band mean over model i's range of the sheet's kind; no data (-307) without function
    /// or value.
    double FindModelBandMean(const CZoFunc* func, int i) const;
    void SetLabelCell(int row, int column, const QString& text);
    /// "%.1f", empty for no data only.
    void SetValueCell(int row, int column, double value, CZoFunc* func);
    /// "%.3f", empty for no data only.
    void SetFineValueCell(int row, int column, double value, CZoFunc* func);
    /// Writes "%s-%s) %s", "%s) %s" or the text and spans it up to firstValueColumn - 1.
    void SetRowLabel(int row, int labelColumn, int firstValueColumn, const QString& number, const QString& sub,
                     const QString& text);
    void FillPartsEtlRow(int row, int labelColumn, int firstValueColumn, const QString& text, int type);
    /// Writes the label and the two models' means when one of the functions exists.
    void FillFunctionPairRow(int row, int labelColumn, int firstValueColumn, const QString& number,
                             const QString& sub, const QString& text, CZoFunc* f0, CZoFunc* f1);
    CZoFunc* MakeResidualFunc(const QString& name, int i, CZoFunc* func) const;
    static QStringList GetChildFuncNames(const CMElement* element);
    /// The i-th child of an element when it is a band function.
    static CZoFunc* ChildFunc(const CMElement* element, int index);
    /// The first band-function child of that type (the element itself is not looked at).
    static CZoFunc* FuncChild(const CMElement* parent, int type);

    static CZoFunc* LevelRowFunc(CZoFunc* top, const LevelRow& r);
    static const LevelRow* FindLevelRow(std::span<const LevelRow> rows, int row);
    /// The L3 block from the parts ETL: items span both label columns, sub-items the second.
    void FillL3Rows(std::span<const LevelRow> rows, int labelColumn, int firstValue, std::initializer_list<int> borders);
    void ShowL3RowGraph(std::span<const LevelRow> rows, int row);
    /// One row per output part of the child functions of g, then the residual (found by
    /// residualName or by type) labelled residualLabel.
    void FillPartRows(int& row, CZoFunc* const g[2], const QString& residualLabel, const QString& residualName,
                      int labelColumn, int firstValueColumn);
    /// Joins the body cells of the title columns first..last into one visual column.
    void JoinTitleColumns(int first, int last);

    // Graphs
    void OpenGraph(const std::vector<CZoFunc*>& funcs, const QStringList& names, const QString& title,
                   const QString& subtitle, bool evenWhenEmpty = false);
    void ShowL1EtlGraph(bool flanking);
    void ShowL1ChildGraph(bool flanking, int type, const QString& item);
    void ShowModelsGraph(bool flanking, int type, const QString& title);
    void ShowExpGraph(bool flanking, int slot, int calcType, int expType, const QString& item);
    void ShowCoherenceGraph();
    void ShowRowGraph(int row, int firstLabelColumn, int firstValueColumn, const QString& title,
                      const QString& subtitle = QString());
    void ShowInputPowerGraph(int k);

    int m_n = 0;              ///< the number of models
    int m_lastModelColumn0 = 1; ///< n + 1
    int m_colCount = 0;       ///< set by the subclass before the base set-up

private:
    void FillInputPowerRows();
    int InputPowerCount() const;
    QString InputPowerName(int k) const;
    /// The name of input k mapped into model i; empty when unmapped.
    int ModelInputIndex(int k, int i) const;

    CHarloSheetDoc& m_doc;
    CSheetGrid m_grid;
    QString m_bandText;
    CZoArray<int> m_levels;
    bool m_bBuilt = false;
};

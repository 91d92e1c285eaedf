// The acoustic design sheet: the level-0 block of the base, then one column block per level of
// the SYSTEM's ETL (L1 with and without flanking, L2, the middle targets L2a and L2b, L3, L3a,
// L4, L4a and the L5 part performance). With three or more models the sheet ends after L3a.
// Blocks of the middle targets show only when a model's middle-target level reaches them.
#pragma once

#include "presentation/CHarloSheet.h"

#include <map>

class CHarloSheetAc : public CHarloSheet {
public:
    /// Column bounds of one block (labels, then one value column per model).
    struct Block {
        int firstLabel = 0;
        int lastLabel = 0;
        int firstValue = 0;
        int lastValue = 0;
        uint32_t colour = 0;
        const char* row1 = "";
        const char* row2 = "";
        const char* row3 = "";
        bool shown = true;
    };
    enum BlockId { L1F, L1, L2, L2a, L2b, L3, L3a, L4, L4a, BlockCount };
    static inline const QString kNoPartResults = QStringLiteral("Part results are not available.");

    explicit CHarloSheetAc(CHarloSheetDoc& doc);

    /// Fewer than three models: every block up to L5.
    bool IsFullLayout() const { return m_n < 3; }
    const Block& GetBlock(int id) const { return m_blocks[id]; }
    /// First column of model i's L5 group.
    int L5GroupColumn(int i) const { return 10 * m_n + 26 + 6 * i; }
    bool IsMiddleTargetLevelReached(int level) const;
    const QStringList& GetLeakNames(int slot) const { return m_leakNames[slot]; }

protected:
    void InitGrid() override;
    void FillGrid() override;
    void OnCellClicked(int row, int column) override;
    void ColorRows() override;
    void SetBandHeader() override;
    void SetModelNameHeaders() override;

private:
    void SetColumnBounds();
    bool IsBlockPresent(int id) const;
    void FillL1FlankingBlock();
    void FillL1L2Blocks();
    void FillL3Block();
    void FillL4Block();
    void FillL5Block();
    void FillL5Group(int i, const std::vector<CSheetOutputPart>& target, const std::vector<CSheetOutputPart>& source,
                     const std::vector<CSheetOutputPart>& leaks);
    void FillMiddleTargetBlock(int labelColumn, int firstValue, int depth);
    void SetTitleColumnBorders();

    // Row builders of the L4 and middle-target blocks; `row` is the running counter.
    void AbsorptionGroupRows(int& row, const QString& p, CZoFunc* const a[2], const QString& residual, int c, int v);
    void InsulationGroupRows(int& row, const QString& p, CZoFunc* const ins[2], int c, int v);
    void DampingMaterialRows(int& row, CZoFunc* const ins[2], int c, int v);
    void SoundProofSideRows(int& row, CZoFunc* const m[2], int side, int c, int v);
    void LeakRows(int& row, const QString& p, CZoFunc* const ins[2], int c, int v);
    void L3InsulationDetailRows(int& row, const QString& p, CZoFunc* const f[2], int c, int v);
    void L3AbsorptionDetailRows(int& row, const QString& p, CZoFunc* const f[2], int c, int v);

    void ShowL2Graph(int row);
    void ShowL3Graph(int row);
    void ShowL4Graph(int row);
    void ShowL5Graph(int row, int column);

    Block m_blocks[BlockCount];
    CZoArray<int> m_middleTargetLevels;
    QStringList m_leakNames[2];
    /// The result type of the element each L5 value cell's function belongs to (leak TL, part
    /// IL or part absorption), which the function itself does not know; rebuilt by each fill.
    std::map<const CZoFunc*, int> m_l5ItemTypes;
};

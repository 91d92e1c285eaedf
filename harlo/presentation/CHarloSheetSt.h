// The structural design sheet: the level-0 block of the base, then L1 with and without flanking,
// L2, L3 and (for two models) L4, with the structure-borne loss-path breakdown of the SYSTEM
// ETL: radiation, dissipation in the panel and the source, and the transmission decay.
#pragma once

#include "presentation/CHarloSheet.h"

class CHarloSheetSt : public CHarloSheet {
public:
    explicit CHarloSheetSt(CHarloSheetDoc& doc);

    /// Variant A (two models or fewer) has the L4 block.
    bool HasL4() const { return m_n <= 2; }
    int L1FLabel() const { return m_n + 2; }
    int L1Label() const { return 2 * m_n + 3; }
    int L2Label() const { return 3 * m_n + 4; }
    int L3Label() const { return 4 * m_n + 5; }
    int L4Label() const { return 5 * m_n + 7; }
    int L4Value() const { return 5 * m_n + 11; }

protected:
    void InitGrid() override;
    void FillGrid() override;
    void OnCellClicked(int row, int column) override;
    void ColorRows() override;
    void SetBandHeader() override;
    void SetModelNameHeaders() override;

private:
    void FillL1FlankingBlock();
    void FillL1L2Blocks();
    void FillL3Block();
    void FillL4Block();
    void FillL4PartRows(int& row, CZoFunc* const g[2], const QString& residualLabel, const QString& residualName);
    void SetTitleColumnBorders();
    void ShowL2Graph(int row);
    void ShowL3Graph(int row);
    void ShowL4Graph(int row);
    /// (first label, first value, last value, colour) of every block present.
    struct Range {
        int first, firstValue, last;
        uint32_t colour;
    };
    std::vector<Range> Blocks() const;
};

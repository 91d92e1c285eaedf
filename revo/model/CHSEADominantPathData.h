// The dominant power paths into one subsystem of a result: per band a fixed number of ranked
// paths (rank 0 carries the largest inflow). A child of the result data set, read through the
// table operations the contribution viewers and the clipboard use.
#pragma once

#include "element/CZoFuncElement.h"
#include "model/CZoTableData.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CHSEAPath;

class CHSEADominantPathData : public CZoFuncElement, public CZoTableData {
    DECLARE_SERIAL(CHSEADominantPathData)
public:
    static constexpr uint16_t kSchema = 1;
    static constexpr int kTypeId = 55;

    CHSEADominantPathData();
    /// Element type 55, named by string 8001 with the subsystem; bands x ranks empty paths.
    CHSEADominantPathData(const QString& subsystem, int bandCount, int rankCount, CMElement* parent = nullptr);
    ~CHSEADominantPathData() override;

    const QString& GetSubsystemName() const { return m_subsystem; }
    int GetRankCount() const { return m_rankCount; }
    /// The path of a band and rank, null out of range.
    CHSEAPath* GetPath(int band, int rank) const;

    /// Appends a node to the path of (band, rank); nothing out of range.
    void AddNode(int band, int rank, const QString& name, double value);
    int GetNodeCount(int band, int rank) const;
    /// Empty text / 0 out of range.
    QString GetNodeName(int band, int rank, int i) const;
    double GetNodeValue(int band, int rank, int i) const;
    int GetMaxNodeCount(int band) const;
    /// Ranks from the first one holding the no-inflow node on are not shown.
    int GetShownRankCount(int band) const;

    // --- table operations ----------------------------------------------------------------------
    int GetTableColCount(int band) const override;
    int GetTableRowCount(int band) const override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int band) const override;
    QString GetTableCellData(int row, int col, int band, int precision) const override;
    void GetSelection(int row, int col, int band, QStringList& list) const override;
    /// Tab-separated text of the table: every band with `flag` set or without a rectangle, else
    /// the rectangle of `band`; the header row and column only with `flag`. Lines end in CR LF,
    /// bands are parted by an empty line. Values at the document's decimal places.
    bool CopyToClipboard(QString& out, int flag, int band, const CZoTableRect* rect) const override;

    void Serialize(CArchive& ar) override;

private:
    int m_rankCount = 0;
    QString m_subsystem;
    std::vector<std::unique_ptr<CHSEAPath>> m_paths; ///< band after band, rank after rank
};

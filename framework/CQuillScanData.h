// What the post-processor tells of a scanned worksheet (one part of the vehicle), held as plain
// values: per shell the trim areas with their layers and spectra, the scan grid and the trim gaps;
// and the leaks of a worksheet. The live importer turns these records into trims; they are never
// written to a document or a file. Side 0 is the front, side 1 the back.
#pragma once

#include "framework/CQuillMaterialDb.h"

#include <QString>

#include <array>
#include <vector>

/// One layer of an area side or of a trim-gap side.
struct CQuillScanLayer {
    static constexpr int kItemCount = 24;
    /// The lock number a layer has when the server gives none.
    static constexpr int kNoLock = -87392434;
    int type = -1;
    int layerNo = -1;
    std::array<QString, kItemCount> items; ///< the property texts (item 16 the database, 18 the material)
    CQuillLayerMaterial material;
    int lockNumber = kNoLock;
    QString lockPassword;
};

/// One spectrum of an area side: rows of frequency, column-1 value, column-0 value.
struct CQuillScanFunc {
    struct FuncProp {
        QString freq;
        QString value1; ///< "item"(row, 1)
        QString value0; ///< "item"(row, 0)
    };
    std::vector<FuncProp> rows;
    QString areaDensity;
};

/// One trim area of a subsystem.
struct CQuillScanArea {
    int areaNo = -1;
    int methodType = -1;
    double areaPercent = 0.0;
    std::array<int, 2> trims{0, 0};
    std::array<int, 2> dampings{0, 0};
    std::array<std::vector<CQuillScanLayer>, 2> layers;
    std::array<std::vector<CQuillScanFunc>, 2> spectra;
};

/// One trim gap of a subsystem.
struct CQuillScanTrimGap {
    struct TrimGapFunc {
        QString freq;
        QString width;
    };
    QString name;
    double length = 0.0;
    std::array<std::vector<CQuillScanLayer>, 2> layers;
    std::array<std::vector<int>, 2> layerTypes; ///< one per layer of that side
    std::vector<TrimGapFunc> widths;
};

/// One scanned subsystem (shell).
struct CQuillScanData {
    struct Grid {
        double orgX = 0.0;
        double orgY = 0.0;
        int count = 0;
    };
    QString shell;
    QString cavity;
    double gridSize = 0.0;
    double gapArea = 0.0;
    int orientationX = 0;
    int orientationY = 0;
    std::vector<CQuillScanArea> areas;
    std::vector<Grid> grids;
    std::vector<CQuillScanTrimGap> trimGaps;
};

/// One leak of a worksheet, every value as the server's text.
struct CQuillLeak {
    enum Text { Name, Shell, Depth, Width, Length, Area, Resist, Type, TextCount };
    struct LeakFunc {
        QString freq;
        QString tl;
        QString il1;
        QString il2;
        QString width; ///< only when the width depends on frequency
    };
    std::array<QString, TextCount> texts;
    bool widthFreq = false;
    std::vector<LeakFunc> rows;

    /// The texts of a row; empty outside the rows.
    QString GetTL(int row) const;
    QString GetIL1(int row) const;
    QString GetIL2(int row) const;
    bool HasTL() const;
    bool HasIL1() const;
    bool HasIL2() const;
    /// 1 with TL rows; else 0 without IL1; else 2 with IL2; else -1 (IL1 without IL2).
    int GetDataKind() const;
};

/// The records of every scanned worksheet, one per shell: a later record of a shell replaces
/// the earlier one.
class CQuillScanDataList {
public:
    int GetCount() const { return int(m_records.size()); }
    const CQuillScanData& GetAt(int i) const { return m_records.at(std::size_t(i)); }
    /// The first record of that shell (exact comparison), -1 when none.
    int FindShell(const QString& shell) const;
    void AddOrReplace(const CQuillScanData& record);
    /// Nothing for an index outside the list.
    void RemoveAt(int i);
    void RemoveAll() { m_records.clear(); }

private:
    std::vector<CQuillScanData> m_records;
};

// Base of the band functions: a named element holding a frequency axis (one frequency per
// point, normally the band centres of its data set) and, per point, a fixed number of real
// values. All values of all points sit in one contiguous vector, point after point, so that a
// solver can take a band's block without copying.
#pragma once

#include "element/CMElement.h"

#include <QString>
#include <QStringList>

#include <vector>

class CZoTextFile;

class CZoFuncElement : public CMElement {
    DECLARE_DYNAMIC(CZoFuncElement)
public:
    /// More values than this in one function (2 GiB of numbers) cannot belong to a real model.
    static constexpr uint64_t kMaxValues = uint64_t(1) << 28;

    /// `valuesPerPoint` is the width of one point (1 for a spectrum, the table size for a vector).
    /// A size beyond kMaxValues throws std::bad_array_new_length (a std::bad_alloc): readers
    /// check sizes that come from a file with CheckSize first.
    CZoFuncElement(const QString& name, int pointCount, CMElement* parent, int typeId, int valuesPerPoint);

    /// True when a function of `points` points of `valuesPerPoint` values each can be made: the
    /// count in 64 bits within kMaxValues, the width within an int, and the bytes within the
    /// memory the machine has free. Otherwise false with the reason, naming `what`, in `error`.
    static bool CheckSize(uint64_t points, uint64_t valuesPerPoint, const QString& what, QString& error);

    /// Number of points (bands).
    int GetDataCount() const { return int(m_freqs.size()); }
    /// Frequency of point i (writable).
    double& DataIndex(int i) { return m_freqs[size_t(i)]; }
    double DataIndex(int i) const { return m_freqs[size_t(i)]; }
    /// The point whose frequency is `freq` (relative tolerance 1e-6), or -1.
    int GetDataIndex(double freq) const;
    /// Sets the frequency of each point from `freqs` (as many as both have).
    void SetDataIndices(const std::vector<double>& freqs);
    /// Changes the number of points; kept points keep their values, new ones hold 0.
    void SetDataCount(int pointCount);

    /// Sets every value to 0; points and frequencies stay.
    virtual void Empty();
    virtual void SetAllValues(double value);

    /// Values per point.
    int GetValuesPerPoint() const { return m_stride; }
    /// The values of point i (GetValuesPerPoint() of them).
    double* GetPointData(int i) { return m_values.data() + size_t(i) * size_t(m_stride); }
    const double* GetPointData(int i) const { return m_values.data() + size_t(i) * size_t(m_stride); }
    std::vector<double>& GetValues() { return m_values; }
    const std::vector<double>& GetValues() const { return m_values; }

    /// Same frequencies and values (names, types and tables are compared by the subclasses).
    bool HasSameData(const CZoFuncElement& other) const;

    /// Writes the function's text block: "[name]\t<type>" and its value lines.
    virtual bool Export(CZoTextFile& file) const;
    /// Reads one text block into the function. Fails, having consumed it, on an empty line (the
    /// line that ends a block) or at the end of the file; fails on a malformed block with the
    /// reason in the file's error. A failed import leaves the function unchanged.
    virtual bool Import(CZoTextFile& file);

    void Serialize(CArchive& ar) override;

protected:
    /// Copies frequencies and values (the width included) from `other`.
    void CopyFuncData(const CZoFuncElement& other);
    /// Changes the width of a point, moving each kept column: `columnMap[k]` is the old column
    /// of new column k, or -1 for a new column of zeros.
    void RemapColumns(int newStride, const std::vector<int>& columnMap);

    // Text helpers shared by the subclasses.
    /// "[name]\t<type>" followed by `extra` fields, each after a tab.
    bool WriteHeader(CZoTextFile& file, const QStringList& extra = QStringList()) const;
    /// A value line: the labels, then one "\t%.8e" per point of column `column`.
    bool WriteValueLine(CZoTextFile& file, const QStringList& labels, int column) const;
    /// Reads a header line into name, type and the fields after them. False on an empty line,
    /// the end of the file or a malformed header.
    static bool ReadHeader(CZoTextFile& file, QString& name, int& typeId, QStringList& extra);
    /// Reads a value line with `labelCount` leading labels and the values after them. The number
    /// of values must equal `pointCount` unless that is negative (then it is taken from the line).
    static bool ReadValueLine(CZoTextFile& file, int labelCount, QStringList& labels,
                              std::vector<double>& values, int pointCount);

    std::vector<double> m_freqs;
    std::vector<double> m_values; ///< m_freqs.size() * m_stride values, point after point
    int m_stride;
};

// A vector function whose columns are its own: names are added and removed one by one, not
// fixed by a data set's table.
#pragma once

#include "element/CZoVecFunc.h"

class CZoUnfixVecFunc : public CZoVecFunc {
    DECLARE_SERIAL(CZoUnfixVecFunc)
public:
    CZoUnfixVecFunc() = default;
    CZoUnfixVecFunc(const QString& name, const CZoSubsystemTable& table, int pointCount,
                    CMElement* parent = nullptr, int typeId = 0);

    /// The column of `name`, appended (zeros) when absent.
    int AddSubsystem(const QString& name);
    /// Removes column i with its values; false outside the table.
    bool DeleteSubsystem(int i);
    /// Sum over all columns at the point.
    double GetTotal(int point) const;
    /// The sums of points 0 to count-1 into `out`; false when count exceeds the points.
    bool GetTotal(double* out, int count) const;

    CZoUnfixVecFunc& operator=(const CZoUnfixVecFunc& other);

    void Serialize(CArchive& ar) override;
};

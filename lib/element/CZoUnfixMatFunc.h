// A matrix function whose rows and columns are its own: names are added and removed one by one.
#pragma once

#include "element/CZoMatFunc.h"

class CZoUnfixMatFunc : public CZoMatFunc {
    DECLARE_SERIAL(CZoUnfixMatFunc)
public:
    CZoUnfixMatFunc() = default;
    CZoUnfixMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols,
                    int pointCount, CMElement* parent = nullptr, int typeId = 0);

    /// The row (column) of `name`, appended with zeros when absent.
    int AddRow(const QString& name);
    int AddCol(const QString& name);
    /// Removes a row (column) with its values; false outside the table.
    bool DeleteRow(int i);
    bool DeleteCol(int i);

    CZoUnfixMatFunc& operator=(const CZoUnfixMatFunc& other);

    void Serialize(CArchive& ar) override;
};

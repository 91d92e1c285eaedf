// The summary controller's document as the workbook output reads it: its kind, its SYSTEM rows
// (rebuilt on request, in summary order) and which rows are chosen for output. The summary
// document lives above this folder, so it reaches the output through this view.
#pragma once

#include <QStringList>

class IOutputSummary {
public:
    virtual ~IOutputSummary() = default;
    /// 1 structural, 2 acoustic.
    virtual int GetKind() const = 0;
    /// Rebuilds the SYSTEM by model ETL matrix; returns its row names (the rows' common SYSTEM
    /// names, in summary order).
    virtual QStringList UpdateEtlMatrix() = 0;
    /// Nonzero when the row is chosen for output.
    virtual int GetOutputFlag(int row) const = 0;
};

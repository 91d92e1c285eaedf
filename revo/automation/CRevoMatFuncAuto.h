// The loss-factor functions of a data set as automation objects: the loss-factor (eta) matrix,
// read and written element by element (band, row, column), and one global CLF function of a
// subsystem pair, read and written by band and direction. A client that rescales couplings in
// place (the design program's ETL replacement) works through them.
#pragma once

#include "automation/CRevoFuncAuto.h"

class CZoClfFunc;
class CZoMatFunc;

class CRevoMatFuncAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoMatFuncAuto(CRevoDocAuto* owner, CZoMatFunc* func);
    CZoMatFunc* Matrix() const;

    // --- members, in table order ---------------------------------------------------------------
    int GetRowSubsystemCount() const;                              // 1
    int GetColSubsystemCount() const;                              // 2
    QString GetRowSubsystem(int row) const;                        // 3
    double GetValue(int band, int row, int col) const;             // 4
    void SetValue(int band, int row, int col, double value);       // 5
};

class CRevoClfFuncAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoClfFuncAuto(CRevoDocAuto* owner, CZoClfFunc* func);
    CZoClfFunc* Clf() const;

    // --- members, in table order ---------------------------------------------------------------
    /// 0 or 1 for the pair's subsystems, -1 for another name.
    int GetSubsystemIndex(const QString& name) const;              // 1
    QString GetSubsystem(int position) const;                      // 2
    double GetValue(int band, int position) const;                 // 3
    void SetValue(int band, int position, double value);           // 4
};

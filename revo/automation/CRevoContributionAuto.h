// The contribution tables of a result as automation objects: the power contribution of a
// subsystem, the input contribution of a cavity and the cavity power contribution. Each reads
// and writes the table value by value or a row at a time and recomputes the rates; every index
// is checked against the table (3/11902 with the argument's position).
#pragma once

#include "automation/CRevoFuncAuto.h"

#include <QList>

#include <memory>

class CCavPowerCont;
class CHSEAPowerContribution;
class CInputContribution;

// Holds no table pointer of its own; members go through Table, so they throw once the element is
// gone. Subsystem columns run from 0 to SubsystemCount, the last being an extra one beyond the
// subsystems.
class CRevoPowerContributionAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoPowerContributionAuto(CRevoDocAuto* owner, CHSEAPowerContribution* table);
    // Takes ownership of a table that has no document; the other constructor leaves the table with
    // its owner.
    explicit CRevoPowerContributionAuto(std::unique_ptr<CHSEAPowerContribution> table);
    CHSEAPowerContribution* Table() const;

    int SubsystemCount() const;                                  // 1
    int GetSubsystemIndex(const QString& name) const;            // 2
    // Rank 0 is the first in the band's ranking; the result is a subsystem index.
    int GetInflowSubsystemIndex(int band, int rank) const;       // 3
    int GetOutflowSubsystemIndex(int band, int rank) const;      // 4
    double GetInflowNetPower(int band) const;                    // 5
    double GetOutflowNetPower(int band) const;                   // 6
    void CalculateContributionRate();                            // 7
    int InflowPowerCount(int band) const;                        // 8
    int OutflowPowerCount(int band) const;                       // 9
    // The label comes without its wave sign.
    QString Subsystem(int column) const;                         // 10
    double GetValue(int band, int column, short row) const;      // 11
    // Overwrites one cell and does not recompute the rates.
    void SetValue(int band, int column, short row, double value);
    QList<double> GetValuesArray(int band, short row) const;     // 12

private:
    void CheckBand(int band, int position) const;
};

// Works like the power contribution, with the sources as columns, but has no ranking or inflow and
// outflow members.
class CRevoInputContributionAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoInputContributionAuto(CRevoDocAuto* owner, CInputContribution* table);
    explicit CRevoInputContributionAuto(std::unique_ptr<CInputContribution> table);
    CInputContribution* Table() const;

    int SubsystemCount() const;                                  // 1
    QString Subsystem(int column) const;                         // 2
    // Throws for a name that cannot be completed to a known subsystem.
    int GetSubsystemIndex(const QString& name) const;            // 3
    void CalculateContributionRate();                            // 4
    double GetValue(int band, int column, short row) const;      // 5
    void SetValue(int band, int column, short row, double value);
    QList<double> GetValuesArray(int band, short row) const;     // 6
};

// Indexed by band, shell and kind, the kind being 0 to 3. There is no extra column, so ShellCount
// is the full range.
class CRevoCavPowerContAuto : public CRevoFuncElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoCavPowerContAuto(CRevoDocAuto* owner, CCavPowerCont* table);
    explicit CRevoCavPowerContAuto(std::unique_ptr<CCavPowerCont> table);
    CCavPowerCont* Table() const;

    int ShellCount() const;                                      // 1
    QString Cavity() const;                                      // 2
    // Returns -1 when no shell matches, so test the result before passing it to GetValue, which
    // would throw on it.
    int GetShellIndex(const QString& shell) const;               // 3
    double GetAPNetPower(int band) const;                        // 4
    double GetTPInflowNetPower(int band) const;                  // 5
    QString Shell(int shell) const;                              // 6
    double GetValue(int band, int shell, short kind) const;      // 7
    // The value is stored as given; just the three indices are checked.
    void SetValue(int band, int shell, short kind, double value);
    // One value per shell, in shell order, for a single kind.
    QList<double> GetValuesArray(int band, short kind) const;    // 8
};

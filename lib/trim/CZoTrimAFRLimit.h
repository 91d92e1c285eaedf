// The applied-area limit of trims: a thick trim cannot follow a panel into its edges and
// corners, so the share of a face it covers is capped by its thickness (the limits of
// CZoTrimDatabase::sm_dAFRLimit_T and sm_dAFRLimit_A) when the database's AFR-limit flag is
// set, and no face is left covered by more than its area.
#pragma once

#include <QString>

class CZoTrimDatabase;

class CZoTrimAFRLimit {
public:
    /// Adjusts every face of every set. 0 (nothing changed) for a null database or a trim
    /// whose applied area is not a number or negative; otherwise 1.
    int AdjustAll(CZoTrimDatabase* db);
    /// The largest share a trim of total thickness t (m) may cover.
    static double Limit(double thickness);
    const QString& GetLastError() const { return m_lastError; }

private:
    QString m_lastError;
};

// The applied-area limit of trims: no face is left covered by more than its area less its
// spacing. A trim keeps the share its source gave it, whatever its thickness: the database's
// AFR-limit flag bounds the thickness of porous layers an import accepts
// (CZoTrimDatabase::sm_dAFRLimit_T), not the area. A share cut off a trim would be a bare
// opening beside it, which caps the insertion loss of every thick trim and the absorption of
// a flat sample.
#pragma once

#include <QString>

class CZoTrimDatabase;

class CZoTrimAFRLimit {
public:
    /// Adjusts every face of every set. 0 (nothing changed) for a null database or a trim
    /// whose applied area is not a number or negative; otherwise 1.
    int AdjustAll(CZoTrimDatabase* db);
    const QString& GetLastError() const { return m_lastError; }

private:
    QString m_lastError;
};

// The check and correction of a loss-factor matrix: a subsystem's total loss factor must exceed
// the sum of its coupling loss factors, or its own damping would be zero or negative. Where a
// bending or cavity subsystem fails this in a flagged band, its coupling entries are scaled down
// so that they sum to 99 % of its total loss factor. The records of a check can be listed (the
// correction dialog) and written as a text report.
//
// A check that stops at a non-positive total loss factor changes nothing: the matrix is only
// corrected when every flagged band and subsystem could be checked.
#pragma once

#include <QString>

#include <vector>

class CZoData;
class CZoMatFunc;
class CZoVecFunc;

class CEtaMatrixCorrection {
public:
    /// Share of the total loss factor the corrected CLFs sum to.
    static constexpr double kMargin = 0.99;

    /// One corrected column in one band.
    struct ErrSubsystem {
        QString name;      ///< the column's subsystem
        int index = -1;    ///< the column
        double ratio = 0;  ///< total loss factor over the sum of the CLFs, before the correction
        double margin = kMargin;
        double factor = 0; ///< ratio x margin: what the column's coupling entries are scaled by
    };

    /// Binds the data set's matrix and modal densities (both null without data).
    explicit CEtaMatrixCorrection(CZoData* data);

    /// -1 when the matrix or modal densities are missing or a total loss factor is not positive
    /// (then nothing is changed); otherwise the number of records, each applied to the matrix.
    int CheckAndCorrect();
    /// Builds the records on the first call (message 8085 and -1 at a diagonal entry that is not
    /// positive); later calls give the count of the existing records.
    int FindErrors();
    /// Writes the records per band ("%sHz\tTDLF/CLFs", then "%s\t%6.3f" per record, then an
    /// empty line). False with `error` set when the file cannot be written.
    bool WriteText(const QString& path, QString* error) const;

    int GetBandCount() const { return m_bands; }
    /// The band's label (its centre frequency as text).
    QString GetBandText(int band) const;
    /// The records of band `band` (empty before a check or for a band without faults).
    const std::vector<ErrSubsystem>& GetErrors(int band) const;
    bool HasChecked() const { return m_checked; }

private:
    void Correct();

    CZoData* m_data;
    CZoMatFunc* m_matrix = nullptr;
    CZoVecFunc* m_density = nullptr;
    int m_bands = 0;
    bool m_checked = false;
    int m_result = 0;
    std::vector<std::vector<ErrSubsystem>> m_errors;
};

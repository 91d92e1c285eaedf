/*
 * Finds the matrix columns whose coupling entries add up to the diagonal entry or more, scales
 * those entries down and reports them. The first check fills one list of records per band, and
 * both the correction and the text report work from these lists. The check runs once per object
 * and keeps its result, so the records describe the matrix as it was before the correction.
 */
#include "model/CEtaMatrixCorrection.h"

#include "model/CSEAModelData.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "archive/CAtomicFile.h"
#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"

#include <cmath>

CEtaMatrixCorrection::CEtaMatrixCorrection(CZoData* data) : m_data(data)
{
    if (!m_data)
        return;
    // These pointers lead into the data set, which must therefore outlive this object. Without
    // data they stay null and the check answers -1.
    m_matrix = m_data->GetEtaMatrix();
    m_density = m_data->GetModalDensity();
    m_bands = m_data->GetFreqCount();
}

QString CEtaMatrixCorrection::GetBandText(int band) const
{
    return m_data && band >= 0 && band < m_bands ? m_data->GetOctaveManager().GetFreqAsString(band) : QString();
}

const std::vector<CEtaMatrixCorrection::ErrSubsystem>& CEtaMatrixCorrection::GetErrors(int band) const
{
    static const std::vector<ErrSubsystem> none;
    return band >= 0 && size_t(band) < m_errors.size() ? m_errors[size_t(band)] : none;
}

int CEtaMatrixCorrection::FindErrors()
{
    if (!m_matrix || !m_density)
        return -1;
    if (m_checked)
        return m_result;
    // Set before the loop, so a check that stops half-way also counts as done: later calls return
    // -1 again without repeating the message.
    m_checked = true;
    m_errors.assign(size_t(std::max(m_bands, 0)), {});
    const int columns = m_matrix->GetColSubsystemCount();
    const int rows = m_matrix->GetRowSubsystemCount();
    const int bands = std::min(m_bands, m_matrix->GetDataCount());
    // Bands without a calculation flag are neither checked nor corrected.
    const auto* sea = dynamic_cast<const CSEAModelData*>(m_data);
    int count = 0;
    for (int band = 0; band < bands; ++band) {
        if (sea && !sea->GetBandFlag(band))
            continue;
        for (int c = 0; c < columns && c < rows; ++c) {
            const QString name = m_matrix->GetColSubsystem(c);
            // Bending fields and cavities (GetWaveType with 0 counts a cavity as wave type 2).
            if (CGfxUtil::GetWaveType(name, 0) != CGfxUtil::kWaveFlexural)
                continue;
            const double d = m_matrix->DataValue(band, c, c);
            // Written as a negated comparison so that NaN is caught as well; d <= 0.0 would let it
            // through.
            if (!(d > 0.0)) {
                RevoContext().Message(RevoStr::MsgDiagonalNotPositive, {name}, IRevoUserInteraction::kIconError);
                m_result = -1;
                return -1;
            }
            double S = 0.0;
            for (int32_t k : m_matrix->GetColCouplings(c))
                if (m_matrix->GetCouplingRow(k) != c)
                    S += m_matrix->GetCouplingValues(k)[band];
            // A sum of 0 has nothing to scale and would be divided by; one that is not finite
            // gives no usable factor.
            if (S == 0.0 || !std::isfinite(S))
                continue;
            // The magnitude lets entries of either sign work. With d = 0.02 and couplings of -0.03
            // and -0.01, S is -0.04, the ratio 0.5 and the factor 0.495; the entries become
            // -0.01485 and -0.00495, together 0.0198 in size or 99 % of d.
            const double r = d / std::abs(S);
            if (r > 0.0 && r <= 1.0) {
                m_errors[size_t(band)].push_back({name, c, r, kMargin, r * kMargin});
                ++count;
            }
        }
    }
    m_result = count;
    return count;
}

// Each run multiplies the entries again, so it must run once per check. The diagonal is left
// alone.
void CEtaMatrixCorrection::Correct()
{
    // Entries without a coupling hold 0 and stay 0.
    for (size_t band = 0; band < m_errors.size(); ++band)
        for (const ErrSubsystem& e : m_errors[band])
            for (int32_t k : m_matrix->GetColCouplings(e.index))
                if (m_matrix->GetCouplingRow(k) != e.index)
                    m_matrix->GetCouplingValues(k)[band] *= e.factor;
}

int CEtaMatrixCorrection::CheckAndCorrect()
{
    if (!m_matrix || !m_density)
        return -1;
    // Read before FindErrors sets the flag, so that a repeated call does not scale the entries
    // twice.
    const bool first = !m_checked;
    const int result = FindErrors();
    // A check that stopped half-way is a failure: the records found before the stop are not
    // applied, so a failure never leaves a partly corrected matrix.
    if (first && result > 0)
        Correct();
    return result;
}

bool CEtaMatrixCorrection::WriteText(const QString& path, QString* error) const
{
    QByteArray text;
    // A band without records still gets its heading and its empty line.
    for (size_t band = 0; band < m_errors.size(); ++band) {
        text += GetBandText(int(band)).toUtf8() + "Hz\tTDLF/CLFs\n";
        for (const ErrSubsystem& e : m_errors[band])
            text += e.name.toUtf8() + '\t' + QByteArray::number(e.ratio, 'f', 3).rightJustified(6, ' ') + '\n';
        text += '\n';
    }
    // Written by the system's calls, so that a full disk is told as such.
    const QString why = CAtomicFile::Write(path, text);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

/*
 * Builds the insertion loss and absorption curves of one part for two models and writes them as
 * tab-separated text. UpdateData zeroes the curves on the project's bands, finds each slot's
 * results by part name and lets FillCurve copy them band by band; a slot without a result keeps
 * its zeros. The text is written from these stored lists, so it shows the state of the last
 * UpdateData.
 */
#include "analyses/CL6IlAcGraphDoc.h"

#include "analyses/CMakeL6Results.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CMirelData.h"
#include "gfx/CNumberText.h"
#include "gfx/COctaveManager.h"

namespace {
constexpr double kNoData = -307.0;
}

void CL6IlAcGraphDoc::UpdateData()
{
    // Returning before ResetCurves leaves the earlier curves, names and title as they were.
    if (m_row < 0 || !GetSystem(0) || !GetSystem(1))
        return;
    // Has to come before FillCurve, which takes its band count from the length of the list and
    // reads m_freqs at the same index.
    ResetCurves();
    for (int slot = 0; slot < 2; ++slot) {
        QString name;
        if (!GetPartName(slot, name))
            continue;
        const CMirelData* il = GetPartResult(slot, name, CMakeL6Results::kIlTargetWhole);
        // IL and absorption fall back separately, so one may come from the target side and the
        // other from the source side.
        if (!il)
            il = GetPartResult(slot, name, CMakeL6Results::kIlSourceWhole);
        const CMirelData* alpha = GetPartResult(slot, name, CMakeL6Results::kAlphaTargetWhole);
        if (!alpha)
            alpha = GetPartResult(slot, name, CMakeL6Results::kAlphaSourceWhole);
        FillCurve(slot, il, m_il[slot]);
        FillCurve(slot, alpha, m_alpha[slot]);
    }
    UpdateNames();
}

void CL6IlAcGraphDoc::ResetCurves()
{
    const COctaveManager* bands = m_pProject ? m_pProject->GetFreqBands() : nullptr;
    const int n = bands ? bands->GetFreqCount() : 0;
    m_freqs.clear();
    for (int j = 0; j < n; ++j)
        m_freqs << bands->GetFreq(j);
    for (int slot = 0; slot < 2; ++slot) {
        m_il[slot] = QList<double>(n, 0.0);
        m_alpha[slot] = QList<double>(n, 0.0);
    }
}

void CL6IlAcGraphDoc::FillCurve(int slot, const CMirelData* result, QList<double>& values) const
{
    const CHarloModelData* model = GetModel(slot);
    if (!result || !model)
        return;
    for (int j = 0; j < values.size(); ++j) {
        // A model with fewer bands can give one value to several project bands; an index outside
        // the result's bands leaves the 0 in place.
        const int band = model->GetNearestFreqIndex(m_freqs[j]);
        if (band >= 0 && band < result->GetBandCount()) {
            const double v = result->GetValue(band);
            // A band the model could not calculate stays empty, never -307 dB in the chart.
            values[j] = v <= kNoData ? 0.0 : v;
        }
    }
}

QString CL6IlAcGraphDoc::WriteIlAlphaRow(double freq, double a, double b)
{
    // 0 is this document's "no value" (a part a model lacks), as no data is.
    const auto has = [](double v) { return v != 0.0 && CNumberText::HasBandValue(v); };
    QString row = QString::asprintf("%g", freq);
    for (double v : {a, b})
        row += QLatin1Char('\t') + (has(v) ? CNumberText::BandValue(v) : QString());
    // With a = 20 and b = 23 the difference is 3. With a = 0 both the first value and the
    // difference are blank, but their tabs are still written so that the columns line up.
    row += QLatin1Char('\t') + (has(a) && has(b) ? CNumberText::BandValue(b - a) : QString());
    return row;
}

QString CL6IlAcGraphDoc::WriteIlAlphaTable() const
{
    QString text = QStringLiteral("IL[dB]\t\t\t\t\tAlpha\n");
    for (int k = 0; k < 2; ++k)
        text += QStringLiteral("Freq.[Hz]\t%1\t%2\tDiff.\t\t").arg(m_names.value(0), m_names.value(1));
    text += QLatin1Char('\n');
    for (int j = 0; j < m_freqs.size(); ++j) {
        text += WriteIlAlphaRow(m_freqs[j], m_il[0].value(j), m_il[1].value(j));
        text += QStringLiteral("\t\t");
        text += WriteIlAlphaRow(m_freqs[j], m_alpha[0].value(j), m_alpha[1].value(j));
        text += QLatin1Char('\n');
    }
    return text;
}

QString CL6IlAcGraphDoc::WriteText() const
{
    return SystemName() + QLatin1Char('\n') + m_title + QLatin1Char('\n') + WriteIlAlphaTable();
}

/*
 * Holds the data of one chart for the documents derived from it and writes it as text. A derived
 * document fills the protected fields in UpdateCurves, with ClearData, SetModels and
 * ApplyManualScale as its helpers.
 */
#include "presentation/CHarloGraphDoc.h"

#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "gfx/CNumberText.h"

#include <algorithm>
#include <cmath>

CHarloGraphDoc::CHarloGraphDoc()
    : CHarloGraphDoc(GetCurrentHarloProject())
{
}

CHarloGraphDoc::CHarloGraphDoc(CHarloProject* project)
    : m_pProject(project)
{
}

CHarloGraphDoc::~CHarloGraphDoc() = default;

void CHarloGraphDoc::SetTitles(const QString& title, const QString& subtitle)
{
    m_title = title;
    m_subtitle = subtitle;
}

bool CHarloGraphDoc::ApplyManualScale(const CHarloProject* project)
{
    if (!project || !project->GetManualScale())
        return false;
    double a = 0.0, b = 0.0;
    project->GetScaleRange(a, b);
    // The project may hold the two ends in either order: 80 and 20 give a range from 20 to 80.
    m_yMin = std::min(a, b);
    m_yMax = std::max(a, b);
    return true;
}

void CHarloGraphDoc::SetModels(const CZoArray<int>& models, const QStringList& names)
{
    m_models = models;
    m_names = names;
}

void CHarloGraphDoc::ClearData()
{
    // Only the plotted data goes; titles, names, axis labels and ranges stay.
    m_x.clear();
    m_pointLabels.clear();
    m_values.clear();
    m_lines.clear();
}

QString CHarloGraphDoc::WriteText() const
{
    QString text = m_title + QLatin1Char('\n') + m_subtitle + QLatin1Char('\n')
                   + (m_bPointAxis ? m_xLabel : kFreqHeader);
    for (int c = 0; c < m_values.size(); ++c)
        text += QLatin1Char('\t') + (c < m_names.size() ? m_names[c] : QString());
    text += QLatin1Char('\n');
    for (int i = 0; i < m_x.size(); ++i) {
        text += m_bPointAxis && i < m_pointLabels.size() ? m_pointLabels[i] : QString::asprintf("%g", m_x[i]);
        for (const QList<double>& curve : m_values) {
            // A curve shorter than the x values is filled up with no data, so the columns stay
            // aligned.
            text += QLatin1Char('\t') + CNumberText::BandValue(i < curve.size() ? curve[i] : kNoData);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

std::pair<double, double> CHarloGraphDoc::DecadeRange(const QList<double>& freqs)
{
    double lo = 0.0, hi = 0.0;
    for (double f : freqs) {
        if (f <= 0.0)
            continue;
        lo = lo > 0.0 ? std::min(lo, f) : f;
        hi = std::max(hi, f);
    }
    if (lo <= 0.0)
        return {0.0, 0.0};
    // Frequencies from 50 to 5000 give 10 to 10000. A lone 100 gives 100 and 100, which
    // IsManualRange does not take as a range.
    return {std::pow(10.0, std::floor(std::log10(lo))), std::pow(10.0, std::ceil(std::log10(hi)))};
}

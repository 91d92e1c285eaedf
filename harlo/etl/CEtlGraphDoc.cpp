/*
 * Puts the band functions of several models onto the project's common band axis and presents them
 * as curves, table cells and tab-separated text. SetCurves must run first: it fills the names,
 * curves and centres that the readers index in step, so each curve holds one value per centre.
 * Bands without a value keep their marker in the curves and turn into blanks only when text is
 * made.
 */
#include "etl/CEtlGraphDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <cmath>

namespace {

QString Format(const char* format, double v) { return QString::asprintf(format, v); }

/// A band without a value (nothing calculated there, a cleared ETL) is -307 or below.
bool HasValue(double v) { return v > CEtlGraphDoc::kNoValue; }

} // namespace

void CEtlGraphDoc::SetCurves(const CHarloProject& project, const CZoArray<int>& models,
                             const QList<const CZoFunc*>& funcs, const QStringList& names)
{
    m_names.clear();
    m_curves.clear();
    m_centres.clear();
    // The first entry alone decides: when it is null, the graph is an ordinary one even if a later
    // function is a coherence.
    m_coherence = !funcs.isEmpty() && funcs[0] && funcs[0]->GetID() == kCoherenceType;
    const COctaveManager* bands = project.GetFreqBands();
    for (int i = 0; bands && i < bands->GetFreqCount(); ++i)
        m_centres.append(bands->GetFreq(i));
    for (int a = 0; a < models.GetSize() && a < funcs.size(); ++a) {
        const CZoFunc* func = funcs[a];
        if (!func)
            continue;
        const CHarloModelData* model = project.GetModel(models[a]);
        const QString given = a < names.size() ? names[a] : QString();
        // Names and curves are appended together and skipped entries leave no gap, so with a null
        // second function the third becomes curve 1. The given name is therefore looked up by
        // input position.
        m_names.append(!given.isEmpty() ? given : (model ? model->GetName() : QString()));
        QList<double> values(m_centres.size(), kNoValue);
        for (int i = 0; model && i < m_centres.size(); ++i) {
            const int c = model->GetNearestFreqIndex(m_centres[i]);
            if (c >= 0 && c < func->GetDataCount())
                values[i] = func->DataValue(c);
        }
        m_curves.append(values);
    }
}

void CEtlGraphDoc::SetTitles(const QString& title1, const QString& title2)
{
    m_title1 = title1;
    m_title2 = title2;
}

QList<double> CEtlGraphDoc::GetDifference() const
{
    QList<double> out;
    if (!HasDifference())
        return out;
    for (int i = 0; i < m_centres.size(); ++i)
        out.append(DifferenceAt(i));
    return out;
}

double CEtlGraphDoc::DifferenceAt(int band) const
{
    // The caller checks HasDifference and the band range first; both curves are indexed here
    // without a test.
    const double a = m_curves[0][band];
    const double b = m_curves[1][band];
    return HasValue(a) && HasValue(b) ? b - a : kNoValue;
}

std::pair<double, double> CEtlGraphDoc::GetFreqRange() const
{
    // The logarithm needs positive centres. Centres from 25 to 8000 give the range 10 to 10000.
    if (m_centres.isEmpty() || m_centres.first() <= 0.0 || m_centres.last() <= 0.0)
        return {10.0, 10000.0};
    return {std::pow(10.0, std::floor(std::log10(m_centres.first()))),
            std::pow(10.0, std::ceil(std::log10(m_centres.last())))};
}

QStringList CEtlGraphDoc::GetTableHeader() const
{
    QStringList out{kFreqHeader};
    out << m_names;
    if (HasDifference())
        out << kDiffHeader;
    return out;
}

QString CEtlGraphDoc::GetCellText(int band, int column) const
{
    if (band < 0 || band >= m_centres.size())
        return QString();
    // The cast cuts the fraction, so a centre of 31.5 reads 31 here, while the copy text keeps
    // 31.5.
    if (column == 0)
        return QString::number(static_cast<long>(m_centres[band]));
    const char* format = m_coherence ? "%.2f" : "%.1f";
    double v = 0.0;
    if (column - 1 < GetCurveCount())
        v = m_curves[column - 1][band];
    else if (HasDifference() && column == 3)
        v = DifferenceAt(band);
    else
        return QString();
    // Equal curves leave the difference cell empty here, whereas WriteTableText writes their
    // difference as 0.
    return v == 0.0 || !HasValue(v) ? QString() : Format(format, v);
}

QString CEtlGraphDoc::WriteTableText() const
{
    QString text = m_title1 + QLatin1Char('\n') + m_title2 + QLatin1Char('\n') + kFreqHeader;
    for (const QString& name : m_names)
        text += QLatin1Char('\t') + name;
    if (HasDifference())
        text += QLatin1Char('\t') + kDiffHeader;
    text += QLatin1Char('\n');
    for (int i = 0; i < m_centres.size(); ++i) {
        text += Format("%g", m_centres[i]);
        for (const QList<double>& curve : m_curves)
            text += curve[i] == 0.0 || !HasValue(curve[i]) ? QStringLiteral("\t") : Format("\t%g", curve[i]);
        if (HasDifference())
            text += HasValue(DifferenceAt(i)) ? Format("\t%g", DifferenceAt(i)) : QStringLiteral("\t");
        text += QLatin1Char('\n');
    }
    return text;
}

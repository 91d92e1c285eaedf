/*
 * Estimates how much a cavity's total loss factor shifts between a base model and a modified one,
 * and writes the shifted values into the modified model's hybrid data. Execute picks the cavities,
 * gathers the loss terms from the analytical data of both models, and hands them to
 * ScaleCavityTDlf, which adds the grid term and forms the ratio. Bands travel as plain arrays of
 * one common length, and NaN in a slot means that the band gets no update. Updates are collected
 * in a log and applied together after the last cavity.
 */
#include "model/CHSEAScaling.h"

#include "model/CASEAModelData.h"
#include "model/CCVPoint.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CRevoCalcSettings.h"
#include "model/CUpdateLog.h"

#include "element/CZoTextFile.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGrid.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Shared by the whole program, not per object: it stays in force for later scalings until
// SetProgramDir is called again.
QString s_programDir;
// Longest accepted text in bytes, used both for a coordinate field and for the cavity name in
// front of the tab in sdlimit.dat.
constexpr int kMaxField = 255;
// Marks a band without a usable result. It survives the arithmetic of ScaleCavityTDlf, and Execute
// drops it through its isfinite test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the name by value because RemoveWaveSign edits its argument in place; the caller's string
// keeps its wave mark.
QString PlainName(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Accepts a field only as a whole: " 2.5 " reads as 2.5, while "2.5m" and a blank field fail. On
// failure value may already have been overwritten, so callers must look at the return value first.
bool ParseReal(const QByteArray& field, double& value)
{
    const QByteArray t = field.trimmed();
    if (t.isEmpty())
        return false;
    const char* end = t.constData() + t.size();
    // from_chars ignores the locale, so the decimal separator is a point on every system. It also
    // reads "inf" and "nan", which is why the finite test follows.
    auto [ptr, ec] = std::from_chars(t.constData(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Trim sets are looked up by plain name, so wave-marked names may be passed. Null stands for a
// missing database as well as for a subsystem without a set.
const CZoTrimMapSet* TrimSetOf(const CZoTrimDatabase* database, const QString& subsystem)
{
    return database ? database->GetTrimSet(PlainName(subsystem)) : nullptr;
}

/// One weight function per volume point: rows are grid cells, columns the plates of the table.
std::vector<std::unique_ptr<CZoVecFunc>> BuildGridWeightFuncs(const CZoTrimDatabase* database,
                                                             const CZoSubsystemTable& plates, size_t pointCount)
{
    // The plates share one row count, that of the largest grid; a plate with fewer cells uses just
    // its first rows. The set is dereferenced unchecked because ComputeGridTerm admits only
    // subsystems that have one.
    int cells = 0;
    for (int s = 0; s < plates.GetCount(); ++s)
        cells = std::max(cells, TrimSetOf(database, plates.GetAt(s))->GetGrid().GetCount());
    std::vector<std::unique_ptr<CZoVecFunc>> weights;
    for (size_t k = 0; k < pointCount; ++k) {
        auto w = std::make_unique<CZoVecFunc>(QStringLiteral("Grid Weight %1").arg(k + 1), plates, cells);
        // The index column holds cell numbers counted from 1, while the rows themselves count from
        // 0.
        for (int j = 0; j < cells; ++j)
            w->DataIndex(j) = j + 1.0;
        weights.push_back(std::move(w));
    }
    return weights;
}

/// Unit area over distance for every cell of every plate; the largest weight written.
double FillGridWeights(const CZoTrimDatabase* database, const CZoSubsystemTable& plates,
                       const std::vector<tagGPOINT>& points, std::vector<std::unique_ptr<CZoVecFunc>>& weights)
{
    // The maximum runs over all points and plates together, so the cut-off derived from it is
    // common to the whole estimate and not set per plate.
    double wmax = 0.0;
    for (size_t k = 0; k < points.size(); ++k)
        for (int s = 0; s < plates.GetCount(); ++s) {
            const CZoTrimGrid& grid = TrimSetOf(database, plates.GetAt(s))->GetGrid();
            for (int j = 0; j < grid.GetCount(); ++j) {
                tagGPOINT cell;
                grid.GetPoint(j, cell);
                const double d = std::sqrt((cell.x - points[k].x) * (cell.x - points[k].x) +
                                           (cell.y - points[k].y) * (cell.y - points[k].y) +
                                           (cell.z - points[k].z) * (cell.z - points[k].z));
                // A unit area of 0.01 at distance 2 gives 0.005. A cell that coincides with the
                // volume point has no finite weight and counts as 0.
                const double w = d > 0.0 ? grid.GetUnitArea() / d : 0.0;
                weights[k]->DataValue(j, s) = std::isfinite(w) ? w : 0.0;
                wmax = std::max(wmax, weights[k]->DataValue(j, s));
            }
        }
    return wmax;
}

// Writes through QSaveFile, so an existing report is replaced only on commit and a failed export
// leaves it as it was. The report goes to the current directory, and failing to open it does not
// disturb the calculation.
void WriteGridReport(double wmax, double limit, const std::vector<std::unique_ptr<CZoVecFunc>>& weights)
{
    QSaveFile file(QDir::current().filePath(QStringLiteral("sd_grid.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    CZoTextFile text(&file, file.fileName());
    const QString header = QString::asprintf("sd_grid: max=%e,%g", wmax, limit);
    bool ok = text.WriteString(header + QLatin1Char('\n'));
    // Only the weights of the first volume point are exported; without points the report is just
    // its header line. Renaming the function is harmless to the result, since the weights are
    // dropped when ComputeGridTerm returns.
    if (ok && !weights.empty()) {
        weights.front()->SetName(header);
        ok = weights.front()->Export(text);
    }
    if (ok)
        file.commit();
    else
        file.cancelWriting();
}

} // namespace

// --- helpers ---------------------------------------------------------------------------------------

namespace HSEAScaling {

CCVPoint* FindCVPoint(const CHSEAProject* project, const QString& cavity)
{
    return project && !cavity.isEmpty() ? project->FindCVPoint(cavity) : nullptr;
}

// Counts the listed texts, readable or not, so the number can exceed the size of what ReadCVPoints
// returns.
int GetCVPointCount(const CHSEAProject* project, const QString& cavity)
{
    const CCVPoint* set = FindCVPoint(project, cavity);
    return set ? set->GetPoints().GetCount() : 0;
}

// Fields after the third are ignored: "1,2,3,4" gives 1, 2, 3. The outputs are assigned only after
// all three have been read, so a failure leaves the caller's values untouched.
bool ParseCVPoint(const QString& text, double& x, double& y, double& z)
{
    const QList<QByteArray> fields = text.toUtf8().split(',');
    double v[3] = {0.0, 0.0, 0.0};
    if (fields.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (fields[i].size() > kMaxField || !ParseReal(fields[i], v[i]))
            return false;
    }
    x = v[0];
    y = v[1];
    z = v[2];
    return true;
}

std::vector<tagGPOINT> ReadCVPoints(const CHSEAProject* project, const QString& cavity)
{
    std::vector<tagGPOINT> points;
    const CCVPoint* set = FindCVPoint(project, cavity);
    if (!set)
        return points;
    const CZoStringList& texts = set->GetPoints();
    for (int i = 0; i < texts.GetCount(); ++i) {
        tagGPOINT p;
        if (ParseCVPoint(texts.GetAt(i), p.x, p.y, p.z))
            points.push_back(p);
    }
    return points;
}

// The two lookups need different names: the leftover column goes by the plain name, the total loss
// factor by the wave-marked one. Without a column, or when the extraction fails, the zeros filled
// in first are the result.
void GetLeftoverLossTerm(const QString& name, CASEAModelData& analytical, double* out, int count)
{
    std::fill(out, out + count, 0.0);
    const CZoUnfixVecFunc* leftover = analytical.FindCavityTDlfLeftoverData();
    const int column = leftover ? leftover->GetIndex(PlainName(name)) : -1;
    if (column < 0)
        return;
    std::vector<double> tdlf(size_t(count), 0.0);
    if (!analytical.ExtractTotalDlf(name, tdlf.data(), count))
        return;
    // Bands beyond the leftover's own data keep 0.
    for (int i = 0; i < count && i < leftover->GetDataCount(); ++i) {
        const double x = leftover->DataValue(i, column);
        // With a leftover share x of 0.2 and a total of 0.05, the term is 0.2 * 0.05 / 0.8 =
        // 0.0125. The test on x keeps the divisor positive.
        out[i] = x < 1.0 ? x * tdlf[size_t(i)] / (1.0 - x) : kNaN;
    }
}

void GetCouplingLossTerm(const QString& name, CSEAModelData& data, double* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const double t = data.ExtractTotalDlf(name, i);
        const double d = data.ExtractIntrinsicDlf(name, i);
        // A band where either value is missing counts as no coupling loss; subtracting the marker
        // kNoValue would produce a meaningless number.
        out[i] = t != CZoData::kNoValue && d != CZoData::kNoValue ? t - d : 0.0;
    }
}

// Subsystems without a trim set add nothing. The sum multiplies the coupling and leftover losses
// in ScaleCavityTDlf.
double SumTrimSetArea(const CZoTrimDatabase* database, const CZoVecFunc& cavityFunc)
{
    double sum = 0.0;
    for (int s = 0; s < cavityFunc.GetSubsystemCount(); ++s)
        if (const CZoTrimMapSet* set = TrimSetOf(database, cavityFunc.GetSubsystem(s)))
            sum += set->GetArea();
    return sum;
}

// Compares the bands both functions have and reports a change at the first that differs enough. A
// subsystem found in only one of the functions counts as unchanged.
bool CavityFuncColumnChanged(const QString& name, const CZoVecFunc& base, const CZoVecFunc& modified)
{
    const int b = base.GetIndex(name);
    const int m = modified.GetIndex(name);
    if (b < 0 || m < 0)
        return false;
    const int bands = std::min(base.GetDataCount(), modified.GetDataCount());
    for (int i = 0; i < bands; ++i) {
        const double e = base.DataValue(i, b);
        const double f = modified.DataValue(i, m);
        // Smaller over larger makes the test independent of direction: 0.50 against 0.49 gives
        // 0.98 and is a change, 0.500 against 0.498 gives 0.996 and is not. A value that goes from
        // 0 to positive gives 0 and counts too. The test for a positive value keeps 0/0 out.
        if ((e > 0.0 || f > 0.0) && std::min(e, f) / std::max(e, f) < kChangeRatio)
            return true;
    }
    return false;
}

bool CavityFuncChanged(const CZoVecFunc& base, const CZoVecFunc& modified)
{
    for (int s = 0; s < base.GetSubsystemCount(); ++s)
        if (CavityFuncColumnChanged(base.GetSubsystem(s), base, modified))
            return true;
    return false;
}

// Adds up, over volume points, plates and grid cells, the cell's weight times the cavity function
// of the plate times a trim factor. Without points or without plates that have a trim set, the
// output stays at 0.
void ComputeGridTerm(const CZoTrimDatabase* database, const std::vector<tagGPOINT>& points, double limit,
                     const CZoVecFunc& cavityFunc, const QString& cavity, double* out, int count)
{
    std::fill(out, out + count, 0.0);
    // This filter is what lets the weight builders and the loop below dereference the trim set
    // without a check.
    CZoSubsystemTable plates;
    for (int s = 0; s < cavityFunc.GetSubsystemCount(); ++s)
        if (TrimSetOf(database, cavityFunc.GetSubsystem(s)))
            plates.Add(cavityFunc.GetSubsystem(s));

    auto weights = BuildGridWeightFuncs(database, plates, points.size());
    const double wmax = FillGridWeights(database, plates, points, weights);
    // With a largest weight of 0.005 and a limit of 0.1, cells at or below 0.0005 are left out.
    // For equal unit areas that means cells about ten times as far away as the nearest one.
    const double threshold = wmax * limit;
    const int bands = std::min(count, cavityFunc.GetDataCount());

    for (int p = 0; p < plates.GetCount(); ++p) {
        // Two numberings are in use: p is the plate's column in the weights, s its column in the
        // cavity function. They differ as soon as a subsystem without a trim set was filtered out.
        const int s = cavityFunc.GetIndex(plates.GetAt(p));
        bool positive = false;
        // A plate whose function has no positive value in the bands in use is skipped, although
        // its cells have already counted towards the largest weight.
        for (int l = 0; l < bands && !positive; ++l)
            positive = cavityFunc.DataValue(l, s) > 0.0;
        if (!positive)
            continue;
        const CZoTrimMapSet* set = TrimSetOf(database, plates.GetAt(p));
        const CZoTrimMap* map = set->GetTrimMap(set->GetFace(cavity));
        // The trimmed share of the face: the trimmed area over the set's area.
        const double r = map && set->GetArea() > 0.0 ? map->GetTotalTrimArea() : 0.0;
        const int cells = set->GetGrid().GetCount();
        for (const auto& w : weights)
            for (int j = 0; j < cells; ++j) {
                const double wj = w->DataValue(j, p);
                // The comparison is strict, so zero weights drop out even when the threshold is 0.
                if (!(wj > threshold))
                    continue;
                for (int l = 0; l < bands; ++l)
                    out[l] += wj * cavityFunc.DataValue(l, s) * r;
            }
    }
    // Each call overwrites the report. ScaleCavityTDlf estimates the base first, so the file ends
    // up describing the modified model.
    if (CRevoCalcSettings::GridReportFlag())
        WriteGridReport(wmax, limit, weights);
}

// On entry tdlf holds the base hybrid values; on return it holds the scaled ones. A cavity
// function missing in either model turns every band into NaN, so Execute logs nothing for it.
void ScaleCavityTDlf(const QString& cavity, const CHSEAProject* base, const CHSEAProject* modified,
                     const double* baseCoupling, const double* modCoupling, const double* leftover, double* tdlf,
                     int count)
{
    CASEAModelData* ab = base ? base->GetASEAData() : nullptr;
    CASEAModelData* am = modified ? modified->GetASEAData() : nullptr;
    CZoVecFunc* cb = ab ? ab->FindCavityFunc(cavity) : nullptr;
    CZoVecFunc* cm = am ? am->FindCavityFunc(cavity) : nullptr;
    if (!cb || !cm) {
        std::fill(tdlf, tdlf + count, kNaN);
        return;
    }
    const double limit = CHSEAScaling::ReadSdLimit(cavity);
    // Both estimates use the base model's volume points and leftover.
    const std::vector<tagGPOINT> points = ReadCVPoints(base, cavity);
    std::vector<double> gb(size_t(count), 0.0), gm(size_t(count), 0.0);
    // The data pointers are known to be non-null here, because the cavity functions found above
    // came from them.
    const double sb = SumTrimSetArea(ab->GetTrimDatabase(), *cb);
    ComputeGridTerm(ab->GetTrimDatabase(), points, limit, *cb, cavity, gb.data(), count);
    const double sm = SumTrimSetArea(am->GetTrimDatabase(), *cm);
    ComputeGridTerm(am->GetTrimDatabase(), points, limit, *cm, cavity, gm.data(), count);
    for (int i = 0; i < count; ++i) {
        const double num = (modCoupling[i] + leftover[i]) * sm + gm[size_t(i)];
        const double den = (baseCoupling[i] + leftover[i]) * sb + gb[size_t(i)];
        // Coupling losses of 0.01 in the base and 0.02 in the modified model, with equal areas, no
        // leftover and no grid term, give a ratio of 2, so 0.03 becomes 0.06. A NaN leftover or a
        // zero denominator ends as NaN.
        const double ratio = num / den;
        tdlf[i] = std::isfinite(ratio) && den != 0.0 ? tdlf[i] * ratio : kNaN;
    }
}

} // namespace HSEAScaling

// --- CHSEAScaling ------------------------------------------------------------------------------------

CHSEAScaling::CHSEAScaling(CHSEAProject* base) : m_base(base)
{
    if (m_base) {
        m_baseA = m_base->GetASEAData();
        m_baseH = m_base->GetHSEAData();
    }
}

CHSEAScaling::~CHSEAScaling() = default;

void CHSEAScaling::SetProgramDir(const QString& dir)
{
    s_programDir = dir;
}

// applicationDirPath needs an application object; without one the folder is empty and ReadSdLimit
// falls back to its default.
QString CHSEAScaling::ProgramDir()
{
    if (!s_programDir.isEmpty())
        return s_programDir;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// Reads lines of the form name, tab, number, and takes the first whose name matches exactly and
// whose number is valid. The file is read again on each call, so an edit takes effect with the
// next cavity.
double CHSEAScaling::ReadSdLimit(const QString& cavity)
{
    const QString dir = ProgramDir();
    if (dir.isEmpty())
        return HSEAScaling::kDefaultLimit;
    QFile file(QDir(dir).filePath(QStringLiteral("sdlimit.dat")));
    if (!file.open(QIODevice::ReadOnly))
        return HSEAScaling::kDefaultLimit;
    const QByteArray wanted = cavity.toUtf8();
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Strips both line endings, so files saved on Windows and on Unix read alike.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const int tab = line.indexOf('\t');
        if (tab < 0 || tab > kMaxField)
            continue;
        if (line.left(tab) != wanted)
            continue;
        double value = 0.0;
        // A matching line whose number does not read is passed over, not taken as 0.
        if (ParseReal(line.mid(tab + 1), value))
            return value;
    }
    return HSEAScaling::kDefaultLimit;
}

// Works in three stages: select the cavities that have volume points and a changed function,
// compute their scaled values, then apply the log. Band i of the base is taken as band i of the
// model, whose frequency count sizes the arrays.
void CHSEAScaling::Execute(CHSEAProject* model)
{
    if (!model || model == m_base || !m_base || !m_baseA || !m_baseH)
        return;
    CASEAModelData* am = model->GetASEAData();
    CHSEAModelData* hm = model->GetHSEAData();
    if (!am || !hm)
        return;
    const int count = hm->GetFreqCount();
    // Allocated once and reused; the steps below refill the arrays for each cavity, so nothing
    // carries over from the one before.
    std::vector<double> leftover(size_t(count), 0.0), tdlf(size_t(count), 0.0), kb(size_t(count), 0.0),
        km(size_t(count), 0.0);
    CUpdateLog log(hm);
    const CZoSubsystemTable& table = hm->GetSubsystemTable();
    for (int s = 0; s < table.GetCount(); ++s) {
        const QString name = table.GetAt(s);
        // The table holds one entry per wave type, and only the cavity entries are scaled.
        if (CGfxUtil::GetWaveType(name, 1) != CGfxUtil::kWaveCavity)
            continue;
        // From here c, the plain name, finds volume points and cavity functions, while the marked
        // name addresses loss factors and update records.
        const QString c = PlainName(name);
        // Listed points are enough to go on. If none of their texts can be read, the grid terms
        // are 0 and the ratio rests on the loss terms alone.
        if (HSEAScaling::GetCVPointCount(m_base, c) <= 0)
            continue;
        CZoVecFunc* cb = m_baseA->FindCavityFunc(c);
        CZoVecFunc* cm = am->FindCavityFunc(c);
        if (!cb || !cm || !HSEAScaling::CavityFuncChanged(*cb, *cm))
            continue;
        HSEAScaling::GetLeftoverLossTerm(name, *m_baseA, leftover.data(), count);
        // The starting value comes from the base and not from the model, so running the scaling
        // again does not multiply the ratio in twice.
        for (int i = 0; i < count; ++i)
            tdlf[size_t(i)] = m_baseH->ExtractTotalDlf(name, i);
        HSEAScaling::GetCouplingLossTerm(name, *m_baseA, kb.data(), count);
        HSEAScaling::GetCouplingLossTerm(name, *am, km.data(), count);
        HSEAScaling::ScaleCavityTDlf(c, m_base, model, kb.data(), km.data(), leftover.data(), tdlf.data(), count);
        for (int i = 0; i < count; ++i) {
            const double v = tdlf[size_t(i)];
            // Only usable values: NaN, infinity and non-positive results never reach the matrix.
            if (hm->GetBandFlag(i) && std::isfinite(v) && v > 0.0)
                log.AddUpdate(CUpdateRecord(name, name, CUpdateRecord::kTotalDlf, i, v));
        }
    }
    // Applying after the loop leaves the model's hybrid data untouched while cavities are still
    // being worked out.
    if (log.GetUpdateCount() > 0)
        hm->ApplyUpdateLog(&log);
}

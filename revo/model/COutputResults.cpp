/*
 * Turns a definition file with tab-separated fields into a text table with one row per frequency
 * band and one column per result. A run reads the file, builds and calculates the results and
 * writes the table, and stops at the first of these steps that returns false. Lines starting with
 * @ are options; only the energy-ratio run uses them, before its results, because those need a
 * one-watt result already present among the project's children. A result that cannot be calculated
 * does not end the run: its missing values are thrown as CNoValue and become empty cells.
 */
#include "model/COutputResults.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CZoDlfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

IRevoProjectContext& Ctx()
{
    return RevoContext();
}

QString Marked(CHSEAProject* project, const QString& name)
{
    // GetWaveType is called for its effect on the name, not for its return value. It gets a copy
    // so that the plain name stays available for labels and comparisons.
    QString marked = name;
    if (project)
        project->GetWaveType(marked, true);
    return marked;
}

bool IsOneWattKeyword(const QString& line)
{
    // The field is put in upper case, so the keyword may be typed in any case as long as the
    // constant itself is upper case.
    return COutputResults::GetField(line, 0).toUpper() == QLatin1String(COutputResults::kOneWattOption);
}

} // namespace

// --- results ------------------------------------------------------------------------------------

double COutputResults::CBaseResult::GetValue(int band) const
{
    // Bands are matched by frequency: a one-watt result may hold only some bands of the data set.
    const CHSEAModelData* hybrid = m_project ? m_project->GetHSEAData() : nullptr;
    // The function is null after a failed Calculate, so each band of such a result ends here.
    if (!m_function || !hybrid || band < 0 || band >= hybrid->GetFreqCount())
        throw CNoValue{};
    const int i = m_function->GetDataIndex(hybrid->GetFreq(band));
    if (i < 0)
        throw CNoValue{};
    const double v = m_function->DataValue(i);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the second test refuses infinity.
    if (!(v > 0.0) || !std::isfinite(v))
        throw CNoValue{};
    return v;
}

void COutputResults::CBaseResult::NotifyAdded(CMElement* element)
{
    Ctx().NotifyElementAdded(Ctx().IndexOfModelProject(m_project), element);
}

bool COutputResults::CErResult::Calculate()
{
    ReleaseFunction();
    m_function = nullptr;
    // The ratio is read from a result whose one-watt source is the first subsystem. It is only
    // looked up here; ProcessOptions must have made it earlier if the project did not hold one.
    CHSEAResultData* result = FindOneWattResult(m_project, m_s1);
    if (!result)
        return false;
    CZoFunc* f = result->GetEnergyRatioData(Marked(m_project, m_s1), Marked(m_project, m_s2));
    if (!f)
        return false;
    m_function = f;
    NotifyAdded(f);
    return true;
}

QString COutputResults::CErResult::GetLabel() const
{
    // The source comes last: for the definition A, B the label reads [B]/[A].
    return QStringLiteral("[%1]/[%2]").arg(m_s2, m_s1);
}

bool COutputResults::CErResult::IsSame(const CBaseResult& other) const
{
    // The cast gives null for another kind of result. The order of the names counts, so A, B and
    // B, A are two columns.
    const auto* o = dynamic_cast<const CErResult*>(&other);
    return o && o->m_s1 == m_s1 && o->m_s2 == m_s2;
}

bool COutputResults::CTDlfResult::Calculate()
{
    // Reset first so that a failed recalculation shows empty cells and not the values of the run
    // before.
    m_function = nullptr;
    CHSEAModelData* hybrid = m_project ? m_project->GetHSEAData() : nullptr;
    if (!hybrid) {
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    CZoFunc* f = hybrid->ExtractTotalDlf(Marked(m_project, m_s));
    if (!f)
        return false;
    m_function = f;
    NotifyAdded(f);
    return true;
}

QString COutputResults::CTDlfResult::GetLabel() const
{
    return QStringLiteral("[%1]").arg(m_s);
}

bool COutputResults::CTDlfResult::IsSame(const CBaseResult& other) const
{
    const auto* o = dynamic_cast<const CTDlfResult*>(&other);
    return o && o->m_s == m_s;
}

COutputResults::C2PClfResult::~C2PClfResult()
{
    ReleaseFunction();
}

void COutputResults::C2PClfResult::ReleaseFunction()
{
    // This kind owns its function, which Calculate builds without a parent. Setting the pointer to
    // null lets Calculate and the destructor both call this without a second delete.
    delete m_function;
    m_function = nullptr;
}

bool COutputResults::C2PClfResult::Calculate()
{
    ReleaseFunction();
    CHSEAModelData* hybrid = m_project ? m_project->GetHSEAData() : nullptr;
    if (!hybrid) {
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    const QString p1 = Marked(m_project, m_p1);
    const QString p2 = Marked(m_project, m_p2);
    const int bands = hybrid->GetFreqCount();
    // The temporary result finds its data set as a sibling, so it sits in the project for the
    // solve only; the run leaves nothing behind.
    auto* temp = new CHSEAResultData(hybrid, QStringLiteral("tmp_result"), m_project, nullptr);
    // Held by a unique_ptr until the solve has succeeded, so the failing return frees it.
    auto f = std::make_unique<CZoFunc>(QStringLiteral("tmp_func"), bands, nullptr, ElementType::ClfFunc);
    // GetValue finds a band by its frequency, so the index values must be filled in as well as the
    // results.
    for (int b = 0; b < bands; ++b)
        f->DataIndex(b) = hybrid->GetFreq(b);
    // The solver writes straight into the function's value array, which was created with the same
    // number of bands.
    const bool ok = hybrid->CalcOneWattClf(p1, p2, temp, f->GetValues().data(), bands, true, true);
    // Done before the outcome is tested, so the temporary result leaves the project on failure
    // too.
    m_project->DeleteChild(temp);
    if (!ok)
        return false;
    m_function = f.release();
    return true;
}

QString COutputResults::C2PClfResult::GetLabel() const
{
    return QStringLiteral("[%1]->[%2]").arg(m_p1, m_p2);
}

bool COutputResults::C2PClfResult::IsSame(const CBaseResult& other) const
{
    const auto* o = dynamic_cast<const C2PClfResult*>(&other);
    return o && o->m_p1 == m_p1 && o->m_p2 == m_p2;
}

int COutputResults::CResultList::FindSame(const CBaseResult& result) const
{
    // Linear search through the virtual IsSame; -1 tells MakeResults that the column is new.
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i]->IsSame(result))
            return int(i);
    return -1;
}

// --- options -------------------------------------------------------------------------------------

bool COutputResults::COptionParam::Check() const
{
    // Validate runs only for a known keyword. When the input power lookup fails, its own message
    // appears before this one.
    if (IsOneWattKeyword(m_line) && Validate())
        return true;
    Ctx().Message(RevoStr::MsgInvalidOptionLine, {m_line});
    return false;
}

bool COutputResults::COptionParam::Validate() const
{
    // Field 1 names the source subsystem and field 2 is part of the name of the input power data.
    // The subsystem is sought in this run's project, the power data in model project 0.
    const QString source = GetField(m_line, 1);
    if (source.isEmpty() || !HasSubsystem(m_project, source, false))
        return false;
    const QString text = GetField(m_line, 2);
    return !text.isEmpty() && FindInputPowerData(Ctx().GetModelProject(0), text);
}

bool COutputResults::COptionParam::Apply()
{
    return IsOneWattKeyword(m_line) && MakeOneWattResult();
}

bool COutputResults::COptionParam::MakeOneWattResult()
{
    // A result for this source that already exists is used again, so a repeated option line does
    // not solve twice.
    if (FindOneWattResult(m_project, GetField(m_line, 1)))
        return true;
    CHSEAGeneralData* inputs = FindInputPowerData(Ctx().GetModelProject(0), GetField(m_line, 2));
    if (!inputs)
        return false;
    CHSEAModelData* hybrid = m_project ? m_project->GetHSEAData() : nullptr;
    if (!hybrid) {
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    // Created with the project as its parent, since FindOneWattResult searches the project's
    // children. On failure it must be taken out again, or a later search could find an unsolved
    // result.
    auto* result = new CHSEAResultData(hybrid, Ctx().FormatString(RevoStr::HybridResultName, {inputs->GetName()}),
                                       m_project, nullptr);
    // Update runs only once the input power has been accepted, and the new element is announced
    // only after both have succeeded.
    if (result->SetInputPower(inputs, 0) && result->Update(hybrid, 1, 0, 0)) {
        Ctx().NotifyElementAdded(-1, result);
        return true;
    }
    Ctx().Message(RevoStr::MsgSolveFailed);
    m_project->DeleteChild(result);
    return false;
}

// --- the run ----------------------------------------------------------------------------------------

COutputResults::~COutputResults() = default;

QString COutputResults::GetField(const QString& line, int index)
{
    // Empty parts are skipped, so repeated tabs count as one: "A", two tabs and "B" give field 0 =
    // A and field 1 = B. A part made of blanks is kept and comes back empty.
    const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    return index >= 0 && index < fields.size() ? fields[index].trimmed() : QString();
}

bool COutputResults::HasSubsystem(CHSEAProject* project, const QString& name, bool ask)
{
    if (project && !name.isEmpty() && project->GetSubsystem(name))
        return true;
    if (ask)
        Ctx().Message(RevoStr::MsgUnknownSubsystem, {name});
    return false;
}

QString COutputResults::GetOneWattSource(CHSEAResultData* result)
{
    const CZoVecFunc* power = result ? result->GetInputPowerData(0) : nullptr;
    // An empty name means that no one-watt source was found; callers have to treat it as no match.
    if (!power || power->GetSubsystemCount() == 0)
        return QString();
    int found = -1;
    // Without any bands there is nothing to compare, and the first subsystem is taken as the
    // source.
    if (power->GetDataCount() == 0) {
        found = 0;
    } else {
        for (int s = 0; s < power->GetSubsystemCount() && found < 0; ++s) {
            bool unit = true;
            // The comparison is exact, and one differing band rules the subsystem out. With values
            // 0, 0, 0 for the first and 1, 1, 1 for the second, the second is found.
            for (int b = 0; b < power->GetDataCount() && unit; ++b)
                unit = power->DataValue(b, s) == 1.0;
            if (unit)
                found = s;
        }
    }
    if (found < 0)
        return QString();
    QString name = power->GetSubsystem(found);
    // The wave sign is removed so that the name can be compared with the plain names of the
    // definition file.
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

CHSEAResultData* COutputResults::FindOneWattResult(CHSEAProject* project, const QString& name)
{
    // An empty name must be refused here, because GetOneWattSource returns one for results without
    // a source and they would all match.
    if (!project || name.isEmpty())
        return nullptr;
    for (CMElement* child : project->GetChildren())
        if (auto* result = DynamicDowncast<CHSEAResultData>(child); result && GetOneWattSource(result) == name)
            return result;
    return nullptr;
}

CHSEAGeneralData* COutputResults::FindInputPowerData(CHSEAProject* project, const QString& text)
{
    std::vector<CHSEAGeneralData*> matches;
    // The text may stand anywhere in the name, with case respected, and exactly one element must
    // match. "Run" fails when both "Run 1" and "Run 2" exist, and a full name fails if a longer
    // name contains it.
    if (project)
        for (CMElement* child : project->GetChildren())
            if (auto* data = DynamicDowncast<CHSEAGeneralData>(child); data && data->GetName().contains(text))
                matches.push_back(data);
    if (matches.empty()) {
        Ctx().Message(RevoStr::MsgNoMatch, {text});
        return nullptr;
    }
    if (matches.size() > 1) {
        QString names;
        for (const CHSEAGeneralData* data : matches)
            names += data->GetName() + QLatin1Char('\n');
        Ctx().Message(RevoStr::MsgSeveralMatches, {names});
        return nullptr;
    }
    return matches.front();
}

bool COutputResults::ReadDefinitionFile()
{
    // Cleared before the file is opened, so a failed read leaves no lines of an earlier file.
    m_definitionLines.clear();
    m_optionLines.clear();
    QFile file(m_definitionPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Ctx().Message(RevoStr::MsgTextFileError, {m_definitionPath});
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming also removes indentation, so # and @ are recognised after leading blanks or
        // tabs.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        (line.startsWith(QLatin1Char('@')) ? m_optionLines : m_definitionLines) << line;
    }
    return true;
}

bool COutputResults::ProcessOptions()
{
    _COPList options;
    // All lines are checked before the first is applied, so an invalid line later in the file
    // stops the run before any solve. If applying fails, the results of earlier options stay in
    // the project.
    for (const QString& line : m_optionLines) {
        options.push_back(std::make_unique<COptionParam>(line, m_project));
        if (!options.back()->Check())
            return false;
    }
    for (auto& option : options)
        if (!option->Apply())
            return false;
    return true;
}

template <class Make>
bool COutputResults::MakeResults(int fieldCount, bool needHybrid, Make make)
{
    // False for a file without definitions, which ends the run before an output file is opened.
    if (m_definitionLines.isEmpty())
        return false;
    if (needHybrid && (!m_project || !m_project->GetHSEAData())) {
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    for (const QString& line : m_definitionLines) {
        const QString a = GetField(line, 0);
        const QString b = GetField(line, 1);
        // An unknown name is reported and only its line is skipped. The second name is checked
        // just for kinds that use two fields, and only if the first was found.
        if (!HasSubsystem(m_project, a, true) || (fieldCount > 1 && !HasSubsystem(m_project, b, true)))
            continue;
        std::unique_ptr<CBaseResult> result = make(a, b);
        result->Calculate(); // a failed one still takes its column, with empty cells
        // A line that repeats an earlier definition adds no second column; its result is destroyed
        // at the end of the pass.
        if (m_results.FindSame(*result) < 0)
            m_results.push_back(std::move(result));
    }
    return true;
}

bool COutputResults::MakeEnergyRatioResults()
{
    // Tested before the options so that a file without definitions starts no one-watt solve.
    if (m_definitionLines.isEmpty())
        return false;
    if (!m_optionLines.isEmpty() && !ProcessOptions())
        return false;
    // Hybrid data is not demanded at this point because the ratios come from stored results;
    // WriteOutput still needs it for the frequencies.
    return MakeResults(2, false, [this](const QString& a, const QString& b) {
        return std::unique_ptr<CBaseResult>(new CErResult(m_project, a, b));
    });
}

bool COutputResults::MakeTotalDlfResults()
{
    // One field per line: the second is neither checked nor used, and the factory ignores it.
    return MakeResults(1, true, [this](const QString& a, const QString&) {
        return std::unique_ptr<CBaseResult>(new CTDlfResult(m_project, a));
    });
}

bool COutputResults::MakeTwoPlateClfResults()
{
    return MakeResults(2, true, [this](const QString& a, const QString& b) {
        return std::unique_ptr<CBaseResult>(new C2PClfResult(m_project, a, b));
    });
}

bool COutputResults::WriteOutput()
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a run that
    // fails midway leaves an existing output as it was.
    QSaveFile file(m_outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const CHSEAOptions* options = Ctx().GetActiveOptions();
    const int decimals = options ? options->m_decimalPlaces : 2;
    CHSEAModelData* hybrid = m_project ? m_project->GetHSEAData() : nullptr;
    if (!hybrid) {
        file.cancelWriting();
        Ctx().Message(RevoStr::MsgNoHybridData);
        return false;
    }
    CZoTextFile text(&file, m_outputPath);
    // The title comes from the first result, which stands for all since a run makes one kind. If
    // every line was skipped, the heading is empty and the rows hold only frequencies.
    QString head = m_results.empty() ? QString() : m_results.front()->GetTitle();
    for (const auto& result : m_results)
        head += QLatin1Char('\t') + result->GetLabel();
    bool ok = text.WriteString(head + QLatin1Char('\n'));
    // Rows follow the bands of the hybrid data, whichever bands a result holds; the loop ends at
    // the first failed write.
    for (int b = 0; ok && b < hybrid->GetFreqCount(); ++b) {
        QString line = CGfxUtil::GetManipulatedFrequencyString(hybrid->GetFreq(b));
        for (const auto& result : m_results) {
            line += QLatin1Char('\t');
            try {
                line += CGfxUtil::SciFormat(result->GetValue(b), decimals);
            } catch (const CNoValue&) {
                // no value in this band: the cell stays empty
            }
        }
        ok = text.WriteString(line + QLatin1Char('\n'));
    }
    // Without the commit, after a failed write, the temporary file is discarded when the object is
    // destroyed.
    return ok && file.commit();
}

bool COutputResults::RunEnergyRatio()
{
    // The order matters: the read fills the line lists that the results are built from, and the
    // output needs the finished results.
    return ReadDefinitionFile() && MakeEnergyRatioResults() && WriteOutput();
}

bool COutputResults::RunTotalDlf()
{
    return ReadDefinitionFile() && MakeTotalDlfResults() && WriteOutput();
}

bool COutputResults::RunTwoPlateClf()
{
    return ReadDefinitionFile() && MakeTwoPlateClfResults() && WriteOutput();
}

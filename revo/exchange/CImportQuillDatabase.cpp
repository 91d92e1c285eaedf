/*
 * Brings trims, scan grids and leaks from a post-processor workbook into the trim database of a
 * model. ImportFromFile copies that database, lets ApplyWorkbook and then ApplyLeakSheets change
 * the copy, and writes back through ApplyImport once both have succeeded, so a failed import
 * leaves the model's trims as they were. PrepareWorkingCopy has to run first, because the other
 * steps use the pointers it sets. The shell names of the workbook, held in m_shells, decide which
 * sets are cleared and written back and which symmetric partners receive a mirrored copy.
 */
#include "exchange/CImportQuillDatabase.h"

#include "exchange/CQuillOutputWorkbook.h"
#include "exchange/QuillImportStringIds.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "modeldb/CModelData.h"
#include "trim/CZoLeak.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGrid.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using UI = IRevoUserInteraction;

/// Keyed item of the analytical data that records the source model of each import.
constexpr int kKeySourceModelName = 39;

QString Num(double v)
{
    // Ten significant digits without trailing zeros: 1.21 gives "1.21" and 1000000.0 gives
    // "1000000".
    return QString::number(v, 'g', 10);
}

/// Shows the wait cursor for as long as the scope lasts.
class CWaitCursor {
public:
    CWaitCursor() { RevoContext().UserInteraction().BeginWaitCursor(); }
    ~CWaitCursor() { RevoContext().UserInteraction().EndWaitCursor(); }
    // A copy would end the wait cursor twice for one begin.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

CImportQuillDatabase::CImportQuillDatabase() = default;
CImportQuillDatabase::~CImportQuillDatabase() = default;

// The answers are -1 while the question is open, 0 to keep the imported values and 1 to replace
// them by the defaults.
int CImportQuillDatabase::GetAirGapAnswer() { return s_airGapAnswer; }
void CImportQuillDatabase::SetAirGapAnswer(int answer) { s_airGapAnswer = answer; }
int CImportQuillDatabase::GetSeptumAnswer() { return s_septumAnswer; }
void CImportQuillDatabase::SetSeptumAnswer(int answer) { s_septumAnswer = answer; }

int CImportQuillDatabase::Message(int id, const QStringList& args, unsigned flags)
{
    return RevoContext().UserInteraction().ShowMessage(QuillImportText(id, args), flags);
}

const CZoTrimDatabase* CImportQuillDatabase::BaseTrimDatabase() const
{
    // A database set on this object takes precedence over the one of project 0. The result is null
    // when there is neither.
    if (m_baseDb)
        return m_baseDb;
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    const CASEAModelData* data = base ? base->GetASEAData(false) : nullptr;
    return data ? data->GetTrimDatabase() : nullptr;
}

// --- the workbook import --------------------------------------------------------------------------

int CImportQuillDatabase::ImportFromFile(const QString& path, CASEAModelData* target, bool isBaseModel,
                                         bool resetAnswers)
{
    CWaitCursor wait;
    // Cleared before anything can fail: WriteImportSummary takes a non-empty source path as the
    // sign that a workbook was read.
    m_sourcePath.clear();
    m_modelName.clear();
    m_importedShells.Clear();
    // Without a reset, the answers given for an earlier workbook hold for this one too, so a run
    // of several imports asks once.
    if (resetAnswers) {
        s_airGapAnswer = -1;
        s_septumAnswer = -1;
    }
    if (!PrepareWorkingCopy(target))
        return 0;

    CQuillOutputData data;
    QString error;
    CQuillOutputWorkbook reader;
    if (!reader.Read(path, isBaseModel, data, &error)) {
        Message(QuillImportStr::MsgWorkbookUnreadable, {error}, UI::kOk | UI::kIconError);
        return 0;
    }
    m_sourcePath = QFileInfo(path).absoluteFilePath();
    // The order matters: ApplyWorkbook fills m_shells, which the leak step needs to clear old
    // leaks and to find unlisted partners.
    if (!ApplyWorkbook(data) || !ApplyLeakSheets(data, isBaseModel))
        return 0;
    ApplyImport();
    return 1;
}

bool CImportQuillDatabase::PrepareWorkingCopy(CASEAModelData* target)
{
    m_target = target;
    m_model = target ? target->GetModelData(true) : nullptr;
    m_db = target ? target->GetTrimDatabase() : nullptr;
    // Dropped before the check, so that a target without model data or trim database leaves no
    // copy of an earlier import behind.
    m_work.reset();
    if (!m_model || !m_db)
        return false;
    // All edits of the import go to this copy, while m_db keeps the old state for the comparison
    // in ApplyTrimSets.
    m_work = std::make_unique<CZoTrimDatabase>(m_db->GetName());
    *m_work = *m_db;
    return true;
}

void CImportQuillDatabase::ApplyImport()
{
    ApplyTrimSets();
    ApplyLeaks();
    // Follows the trim sets, so that the mass handed to the shells is that of the imported trims.
    m_target->CopyTrimMassToShells(m_model);
    m_target->GetZoStdDataList().SetString(kKeySourceModelName, m_modelName);
}

bool CImportQuillDatabase::ApplyWorkbook(const CQuillOutputData& data)
{
    // A workbook without this setting leaves the value copied from the model.
    if (data.autoUnpeak)
        m_work->SetAutoUnpeak(*data.autoUnpeak != 0);
    m_scanGridSize = data.scanGridSize;
    m_modelName = data.modelName;
    m_shells.Clear();
    // The list must be complete before the first block is applied. UnlistedPartner consults it,
    // and with a partial list a shell could be mirrored onto a partner that has data of its own in
    // the workbook.
    for (const QString& shell : data.shellNames)
        m_shells.Add(shell);
    for (const CQuillShellBlock& block : data.shells) {
        if (!ApplyShellBlock(block)) {
            Message(QuillImportStr::MsgShellFailed, {block.shell, block.cavity, QString::number(block.row)},
                    UI::kOk | UI::kIconError);
            // Blocks applied so far are in the working copy alone, so stopping here changes
            // nothing in the model.
            return false;
        }
        m_importedShells.Add(block.shell);
    }
    return true;
}

bool CImportQuillDatabase::ApplyShellBlock(const CQuillShellBlock& block)
{
    CZoTrimMapSet* set = m_work->GetTrimSet(block.shell);
    if (!m_model->GetSubsystem(block.shell, 1, 0) || !set)
        return false;

    // The scan grid: rows of points along the first axis, each row one pitch further along the second.
    CZoTrimGrid& grid = set->GetGrid();
    grid.DeleteAll();
    // Each point stands for a square of one pitch by one pitch: a pitch of 0.05 gives a unit area
    // of 0.0025.
    grid.SetUnitArea(m_scanGridSize * m_scanGridSize);
    // An axis is numbered from 1 and its sign is the direction: -2 means index 1, running
    // backwards. A value of 0 gives index -1, which fails the range check and leaves the grid
    // empty.
    const int a0 = std::abs(block.axis[0]) - 1;
    const int a1 = std::abs(block.axis[1]) - 1;
    if (a0 >= 0 && a0 <= 2 && a1 >= 0 && a1 <= 2) {
        const double d0 = block.axis[0] > 0 ? 1.0 : -1.0;
        const double d1 = block.axis[1] > 0 ? 1.0 : -1.0;
        double p[3] = {0.0, 0.0, 0.0};
        for (const auto& [start, count] : block.gridRows) {
            if (count > 0) {
                // The factor 0.001 brings the row start to the unit of the pitch: 250 becomes
                // 0.25.
                p[a0] = start * 0.001;
                for (int i = 0; i < count; ++i) {
                    grid.AddPoint(tagGPOINT{p[0], p[1], p[2]});
                    p[a0] += d0 * m_scanGridSize;
                }
            }
            // Empty rows advance too, so a gap in the scan keeps its width. With pitch 0.1, axes 1
            // and 2 and the rows (0, 2), (0, 0), (100, 1), the points are (0, 0), (0.1, 0) and
            // (0.1, -0.2).
            p[a1] -= d1 * m_scanGridSize;
        }
        // The points so far are right relative to each other but start from an arbitrary origin;
        // this moves them to the shell.
        if (grid.GetCount() > 0)
            CentreGridOnShell(block.shell, grid);
    }

    // The block's cavity selects the side that gets the facing trims; the opposite trims go to
    // side 1 - face. A cavity that does not belong to the shell fails the block.
    const int face = set->GetFace(block.cavity);
    if (face < 0)
        return false;
    CZoTrimMap& faceMap = *set->GetTrimMap(face);
    CZoTrimMap& otherMap = *set->GetTrimMap(1 - face);
    const int n = int(block.areas.size());
    // Both maps are cut to the same number of areas, so that index k means the same area on both
    // sides. EqualiseBaseLayers and DeleteEmptyTrims depend on this pairing.
    PrepareTrimMap(faceMap, n);
    PrepareTrimMap(otherMap, n);
    for (int k = 0; k < n; ++k) {
        const CQuillArea& area = block.areas[std::size_t(k)];
        if (!ApplyFaceTrim(block.shell, faceMap, k, area.appliedFraction, area.facing, *set)
            || !ApplyFaceTrim(block.shell, otherMap, k, area.appliedFraction, area.opposite, *set))
            return false;
    }
    EqualiseBaseLayers(faceMap, otherMap);
    DeleteEmptyTrims(faceMap, otherMap);
    // Comes last, so that the partner receives the finished maps and the centred grid.
    CopyToSymmetricShell(*set);
    return true;
}

// Fills one side of one area: base layers first, then either a stack of layers or measured
// spectra, and finally the share of the area. It returns false on an error and also when the user
// cancels, and either one ends the import.
bool CImportQuillDatabase::ApplyFaceTrim(const QString& shell, CZoTrimMap& map, int index, double fraction,
                                         const CQuillFaceTrim& face, const CZoTrimMapSet& set)
{
    if (face.baseLayers.size() > 2) {
        Message(QuillImportStr::MsgTooManyDampings, {shell}, UI::kOk | UI::kIconError);
        return false;
    }
    // Existing trims are reused. The caller counts index up from 0, so a missing trim is appended
    // just at the end of the map.
    CZoTrim* trim = index < map.GetTrimCount() ? map.GetTrim(index) : AddTrim(map, shell);
    if (!trim)
        return false;
    ClearTrim(*trim);
    for (const CQuillBaseLayer& b : face.baseLayers) {
        auto layer = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
        layer->SetName(b.identity);
        // The coat flag here and the base loss below belong to the trim, not to the layer, so with
        // two base layers the values of the second remain.
        trim->SetDampingCoat(b.dampingCoat);
        layer->m_dThickness = b.thickness;
        layer->m_dDensity = b.density;
        layer->m_dE = b.youngsModulus;
        layer->m_dG = b.shearModulus;
        layer->m_dEta = b.lossFactor;
        // From here the trim owns the layer; until then the unique pointer frees it.
        trim->AddBaseLayer(layer.release());
        trim->SetBaseLoss(b.baseLoss);
    }
    if (!face.bySpectra) {
        // Kind 1 is a trim built from layers; kind 0, below, is one described by its absorption
        // and insertion loss.
        trim->SetKind(1);
        for (const CQuillTrimLayer& t : face.layers) {
            auto layer = std::make_unique<CZoTrimLayer>(t.kind);
            layer->SetName(t.identity);
            layer->m_dThickness = t.thickness;
            layer->m_dThickness2 = t.secondThickness;
            layer->m_dDensity = t.density;
            layer->m_dE = t.youngsModulus;
            layer->m_dG = t.shearModulus;
            layer->m_dFlowRes = t.flowResistivity;
            layer->m_dPorosity = t.porosity;
            layer->m_dTortuosity = t.tortuosity;
            layer->m_dEta = t.lossFactor;
            layer->m_dPoisson = t.poissonRatio;
            layer->m_bSwitch = t.switchOn;
            layer->m_dA = t.auxiliary[0];
            layer->m_dB = t.auxiliary[1];
            layer->m_dC = t.auxiliary[2];
            CZoTrimLayer::SetNewLayerProperties(*layer);
            // Runs after all properties are set, because it compares them with the defaults and
            // may overwrite them.
            CheckLayerDefaults(t.database, *layer);
            trim->AddLayer(layer.release());
        }
    } else {
        trim->SetKind(0);
        trim->SetAreaDensity(face.areaDensity);
        // Creates the functions that the two getters below return, so it has to precede them.
        trim->CreateFuncs(*m_model);
        CZoFunc* absorption = trim->GetAbsorption();
        CZoFunc* il = trim->GetIL();
        for (std::size_t j = 0; j < face.frequencies.size(); ++j) {
            // Values go to the band of their frequency, not to position j. A frequency that has no
            // band in the model is skipped together with its insertion loss.
            const int band = absorption ? absorption->GetDataIndex(face.frequencies[j]) : -1;
            if (band < 0)
                continue;
            double a = face.absorption[j];
            // The user is asked once, and the answer then holds for the later values. With Yes
            // 1.04 becomes 1.0, with No it stays 1.04; Cancel is not remembered and stops the
            // import.
            if (a > 1.0) {
                if (m_overRangeAnswer == 0) {
                    const int answer = Message(QuillImportStr::AskAbsorptionAbove1, {QString::number(j + 1)},
                                               UI::kYesNoCancel | UI::kIconQuestion);
                    if (answer == UI::kIdCancel)
                        return false;
                    m_overRangeAnswer = answer == UI::kIdYes ? UI::kIdYes : UI::kIdNo;
                }
                if (m_overRangeAnswer == UI::kIdYes)
                    a = 1.0;
            }
            absorption->DataValue(band) = a;
            // The band was found in the absorption function, so it is checked against the length
            // of this one before use.
            if (il && band < il->GetDataCount())
                il->DataValue(band) = face.insertionLoss[j];
        }
    }
    // Needs the trim to be in the map already, since it sets the area by index.
    SetAppliedFraction(map, index, fraction);
    trim->CopyFunc(set.GetEFunc());
    return true;
}

bool CImportQuillDatabase::ApplyLeakSheets(const CQuillOutputData& data, bool isBaseModel)
{
    // Happens before the test for a leak sheet: a workbook without one removes the leaks of its
    // shells.
    ClearLeaks();
    if (!data.hasLeakSheet)
        return true;
    for (const CQuillSheetLeak& l : data.leaks) {
        if (!data.shellNames.contains(l.shell))
            continue;
        // A partner missing from the workbook gets the same leak, in line with the mirrored trims.
        QStringList shells{l.shell};
        const QString partner = UnlistedPartner(l.shell);
        if (!partner.isEmpty())
            shells << partner;
        for (const QString& shell : shells) {
            CZoLeak* leak = CreateLeak(l.name, shell, l.depth, l.width, l.length, l.resistance, l.type);
            if (!leak) {
                Message(QuillImportStr::MsgLeakFailed, {l.name, shell, QString::number(l.row)}, UI::kOk | UI::kIconError);
                return false;
            }
            if (!l.tl.empty())
                SetLeakTL(*leak, data.leakFrequencies, l.tl);
        }
    }
    // Insertion loss is given for leaks that the base model has, so an import of the base model
    // itself ends here.
    if (isBaseModel || !data.hasLeakILSheet)
        return true;
    for (const CQuillLeakIL& l : data.leakILs) {
        if (!data.shellNames.contains(l.shell))
            continue;
        // The check covers the listed shell. For the partner, SetLeakIL does nothing if the leak
        // is missing there.
        if (!CheckLeakExists(l.name, l.shell, l.row))
            return false;
        SetLeakIL(l.name, l.shell, data.leakILFrequencies, l.il1, l.il2);
        const QString partner = UnlistedPartner(l.shell);
        if (!partner.isEmpty())
            SetLeakIL(l.name, partner, data.leakILFrequencies, l.il1, l.il2);
    }
    return true;
}

// --- layer defaults -------------------------------------------------------------------------------

bool CImportQuillDatabase::IsWithinOnePercent(double a, double b)
{
    // The ratio cannot be formed with a zero reference, so zero then matches zero alone.
    if (b == 0.0)
        return a == 0.0;
    const double q = a / b;
    // Both limits are exclusive. Against 1.21, a value of 1.22 passes with 1.008 and 1.23 fails
    // with 1.017; values of opposite sign fail because the ratio is negative.
    return q > 0.99 && q < 1.01;
}

void CImportQuillDatabase::CheckLayerDefaults(const QString& database, CZoTrimLayer& layer)
{
    // The layer type decides first. A septum is recognised by the name of its database, in upper
    // or lower case.
    if (layer.GetType() == CZoTrimLayer::gap)
        CheckAirGapDefaults(layer);
    else if (database.toLower().contains(QLatin1String("septum")))
        CheckSeptumDefaults(layer);
}

void CImportQuillDatabase::CheckAirGapDefaults(CZoTrimLayer& layer)
{
    // The density may be off by less than one percent, but the flow resistivity has to be exactly
    // zero.
    if (IsWithinOnePercent(layer.m_dDensity, 1.21) && layer.m_dFlowRes == 0.0)
        return;
    // A remembered answer comes first, then a preset, and the user is asked when both are -1. A
    // preset other than 0 and -1 counts as Yes.
    if (s_airGapAnswer == -1 && s_airGapPreset != -1)
        s_airGapAnswer = s_airGapPreset ? 1 : 0;
    if (s_airGapAnswer == -1) {
        const int answer = Message(QuillImportStr::AskAirGapDefaults,
                                   {Num(layer.m_dDensity), Num(1.21), Num(layer.m_dFlowRes), Num(0.0)},
                                   UI::kYesNo | UI::kIconQuestion);
        s_airGapAnswer = answer == UI::kIdYes ? 1 : 0;
    }
    // With No the layer keeps its imported values, and later air gaps are not asked about again.
    if (s_airGapAnswer == 1) {
        layer.m_dDensity = 1.21;
        layer.m_dFlowRes = 0.0;
    }
}

void CImportQuillDatabase::CheckSeptumDefaults(CZoTrimLayer& layer)
{
    if (IsWithinOnePercent(layer.m_dE, 1000000.0) && IsWithinOnePercent(layer.m_dEta, 0.01))
        return;
    if (s_septumAnswer == -1 && s_septumPreset != -1)
        s_septumAnswer = s_septumPreset ? 1 : 0;
    if (s_septumAnswer == -1) {
        const int answer = Message(QuillImportStr::AskSeptumDefaults,
                                   {Num(layer.m_dE), Num(1000000.0), Num(layer.m_dEta), Num(0.01)},
                                   UI::kYesNo | UI::kIconQuestion);
        s_septumAnswer = answer == UI::kIdYes ? 1 : 0;
    }
    if (s_septumAnswer == 1) {
        layer.m_dE = 1000000.0;
        layer.m_dEta = 0.01;
        // The shear modulus has to follow the new Young's modulus: G = E / (2 (1 + Poisson's
        // ratio)), with half of 1000000 already worked in. A ratio of 0.25 gives 400000.
        layer.m_dG = 500000.0 / (1.0 + layer.m_dPoisson);
    }
}

// --- trim helpers ---------------------------------------------------------------------------------

void CImportQuillDatabase::PrepareTrimMap(CZoTrimMap& map, int n)
{
    // Deleting from the end keeps the lower indices valid: with four trims and n = 2, trims 3 and
    // 2 go.
    for (int i = map.GetTrimCount() - 1; i >= std::max(n, 0); --i)
        map.DeleteTrim(i);
    // SetAppliedFraction limits a share by the areas of the other trims, so areas left from the
    // old state would take room from the new ones.
    for (int i = 0; i < map.GetTrimCount(); ++i)
        map.GetTrim(i)->SetAppliedArea(0.0);
}

CZoTrim* CImportQuillDatabase::AddTrim(CZoTrimMap& map, const QString& shell)
{
    const int index = map.AddTrim(new CZoTrim());
    if (index < 0)
        return nullptr;
    // A new trim takes its base plate properties from the shell; a reused one keeps its first base
    // layer through ClearTrim.
    map.SetBasePlateProps(index, *m_model, shell);
    return map.GetTrim(index);
}

void CImportQuillDatabase::ClearTrim(CZoTrim& trim)
{
    // The first base layer stays in place, and the imported base layers are added after it.
    while (trim.GetBaseLayerCount() > 1)
        trim.DeleteBaseLayer(trim.GetBaseLayerCount() - 1);
    trim.SetBaseLoss(0.0);
    trim.SetDampingCoat(false);
    trim.DeleteAllLayers();
    trim.SetAreaDensity(0.0);
}

void CImportQuillDatabase::CopyBaseLayers(const CZoTrim& from, CZoTrim& to)
{
    to.CopyTrimLayerList(from.GetBaseLayers());
    to.SetBaseLoss(from.GetBaseLoss());
    to.SetDampingCoat(from.HasDampingCoat());
    to.CopyFunc(from.GetEp());
}

// Both sides of an area lie on the same plate, so they must agree on its base layers. The side
// with more layers wins and the block's own side wins a tie: 1 against 3 copies other to face, 2
// against 2 copies face to other.
void CImportQuillDatabase::EqualiseBaseLayers(CZoTrimMap& face, CZoTrimMap& other)
{
    const int n = std::min(face.GetTrimCount(), other.GetTrimCount());
    for (int i = 0; i < n; ++i) {
        CZoTrim& a = *face.GetTrim(i);
        CZoTrim& b = *other.GetTrim(i);
        if (b.GetBaseLayerCount() > a.GetBaseLayerCount())
            CopyBaseLayers(b, a);
        else
            CopyBaseLayers(a, b);
    }
}

void CImportQuillDatabase::DeleteEmptyTrims(CZoTrimMap& face, CZoTrimMap& other)
{
    const int n = std::min(face.GetTrimCount(), other.GetTrimCount());
    for (int i = n - 1; i >= 0; --i) {
        // An area goes when both sides are empty, and then on both sides at once; removing one
        // alone would shift the pairing of the later indices.
        if (face.GetTrim(i)->GetAppliedArea() == 0.0 && other.GetTrim(i)->GetAppliedArea() == 0.0) {
            face.DeleteTrim(i);
            other.DeleteTrim(i);
        }
    }
}

void CImportQuillDatabase::SetAppliedFraction(CZoTrimMap& map, int index, double fraction)
{
    if (index < 0 || index >= map.GetTrimCount())
        return;
    double others = 0.0;
    for (int i = 0; i < map.GetTrimCount(); ++i)
        if (i != index)
            others += map.GetTrim(i)->GetAppliedArea();
    double space = 0.0;
    double spaceShare = 0.0;
    map.GetSpace(space, spaceShare);
    // What the other trims and the space leave over limits the share: with others at 0.7 and a
    // space share of 0.1, a fraction of 0.4 is stored as 0.2. The lower bound of 0 also keeps the
    // range valid for std::clamp when the areas add up to more than 1.
    const double room = std::max(0.0, 1.0 - others - spaceShare);
    map.SetAppliedArea(index, std::clamp(fraction, 0.0, room));
}

QString CImportQuillDatabase::UnlistedPartner(const QString& shell) const
{
    // The call replaces the name in place, so it works on a copy. The result is empty when there
    // is no partner, when the shell is its own partner, or when the workbook lists the partner and
    // so supplies its data.
    QString partner = shell;
    if (!CGfxUtil::GetSymmetricSubsystem(partner) || partner == shell || m_shells.GetIndex(partner) >= 0)
        return QString();
    return partner;
}

void CImportQuillDatabase::CopyToSymmetricShell(const CZoTrimMapSet& set)
{
    const QString partnerName = UnlistedPartner(set.GetName());
    CZoTrimMapSet* partner = partnerName.isEmpty() ? nullptr : m_work->GetTrimSet(partnerName);
    if (!partner)
        return;
    *partner = set;
    QString mirror0 = set.GetCavity(0);
    QString mirror1 = set.GetCavity(1);
    CGfxUtil::GetSymmetricSubsystem(mirror0);
    CGfxUtil::GetSymmetricSubsystem(mirror1);
    // Side numbers need not match between the two shells. If the partner's side 0 faces the mirror
    // image of this shell's cavity 1, or its side 1 that of cavity 0, the maps are copied
    // crosswise; otherwise the straight copy stands.
    if (partner->GetCavity(0) == mirror1 || partner->GetCavity(1) == mirror0) {
        // The maps carry their cavity: the partner keeps its own.
        const QString own0 = partner->GetCavity(0);
        const QString own1 = partner->GetCavity(1);
        *partner->GetTrimMap(0) = *set.GetTrimMap(1);
        *partner->GetTrimMap(1) = *set.GetTrimMap(0);
        partner->GetTrimMap(0)->SetCavity(own0);
        partner->GetTrimMap(1)->SetCavity(own1);
    }
    MirrorScanGrid(set, *partner);
}

void CImportQuillDatabase::MirrorScanGrid(const CZoTrimMapSet& from, CZoTrimMapSet& to)
{
    to.GetGrid() = from.GetGrid();
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    // Without both centres the mirror axis is unknown, and the partner keeps the plain copy of the
    // grid.
    if (!m_model->GetCenter(from.GetName(), a[0], a[1], a[2]) || !m_model->GetCenter(to.GetName(), b[0], b[1], b[2]))
        return;
    // The mirror axis is the first one on which the centres lie on opposite sides of zero. Centres
    // (1.2, 0.6, 0.3) and (1.2, -0.6, 0.3) give axis 1, so each point changes the sign of y.
    int axis = -1;
    for (int i = 0; i < 3 && axis < 0; ++i)
        if (a[i] * b[i] < 0.0)
            axis = i;
    if (axis < 0)
        return;
    CZoTrimGrid& grid = to.GetGrid();
    for (int i = 0; i < grid.GetCount(); ++i) {
        tagGPOINT p;
        grid.GetPoint(i, p);
        // The pointers let the axis number pick a member of the local point, which SetPoint then
        // writes back.
        double* c[3] = {&p.x, &p.y, &p.z};
        *c[axis] = -*c[axis];
        grid.SetPoint(i, p);
    }
}

void CImportQuillDatabase::RecentreScanGrid(const double centre[3], CZoTrimGrid& grid)
{
    // With no points the limits below would keep their extreme starting values and give a
    // meaningless shift.
    if (grid.GetCount() == 0)
        return;
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (int i = 0; i < grid.GetCount(); ++i) {
        tagGPOINT p;
        grid.GetPoint(i, p);
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    double shift[3];
    // The middle of the bounding box moves to the centre, not the average of the points, so an
    // uneven spread does not pull the grid aside. Points from 0 to 0.4 and a centre at 1.0 give a
    // shift of 0.8.
    for (int k = 0; k < 3; ++k)
        shift[k] = centre[k] - 0.5 * (lo[k] + hi[k]);
    for (int i = 0; i < grid.GetCount(); ++i) {
        tagGPOINT p;
        grid.GetPoint(i, p);
        p.x += shift[0];
        p.y += shift[1];
        p.z += shift[2];
        grid.SetPoint(i, p);
    }
}

void CImportQuillDatabase::CentreGridOnShell(const QString& shell, CZoTrimGrid& grid)
{
    double c[3] = {0.0, 0.0, 0.0};
    m_model->GetCenter(shell, c[0], c[1], c[2]);
    RecentreScanGrid(c, grid);
}

// --- leaks ----------------------------------------------------------------------------------------

void CImportQuillDatabase::ClearLeaks()
{
    // Covers the shells that ApplyLeakSheets can add leaks to, unlisted partners included, so
    // repeated imports do not pile leaks up.
    for (const QString& shell : m_shells.Names()) {
        if (CZoTrimMapSet* set = m_work->GetTrimSet(shell))
            set->DeleteAllLeaks();
        const QString partner = UnlistedPartner(shell);
        if (CZoTrimMapSet* set = partner.isEmpty() ? nullptr : m_work->GetTrimSet(partner))
            set->DeleteAllLeaks();
    }
}

CZoLeak* CImportQuillDatabase::CreateLeak(const QString& name, const QString& shell, double depth, double width,
                                          double length, double resistance, int type)
{
    CZoTrimMapSet* set = m_work->GetTrimSet(shell);
    // Written as "not greater than zero" so that a NaN is refused as well. A round leak, type 1,
    // has no length and is not tested for one.
    if (!set || !(depth > 0.0) || !(width > 0.0) || (type != 1 && !(length > 0.0)))
        return nullptr;
    std::unique_ptr<CZoLeak> leak;
    switch (type) {
    case 0: {
        auto slit = std::make_unique<CZoSlitLeak>();
        if (!slit->SetParams(depth, width, length, resistance))
            return nullptr;
        leak = std::move(slit);
        break;
    }
    case 1: {
        auto circ = std::make_unique<CZoCircLeak>();
        // For a round leak the width is the diameter, and half of it is passed on: 0.01 becomes
        // 0.005.
        if (!circ->SetParams(depth, width / 2.0, resistance))
            return nullptr;
        leak = std::move(circ);
        break;
    }
    case 2: {
        auto rect = std::make_unique<CZoRectLeak>();
        if (!rect->SetParams(depth, width, length, resistance))
            return nullptr;
        leak = std::move(rect);
        break;
    }
    // An unknown type gives null like invalid sizes do, and ApplyLeakSheets reports it with the
    // row of the sheet.
    default:
        return nullptr;
    }
    leak->SetName(name);
    return set->AddLeak(leak.release());
}

void CImportQuillDatabase::SetLeakTL(CZoLeak& leak, const std::vector<double>& freqs, const std::vector<double>& tl)
{
    CZoFunc* func = leak.CreateTL(m_model->GetOctaveManager());
    // The shorter list sets the limit, so a row with fewer values than the header has frequencies
    // fills its leading bands.
    const std::size_t n = std::min(freqs.size(), tl.size());
    for (std::size_t j = 0; j < n; ++j) {
        const int band = func->GetDataIndex(freqs[j]);
        if (band >= 0)
            func->DataValue(band) = tl[j];
    }
}

bool CImportQuillDatabase::CheckLeakExists(const QString& name, const QString& shell, int row)
{
    // The leak is looked up among the base model's trims, not in the working copy.
    const CZoTrimDatabase* base = BaseTrimDatabase();
    const CZoTrimMapSet* set = base ? base->GetTrimSet(shell) : nullptr;
    if (!set)
        return false;
    if (set->GetLeak(name))
        return true;
    Message(QuillImportStr::MsgLeakNotInBase, {name, shell, QString::number(row)}, UI::kOk | UI::kIconError);
    return false;
}

void CImportQuillDatabase::SetLeakIL(const QString& name, const QString& shell, const std::vector<double>& freqs,
                                     const std::vector<double>& il1, const std::vector<double>& il2)
{
    CZoTrimMapSet* set = m_work->GetTrimSet(shell);
    CZoLeak* leak = set ? set->GetLeak(name) : nullptr;
    // A missing leak is passed over without a message; ApplyLeakSheets relies on this for
    // partners.
    if (!leak)
        return;
    CZoVecFunc* il = leak->CreateIL(m_model->GetOctaveManager());
    for (std::size_t j = 0; j < freqs.size(); ++j) {
        const int band = il->GetDataIndex(freqs[j]);
        if (band < 0)
            continue;
        // The two losses are the components 0 and 1 of one function. Each list may be shorter than
        // the frequencies, and its remaining bands are then left alone.
        if (j < il1.size())
            il->DataValue(band, 0) = il1[j];
        if (j < il2.size())
            il->DataValue(band, 1) = il2[j];
    }
}

// --- sheet metal ----------------------------------------------------------------------------------

void CImportQuillDatabase::AddSheetMetal(int partNo, const QString& partName, const QString& cavity,
                                         const QStringList& plates, const QStringList& surfaceCavities,
                                         const QStringList& cavities)
{
    // The part goes to the working copy, so PrepareWorkingCopy must have succeeded;
    // CopySheetMetalsToModel is a separate step that ApplyImport does not take.
    auto part = std::make_unique<CZoSheetMetal>();
    part->SetPartNo(partNo);
    part->SetPartName(partName);
    part->SetCavity(cavity);
    part->SetPlateList(plates);
    part->SetSufaceCavityList(surfaceCavities);
    part->SetCavityList(cavities);
    m_work->AddSheetMetal(part.release());
}

void CImportQuillDatabase::CopySheetMetalsToModel()
{
    // A model that already has sheet metal parts keeps them, and nothing is merged.
    if (m_db->GetSheetMetalCount() > 0)
        return;
    // The model gets its own copies, since the working copy goes on owning the originals.
    for (int i = 0; i < m_work->GetSheetMetalCount(); ++i)
        m_db->AddSheetMetal(new CZoSheetMetal(*m_work->GetSheetMetal(i)));
}

// --- applying back --------------------------------------------------------------------------------

void CImportQuillDatabase::ApplyTrimSets()
{
    auto apply = [this](const QString& name) {
        CZoTrimMapSet* model = m_db->GetTrimSet(name);
        CZoTrimMapSet* work = m_work->GetTrimSet(name);
        if (!model || !work)
            return;
        for (int face = 0; face < 2; ++face) {
            const CZoTrimLayer* mb = model->GetBaseLayer(0);
            const CZoTrimLayer* wb = work->GetBaseLayer(0);
            // True when just one side has a base layer, or when both have one and they differ. The
            // second part runs with both pointers null or both set, so the comparison does not
            // touch a null pointer.
            const bool baseDiffers = (mb == nullptr) != (wb == nullptr) || (mb && *mb != *wb);
            if (baseDiffers || *model->GetTrimMap(face) != *work->GetTrimMap(face)) {
                // The comparison has to happen before the assignment below, after which the two
                // sets would no longer differ. A changed base layer marks both faces, a changed
                // map its own face.
                work->GetTrimMap(face)->SetModifiedFlag(1);
                work->Unlock();
            } else {
                work->GetTrimMap(face)->SetModifiedFlag(0);
            }
        }
        *model = *work; // the faces keep their cavities
        // An import may name a face's map after what it carries (VA One: its treatment).
        for (int face = 0; face < 2; ++face)
            model->GetTrimMap(face)->SetName(work->GetTrimMap(face)->GetName());
        const CZoTrimLayer* base = work->GetBaseLayer(0);
        if (const CZoFunc* e = work->GetEFunc(); e && base && model->GetBaseLayer(0)) {
            for (int i = 0; i < e->GetDataCount(); ++i) {
                // One band that differs from the base layer's modulus is enough to mark it as
                // frequency dependent. The comparison is exact, so a constant function has to
                // repeat the value unchanged.
                if (e->DataValue(i) != base->m_dE) {
                    model->GetBaseLayer(0)->SetEDependsOnFreq(true);
                    break;
                }
            }
        }
    };
    for (const QString& shell : m_shells.Names()) {
        apply(shell);
        const QString partner = UnlistedPartner(shell);
        // The exclusion list holds back unlisted partners; a shell named in the workbook is
        // applied even if it is excluded.
        if (!partner.isEmpty() && m_excludedShells.GetIndex(partner) < 0)
            apply(partner);
    }
    m_db->SetCalcFlowRes(false);
    m_db->SetAutoUnpeak(m_work->DoAutoUnpeak());
    m_db->GetTrimPartsList() = m_work->GetTrimPartsList();
}

void CImportQuillDatabase::ApplyLeaks()
{
    auto apply = [this](const QString& name) {
        CZoTrimMapSet* model = m_db->GetTrimSet(name);
        CZoTrimMapSet* work = m_work->GetTrimSet(name);
        if (!model || !work)
            return;
        // The leaks of a shell are replaced as a whole, so those missing from the import disappear
        // from the model. Clones are added because the working copy keeps its own.
        model->DeleteAllLeaks();
        for (int i = 0; i < work->GetLeakCount(); ++i)
            model->AddLeak(work->GetLeak(i)->Clone());
    };
    for (const QString& shell : m_shells.Names()) {
        apply(shell);
        const QString partner = UnlistedPartner(shell);
        if (!partner.isEmpty() && m_excludedShells.GetIndex(partner) < 0)
            apply(partner);
    }
}

// --- summary --------------------------------------------------------------------------------------

bool CImportQuillDatabase::WriteImportSummary()
{
    // Needs the working copy of the last import, whose trims are what gets summed up.
    if (!m_work || m_sourcePath.isEmpty())
        return false;
    const QString path = QFileInfo(m_sourcePath).absolutePath() + QStringLiteral("/quill_result.txt");
    // QSaveFile writes to a temporary file and replaces the old summary at commit, so a failed
    // write leaves the previous one intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "\t#Imported trim area.\r\n\t#Shell\tCavity\tTrim area (%)\tPlate area(%)\r\n";
    int marked = 0;
    for (const QString& shell : m_importedShells.Names()) {
        const CZoTrimMapSet* set = m_work->GetTrimSet(shell);
        if (!set)
            continue;
        for (int face = 0; face < 2; ++face) {
            const CZoTrimMap* map = set->GetTrimMap(face);
            double t = 0.0;
            for (int i = 0; i < map->GetTrimCount(); ++i) {
                const CZoTrim* trim = map->GetTrim(i);
                // A layered trim without thickness counts as bare plate, while one given by
                // spectra counts with its full area. Shares of 0.6 with thickness and 0.4 without
                // are reported as 60.0 and 40.0.
                if (!trim->IsLayered() || trim->GetThickness() > 0.0)
                    t += 100.0 * trim->GetAppliedArea();
            }
            // The margin of one percent absorbs rounding in the areas. Faces at 99.0 or less get a
            // star and are counted.
            const bool full = t > 99.0;
            marked += full ? 0 : 1;
            text += full ? "\t \t" : "\t*\t";
            text += QString::asprintf("%s\t%s\t%.1f\t%.1f\r\n", qUtf8Printable(shell), qUtf8Printable(map->GetCavity()),
                                      t, 100.0 - t)
                        .toUtf8();
        }
    }
    if (file.write(text) != text.size() || !file.commit())
        return false;
    // The user is pointed to the file when at least one face is marked; the result is true either
    // way.
    if (marked > 0)
        Message(QuillImportStr::MsgTrimAreaSummary, {QDir::toNativeSeparators(path)}, UI::kOk | UI::kIconInformation);
    return true;
}

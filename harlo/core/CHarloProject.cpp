/*
 * Implements the root element of a project tree: an ordered group of models, band ranges led by
 * the model at index 1, name lists that translate between models, and settings kept as keyed data
 * on the element itself. The group pointer and the band table pointer are only caches into that
 * tree. AttachModelGroup must therefore run after the tree was read, and RefreshFreqBands whenever
 * another model comes to stand at index 1. Index-based queries answer a missing model with null,
 * -1 or a default instead of failing. Serialize handles a short header and leaves the tree and the
 * settings to the base class.
 */
#include "core/CHarloProject.h"

#include "core/CHarloModelData.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"
#include "gfx/COctaveManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CHarloProject, CMElement)

namespace {

// One loader for the whole process, shared by all projects. While it is null, Serialize refuses
// projects with a schema below 3.
CHarloProject::OldFormatLoader g_oldLoader = nullptr;

int LowerKey(int kind)
{
    return IsStructuralKind(kind) ? HarloKey::StFreqLower : HarloKey::AcFreqLower;
}

int UpperKey(int kind)
{
    return IsStructuralKind(kind) ? HarloKey::StFreqUpper : HarloKey::AcFreqUpper;
}

/// The band a frequency snaps to; outside the table the nearest end band, -1 without bands.
int SnapToBand(double f, const COctaveManager* bands)
{
    const int i = FindNearestBand(f, bands);
    // With bands present, a negative index means the search matched none, and the side decides: if
    // the first of 20 centres is 100, an unmatched 40 gives 0 and an unmatched 9000 gives 19.
    if (i >= 0 || !bands || bands->GetFreqCount() == 0)
        return i;
    return f < bands->GetFreq(0) ? 0 : bands->GetFreqCount() - 1;
}

} // namespace

int GetProgressLevel(const IZoStdDataAccessor* element)
{
    return GetStdIntData(element, HarloKey::ProgressLevel, 0);
}

void SetProgressLevel(IZoStdDataAccessor* element, int level)
{
    SetStdIntData(level, element, HarloKey::ProgressLevel);
}

bool RaiseProgressLevel(IZoStdDataAccessor* element, int level)
{
    // An equal level counts as no change: at level 40, calls with 40 or 10 write nothing and
    // return false, so true tells the caller that the stored level really rose.
    if (level <= GetProgressLevel(element))
        return false;
    SetProgressLevel(element, level);
    return true;
}

CHarloProject::CHarloProject(bool build)
    : CMElement(QStringLiteral("Harlo Project"), nullptr, HarloType::Project)
{
    if (!build)
        return;
    RaiseProgressLevel(this, 10);
    m_pModelGroup = new CMElement(QStringLiteral("Model Data Group"), this, HarloType::ModelGroup);
    // The order is fixed. AddModel appends, so "Target" lands at index 0 with ID 1 and "Default"
    // at index 1 with ID 2, and the bands, the frequency ranges and the common names are all taken
    // from index 1.
    GetOrAddModel(QStringLiteral("Target"))->SetDisplayOrder(1);
    GetOrAddModel(QStringLiteral("Default"))->SetDisplayOrder(2);
    // Possible only now, because the band table comes from the model at index 1.
    RefreshFreqBands();
}

CHarloProject::~CHarloProject()
{
    // -1 lies outside the list kinds and so clears every list. The models can still be reached
    // here, since the base class is destroyed after this body.
    ClearNameLists(-1);
}

void CHarloProject::SetOldFormatLoader(OldFormatLoader loader)
{
    g_oldLoader = loader;
}

CHarloProject::OldFormatLoader CHarloProject::GetOldFormatLoader()
{
    return g_oldLoader;
}

void CHarloProject::AttachModelGroup()
{
    // Found by type, since reading a tree creates a new group element. This has to precede
    // RefreshFreqBands, which reaches the model through this pointer. Without a group the model
    // count is 0 and the bands become null.
    m_pModelGroup = FindOneChild(HarloType::ModelGroup);
    RefreshFreqBands();
}

// ---------------------------------------------------------------- models

int CHarloProject::GetModelCount() const
{
    return m_pModelGroup ? m_pModelGroup->GetChildCount() : 0;
}

CHarloModelData* CHarloProject::GetModel(int i) const
{
    // A child of another class also yields null although it still takes up an index, so loops up
    // to GetModelCount must test each result.
    if (!m_pModelGroup || i < 0 || i >= m_pModelGroup->GetChildCount())
        return nullptr;
    return DynamicDowncast<CHarloModelData>(m_pModelGroup->GetChild(i));
}

int CHarloProject::AddModel(CHarloModelData* model)
{
    if (!model)
        return -1;
    if (!m_pModelGroup)
        m_pModelGroup = new CMElement(QStringLiteral("Model Data Group"), this, HarloType::ModelGroup);
    // The highest ID plus one, not the count plus one, keeps IDs unique after deletions: models
    // with IDs 1, 2 and 5 give the new one 6. The ID of a deleted last model can be handed out
    // again.
    int highest = 0;
    for (int i = 0; i < GetModelCount(); ++i) {
        if (const CHarloModelData* m = GetModel(i))
            highest = std::max(highest, m->GetModelId());
    }
    model->SetModelId(highest + 1);
    m_pModelGroup->AddChild(model);
    RaiseProgressLevel(model, 40);
    return GetModelCount() - 1;
}

CHarloModelData* CHarloProject::GetOrAddModel(const QString& name)
{
    const int found = FindModel(name);
    if (found >= 0)
        return GetModel(found);
    auto* model = new CHarloModelData(name, nullptr, true);
    AddModel(model);
    // The name is set after AddModel because the fallback text needs the ID assigned there, for
    // example "Model ID#3". FindModel never matches a null name, so each call with one adds
    // another model.
    model->SetName(name.isNull() ? QStringLiteral("Model ID#%1").arg(model->GetModelId()) : name);
    return model;
}

void CHarloProject::DeleteModel(int i)
{
    if (i < 2 || i >= GetModelCount())
        return;
    // Later models move down one index while their IDs stay, so an index kept elsewhere may then
    // mean a different model. FindModelById still finds the right one.
    m_pModelGroup->DeleteChild(i, true);
}

int CHarloProject::FindModelById(int id) const
{
    for (int i = 0; i < GetModelCount(); ++i) {
        const CHarloModelData* m = GetModel(i);
        if (m && m->GetModelId() == id)
            return i;
    }
    return -1;
}

int CHarloProject::FindModel(const QString& name) const
{
    if (name.isNull())
        return -1;
    for (int i = 0; i < GetModelCount(); ++i) {
        if (m_pModelGroup->GetChild(i)->GetName() == name)
            return i;
    }
    return -1;
}

CHarloSystemGroup* CHarloProject::GetSystemGroup(int kind, int i) const
{
    const CHarloModelData* model = GetModel(i);
    return model ? model->GetSystemGroup(kind) : nullptr;
}

void CHarloProject::SwapModels(int a, int b)
{
    const int n = GetModelCount();
    if (a == b || a < 0 || b < 0 || a >= n || b >= n)
        return;
    std::vector<CMElement*> children;
    // Children are detached from the front without being deleted, then appended again in the new
    // order: swapping 1 and 3 in A B C D rebuilds the group as A D C B.
    while (m_pModelGroup->GetChildCount() > 0) {
        CMElement* child = m_pModelGroup->GetChild(0);
        m_pModelGroup->DeleteChild(0, false);
        children.push_back(child);
    }
    std::swap(children[size_t(a)], children[size_t(b)]);
    for (CMElement* child : children)
        m_pModelGroup->AddChild(child);
    CHarloModelData* ma = GetModel(a);
    CHarloModelData* mb = GetModel(b);
    // IDs and display orders moved along with their models, so they are exchanged back. If index 1
    // had ID 2 and index 3 had ID 4, the model now at index 1 receives ID 2.
    if (ma && mb) {
        const int id = ma->GetModelId();
        ma->SetModelId(mb->GetModelId());
        mb->SetModelId(id);
        const int order = ma->GetDisplayOrder();
        ma->SetDisplayOrder(mb->GetDisplayOrder());
        mb->SetDisplayOrder(order);
    }
    // Index 1 may hold another model now, and m_pBands would still point to the table of the
    // previous one.
    RefreshFreqBands();
}

// ---------------------------------------------------------------- frequency ranges

void CHarloProject::RefreshFreqBands()
{
    const CHarloModelData* m1 = GetModel(1);
    m_pBands = m1 ? m1->GetOctaveManager() : nullptr;
}

int CHarloProject::GetFreqRangeStart(int kind) const
{
    const CHarloModelData* m1 = GetModel(1);
    return m1 ? m1->GetFreqRangeStart(kind) : 0;
}

int CHarloProject::GetFreqRangeEnd(int kind) const
{
    const CHarloModelData* m1 = GetModel(1);
    return m1 ? m1->GetFreqRangeEnd(kind) : 999;
}

void CHarloProject::SetFreqRange(int kind, int first, int last)
{
    CHarloModelData* m1 = GetModel(1);
    if (!m1)
        return;
    // The indices count in the table of this model and must be stored first, because SyncFreqRange
    // reads them back from it.
    m1->SetFreqRange(kind, first, last);
    SyncFreqRange(kind);
}

void CHarloProject::SyncFreqRange(int kind)
{
    const CHarloModelData* m1 = GetModel(1);
    const COctaveManager* bands = m1 ? m1->GetOctaveManager() : nullptr;
    if (!bands || bands->GetFreqCount() == 0)
        return;
    // A range end beyond the last band (the default 999) stands for the last band.
    const int last = bands->GetFreqCount() - 1;
    // Band indices mean different frequencies in different tables, so the range is passed on as
    // centre frequencies. A range of 0 to 999 over 21 bands clamps to bands 0 and 20, and each
    // other model then looks up its own nearest indices for those two centres.
    const double f1 = bands->GetFreq(std::clamp(m1->GetFreqRangeStart(kind), 0, last));
    const double f2 = bands->GetFreq(std::clamp(m1->GetFreqRangeEnd(kind), 0, last));
    for (int i = 0; i < GetModelCount(); ++i) {
        CHarloModelData* m = GetModel(i);
        if (i == 1 || !m)
            continue;
        m->SetFreqRange(kind, m->GetNearestFreqIndex(f1), m->GetNearestFreqIndex(f2));
    }
}

double CHarloProject::GetFreqLower(int kind) const
{
    // Until a limit is stored, the range follows the current band table, or is 0.0 without one.
    const double def = m_pBands ? m_pBands->GetStartFreq() : 0.0;
    return GetStdDoubleData(this, LowerKey(kind), def);
}

double CHarloProject::GetFreqUpper(int kind) const
{
    const double def = m_pBands ? m_pBands->GetEndFreq() : 0.0;
    return GetStdDoubleData(this, UpperKey(kind), def);
}

void CHarloProject::SetFreqLimits(int kind, double f1, double f2)
{
    const int lo = SnapToBand(std::min(f1, f2), m_pBands);
    const int hi = SnapToBand(std::max(f1, f2), m_pBands);
    // Both ends are looked up before anything is written, so without bands the two stored limits
    // stay as they were and m_pBands is not dereferenced.
    if (lo < 0 || hi < 0)
        return;
    SetStdDoubleData(m_pBands->GetFreq(lo), this, LowerKey(kind));
    SetStdDoubleData(m_pBands->GetFreq(hi), this, UpperKey(kind));
}

int CHarloProject::GetFreqLowerIndex(int kind) const
{
    // Limits are stored as frequencies, so the index is searched anew in the current table. Unlike
    // SetFreqLimits, this has no fallback to an end band and passes a negative result on.
    return FindNearestBand(GetFreqLower(kind), m_pBands);
}

int CHarloProject::GetFreqUpperIndex(int kind) const
{
    return FindNearestBand(GetFreqUpper(kind), m_pBands);
}

// ---------------------------------------------------------------- name mapping

CZoStringList* CHarloProject::GetNameList(int kind, int i) const
{
    CHarloModelData* m = GetModel(i);
    return m ? m->GetNameList(kind) : nullptr;
}

void CHarloProject::ClearNameLists(int kind)
{
    for (int i = 0; i < GetModelCount(); ++i) {
        CHarloModelData* m = GetModel(i);
        if (!m)
            continue;
        if (kind < 0 || kind >= CHarloModelData::kNameListCount)
            m->ClearNameLists();
        else
            m->GetNameList(kind)->Clear();
    }
}

bool CHarloProject::MapName(QString& out, int i, int kind, const QString& name) const
{
    const CZoStringList* common = GetNameList(kind, 1);
    const CZoStringList* own = GetNameList(kind, i);
    if (!common || !own)
        return false;
    // The lists run in parallel and the position links them: a name at index 3 of the list of
    // model 1 maps to entry 3 of the same list of model i.
    const int at = common->GetIndex(name);
    if (at < 0)
        return false;
    // Assigned before the test, so an unmapped entry returns false and leaves out empty.
    out = own->GetAt(at);
    return !out.isEmpty();
}

// ---------------------------------------------------------------- keyed settings

int CHarloProject::GetSortMode() const { return GetStdIntData(this, HarloKey::SortMode, 0); }
void CHarloProject::SetSortMode(int v) { SetStdIntData(v, this, HarloKey::SortMode); }
int CHarloProject::GetCompareModel() const { return GetStdIntData(this, HarloKey::CompareModel, 0); }
void CHarloProject::SetCompareModel(int v) { SetStdIntData(v, this, HarloKey::CompareModel); }
double CHarloProject::GetErrorLimit() const { return GetStdDoubleData(this, HarloKey::ErrorLimit, 0.0); }
void CHarloProject::SetErrorLimit(double v) { SetStdDoubleData(v, this, HarloKey::ErrorLimit); }
int CHarloProject::GetManualScale() const { return GetStdIntData(this, HarloKey::ManualScale, 0); }
void CHarloProject::SetManualScale(int v) { SetStdIntData(v, this, HarloKey::ManualScale); }

void CHarloProject::GetScaleRange(double& min, double& max) const
{
    min = GetStdDoubleData(this, HarloKey::ScaleMin, 0.0);
    max = GetStdDoubleData(this, HarloKey::ScaleMax, 100.0);
}

void CHarloProject::SetScaleRange(double min, double max)
{
    SetStdDoubleData(min, this, HarloKey::ScaleMin);
    SetStdDoubleData(max, this, HarloKey::ScaleMax);
}

int CHarloProject::GetReferenceModel() const
{
    const int count = GetModelCount();
    const int v = GetStdIntData(this, HarloKey::ReferenceModel, 0);
    // The stored index can outlive its model: 5 with three models left reads as 2, while the
    // stored value stays 5. The test for an empty project is needed because std::clamp is
    // undefined when the upper bound is below the lower one.
    return count <= 0 ? 0 : std::clamp(v, 0, count - 1);
}

void CHarloProject::SetReferenceModel(int i)
{
    if (i >= 0 && i < GetModelCount())
        SetStdIntData(i, this, HarloKey::ReferenceModel);
}

int CHarloProject::GetLeftRightAveraging() const { return GetStdIntData(this, HarloKey::LeftRightAveraging, 0); }
void CHarloProject::SetLeftRightAveraging(int v) { SetStdIntData(v, this, HarloKey::LeftRightAveraging); }
// The default is -1 because 0 is already a valid cavity index.
int CHarloProject::GetTargetModel() const { return GetStdIntData(this, HarloKey::TargetModel, -1); }
void CHarloProject::SetTargetModel(int v) { SetStdIntData(v, this, HarloKey::TargetModel); }
int CHarloProject::GetHorizontalAxis() const { return GetStdIntData(this, HarloKey::HorizontalAxis, 0); }
void CHarloProject::SetHorizontalAxis(int v) { SetStdIntData(v, this, HarloKey::HorizontalAxis); }
int CHarloProject::GetShowErrorBars() const { return GetStdIntData(this, HarloKey::ShowErrorBars, 1); }
void CHarloProject::SetShowErrorBars(int v) { SetStdIntData(v, this, HarloKey::ShowErrorBars); }
double CHarloProject::GetThicknessStep() const { return GetStdDoubleData(this, HarloKey::ThicknessStep, 5.0); }
void CHarloProject::SetThicknessStep(double v) { SetStdDoubleData(v, this, HarloKey::ThicknessStep); }
int CHarloProject::GetFixColorRange() const { return GetStdIntData(this, HarloKey::FixColorRange, 0); }
void CHarloProject::SetFixColorRange(int v) { SetStdIntData(v, this, HarloKey::FixColorRange); }
int CHarloProject::GetColorRangeMin() const { return GetStdIntData(this, HarloKey::ColorRangeMin, 0); }
void CHarloProject::SetColorRangeMin(int v) { SetStdIntData(v, this, HarloKey::ColorRangeMin); }
int CHarloProject::GetColorRangeMax() const { return GetStdIntData(this, HarloKey::ColorRangeMax, 0); }
void CHarloProject::SetColorRangeMax(int v) { SetStdIntData(v, this, HarloKey::ColorRangeMax); }
int CHarloProject::GetMakeCorvelProject() const { return GetStdIntData(this, HarloKey::MakeCorvelProject, 0); }
void CHarloProject::SetMakeCorvelProject(int v) { SetStdIntData(v, this, HarloKey::MakeCorvelProject); }
int CHarloProject::GetCalcAllCavities() const { return GetStdIntData(this, HarloKey::CalcAllCavities, 1); }
void CHarloProject::SetCalcAllCavities(int v) { SetStdIntData(v, this, HarloKey::CalcAllCavities); }
int CHarloProject::GetModelSortMode() const { return GetStdIntData(this, HarloKey::ModelSortMode, 3); }
void CHarloProject::SetModelSortMode(int v) { SetStdIntData(v, this, HarloKey::ModelSortMode); }

// ---------------------------------------------------------------- archive

void CHarloProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The schema byte must come first, since reading picks the format by it. The two integers
        // fill reserved places that reading skips.
        ar << kSchema << int32_t(0) << int32_t(999);
        CMElement::Serialize(ar); // the keyed list travels with the element data
        return;
    }
    const uint8_t schema = ReadHarloSchemaByte(ar, kSchema, "CHarloProject");
    // Session state is not in the archive, so values from before the read must not remain.
    m_nCurrentSource = -1;
    m_aveFreqs.RemoveAll();
    if (schema < 3) {
        // The call below goes through the pointer unchecked and relies on Fail not returning.
        if (!g_oldLoader)
            ar.Fail(QStringLiteral("project of the old format (schema %1) cannot be read here").arg(schema));
        g_oldLoader(ar, *this, schema);
    } else {
        int32_t reserved = 0;
        // Both reserved integers go into the same variable and are dropped; they are read only to
        // bring the archive to the element data.
        ar >> reserved >> reserved;
        CMElement::Serialize(ar);
    }
    // Both formats have built the tree by now, so the cached pointers can be renewed.
    AttachModelGroup();
}

CArchive& operator>>(CArchive& ar, CHarloProject*& project)
{
    project = ar.ReadObjectAs<CHarloProject>(CClassAllowList{RUNTIME_CLASS(CHarloProject)});
    return ar;
}

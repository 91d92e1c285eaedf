/*
 * Edits the base plates of a model's shells on the working database of an edit session and writes
 * the changed ones back on OK. Selecting a row fills the field texts from the plate, and Apply
 * parses those texts into a plate for the shell and its symmetric partner. Spectra are edited in
 * place through the pointer from GetSpectrum, so NoteSpectrumEdits has to run afterwards to mark
 * and mirror them. OnOK compares the two databases shell by shell, matching by name, and updates
 * the model's database, cross-sections and materials. Rows are indexes into the working database.
 */
#include "modify/CDlgModifyShell.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoFunc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoTrimDatabase.h"

namespace {
using ENumber = CTrimEditSession::ENumber;

// Two present spectra are compared by value; if one is missing they are equal only when both are,
// so adding or removing a spectrum counts as a change.
bool SameSpectrum(const CZoFunc* a, const CZoFunc* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

/// The plate, its spectra and its area of a working set against the model's.
bool SameShell(const CZoTrimMapSet& work, const CZoTrimMapSet& model)
{
    const CZoTrimLayer* a = work.GetBaseLayer(0);
    const CZoTrimLayer* b = model.GetBaseLayer(0);
    // One missing plate is a difference, two missing plates are not. The values are read only when
    // both exist.
    if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b)))
        return false;
    return SameSpectrum(work.GetEFunc(), model.GetEFunc()) && SameSpectrum(work.GetLossFactorFunc(), model.GetLossFactorFunc());
}
} // namespace

CDlgModifyShell::CDlgModifyShell(int modelIndex)
    : m_session(modelIndex)
{
    if (const CHSEAOptions* options = RevoContext().GetActiveOptions())
        m_symmetric = options->m_symmetricCopy != 0;
    // Every field gets its key here because ShowPlate clears the texts by walking the map.
    for (int f : {kThickness, kDensity, kYoung, kPoisson, kLossFactor, kLossFactorMass})
        m_text[f].clear();
}

CDlgModifyShell::~CDlgModifyShell() = default;

QString CDlgModifyShell::FieldName(int field)
{
    switch (field) {
    case kThickness: return QStringLiteral("Thickness (mm)");
    case kDensity: return QStringLiteral("Density (kg/m^3)");
    case kYoung: return QStringLiteral("Young's modulus (Pa)");
    case kPoisson: return QStringLiteral("Poisson's ratio");
    case kLossFactor: return QStringLiteral("Loss factor");
    case kLossFactorMass: return QStringLiteral("Loss factor for mass");
    default: return QString();
    }
}

// Gives null without a working database or for a row outside 0 to count - 1, so the initial
// selection of -1 needs no test of its own in the callers.
CZoTrimMapSet* CDlgModifyShell::WorkingSet(int row) const
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    return work && row >= 0 && row < work->GetTrimSetCount() ? work->GetTrimSet(row) : nullptr;
}

// GetSymmetricSubsystem writes the mirrored name into its argument, hence the copy. A shell that
// mirrors onto itself has no partner, so an edit is not applied to it twice. Callers need a
// working database before they come here.
CZoTrimMapSet* CDlgModifyShell::EditablePartner(const QString& shell) const
{
    if (!m_symmetric)
        return nullptr;
    QString partner = shell;
    if (!CGfxUtil::GetSymmetricSubsystem(partner) || partner == shell)
        return nullptr;
    CZoTrimMapSet* set = m_session.GetWorkingDatabase()->GetTrimSet(partner);
    // A locked partner keeps its plate: the edit applies to the chosen shell only.
    return set && !set->IsLocked() ? set : nullptr;
}

CDlgModifyShell::ShellRow CDlgModifyShell::GetRow(int row) const
{
    ShellRow r;
    const CZoTrimMapSet* set = WorkingSet(row);
    if (!set)
        return r;
    r.name = set->GetName();
    r.locked = set->IsLocked();
    // A locked row keeps just its name and flag; the value texts stay empty.
    if (r.locked)
        return r;
    const CZoTrimLayer* plate = set->GetBaseLayer(0);
    double mass[2] = {0.0, 0.0};
    set->GetMass(mass);
    // Layers hold metres and the grid shows millimetres, so 0.0012 becomes 1.2. A shell without a
    // plate shows zero.
    r.thickness = CGfxUtil::GenFormat(plate ? plate->m_dThickness * 1000.0 : 0.0, 2);
    r.plateMass = CGfxUtil::GenFormat(mass[0], 2);
    r.totalMass = CGfxUtil::GenFormat(mass[1], 2);
    r.area = CNumberText::Significant(set->GetArea(), 3);
    r.perimeter = CGfxUtil::GenFormat(set->GetPerimeter(), 2);
    return r;
}

std::vector<CDlgModifyShell::ShellRow> CDlgModifyShell::GetRows() const
{
    std::vector<ShellRow> rows;
    const CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    for (int i = 0; work && i < work->GetTrimSetCount(); ++i)
        rows.push_back(GetRow(i));
    return rows;
}

// An invalid row leaves the earlier selection and its texts untouched.
bool CDlgModifyShell::SelectRow(int row)
{
    if (!WorkingSet(row))
        return false;
    m_selected = row;
    ShowPlate();
    return true;
}

QString CDlgModifyShell::GetSelectedShell() const
{
    const CZoTrimMapSet* set = WorkingSet(m_selected);
    return set ? set->GetName() : QString();
}

void CDlgModifyShell::ShowPlate()
{
    // Clearing comes first so that a locked shell, or one without a plate, does not keep showing
    // the previous shell's values.
    for (auto& [field, text] : m_text)
        text.clear();
    const CZoTrimMapSet* set = WorkingSet(m_selected);
    const CZoTrimLayer* plate = set && !set->IsLocked() ? set->GetBaseLayer(0) : nullptr;
    if (!plate)
        return;
    m_text[kThickness] = CGfxUtil::GenFormat(plate->m_dThickness * 1000.0, 2);
    m_text[kDensity] = CNumberText::Significant(plate->m_dDensity, 3);
    m_text[kPoisson] = CGfxUtil::GenFormat(plate->m_dPoisson, 2);
    // The number texts of every window: fixed figures, a power of ten only beyond their range
    // (a steel plate's modulus), not "1.00e-02" for a loss factor.
    m_text[kYoung] = CNumberText::Significant(plate->m_dE, 3);
    m_text[kLossFactor] = CNumberText::Significant(plate->m_dEta, 3);
    m_text[kLossFactorMass] = CNumberText::Significant(plate->m_dEtaMass, 3);
}

bool CDlgModifyShell::Apply()
{
    CZoTrimMapSet* set = WorkingSet(m_selected);
    if (!set || !CTrimEditSession::CheckEditable(set))
        return false;
    // All the texts are read and checked before the plate is touched, so a refused value leaves
    // the working copy as it was.
    std::map<int, double> v;
    for (int f : {kThickness, kDensity, kYoung, kPoisson, kLossFactor, kLossFactorMass}) {
        // A negative Poisson's ratio passes here because its own range is tested after the loop;
        // the loss factors may be zero.
        const ENumber rule = f == kThickness || f == kDensity || f == kYoung ? ENumber::Positive
                             : f == kPoisson                                 ? ENumber::Any
                                                                             : ENumber::NotNegative;
        if (!CTrimEditSession::ReadNumber(m_text[f], FieldName(f), rule, v[f]))
            return false;
    }
    // The shear modulus E / 2 (1 + nu) needs a ratio an isotropic solid can have.
    if (v[kPoisson] <= -1.0 || v[kPoisson] >= 0.5) {
        RevoContext().UserInteraction().ShowMessage(
            RevoModifyText(RevoModifyStr::MsgValueOutOfRange,
                           {FieldName(kPoisson), QStringLiteral("-1"), QStringLiteral("0.5")}),
            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return false;
    }
    // Starting from a copy of the present plate keeps the layer values that have no field in this
    // dialog.
    CZoTrimLayer plate = set->GetBaseLayer(0) ? *set->GetBaseLayer(0) : CZoTrimLayer(CZoTrimLayer::plate);
    plate.m_dThickness = v[kThickness] * 0.001;
    plate.m_dDensity = v[kDensity];
    plate.m_dE = v[kYoung];
    plate.m_dPoisson = v[kPoisson];
    plate.m_dEta = v[kLossFactor];
    plate.m_dEtaMass = v[kLossFactorMass];
    // For E = 2.1e11 Pa and a ratio of 0.3 this gives 2.1e11 * 0.5 / 1.3, about 8.08e10 Pa. The
    // range test above keeps the divisor above zero.
    plate.m_dG = v[kYoung] * 0.5 / (v[kPoisson] + 1.0);
    const CModelData& model = *m_session.GetModelData();
    set->SetBasePlateProps(model, &plate);
    if (CZoTrimMapSet* partner = EditablePartner(set->GetName()))
        partner->SetBasePlateProps(model, &plate);
    ShowPlate();
    return true;
}

// The result points into the working copy, so a table that edits it changes the copy directly.
CZoFunc* CDlgModifyShell::GetSpectrum(bool lossFactor) const
{
    CZoTrimMapSet* set = WorkingSet(m_selected);
    if (!set || !CTrimEditSession::CheckEditable(set))
        return nullptr;
    return lossFactor ? set->GetLossFactorFunc() : set->GetEFunc();
}

bool CDlgModifyShell::NoteSpectrumEdits()
{
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    CZoTrimDatabase* target = m_session.GetModelDatabase();
    if (!work || !target) // nothing to compare with once the model project went
        return false;
    // Plate values are left out on purpose of this test: a plate changed by Apply is not a
    // spectrum edit.
    const auto sameSpectra = [](const CZoTrimMapSet& a, const CZoTrimMapSet& b) {
        return SameSpectrum(a.GetEFunc(), b.GetEFunc()) && SameSpectrum(a.GetLossFactorFunc(), b.GetLossFactorFunc());
    };
    bool found = false;
    for (int i = 0; i < work->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = work->GetTrimSet(i);
        const CZoTrimMapSet* model = target->GetTrimSet(set->GetName());
        if (set->IsLocked() || !model || sameSpectra(*set, *model))
            continue;
        found = true;
        // The spectra belong to the whole set, so both of its faces are marked.
        set->SetModifiedFlag(1, 1);
        set->SetModifiedFlag(0, 1);
        CZoTrimMapSet* partner = EditablePartner(set->GetName());
        const CZoTrimMapSet* partnerModel = partner ? target->GetTrimSet(partner->GetName()) : nullptr;
        // Copies only onto a partner still equal to the model. If A was edited, B takes A's
        // spectra here; when the loop reaches B, A already differs from the model, so nothing is
        // copied back. If both were edited, each keeps its own.
        if (partner && partnerModel && sameSpectra(*partner, *partnerModel)) {
            partner->CopyEFunc(set->GetEFunc());
            partner->CopyLossFactorFunc(set->GetLossFactorFunc());
            partner->SetModifiedFlag(1, 1);
            partner->SetModifiedFlag(0, 1);
        }
    }
    return found;
}

bool CDlgModifyShell::IsOkEnabled() const
{
    return IsValid() && m_session.HasChanges();
}

// Goes from the shell to its cross-section and on to the material by name. A shell whose
// cross-section is neither a uniform nor a composite plate is left alone without a message.
void CDlgModifyShell::WritePlateToModel(const QString& shell, const CZoTrimLayer& plate) const
{
    CModelData* model = m_session.GetModelData();
    const auto* subsystem = dynamic_cast<const CModelShell*>(model->GetSubsystem(shell, 1, 0));
    CModelXSection* xsection = subsystem ? model->GetXSection(subsystem->GetXSection(), 0) : nullptr;
    QString material;
    if (auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(xsection)) {
        uniform->SetThickness(plate.m_dThickness);
        material = uniform->GetMaterial();
    } else if (auto* composite = dynamic_cast<CModelCompositPlateXSection*>(xsection)) {
        // In a composite plate, layer 0 stands for the base plate; the other layers are not
        // touched.
        CModelLayer* layer = composite->GetLayer(0);
        if (!layer)
            return;
        layer->SetThickness(plate.m_dThickness);
        material = layer->GetMaterial();
    } else {
        return;
    }
    // Only an isotropic solid takes the values; with another kind of material just the thickness
    // has been written.
    if (auto* solid = dynamic_cast<CModelIsotropicSolid*>(model->GetMaterial(material, 0))) {
        solid->SetDensity(plate.m_dDensity);
        solid->SetYoungsModulus(plate.m_dE);
        solid->SetShearModulus(plate.m_dE * 0.5 / (plate.m_dPoisson + 1.0));
        solid->SetLossFactor(plate.m_dEta);
        solid->SetLossFactorMass(plate.m_dEtaMass);
    }
}

bool CDlgModifyShell::OnOK()
{
    if (!IsOkEnabled())
        return false;
    CZoTrimDatabase* work = m_session.GetWorkingDatabase();
    CZoTrimDatabase* target = m_session.GetModelDatabase();
    // Only the shells whose plate or spectra differ go back; the rest of the model's database
    // (trims another dialog may have committed meanwhile) stays as it is.
    std::vector<std::pair<CZoTrimMapSet*, const CZoTrimMapSet*>> changed;
    // Collects the differing shells before writing any, so a locked shell in the model ends OK
    // while nothing has been changed yet.
    for (int i = 0; i < work->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = work->GetTrimSet(i);
        CZoTrimMapSet* model = target->GetTrimSet(set->GetName());
        if (!model || SameShell(*set, *model))
            continue;
        if (!CTrimEditSession::CheckEditable(model))
            return false;
        changed.emplace_back(model, set);
    }
    // Should the session report a difference that SameShell does not look at, OK writes nothing
    // and returns false.
    if (changed.empty())
        return false;
    const CModelData& geometry = *m_session.GetModelData();
    for (auto& [model, set] : changed) {
        const CZoTrimLayer* plate = set->GetBaseLayer(0);
        if (plate)
            model->SetBasePlateProps(geometry, plate);
        else {
            // There is no plate to write, but the spectra are still copied below, so both faces
            // are marked here.
            model->SetModifiedFlag(0, 1);
            model->SetModifiedFlag(1, 1);
        }
        model->CopyEFunc(set->GetEFunc());
        model->CopyLossFactorFunc(set->GetLossFactorFunc());
        if (plate)
            WritePlateToModel(model->GetName(), *plate);
    }
    const int index = m_session.GetModelIndex();
    // Comes after all the writes, so a recomputation offered next starts from the new plates and
    // spectra.
    RevoContext().SetModelModified(index, true);
    RevoContext().OfferRemerge(index);
    return true;
}

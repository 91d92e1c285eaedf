/*
 * Builds the result tree of one panel: its TL as a whole, without leaks and of the leaks, and
 * beneath them the plate, damping and trim contributions. Run takes the first figures and the
 * leaks from the panel's own model project. The others come from temporary copies, which
 * StripTrims reduces to the wanted layers before they are recalculated. Damping and IL are
 * differences between two such states, so the bare plate has to be ready before PartsOfSide. The
 * tree belongs to the item from the start of Run, so a run that fails leaves a partial one there.
 */
#include "analyses/CMirelPanelCalc.h"

#include "analyses/CMirelSubsystem.h"
#include "analyses/CMirelSystemValues.h"

#include "automation/CRevoModelProject.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"
#include "core/CMirelData.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "framework/CZoFuncDispatchCopy.h"

#include <cmath>

namespace {

constexpr double kNoData = -307.0;

bool IsData(double v)
{
    // The comparison is strict, so a band holding kNoData itself counts as empty.
    return v > kNoData;
}

} // namespace

// ---------------------------------------------------------------- work copies

class CMirelPanelCalc::WorkCopy {
public:
    WorkCopy(CMirelSubsystem& item, const QString& name) : m_item(item)
    {
        CRevoWrapper& revo = item.Revo().GetRevoWrapper(true, false);
        if (!revo.CopyModelProject(item.modelProjectIndex, name, false, false))
            return;
        // The copy is taken to be the last project in the list. The index is kept before the
        // project is fetched, so that a copy which cannot be fetched is still removed by the
        // destructor although IsValid says false.
        m_index = revo.GetModelProjectCount() - 1;
        if (!revo.GetModelProject(m_index, &project))
            return;
        m_ok = true;
    }
    ~WorkCopy()
    {
        // -1 means no copy was made, and index 0 is never removed. Since the index is a position
        // in the list, copies must not overlap in a way that shifts it; each method here holds one
        // copy at a time and drops it on return.
        if (m_index <= 0)
            return;
        // The destructor also runs while an abort or a server error unwinds the stack, where a
        // second exception leaving it would end the program.
        try {
            m_item.Revo().GetRevoWrapper(true, false).RemoveModelProject(m_index);
        } catch (const std::exception&) {
            // The process has ended; its copies went with it.
        }
    }
    bool IsValid() const { return m_ok; }

    /// Fills `trims` with the panel's trims of the copy; false when it has none.
    bool GetTrims(const QString& panel, CZoCOM_Trims* trims)
    {
        CRevoASEAData asea;
        if (!project.GetASEAData(&asea))
            return false;
        CZoCOM_TrimDB db;
        if (!asea.GetTrimDatabase(&db) || !db.HasDispatch())
            return false;
        return db.GetTrims(panel, trims);
    }
    void UpdateShellMass()
    {
        CRevoASEAData asea;
        if (project.GetASEAData(&asea))
            asea.UpdateShellMass();
    }

    CRevoModelProject project;

private:
    CMirelSubsystem& m_item;
    long m_index = -1;
    bool m_ok = false;
};

// ---------------------------------------------------------------- the classification

QString CMirelPanelCalc::LayerPartNumber(const QString& typeString)
{
    // Only the first line of the type string carries the number: "A1\r\nfoam" gives "A1". The
    // carriage return has to go as well, or the number would not equal any entry of the part
    // lists.
    QString first = typeString.section(QLatin1Char('\n'), 0, 0);
    first.remove(QLatin1Char('\r'));
    StripBracketTag(first);
    return first;
}

// Sorts a layer into 0 (delete), 1 (keep, and its trim covers the panel) or 2 (keep as part of the
// plate, without counting as cover). With allParts the plate list is not consulted. With an empty
// `part` and dropPlateParts set every layer gets 0, which is how the bare plate comes about.
int CMirelPanelCalc::ClassifyLayer(const QString& number, bool allParts, const QStringList& partNumbers,
                                   const QStringList& platePartNumbers, bool dropPlateParts, const QString& part)
{
    if (allParts)
        return partNumbers.contains(number) ? 1 : 0;
    if (!dropPlateParts && platePartNumbers.contains(number))
        return 2;
    if (!part.isEmpty() && part == number)
        return 1;
    return 0;
}

// ---------------------------------------------------------------- the panel

CMirelPanelCalc::CMirelPanelCalc(CMirelSubsystem& item, const MirelPanelInput& in)
    : m_item(item), m_in(in), m_name(item.GetName()), m_target(item.GetSideName(0))
{
}

CMirelPanelCalc::~CMirelPanelCalc() = default;

CMirelData* CMirelPanelCalc::NewChild(CMirelData* parent, const QString& name, int type, double value)
{
    auto* e = new CMirelData(name, type, parent);
    e->Init(m_in.bandCount, value);
    return e;
}

bool CMirelPanelCalc::Fail(const QString& message)
{
    HarloUser().ShowMessage(message);
    return false;
}

bool CMirelPanelCalc::CopyInto(CMirelData* e, const CDispatch& data)
{
    // Without a dispatch `e` stays as it was, so an element made with a starting value keeps it.
    if (!data.GetIDispatch())
        return false;
    if (!e->GetFunc())
        e->Init(m_in.bandCount, kNoData);
    return CZoFuncDispatchCopy::CopyDataFromIDispatch(*e->GetFunc(), data);
}

// Reads the panel as it stands in its own project, not a stripped copy. Run uses kind 0 for the
// whole panel, 1 for the panel without leaks and 2 for the leaks alone.
bool CMirelPanelCalc::PlateTL(CMirelData* e, int kind)
{
    CRevoModelProject project;
    if (!m_item.Revo().GetModelProject(&project, m_item.modelProjectIndex))
        return false;
    const CDispatch data = project.GetPlateTLData(m_name, m_target, short(m_in.mode), short(kind));
    if (!CopyInto(e, data))
        return Fail(QStringLiteral("Failed to calc. the subsystem TL(%1) [%2].").arg(kind).arg(m_name));
    e->m_mass = project.GetPlateMass(m_name);
    e->m_area = project.GetPlateArea(m_name);
    e->m_ratio = 1.0;
    return true;
}

bool CMirelPanelCalc::Run()
{
    m_item.Connect();
    m_item.result = std::make_unique<CMirelData>(m_name, 2, nullptr);
    CMirelData* panel = m_item.result.get();
    panel->Init(m_in.bandCount, kNoData);
    // The answer of checkAbort is not looked at, so it can stop the panel only by throwing. The
    // steps must agree with CMirelCalc::PanelSteps: seven calls here plus those in PartsOfSide, so
    // two sides with three parts in mode 1 make 7 + 6 + 6 = 19.
    auto step = [this] {
        if (m_in.step)
            m_in.step();
        if (m_in.checkAbort)
            m_in.checkAbort();
    };

    if (!PlateTL(panel, 0))
        return false;
    step();
    CMirelData* except = NewChild(panel, QStringLiteral("Except Leaks"), 3);
    if (!PlateTL(except, 1))
        return false;
    step();
    CMirelData* allLeaks = NewChild(panel, QStringLiteral("All Leaks"), 4);
    if (!PlateTL(allLeaks, 2))
        return false;
    // The conversion uses m_area while it is still the panel's area from PlateTL. Leaks later
    // replaces it with the sum of the leak areas, so this loop has to come first.
    allLeaks->m_mass = 0.0;
    allLeaks->m_ratio = 0.0;
    for (int i = 0; i < allLeaks->GetBandCount(); ++i)
        allLeaks->SetValue(i, CMirelSystemValues::LeakLevel(allLeaks->GetValue(i), allLeaks->m_area));
    step();

    // Three states of the plate follow, each with less on it: plate parts with damping, plate
    // parts alone, and at last the bare plate without either. Leaks are deleted in all three.
    CMirelData* pdm = NewChild(except, QStringLiteral("Plate & Damping Materials"), 5);
    if (!BasePlate(pdm, nullptr, false, false))
        return false;
    step();
    CMirelData* plate = NewChild(pdm, QStringLiteral("Plate"), 7);
    CMirelData* plateAc = m_in.mode == 1 ? NewChild(pdm, QStringLiteral("Plate"), 20, 0.0) : nullptr;
    if (!BasePlate(plate, plateAc, true, false))
        return false;

    CMirelData* damping = NewChild(pdm, QStringLiteral("Damping Materials"), 8);
    // Damping is what the plate loses when its damping layers go, so both levels must already be
    // there. The values are computed rather than copied from the server, so the band frequencies
    // have to be set by hand.
    for (int i = 0; i < m_in.bandCount; ++i) {
        damping->GetFunc()->DataIndex(i) = pdm->GetFreq(i);
        damping->SetValue(i, CMirelSystemValues::Difference(pdm->GetValue(i), plate->GetValue(i)));
    }
    damping->m_mass = pdm->m_mass - plate->m_mass;
    damping->m_area = DampingArea();
    damping->m_ratio = pdm->m_area > 0.0 ? damping->m_area / pdm->m_area : 0.0;
    // The panel's own hole area of all parts (its table entry 0), so that the SYSTEM's sum over
    // its panels counts each hole once.
    damping->m_holeArea = m_item.GetHoleArea(0);
    damping->m_holeRatio = pdm->m_area > 0.0 ? damping->m_holeArea / pdm->m_area : 0.0;
    step();

    if (!Leaks(allLeaks))
        return false;
    step();

    // The reference for every trim figure below. Parts also drops plate parts, damping and leaks,
    // so its difference from this element is due to the trims alone.
    CMirelData* bare = NewChild(pdm, QStringLiteral("Bare Plate"), 13);
    CMirelData* bareAc = m_in.mode == 1 ? NewChild(pdm, QStringLiteral("Bare Plate"), 21, 0.0) : nullptr;
    if (!BasePlate(bare, bareAc, true, true))
        return false;
    // A side without trims is no failure, so PartsOfSide has no result to check. Side 0 is the
    // target cavity, and the two sides get different element types.
    for (int side = 0; side < 2; ++side)
        PartsOfSide(side, except, bare, bareAc);
    step();
    return true;
}

void CMirelPanelCalc::PartsOfSide(int side, CMirelData* except, CMirelData* bare, CMirelData* bareAc)
{
    const QString cavity = m_item.GetSideName(side);
    // A side without a cavity name takes no progress steps either, which is why PanelSteps is
    // given the number of sides.
    if (cavity.isEmpty())
        return;
    const QString allName = QStringLiteral("All Trims [%1]").arg(cavity);
    const QString wcName = allName + QStringLiteral(" (w/o coverage effect)");

    // IL of all trims and of each part.
    auto all = std::make_unique<CMirelData>(allName, side == 0 ? 6 : 16, nullptr);
    all->Init(m_in.bandCount, kNoData);
    // The element joins the tree only once Parts has succeeded; until then the unique_ptr frees
    // it, also when an abort throws. A part that yields nothing on this side is left out in the
    // same way, but its step is still told.
    if (Parts(side, QString(), all.get(), bare)) {
        CMirelData* trims = all.release();
        except->AddChild(trims);
        for (int k = 0; k < m_in.partNumbers.size(); ++k) {
            auto part = std::make_unique<CMirelData>(
                QStringLiteral("[%1]%2").arg(m_in.partNumbers[k], m_in.partNames.value(k)), 10, nullptr);
            part->Init(m_in.bandCount, kNoData);
            if (Parts(side, m_in.partNumbers[k], part.get(), bare))
                trims->AddChild(part.release());
            if (m_in.step)
                m_in.step();
            if (m_in.checkAbort)
                m_in.checkAbort();
        }
        trims->SortByName();

        // Without the coverage effect: as if each trim covered the whole panel.
        auto* wc = static_cast<CMirelData*>(trims->Duplicate(except));
        wc->SetName(wcName);
        wc->SetID(side == 0 ? 14 : 18);
        // Mode 1 asks the model for the IL of each trim. In other modes the effect is worked out
        // backwards from the values with coverage that Duplicate brought along.
        if (m_in.mode == 1) {
            TrimIl(side, QString(), wc, bare);
            for (CMElement* c : wc->GetChildren()) {
                QString number;
                QString rest;
                // The children have been sorted by name, so their position no longer matches
                // partNumbers. The number is taken back out of the name instead: "[A1]Foam" gives
                // "A1".
                SplitBracketName(c->GetName(), number, rest);
                TrimIl(side, number, static_cast<CMirelData*>(c), bare);
            }
        } else {
            auto undo = [bare](CMirelData* e) {
                const double c = e->m_ratio;
                // A ratio of 0 would divide by zero, and one above 1 would make the uncovered
                // share negative. Such elements keep their values with coverage.
                if (!(c > 0.0 && c <= 1.0))
                    return;
                for (int i = 0; i < e->GetBandCount(); ++i) {
                    const double a = e->GetValue(i);
                    const double b = bare->GetValue(i);
                    if (!IsData(a) || !IsData(b)) {
                        e->SetValue(i, kNoData);
                        continue;
                    }
                    // The panel lets through c times the covered share plus (1 - c) times the bare
                    // share, and this solves for the covered one. With c = 0.5, bare TL 20 and IL
                    // 2 it is (0.00631 - 0.005) / 0.5 = 0.00262, or 25.8 dB, hence an IL of 5.8.
                    // With IL 4 the bracket is negative, no logarithm exists, and the band gets
                    // kNoData.
                    const double t = (std::pow(10.0, -(a + b) / 10.0) - (1.0 - c) * std::pow(10.0, -b / 10.0)) / c;
                    // A covered share that lets more through than the bare plate has no IL to show.
                    e->SetValue(i, t > 0.0 ? -10.0 * std::log10(t) - b : kNoData);
                }
            };
            undo(wc);
            for (CMElement* c : wc->GetChildren())
                undo(static_cast<CMirelData*>(c));
        }
        wc->SortByName();
    } else {
        // No trim covers this side: its parts have nothing to take away. The bar still goes on
        // by the steps counted for them, so that it ends full.
        for (int k = 0; k < m_in.partNumbers.size(); ++k) {
            if (m_in.step)
                m_in.step();
        }
        if (m_in.checkAbort)
            m_in.checkAbort();
    }

    if (m_in.mode != 1 || !bareAc)
        return;
    // Absorption of all trims and of each part.
    CMirelData* ac = NewChild(except, allName, side == 0 ? 11 : 17, 0.0);
    // Unlike the IL, the element for all trims is in the tree before the result is known. When
    // nothing covers this side it stays there with its zeros.
    AbsorptionParts(side, QString(), ac, bareAc);
    for (int k = 0; k < m_in.partNumbers.size(); ++k) {
        auto part = std::make_unique<CMirelData>(
            QStringLiteral("[%1]%2").arg(m_in.partNumbers[k], m_in.partNames.value(k)), 12, nullptr);
        part->Init(m_in.bandCount, 0.0);
        if (AbsorptionParts(side, m_in.partNumbers[k], part.get(), bareAc))
            ac->AddChild(part.release());
        if (m_in.step)
            m_in.step();
        if (m_in.checkAbort)
            m_in.checkAbort();
    }
    ac->SortByName();
    auto* acWc = static_cast<CMirelData*>(ac->Duplicate(except));
    acWc->SetName(wcName);
    acWc->SetID(side == 0 ? 15 : 19);
    auto undo = [bareAc](CMirelData* e) {
        const double c = e->m_ratio;
        if (!(c > 0.0 && c <= 1.0))
            return;
        // Absorption mixes linearly by area, so no powers of ten are needed. A panel value of 0.3
        // with c = 0.5 over a bare plate of 0.1 gives (0.3 - 0.05) / 0.5 = 0.5 for the covered
        // share.
        for (int i = 0; i < e->GetBandCount(); ++i)
            e->SetValue(i, (e->GetValue(i) - (1.0 - c) * bareAc->GetValue(i)) / c);
    };
    undo(acWc);
    for (CMElement* c : acWc->GetChildren())
        undo(static_cast<CMirelData*>(c));
    acWc->SortByName();
}

// Works on the panel's own project, because the stripped copies have lost the damping layers or
// the trims that carry them. Whatever cannot be had gives an area of 0.
double CMirelPanelCalc::DampingArea()
{
    CRevoModelProject project;
    if (!m_item.Revo().GetModelProject(&project, m_item.modelProjectIndex))
        return 0.0;
    CRevoASEAData asea;
    CZoCOM_TrimDB db;
    CZoCOM_Trims trims;
    if (!project.GetASEAData(&asea) || !asea.GetTrimDatabase(&db) || !db.HasDispatch() || !db.GetTrims(m_name, &trims))
        return 0.0;
    CZoCOM_TrimFace face;
    if (!trims.GetTrimFace(0, &face))
        return 0.0;
    const double s = trims.GetShellArea();
    // Trim areas are fractions of the shell area. Damping on the shell itself counts only where
    // face 0 has no trim; damping under a trim counts with that trim. For a shell of 2.0 with 0.4
    // trimmed, the shell's damping gives 0.6 x 2.0 = 1.2, and a damped trim of 0.3 adds 0.6, in
    // all 1.8.
    double area = 0.0;
    if (trims.GetDampingLayerCount() > 0)
        area = (1.0 - face.GetTotalTrimArea()) * s;
    for (long t = 0; t < face.GetTrimCount(); ++t) {
        CZoCOM_Trim trim;
        if (face.GetTrim(t, &trim) && trim.GetDampingLayerCount() > 0)
            area += trim.GetAppliedArea() * s;
    }
    return area;
}

bool CMirelPanelCalc::Leaks(CMirelData* allLeaks)
{
    CRevoModelProject project;
    if (!m_item.Revo().GetModelProject(&project, m_item.modelProjectIndex))
        return false;
    CRevoASEAData asea;
    CZoCOM_TrimDB db;
    CZoCOM_Trims trims;
    if (!project.GetASEAData(&asea) || !asea.GetTrimDatabase(&db) || !db.HasDispatch() || !db.GetTrims(m_name, &trims))
        return false;
    double total = 0.0;
    for (long i = 0; i < trims.GetLeakCount(); ++i) {
        CZoCOM_Leak leak;
        if (!trims.GetLeak(i, &leak))
            continue;
        const QString name = leak.GetName();
        // Leaks are told apart by name, and the TL below is asked for by name too. A second leak
        // of the same name gets no element and its area does not enter the total.
        if (allLeaks->FindOneChild(name))
            continue;
        CMirelData* e = NewChild(allLeaks, name, 9);
        e->m_area = leak.GetArea();
        total += e->m_area;
    }
    allLeaks->m_area = total;
    // Each leak's level refers to the panel's area, as the sum in Run does, and not to the leak's
    // own, so the levels share one reference.
    const double s = project.GetPlateArea(m_name);
    for (CMElement* c : allLeaks->GetChildren()) {
        auto* e = static_cast<CMirelData*>(c);
        const CDispatch data = project.GetLeakTLData(m_name, m_target, e->GetName(), short(m_in.mode));
        // One leak without data fails the whole panel, after its message.
        if (!CopyInto(e, data))
            return Fail(QStringLiteral("Failed to calc. the leak TL [%1<%2>].").arg(m_name, e->GetName()));
        for (int i = 0; i < e->GetBandCount(); ++i)
            e->SetValue(i, CMirelSystemValues::LeakLevel(e->GetValue(i), s));
    }
    allLeaks->SortByName();
    return true;
}

// ---------------------------------------------------------------- stripped copies

namespace {

/// The stripping of a work copy's panel; returns the covered area (shell area x the applied
/// areas of the trims that kept a covering layer).
double StripTrims(CZoCOM_Trims& trims, const QString& cavity, const QString& part, bool removeLeaks,
                  bool removeDamping, bool allParts, bool dropPlateParts, const MirelPanelInput& in,
                  std::vector<TAG_TDISTVALUE>* thickness)
{
    // With a cavity given, only the trims facing it count and the opposite face is emptied;
    // without one both faces are treated alike. The returned area is in the units of the shell
    // area, and 0 tells the caller that nothing wanted was found.
    if (removeLeaks)
        trims.DeleteAllLeaks();
    CZoCOM_TrimFace faces[2];
    bool has[2] = {trims.GetTrimFace(0, &faces[0]), trims.GetTrimFace(1, &faces[1])};
    auto clearFace = [](CZoCOM_TrimFace& face) {
        // Only the layers go; the trims stay in the face. Having no layer left, they cannot count
        // as covering below, so the opposite side adds nothing to the area.
        for (long t = face.GetTrimCount() - 1; t >= 0; --t) {
            CZoCOM_Trim trim;
            if (face.GetTrim(t, &trim))
                trim.DeleteAllLayers();
        }
    };
    if (!cavity.isEmpty()) {
        // Emptying needs both faces, and one of them must belong to the cavity. If neither does,
        // both keep their trims, and no thickness is noted because no face is a sideFace.
        if (has[0] && faces[0].GetCavity() == cavity && has[1])
            clearFace(faces[1]);
        else if (has[1] && faces[1].GetCavity() == cavity && has[0])
            clearFace(faces[0]);
    }
    const double shell = trims.GetShellArea();
    double applied = 0.0;
    for (int f = 0; f < 2; ++f) {
        if (!has[f])
            continue;
        const bool sideFace = !cavity.isEmpty() && faces[f].GetCavity() == cavity;
        for (long t = faces[f].GetTrimCount() - 1; t >= 0; --t) {
            CZoCOM_Trim trim;
            if (!faces[f].GetTrim(t, &trim))
                continue;
            bool covering = false;
            double partThickness = 0.0;
            // Walks from the last layer to the first, so that deleting one does not move those
            // still to be visited. The damping loops below do the same.
            for (long l = trim.GetLayerCount() - 1; l >= 0; --l) {
                CZoCOM_TrimLayer layer;
                if (!trim.GetLayer(l, &layer))
                    continue;
                const QString number = CMirelPanelCalc::LayerPartNumber(layer.GetTypeString());
                const int cls = CMirelPanelCalc::ClassifyLayer(number, allParts, in.partNumbers,
                                                               in.platePartNumbers, dropPlateParts, part);
                if (cls == 0) {
                    trim.DeleteLayer(l);
                    continue;
                }
                // Plate layers (class 2) stay without making the trim a covering one. Several
                // layers of the wanted part add up in thickness, 5 and 10 to 15, while the trim's
                // area still counts once.
                if (cls == 1) {
                    covering = true;
                    if (!part.isEmpty() && number == part)
                        partThickness += layer.GetThickness();
                }
            }
            if (removeDamping) {
                for (long d = trim.GetDampingLayerCount() - 1; d >= 0; --d)
                    trim.DeleteDampingLayer(d);
            }
            // For a shell of 2.0, covering trims with applied areas 0.3 and 0.2 give 0.5 x 2.0 =
            // 1.0. A trim that lost its wanted layers adds nothing.
            const double a = trim.GetAppliedArea();
            if (covering)
                applied += a;
            if (thickness && sideFace && partThickness > 0.0)
                thickness->push_back({partThickness, a * shell});
        }
    }
    // The shell keeps a damping list of its own, apart from those of the trims, so both have to be
    // emptied.
    if (removeDamping) {
        for (long d = trims.GetDampingLayerCount() - 1; d >= 0; --d)
            trims.DeleteDampingLayer(d);
    }
    return shell * applied;
}

} // namespace

bool CMirelPanelCalc::BasePlate(CMirelData* e, CMirelData* e2, bool removeDamping, bool dropPlateParts)
{
    WorkCopy copy(m_item, QStringLiteral("BasePlateCalc"));
    CZoCOM_Trims trims;
    if (!copy.IsValid())
        return false;
    // A panel without trims is no failure: there is nothing to strip and it is calculated as it
    // is.
    if (copy.GetTrims(m_name, &trims))
        StripTrims(trims, QString(), QString(), true, removeDamping, false, dropPlateParts, m_in, nullptr);
    // The order matters here and in the methods below: strip, bring the shell mass up to date,
    // recalculate the panel, and only then read TL, absorption and mass. Read earlier, the figures
    // would not belong to the stripped state.
    copy.UpdateShellMass();
    if (!copy.project.Update3ElementsClfs(m_name, short(m_in.mode)))
        return false;
    CopyInto(e, copy.project.GetPlateTLData(m_name, m_target, short(m_in.mode), 1));
    e->m_mass = copy.project.GetPlateMass(m_name);
    e->m_area = copy.project.GetPlateArea(m_name);
    e->m_ratio = 1.0;
    if (e2) {
        CopyInto(e2, copy.project.GetPlateACData(m_name, m_target, short(m_in.mode)));
        e2->m_mass = e->m_mass;
        e2->m_area = e->m_area;
        e2->m_ratio = 1.0;
    }
    return true;
}

// An empty `part` means all trim parts together. False says that `e` is not to be used: no copy or
// trims, nothing covering this side, or a calculation that failed. The caller then leaves the
// element out without a message.
bool CMirelPanelCalc::Parts(int side, const QString& part, CMirelData* e, const CMirelData* bare)
{
    const QString cavity = m_item.GetSideName(side);
    WorkCopy copy(m_item, QStringLiteral("PartsCalc"));
    CZoCOM_Trims trims;
    if (!copy.IsValid() || !copy.GetTrims(m_name, &trims))
        return false;
    std::vector<TAG_TDISTVALUE> thickness;
    const double covered = StripTrims(trims, cavity, part, true, true, part.isEmpty(), true, m_in, &thickness);
    if (covered <= 0.0)
        return false;
    copy.UpdateShellMass();
    if (!copy.project.Update3ElementsClfs(m_name, short(m_in.mode)))
        return false;
    // `e` first holds the TL of the stripped panel seen from this side's cavity; the loop below
    // turns it in place into the difference from the bare plate.
    if (!CopyInto(e, copy.project.GetPlateTLData(m_name, cavity, short(m_in.mode), 1)))
        return false;
    e->m_area = covered;
    e->m_mass = copy.project.GetPlateMass(m_name) - bare->m_mass;
    // The share of the panel that is covered, on which the removal of the coverage effect rests:
    // 1.0 covered of 2.0 gives 0.5.
    e->m_ratio = bare->m_area > 0.0 ? covered / bare->m_area : 0.0;
    for (int i = 0; i < e->GetBandCount(); ++i)
        e->SetValue(i, CMirelSystemValues::Difference(e->GetValue(i), bare->GetValue(i)));
    e->m_thickness.clear();
    e->m_holeRatio = 0.0;
    if (!part.isEmpty()) {
        e->m_thickness = std::move(thickness);
        // Entry 0 of the hole table is for all parts, so the part at index 2 is found at entry 3.
        // The element for all trims gets no hole area here, only a ratio of 0.
        e->m_holeArea = m_item.GetHoleArea(int(m_in.partNumbers.indexOf(part)) + 1);
        e->m_holeRatio = bare->m_area > 0.0 ? e->m_holeArea / bare->m_area : 0.0;
    }
    return true;
}

// Takes the same path as Parts, but the absorption is kept as the panel's own value. Only the mass
// is taken relative to the bare plate.
bool CMirelPanelCalc::AbsorptionParts(int side, const QString& part, CMirelData* e, const CMirelData* bare)
{
    const QString cavity = m_item.GetSideName(side);
    WorkCopy copy(m_item, QStringLiteral("PartsCalc"));
    CZoCOM_Trims trims;
    if (!copy.IsValid() || !copy.GetTrims(m_name, &trims))
        return false;
    const double covered = StripTrims(trims, cavity, part, true, true, part.isEmpty(), true, m_in, nullptr);
    if (covered <= 0.0)
        return false;
    copy.UpdateShellMass();
    if (!copy.project.Update3ElementsClfs(m_name, short(m_in.mode)))
        return false;
    const long f = trims.FindTrimFace(cavity);
    CZoCOM_TrimFace face;
    if (f >= 0 && trims.GetTrimFace(f, &face)) {
        bool anyLayer = false;
        for (long t = 0; t < face.GetTrimCount() && !anyLayer; ++t) {
            CZoCOM_Trim trim;
            anyLayer = face.GetTrim(t, &trim) && trim.GetLayerCount() > 0;
        }
        // A face that was found must still have a trim with a layer, since covered is summed over
        // both faces.
        if (!anyLayer)
            return false;
    }
    if (!CopyInto(e, copy.project.GetPlateACData(m_name, cavity, short(m_in.mode))))
        return false;
    e->m_area = covered;
    e->m_mass = copy.project.GetPlateMass(m_name) - bare->m_mass;
    e->m_ratio = bare->m_area > 0.0 ? covered / bare->m_area : 0.0;
    e->m_holeRatio = 0.0;
    if (!part.isEmpty()) {
        e->m_holeArea = m_item.GetHoleArea(int(m_in.partNumbers.indexOf(part)) + 1);
        e->m_holeRatio = bare->m_area > 0.0 ? e->m_holeArea / bare->m_area : 0.0;
    }
    return true;
}

void CMirelPanelCalc::TrimIl(int side, const QString& part, CMirelData* e, const CMirelData* bare)
{
    for (int i = 0; i < e->GetBandCount() && i < bare->GetBandCount(); ++i) {
        // The values are computed band by band further down, so the frequencies are taken from the
        // bare plate.
        e->GetFunc()->DataIndex(i) = bare->GetFreq(i);
        e->SetValue(i, bare->GetValue(i));
    }
    const QString cavity = m_item.GetSideName(side);
    WorkCopy copy(m_item, QStringLiteral("PartsCalc"));
    CZoCOM_Trims trims;
    if (!copy.IsValid() || !copy.GetTrims(m_name, &trims))
        return;
    const double covered = StripTrims(trims, cavity, part, true, true, part.isEmpty(), true, m_in, nullptr);
    if (covered <= 0.0)
        return;
    copy.UpdateShellMass();
    if (!copy.project.Update3ElementsClfs(m_name, short(m_in.mode)))
        return;
    e->m_mass = copy.project.GetPlateMass(m_name) - bare->m_mass;
    e->m_area = covered;
    // The ratio still tells the real coverage, although the values set below are free of it.
    e->m_ratio = bare->m_area > 0.0 ? covered / bare->m_area : 0.0;
    std::vector<double> sum(size_t(e->GetBandCount()), 0.0);
    const long f = trims.FindTrimFace(cavity);
    CZoCOM_TrimFace face;
    const double shell = trims.GetShellArea();
    if (f >= 0 && trims.GetTrimFace(f, &face)) {
        for (long t = 0; t < face.GetTrimCount(); ++t) {
            CZoCOM_Trim trim;
            // Trims that lost all their layers are not part of covered either, so leaving them out
            // keeps the weights in proportion.
            if (!face.GetTrim(t, &trim) || trim.GetLayerCount() == 0)
                continue;
            // Weights are shares of the covered area, not of the panel, so the bare remainder does
            // not enter. For a shell of 2.0 and covered 1.0, trims of 0.3 and 0.2 weigh 0.6 and
            // 0.4. With ILs of 10 and 20 dB the sum is 0.06 + 0.004 = 0.064, which is 11.9 dB.
            const double w = trim.GetAppliedArea() * shell / covered;
            for (int i = 0; i < e->GetBandCount(); ++i)
                sum[size_t(i)] += w * std::pow(10.0, -trim.GetIL(i) / 10.0);
        }
    }
    // A sum of 0 means no trim contributed; it becomes 0 dB, as its logarithm does not exist.
    for (int i = 0; i < e->GetBandCount(); ++i)
        e->SetValue(i, sum[size_t(i)] > 0.0 ? -10.0 * std::log10(sum[size_t(i)]) : 0.0);
}

// make-sample-document: the model program's document of the sample car.
//   make-sample-document <examples folder>
// Reads <folder>/sample-car.ntf (with its .dat beside it) as the base model, gives it hybrid data
// and the first subsystem as input subsystem, gives its trim database the car's sheet-metal parts
// and trim parts (what an import from the post-processor would bring: the model files hold no
// parts), adds two modified copies with hybrid data of their own whose trims change what the
// calculations read (Modified 1: the dash insulator covers half of the upper dash; Modified 2: the
// floor trims under the front seats cover half of the floor), gives the base model what a test
// of the car would have measured (total DLFs, energy ratios to the cabin and their coherence),
// and saves <folder>/sample-car.revo with the cavity functions that the contribution views read.
// Then writes the flat-sample rig's document <folder>/jolt/Jolt_BASE.revo from the model files
// beside it (Jolt_BASE.ntf and .dat): the base model alone, updated, on which the design program
// imports each flat-sample case.

#include "shell/CHybridBuildModelServices.h"
#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"


#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoUserInteraction.h"
#include "modify/CDlgModifyLayer.h"
#include "modify/CRevoModifyCalculators.h"

#include "element/CZoUnfixMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "settings/CSettingsStore.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

/// Says every message on the error stream and answers as a careful user would.
class ConsoleUserInteraction : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        std::fprintf(stderr, "make-sample-document: %s\n", qPrintable(text));
        return CHeadlessUserInteraction::ShowMessage(text, flags);
    }
};

class ConsoleHost : public IRevoDocHost {
public:
    IRevoUserInteraction& UserInteraction() override { return m_ui; }

private:
    ConsoleUserInteraction m_ui;
};

/// A trim part: the layers of one material and thickness in the treatments of the sample model.
struct SampleTrimPart {
    int number;
    const char* name;
    const char* material;
    double thickness; // m
};

// The treatments' layers (Carpet, Dash insulator, Headliner) and the bitumen sheets bonded to
// the damped floor and dash plates. The headliner's air gap is no part.
const SampleTrimPart kTrimParts[] = {
    {101, "Carpet decoupler", "PU foam", 0.015},
    {102, "Carpet heavy layer", "Heavy layer", 0.002},
    {103, "Carpet pile", "Felt", 0.006},
    {201, "Dash insulator foam", "PU foam", 0.020},
    {202, "Dash insulator heavy layer", "Heavy layer", 0.003},
    {301, "Headliner board", "Felt", 0.008},
    {401, "Floor damping sheet", "Bitumen", 0.0025},
    {402, "Dash damping sheet", "Bitumen", 0.003},
};

/// A sheet-metal part: its shells, the cavity it belongs to, the cavities its surfaces face and
/// every cavity it touches.
struct SampleSheetMetal {
    int number;
    const char* name;
    const char* cavity;
    QStringList plates;
    QStringList surfaceCavities;
    QStringList cavities;
};

QList<SampleSheetMetal> SampleSheetMetals()
{
    return {
        {10, "Dash", "Cabin front", {"Dash upper", "Dash lower-L", "Dash lower-R"},
         {"Cabin front", "Footwell front-C-L", "Footwell front-C-R"},
         {"Cabin front", "Footwell front-C-L", "Footwell front-C-R", "Engine bay"}},
        {20, "Front floor", "Cabin front", {"Floor front-L", "Floor front-R", "Tunnel", "Floor seat-L", "Floor seat-R"},
         {"Footwell front-C-L", "Footwell front-C-R", "Cabin front"},
         {"Footwell front-C-L", "Footwell front-C-R", "Cabin front", "Underbody"}},
        {30, "Rear floor", "Cabin rear", {"Floor rear-L", "Floor rear-R", "Rear seat pan"},
         {"Footwell rear-C-L", "Footwell rear-C-R", "Cabin rear"},
         {"Footwell rear-C-L", "Footwell rear-C-R", "Cabin rear", "Underbody"}},
        {40, "Roof", "Cabin front", {"Roof front", "Roof rear"}, {"Cabin front", "Cabin rear"},
         {"Cabin front", "Cabin rear", "Exterior roof"}},
        {50, "Front doors", "Cabin front", {"Door front-L", "Door front-R", "Door glass front-L", "Door glass front-R"},
         {"Cabin front"}, {"Cabin front", "Exterior side-L", "Exterior side-R"}},
        {60, "Trunk", "Trunk", {"Trunk floor", "Spare wheel well", "Trunk lid", "Rear panel"}, {"Trunk"},
         {"Trunk", "Underbody", "Exterior rear"}},
    };
}

/// The long names of the sample's layer materials, as a layer database lists them.
struct SampleMaterial {
    const char* material;
    const char* longName;
};
const SampleMaterial kMaterials[] = {
    {"PU foam", "Polyurethane foam"},
    {"Heavy layer", "EPDM heavy layer"},
    {"Felt", "Cotton felt"},
    {"Bitumen", "Bitumen sheet"},
};

/// Gives a layer the identity text of its trim part when it is one, as an import of the
/// vehicle's trims writes it: the part's number and name, the material (the model's material
/// name, kept from the model), the layer's type and the material's long name with its density.
/// The design program's part records are made from these lines.
void NameLayer(CZoTrimLayer& layer)
{
    for (const SampleTrimPart& part : kTrimParts) {
        if (layer.GetNameLine(2) == QLatin1String(part.material) && std::abs(layer.m_dThickness - part.thickness) < 1e-9) {
            layer.SetNameLine(0, QString::number(part.number));
            layer.SetNameLine(1, QString::fromLatin1(part.name));
            layer.SetNameLine(3, CDlgModifyLayer::TypeName(layer.GetType()));
            for (const SampleMaterial& m : kMaterials) {
                if (QLatin1String(m.material) == QLatin1String(part.material))
                    layer.SetNameLine(4, QStringLiteral("%1, %2 kg/m3").arg(QLatin1String(m.longName)).arg(layer.m_dDensity, 0, 'f', 0));
            }
            return;
        }
    }
}

/// The parts of the sample in the base model's trim database; false when a shell is missing.
bool AddSampleParts(CZoTrimDatabase& db, QString& missing)
{
    for (const SampleSheetMetal& s : SampleSheetMetals()) {
        for (const QString& plate : s.plates) {
            if (!db.GetTrimSet(plate)) {
                missing = plate;
                return false;
            }
        }
        auto* metal = new CZoSheetMetal;
        metal->SetPartNo(s.number);
        metal->SetPartName(QString::fromLatin1(s.name));
        metal->SetCavity(QString::fromLatin1(s.cavity));
        metal->SetPlateList(s.plates);
        metal->SetSufaceCavityList(s.surfaceCavities);
        metal->SetCavityList(s.cavities);
        db.AddSheetMetal(metal);
    }
    for (const SampleTrimPart& part : kTrimParts) {
        CZoTrimPartsList& parts = db.GetTrimPartsList();
        parts.GetTrimPart(parts.AddPart(part.number, QString::fromLatin1(part.name)))
            ->AddMaterial(QString::fromLatin1(part.material));
    }
    for (int i = 0; i < db.GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = db.GetTrimSet(i);
        for (const auto& layer : set->GetBaseLayers())
            NameLayer(*layer);
        for (int face = 0; face < 2; ++face) {
            const CZoTrimMap* map = set->GetTrimMap(face);
            for (int t = 0; map && t < map->GetTrimCount(); ++t) {
                for (const auto& layer : map->GetTrim(t)->GetLayers())
                    NameLayer(*layer);
                for (const auto& layer : map->GetTrim(t)->GetBaseLayers())
                    NameLayer(*layer);
            }
        }
    }
    return true;
}

/// The shells whose trims each modified copy halves.
const QStringList kHalvedTrims[] = {
    {QStringLiteral("Dash upper")},
    {QStringLiteral("Floor seat-L"), QStringLiteral("Floor seat-R")},
};

/// Halves the share of every trim on the shells' trim sets; false when a set is missing or holds
/// no trim.
bool HalveTrims(CZoTrimDatabase& db, const QStringList& shells)
{
    for (const QString& shell : shells) {
        CZoTrimMapSet* set = db.GetTrimSet(shell);
        int halved = 0;
        for (int face = 0; set && face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            for (int t = 0; map && t < map->GetTrimCount(); ++t)
                halved += map->SetAppliedArea(t, 0.5 * map->GetTrim(t)->GetAppliedArea()) ? 1 : 0;
        }
        if (halved == 0)
            return false;
    }
    return true;
}

// What a test of the car brought to the base model: total DLFs of the cabin's cavities, of the
// engine bay and of the panels of the structural SYSTEMs (decay rates), and energy ratios with
// their coherence from the engine bay, the road side and the two shaken panels to the cabin's
// front. The exterior cavities were not measured.
const char* const kMeasuredTdlfs[] = {"Cabin front-",      "Cabin rear-",      "Footwell front-C-L-", "Footwell front-C-R-",
                                      "Engine bay-",       "Dash upper-F",     "Dash lower-L-F",      "Dash lower-R-F",
                                      "Floor front-L-F",   "Floor front-R-F",  "Floor seat-L-F",      "Floor seat-R-F",
                                      "Tunnel-F"};
const char* const kMeasuredSources[] = {"Engine bay-", "Underbody-", "Dash upper-F", "Floor front-L-F"};
const char* const kMeasuredReceiver = "Cabin front-";
// The element type of "Exp Coherence", as the import of experimental data stores it.
constexpr int kExpCoherenceType = 85;

/// The measured value's departure from the model's, in dB: a smooth trend over the bands with a
/// ripple of its own for each measured item `k`, as a test vehicle departs from its model.
double Departure(double atFirst, double atLast, double ripple, int band, int bands, int k)
{
    const double x = bands > 1 ? double(band) / double(bands - 1) : 0.0;
    return atFirst + (atLast - atFirst) * x + ripple * std::sin(1.7 * band + 2.1 * k);
}

/// The base model's measured data, derived from its own hybrid data and one-watt solutions so
/// that the measurement stays close to the model; false with `why` when a solve or a name fails.
bool AddMeasuredData(CHSEAProject& project, QString& why)
{
    CHSEAModelData* hybrid = project.GetHSEAData();
    if (!hybrid || !hybrid->GetEtaMatrix() || !hybrid->GetModalDensity()) {
        why = QStringLiteral("the base model has no hybrid loss factors");
        return false;
    }
    const int bands = hybrid->GetFreqCount();
    CZoVecFunc* tdlfs = hybrid->CreateExpTDlfs();
    for (int k = 0; k < int(std::size(kMeasuredTdlfs)); ++k) {
        const QString name = QString::fromLatin1(kMeasuredTdlfs[k]);
        const int s = hybrid->GetSubsystemTable().GetIndex(name);
        const int column = tdlfs->GetIndex(name);
        if (s < 0 || column < 0) {
            why = QStringLiteral("no subsystem %1 for a measured total DLF").arg(name);
            return false;
        }
        for (int b = 0; b < bands; ++b) {
            const double calculated = CZoData::GetTDlfValue(hybrid->GetEtaMatrix(), hybrid->GetModalDensity(), s, b);
            tdlfs->DataValue(b, column) = calculated * std::pow(10.0, Departure(1.2, -1.2, 0.4, b, bands, k) / 10.0);
        }
    }

    const CZoSubsystemTable& names = project.GetSubsystemTable();
    auto ratios = std::make_unique<CZoUnfixMatFunc>(CHSEAModelData::kExpErsName, names, names, bands, nullptr,
                                                    ElementType::EnergyRatio);
    auto coherence = std::make_unique<CZoUnfixMatFunc>(CHSEAModelData::kExpCoherenceName, names, names, bands, nullptr,
                                                       kExpCoherenceType);
    for (int b = 0; b < bands; ++b) {
        ratios->DataIndex(b) = hybrid->GetFreq(b);
        coherence->DataIndex(b) = hybrid->GetFreq(b);
    }
    const QString receiver = QString::fromLatin1(kMeasuredReceiver);
    for (int k = 0; k < int(std::size(kMeasuredSources)); ++k) {
        const QString source = QString::fromLatin1(kMeasuredSources[k]);
        // One watt into the source, as the model program's own one-watt solve makes it.
        auto result = std::make_unique<CHSEAResultData>(hybrid, source, nullptr, nullptr);
        if (!result->SetUnitInputPower(source)) {
            why = QStringLiteral("no one-watt input power into %1").arg(source);
            return false;
        }
        // The result reads its data set through its parent: it stands in the tree while it is
        // solved and read.
        project.AddChild(result.get());
        const bool solved = result->Update(hybrid, 0, 0, -1) != 0;
        std::vector<double> calculated(size_t(std::max(bands, 0)), 0.0);
        for (int b = 0; solved && b < bands; ++b)
            calculated[size_t(b)] = result->CalcEnergyRatioValue(source, receiver, b, 0);
        project.DeleteChild(result.get(), false);
        QString row = source, column = receiver;
        CGfxUtil::RemoveWaveSign(row);
        CGfxUtil::RemoveWaveSign(column);
        const int r = ratios->GetRowIndex(row), c = ratios->GetColIndex(column);
        if (!solved || r < 0 || c < 0) {
            why = QStringLiteral("the one-watt solve of %1 failed").arg(source);
            return false;
        }
        for (int b = 0; b < bands; ++b) {
            if (!(calculated[size_t(b)] > 0.0)) {
                why = QStringLiteral("no energy reaches %1 from %2").arg(receiver, source);
                return false;
            }
            ratios->SetDataValue(b, r, c,
                                 calculated[size_t(b)] * std::pow(10.0, Departure(-1.5, 2.0, 0.6, b, bands, k) / 10.0));
            coherence->SetDataValue(b, r, c, 0.97 - 0.25 * (bands > 1 ? double(b) / double(bands - 1) : 0.0));
        }
    }
    // The solves' cached solutions are no part of the sample.
    hybrid->ClearWorkFolder();
    hybrid->AddChild(ratios.release());
    hybrid->AddChild(coherence.release());
    return true;
}

int Fail(const QString& what)
{
    std::fprintf(stderr, "make-sample-document: %s\n", qPrintable(what));
    return 1;
}

/// The flat-sample rig's document from its model files in `folder`; false with `why`.
bool MakeFlatSampleDocument(const QDir& folder, QString& why)
{
    // Names relative to the document, as in the sample car's: the paths it keeps resolve in any clone.
    if (!QDir::setCurrent(folder.absolutePath())) {
        why = QStringLiteral("cannot change to %1").arg(folder.absolutePath());
        return false;
    }
    const QString model = QStringLiteral("Jolt_BASE.ntf");
    if (!QFileInfo::exists(model)) {
        why = QStringLiteral("%1 not found").arg(folder.absoluteFilePath(model));
        return false;
    }
    ConsoleHost host;
    CRevoDoc doc(&host);
    CHSEAProject* base = doc.GetProject().CreateBaseModelProject(model, 1, 0, 0);
    if (!base || !base->GetASEAData()) {
        why = QStringLiteral("the base model could not be made from %1").arg(model);
        return false;
    }
    if (!base->GetASEAData()->Recalculate(true)) {
        why = QStringLiteral("the flat-sample model could not be updated");
        return false;
    }
    if (!doc.DoSave(QStringLiteral("Jolt_BASE.revo"))) {
        why = doc.GetLastError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-sample-document <examples folder>\n");
        return 2;
    }
    const QDir folder(QDir(args[1]).absolutePath());
    // The document keeps the paths of its model file and of its own saves: written relative to
    // the document's folder, they hold in every clone, where the machine's own paths would not.
    if (!QDir::setCurrent(folder.path()))
        return Fail(QStringLiteral("cannot change to %1").arg(folder.path()));
    const QString model = QStringLiteral("sample-car.ntf");
    const QString output = QStringLiteral("sample-car.revo");
    if (!QFileInfo::exists(model))
        return Fail(QStringLiteral("%1 not found").arg(folder.absoluteFilePath(model)));

    // The user's own settings must not shape the sample: the model data reads its defaults.
    QTemporaryDir settings;
    CSettingsStore::SetRootPath(settings.path());
    // The program's build, so that no repair of older files applies when the document is opened.
    CModuleInfo::RegisterProgramVersion();
    // The model library's steps of the hybrid build, as the program installs them at start.
    CHybridBuildModelServices hybridServices;
    SetHybridBuildServices(&hybridServices);

    ConsoleHost host;
    // The program's calculators: junction CLFs by the wave approach, TLs of the trim sets.
    CRevoModifyCalculators calculators;
    CRevoDoc doc(&host);
    CHSEAProject* base = doc.GetProject().CreateBaseModelProject(model, 1, 0, 0);
    if (!base || !base->GetASEAData())
        return Fail(QStringLiteral("the base model could not be made from %1").arg(model));
    // Saved updated, so that the cavity functions that the contribution views need are there
    // from the start; the hybrid data is made from the updated analytical data.
    // The shells weigh what their trims make them weigh, as after an import of the vehicle's
    // trims: the first trim edit must change only the edited shell.
    base->GetASEAData()->CopyTrimMassToShells(base->GetASEAData()->GetModelData(false));
    if (!base->GetASEAData()->Recalculate(true))
        return Fail(QStringLiteral("the base model could not be updated"));
    new CHSEAModelData(base->GetASEAData(), base);
    doc.GetProject().GetInputSubsystems().Add(base->GetASEAData()->GetSubsystem(0));
    QString missing;
    if (!base->GetASEAData()->GetTrimDatabase() || !AddSampleParts(*base->GetASEAData()->GetTrimDatabase(), missing))
        return Fail(QStringLiteral("the sample's parts could not be added (no trim set of \"%1\")").arg(missing));

    for (int k = 1; k <= 2; ++k) {
        CHSEAProject* copy = doc.CopyModelProject(0, QStringLiteral("Modified %1").arg(k), false);
        CZoTrimDatabase* db = copy && copy->GetASEAData() ? copy->GetASEAData()->GetTrimDatabase() : nullptr;
        if (!db || !HalveTrims(*db, kHalvedTrims[k - 1]))
            return Fail(QStringLiteral("modified copy %1 could not be made").arg(k));
        // As the trim dialog commits a trim change: with the shells' new masses.
        copy->GetASEAData()->CopyTrimMassToShells(copy->GetASEAData()->GetModelData(false));
        doc.SetModelModified(k, true);
        // Solves read the hybrid data: each copy gets its own, built from the base model's.
        if (!doc.GetProject().BuildHybridModelAt(k, true))
            return Fail(QStringLiteral("the hybrid data of modified copy %1 could not be built").arg(k));
    }
    // The full update drops the cavity functions (they follow the trims); the DLF step makes them
    // again from the final trims, without changing a value.
    for (int i = 0; i < doc.GetProject().GetModelProjectCount(); ++i)
        doc.GetProject().GetModelProject(i)->GetASEAData()->UpdateDlfs();
    QString why;
    if (!AddMeasuredData(*base, why))
        return Fail(QStringLiteral("the base model's measured data could not be made: %1").arg(why));
    if (!doc.DoSave(output))
        return Fail(doc.GetLastError());
    std::printf("%s\n", qPrintable(folder.absoluteFilePath(output)));
    if (!MakeFlatSampleDocument(QDir(folder.absoluteFilePath(QStringLiteral("jolt"))), why))
        return Fail(QStringLiteral("the flat-sample document could not be made: %1").arg(why));
    std::printf("%s\n", qPrintable(folder.absoluteFilePath(QStringLiteral("jolt/Jolt_BASE.revo"))));
    SetHybridBuildServices(nullptr);
    CSettingsStore::SetRootPath(QString());
    return 0;
}

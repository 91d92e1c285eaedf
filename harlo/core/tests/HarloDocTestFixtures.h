// Fixtures of the document tests: a host that answers the document's dialogs and records what
// the document asked of its neighbours, and a populated design project.
#pragma once

#include "core/CCasePcData.h"
#include "core/CEtlFunc.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloIds.h"
#include "core/IHarloDocHost.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <QStringList>

#include <functional>

// Stands in for the dialogs and neighbours of the document. Apart from CloseDeleteModelsDialog,
// each method appends its name, and its key arguments where it has them, to calls, so a test can
// compare both content and order. The public fields are set beforehand and decide the answers; a
// test that changes nothing gets confirmed dialogs, except where an answer needs data or a
// callback.
class FakeHost : public IHarloDocHost {
public:
    bool ImportModelData(int model, CRevoProject& link) override
    {
        // Recorded before the callback runs, so anything the callback triggers on this host
        // appears after this entry. With no callback the import reports success and leaves the
        // link untouched.
        calls << QStringLiteral("ImportModelData %1").arg(model);
        return importModelData ? importModelData(model, link) : true;
    }
    void UpdateNameMapping() override { calls << QStringLiteral("UpdateNameMapping"); }
    void SetTarget(int cavity) override { calls << QStringLiteral("SetTarget %1").arg(cavity); }
    void CarryTarget(int cavity, int first) override { calls << QStringLiteral("CarryTarget %1 %2").arg(cavity).arg(first); }
    void SortNameMapping() override { calls << QStringLiteral("SortNameMapping"); }
    void ImportModelParts(int model, int flag) override { calls << QStringLiteral("ImportModelParts %1 %2").arg(model).arg(flag); }
    bool ImportFromFennic(int model) override
    {
        calls << QStringLiteral("ImportFromFennic %1").arg(model);
        return fennicResult;
    }
    bool MakeCorvelProject(int model) override
    {
        calls << QStringLiteral("MakeCorvelProject %1").arg(model);
        return corvelResult;
    }
    void NotifyMainWindow() override { calls << QStringLiteral("NotifyMainWindow"); }
    void UpdateAllDocuments() override { calls << QStringLiteral("UpdateAllDocuments"); }
    void UpdateAllViews() override { calls << QStringLiteral("UpdateAllViews"); }
    void OpenSummary(int kind) override { calls << QStringLiteral("OpenSummary %1").arg(kind); }
    void CloseResultWindows() override { calls << QStringLiteral("CloseResultWindows"); }
    bool AskSavePath(QString& path) override
    {
        calls << QStringLiteral("AskSavePath");
        // Runs before savePath is read, so the callback can still change the answer or alter the
        // document as if the dialog were open.
        if (onAskSavePath)
            onAskSavePath();
        // An empty savePath plays the cancelled dialog; the caller's path is overwritten in that
        // case as well.
        path = savePath;
        return !savePath.isEmpty();
    }
    bool RunNewProjectDialog(int& kind) override
    {
        calls << QStringLiteral("NewProjectDialog");
        // Written even when newProjectOk is false, so a caller has to look at the return value
        // before using kind.
        kind = newProjectKind;
        return newProjectOk;
    }
    bool RunSetRevoProjectDialog(CRevoProject& link, bool define, QString& quill) override
    {
        calls << QStringLiteral("SetRevoProjectDialog %1").arg(define ? 1 : 0);
        // With no callback the dialog counts as cancelled, because there is nothing to fill the
        // link with. The Corvel dialog below follows the same rule.
        if (!revoDialog)
            return false;
        return revoDialog(link, define, quill);
    }
    bool RunSetCorvelProjectDialog(CRevoProject& link, bool define, CorvelProjectChoice& choice) override
    {
        calls << QStringLiteral("SetCorvelProjectDialog %1").arg(define ? 1 : 0);
        if (!corvelDialog)
            return false;
        return corvelDialog(link, define, choice);
    }
    bool RunImportHarloModelDialog(std::vector<std::unique_ptr<CHarloModelData>>& chosen) override
    {
        calls << QStringLiteral("ImportHarloModelDialog");
        // Hands the prepared models over to the caller, which owns them from here on.
        for (auto& m : importedModels)
            chosen.push_back(std::move(m));
        // The moved pointers are null by now. Clearing them makes the answer good for one call; a
        // second call would otherwise pass on null models.
        importedModels.clear();
        // Looks at the whole vector, so entries the caller had put in before the call also make
        // this true.
        return !chosen.empty();
    }
    void ShowDeleteModelsDialog() override { calls << QStringLiteral("ShowDeleteModels"); }
    // Leaves no entry in calls, so an expected sequence must not list it.
    void CloseDeleteModelsDialog() override {}
    void OpenReplacedModelSettings(int model) override { calls << QStringLiteral("ReplacedSettings %1").arg(model); }
    bool RunDefineSystemDialog(int model, int kind) override
    {
        calls << QStringLiteral("DefineSystemDialog %1 %2").arg(model).arg(kind);
        return dialogOk;
    }
    bool RunEditInputSubsystemsDialog(int model, int kind) override
    {
        calls << QStringLiteral("EditInputSubsystemsDialog %1 %2").arg(model).arg(kind);
        return dialogOk;
    }
    bool RunSelectPartsDialog(int model) override
    {
        calls << QStringLiteral("SelectPartsDialog %1").arg(model);
        return dialogOk;
    }
    void RunDefineRefAreaDialog(int model) override { calls << QStringLiteral("DefineRefAreaDialog %1").arg(model); }
    bool RunNameMappingDialog() override
    {
        calls << QStringLiteral("NameMappingDialog");
        return dialogOk;
    }

    QStringList calls;
    QString savePath;
    std::function<void()> onAskSavePath;
    int newProjectKind = 0;
    bool newProjectOk = true;
    // One switch for four dialogs: define system, edit input subsystems, select parts and name
    // mapping. They cannot be answered differently unless a test changes it between the calls.
    bool dialogOk = true;
    bool fennicResult = false;
    bool corvelResult = true;
    std::function<bool(int, CRevoProject&)> importModelData;
    std::function<bool(CRevoProject&, bool, QString&)> revoDialog;
    std::function<bool(CRevoProject&, bool, CorvelProjectChoice&)> corvelDialog;
    std::vector<std::unique_ptr<CHarloModelData>> importedModels;
};

// Returns a new object that the caller has to hand on, here to a subsystem list. Fields without a
// parameter keep what TAG_SUBSYSTEM gives them.
inline TAG_SUBSYSTEM* MakeSubsystem(const QString& name, int input, int tableIndex, double mass, double area)
{
    auto* s = new TAG_SUBSYSTEM;
    s->strName = name;
    s->nInput = input;
    s->nTableIndex = tableIndex;
    s->dMassOrVolume = mass;
    s->dArea = area;
    return s;
}

inline CZoStringList Strings(std::initializer_list<const char*> items)
{
    CZoStringList l;
    for (const char* s : items)
        l.Add(QString::fromUtf8(s));
    return l;
}

/// Fills one model the way an import and a SYSTEM definition would.
inline void PopulateModel(CHarloModelData& model, const QString& tag, double scale)
{
    model.SetComment(QStringLiteral("comment of ") + tag);
    // Comes early because the ETL functions further down are built from the bands of this manager.
    model.CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
    // The table indices run from 0 to 4 across both lists, three structures and then two cavities,
    // while positions restart at 0 in each list. Of the masses only this one is scaled: 12.5 for a
    // scale of 1.0 and 25.0 for 2.0.
    model.GetSubsystemList(1).Add(MakeSubsystem(QStringLiteral("Roof"), 1, 0, 12.5 * scale, 1.8));
    model.GetSubsystemList(1).Add(MakeSubsystem(QStringLiteral("Floor"), 0, 1, 20.0, 2.2));
    model.GetSubsystemList(1).Add(MakeSubsystem(QStringLiteral("Dash"), 1, 2, 9.0, 1.1));
    model.GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Cabin"), 0, 3, 3.2, 14.0));
    model.GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Engine"), 1, 4, 1.1, 6.0));
    // The braces fill the members in the order of their declaration, so a change to that order in
    // TAG_CAVITYFACE would silently move these numbers.
    auto* face = new TAG_CAVITYFACE{2, 0, 1, 1};
    model.GetCavityFaceList().Add(face);
    model.GetCavityFaceList().Add(new TAG_CAVITYFACE{0, 0, -1, 0});
    for (int list : {0, 1, 2}) {
        auto* g = new TAG_PARTSGROUP;
        // Set for list 1 only. With the number and name below, it makes the three groups
        // distinguishable if lists get mixed up.
        g->nSourceFlag = list == 1;
        g->strNumber = QStringLiteral("G%1").arg(list);
        g->strName = QStringLiteral("Dash panel %1").arg(list);
        g->nIndex = 0;
        // These are positions within a subsystem list, not table indices: 2 is Dash in list 1, and
        // 0 and 1 are Cabin and Engine in list 2, whose table indices are 3 and 4.
        g->plates = {2};
        g->cavities1 = {0};
        g->cavities2 = {1};
        model.GetPartsGroupList(list).Add(g);
        auto* e = new TAG_ETLPARTS;
        e->strText1 = QStringLiteral("e%1").arg(list);
        e->strText2 = QStringLiteral("Carpet");
        e->arrays[0] = {1, 2};
        // Carries the list number, so the three entries differ in their arrays as well as in their
        // first text.
        e->arrays[3] = {list};
        model.GetEtlPartsList(list).Add(e);
    }
    model.GetEtlPartFlags() = {0, 1};
    *model.GetNameList(0) = Strings({"Dash SYSTEM"});
    *model.GetNameList(1) = Strings({"front"});
    *model.GetNameList(4) = Strings({"Cabin", "Engine"});
    model.GetCalcTextList() = Strings({"calc 1", "calc 2"});
    *model.GetPartEntryList(3) = Strings({"entry(3)"});
    PLATEPROP plate;
    // Matches the next two figures: a thickness of 0.001 times a density of 7800 gives 7.8. The
    // second thickness differs, so the two fields cannot be confused unnoticed.
    plate.dAreaDensity = 7.8;
    plate.dThickness = 0.001;
    plate.dDensity = 7800.0;
    plate.dThickness2 = 0.0012;
    model.GetPlateProps().Add(plate);
    model.SetQuillProjectFile(QStringLiteral("/data/quill/") + tag + QStringLiteral(".qpj"));
    model.SetSourceType(0);

    CRevoProject* link = model.GetLink();
    // Also sets the element name of the link to the title of the file, which here equals the tag.
    link->SetProjectFile(QStringLiteral("/data/revo/") + tag + QStringLiteral(".revo"));
    link->SetModelProjectIndex(1);
    link->SetModelProjectName(QStringLiteral("Trim ") + tag);
    link->SetMainTargetCavity(QStringLiteral("Cabin"));
    link->SetInputPowerFiles(Strings({"/data/ip/front.txt", "/data/ip/rear.txt"}));
    // Must follow the file list, whose length decides which data names exist. The second file is
    // left without one, so both states occur.
    link->SetInputPowerDataName(0, QStringLiteral("front-data"));

    // Needed before the GetSystemGroup calls below, whose result is used without a null check.
    model.EnsureSystemGroups();
    // Cavity positions again: the target is Cabin and the source is Engine.
    model.SetTargetCavity(0);
    model.SetSourceCavity(1);
    model.SetPairLevel(4);

    // Acoustic SYSTEM with its ETL, flanking ETL, components and part data.
    auto* ac = static_cast<CHarloSystem*>(model.GetSystemGroup(kHarloKindAcoustic)->AddSystem(QStringLiteral("Dash SYSTEM"), 2));
    ac->SetEnabled(1);
    ac->AddPanel(0);
    // The cell in row 0, column 1 exists only once the matrix has grown to two, so this has to
    // precede the write.
    ac->GrowLevelMatrix(2);
    ac->GetLevelMatrix()[0][1] = 3;
    ac->SetGroupName(QStringLiteral("Group1"));
    auto* area = new TAG_PARTREFAREA;
    // The same part name as in the ETL parts entries above.
    area->strPartName = QStringLiteral("Carpet");
    area->subsystems = {0, 2};
    ac->GetPartRefAreas().Add(area);
    ac->GetIntList() = {5, 6};
    const COctaveManager* bands = model.GetOctaveManager();
    CZoFunc* etl = ac->GetOrAddSystemEtl(false, bands);
    CZoFunc* flank = ac->GetOrAddSystemEtl(true, bands);
    // The count of etl bounds the writes to both functions, which holds because both come from the
    // same bands. One curve rises and the other falls: at k = 1 with a scale of 2.0 they hold 42
    // and 58.
    for (int k = 0; k < etl->GetDataCount(); ++k) {
        etl->DataValue(k) = scale * (20.0 + k);
        flank->DataValue(k) = scale * (30.0 - k);
    }
    CZoFunc* insulation = GetOrAddEtlFunc(QStringLiteral("2) Insulation"), HarloType::EtlInsulation, etl, bands);
    // Sets a single band, 4.5 or 9.0 depending on the scale; the other bands stay as they were
    // created.
    insulation->DataValue(1) = 4.5 * scale;
    CTakPart* part = new CTakPart(ac->GetOrAddPartsGroup());
    part->SetPart(QStringLiteral("101"), QStringLiteral("Carpet ") + tag);
    // The constructor places the material under the part, which itself sits in the parts group of
    // the system. The layer added below completes a chain four levels deep.
    auto* material = new CTakPartMaterial(part);
    material->SetLabels(QStringLiteral("7"), QStringLiteral("PET felt"), QStringLiteral("15mm"));
    material->GetProperty(6) = 1.2 * scale;
    material->AddLayer(1, 1, 0, 0.015, 1.5);

    // Structural SYSTEM.
    auto* st = static_cast<CHarloSystem*>(model.GetSystemGroup(kHarloKindStructural)->AddSystem(QStringLiteral("Floor ST"), 1));
    // The opposite of the acoustic system, so both states of the flag are present in a model.
    st->SetEnabled(0);
    st->AddPanel(1);
    st->GetCavityFaceList().Add(new TAG_CAVITYFACE{2, 0, 1, 0});

    // SPL and cases of the first input power.
    CZoFunc* spl = model.GetOrAddSplFunc(0);
    // The scale acts on the step and not on the base: band 0 is 70.0 in either model, and band 1
    // is 71.0 or 72.0.
    for (int k = 0; k < spl->GetDataCount(); ++k)
        spl->DataValue(k) = 70.0 + k * scale;
    CZoSubsystemTable table;
    // The order of these names fixes the second index of the values below, and their number must
    // match the 3 in the inner loop.
    table.Add(QStringLiteral("Roof-F"));
    table.Add(QStringLiteral("Dash-F"));
    table.Add(QStringLiteral("Cabin-"));
    CZoVecFunc values(QString(), table, model.GetFreqCount());
    // The band comes first and the table row second. For k = 2 and i = 1 with a scale of 2.0 the
    // value is 40 + 1 + 4 = 45.
    for (int k = 0; k < values.GetDataCount(); ++k)
        for (int i = 0; i < 3; ++i)
            values.DataValue(k, i) = 40.0 + i + k * scale;
    model.AddCaseData(0, 0, &values);
    // The same values go in again under 3, which leaves a gap after 0, so code that assumes
    // consecutive numbers would be noticed.
    model.AddCaseData(0, 3, &values);
}

/// A project with "Target" and "Default" populated and a few keyed settings.
inline std::unique_ptr<CHarloProject> MakePopulatedProject()
{
    // Constructed this way, the project must already hold models 0 and 1, since both are
    // dereferenced below without a check.
    auto project = std::make_unique<CHarloProject>(true);
    PopulateModel(*project->GetModel(0), QStringLiteral("target"), 1.0);
    // Another tag and twice the scale give this model different texts and figures, so a mix-up
    // with model 0 changes the result.
    PopulateModel(*project->GetModel(1), QStringLiteral("default"), 2.0);
    // Runs after both models have received their octave bands. The limits of 200 to 800 set below
    // lie inside the range of 100 to 1000 given to both.
    project->RefreshFreqBands();
    project->SetErrorLimit(1.5);
    project->SetSortMode(2);
    project->SetTargetModel(0);
    project->SetFreqLimits(kHarloKindAcoustic, 200.0, 800.0);
    RaiseProgressLevel(project.get(), 80);
    return project;
}

/// The bytes a project writes: equal bytes mean equal trees.
inline QByteArray ProjectBytes(const CHarloProject& project)
{
    QByteArray buffer;
    CArchive ar(CArchive::store, &buffer);
    // The archive is still open when the buffer is returned, so the comparison relies on
    // WriteObject having stored everything by then.
    ar.WriteObject(&project);
    return buffer;
}

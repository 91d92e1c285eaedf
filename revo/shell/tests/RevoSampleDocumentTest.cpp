// The document of the sample vehicle: the base model imported from examples/, two modified
// copies with a trim of less coverage, saved and read back equal, and the copies' hybrid models rebuilt
// from the document that was read.
#include "RevoDocTestSupport.h"

#include "shell/CHybridBuildModelServices.h"
#include "shell/CHybridModelBuilder.h"

#include "model/CHSEADominantPathData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/CModelProjectRefs.h"
#include "model/RevoStringIds.h"
#include "modify/CRevoModifyCalculators.h"

#include "element/CBoundedMemo.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace revo_doc_test;

namespace {

/// Names and types of an element's subtree, in tree order: what a user sees of it. The work
/// folder is a cache of solutions that the data set makes when it needs it, so it is left out.
QStringList Outline(const CMElement* e, const QString& indent = QString())
{
    QStringList lines{indent + e->GetName() + QStringLiteral(" [%1]").arg(e->GetID())};
    for (const CMElement* c : e->GetChildren())
        if (c->GetName() != RevoContext().LoadString(RevoStr::WorkFolder))
            lines += Outline(c, indent + QStringLiteral("  "));
    return lines;
}

/// The shell whose first trim each copy halves (copy k, index k - 1).
const char* const kChangedShells[] = {"Dash upper", "Floor seat-L"};

/// The first trim on either face of the shell's trim set, null when none.
CZoTrim* FirstTrim(const CHSEAProject* project, const char* shell)
{
    const CZoTrimMapSet* set = project->GetASEAData()->GetTrimDatabase()->GetTrimSet(QString::fromLatin1(shell));
    for (int face = 0; set && face < 2; ++face)
        if (const CZoTrimMap* map = set->GetTrimMap(face); map && map->GetTrimCount() > 0)
            return map->GetTrim(0);
    return nullptr;
}

} // namespace

TEST(RevoSampleDocumentTest, BaseModelAndTwoModifiedCopiesSaveLoadAndRebuild)
{
    DocTestEnvironment env(20000); // a current build: no fix-up of old files applies
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("sample-car.") + ext)))
            << ext;
    const QString path = env.Path(QStringLiteral("sample-car.revo"));

    std::vector<QStringList> outlines;
    std::vector<std::unique_ptr<CZoMatFunc>> matrices;
    std::vector<QString> names;
    {
        TestHost host;
        CRevoDoc doc(&host);
        CHSEAProject* base = doc.GetProject().CreateBaseModelProject(env.Path(QStringLiteral("sample-car.ntf")), 1, 0, 0);
        ASSERT_NE(base, nullptr) << host.ui.messages.join(QStringLiteral("\n")).toStdString();
        new CHSEAModelData(base->GetASEAData(), base);
        ASSERT_NE(base->GetHSEAData(), nullptr);
        doc.GetProject().GetInputSubsystems().Add(base->GetASEAData()->GetSubsystem(0));

        for (int k = 1; k <= 2; ++k) {
            CHSEAProject* copy = doc.CopyModelProject(0, QStringLiteral("Modified %1").arg(k), false);
            ASSERT_NE(copy, nullptr);
            CZoTrim* trim = FirstTrim(copy, kChangedShells[k - 1]);
            ASSERT_NE(trim, nullptr) << kChangedShells[k - 1];
            trim->SetAppliedArea(0.5 * trim->GetAppliedArea());
        }
        ASSERT_TRUE(doc.DoSave(path)) << doc.GetLastError().toStdString();
        for (int i = 0; i < 3; ++i) {
            names.push_back(doc.GetProject().GetModelProject(i)->GetName());
            const CASEAModelData* data = doc.GetProject().GetModelProject(i)->GetASEAData();
            outlines.push_back(Outline(data));
            matrices.push_back(std::make_unique<CZoMatFunc>());
            *matrices.back() = *data->GetEtaMatrix();
        }
    }

    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    CRevoProject& project = doc.GetProject();
    ASSERT_EQ(project.GetModelProjectCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CHSEAProject* p = project.GetModelProject(i);
        EXPECT_EQ(p->GetName(), names[size_t(i)]);
        const QStringList now = Outline(p->GetASEAData());
        const QStringList& before = outlines[size_t(i)];
        QStringList changed;
        for (const QString& line : now)
            if (!before.contains(line))
                changed << QStringLiteral("+ ") + line;
        for (const QString& line : before)
            if (!now.contains(line))
                changed << QStringLiteral("- ") + line;
        EXPECT_TRUE(now == before) << "model " << i << ":\n" << changed.join(u'\n').toStdString();
        ASSERT_NE(p->GetASEAData()->GetEtaMatrix(), nullptr);
        EXPECT_TRUE(*p->GetASEAData()->GetEtaMatrix() == *matrices[size_t(i)]) << i;
    }
    EXPECT_EQ(project.GetInputSubsystems().GetCount(), 1);
    for (int k = 1; k <= 2; ++k) {
        const CZoTrim* changed = FirstTrim(project.GetModelProject(k), kChangedShells[k - 1]);
        const CZoTrim* kept = FirstTrim(project.GetModelProject(0), kChangedShells[k - 1]);
        ASSERT_TRUE(changed && kept);
        EXPECT_DOUBLE_EQ(changed->GetAppliedArea(), 0.5 * kept->GetAppliedArea());
    }
    EXPECT_EQ(project.FindSourceModelProject(project.GetModelProject(2)), project.GetModelProject(0));

    for (int k = 1; k <= 2; ++k) {
        CHSEAModelData* hybrid = project.BuildHybridModelAt(k, true);
        ASSERT_NE(hybrid, nullptr) << k << " " << host.ui.messages.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(project.GetModelProject(k)->GetHSEAData(), hybrid);
        EXPECT_EQ(hybrid->GetSubsystemCount(), project.GetModelProject(0)->GetHSEAData()->GetSubsystemCount());
    }
}

// A modified model's hybrid data made anew by "Rebuild Hybrid Data": its connections are read
// through the wave marks of its model project, so nothing is reported missing and the new data
// set knows its couplings (the hood faces the engine bay, not the cabin).
TEST(RevoSampleDocumentTest, RebuildingAModifiedModelFindsItsConnections)
{
    DocTestEnvironment env(20000);
    for (const char* ext : {"revo", "ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("sample-car.") + ext)));
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(env.Path(QStringLiteral("sample-car.revo")))) << doc.GetLastError().toStdString();
    CRevoProject& project = doc.GetProject();
    ASSERT_GE(project.GetModelProjectCount(), 2);

    for (int k = 1; k < project.GetModelProjectCount(); ++k) {
        CHSEAProject* model = project.GetModelProject(k);
        if (CHSEAModelData* old = model->GetHSEAData())
            model->DeleteChild(old); // made anew, as for a model that never had one
        host.ui.messages.clear();
        doc.RebuildHybridData(k);
        EXPECT_TRUE(host.ui.messages.isEmpty()) << k << ": " << host.ui.messages.join(u'\n').toStdString();
        CHSEAModelData* hybrid = model->GetHSEAData();
        ASSERT_NE(hybrid, nullptr) << k;
        CZoSubsystemTable hood;
        hybrid->GetConnections(QStringLiteral("Hood"), hood, 0, 1);
        EXPECT_GE(hood.GetIndex(QStringLiteral("Engine bay")), 0) << k;
        EXPECT_LT(hood.GetIndex(QStringLiteral("Cabin rear")), 0) << k;
    }
}

namespace {

/// The shipped sample, copied with its model files into `env`'s folder; its path.
QString CopyShippedSample(const DocTestEnvironment& env)
{
    for (const char* ext : {"revo", "ntf", "dat"})
        if (!QFile::copy(SourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("sample-car.") + ext)))
            return QString();
    return env.Path(QStringLiteral("sample-car.revo"));
}

/// Names of the data set's connections of `name`, sorted.
QStringList ConnectionsOf(CZoData& data, const QString& name)
{
    CZoSubsystemTable table;
    data.GetConnections(name, table, 0, 255);
    QStringList names;
    for (int i = 0; i < table.GetCount(); ++i)
        names << table.GetAt(i);
    names.sort();
    return names;
}

/// The largest difference between two band functions of the same table, relative to the larger
/// value, with where it is.
struct Departure {
    double relative = 0.0;
    QString where;
};

Departure Compare(const CZoMatFunc& now, const CZoMatFunc& before)
{
    Departure d;
    if (now.GetRowSubsystemCount() != before.GetRowSubsystemCount() || now.GetDataCount() != before.GetDataCount()) {
        d.relative = 1.0;
        d.where = QStringLiteral("the tables differ");
        return d;
    }
    for (int b = 0; b < now.GetDataCount(); ++b)
        for (int r = 0; r < now.GetRowSubsystemCount(); ++r)
            for (int c = 0; c < now.GetColSubsystemCount(); ++c) {
                const double x = now.DataValue(b, r, c), y = before.DataValue(b, r, c);
                const double scale = std::max(std::abs(x), std::abs(y));
                const double rel = scale > 0.0 ? std::abs(x - y) / scale : 0.0;
                if (rel > d.relative) {
                    d.relative = rel;
                    d.where = QStringLiteral("band %1, %2 from %3: %4 now, %5 stored")
                                  .arg(b)
                                  .arg(now.GetRowSubsystem(r), now.GetColSubsystem(c))
                                  .arg(x, 0, 'g', 17)
                                  .arg(y, 0, 'g', 17);
                }
            }
    return d;
}

Departure Compare(const CZoVecFunc& now, const CZoVecFunc& before)
{
    Departure d;
    for (int b = 0; b < now.GetDataCount(); ++b)
        for (int i = 0; i < now.GetSubsystemTable().GetCount(); ++i) {
            const double x = now.DataValue(b, i), y = before.DataValue(b, i);
            const double scale = std::max(std::abs(x), std::abs(y));
            const double rel = scale > 0.0 ? std::abs(x - y) / scale : 0.0;
            if (rel > d.relative) {
                d.relative = rel;
                d.where = QStringLiteral("band %1, %2").arg(b).arg(now.GetSubsystemTable().GetAt(i));
            }
        }
    return d;
}

} // namespace

// The shipped sample holds what the program computes: updating each of its models as the
// program does (the analytical recalculation, which gives the shells their trims' masses)
// changes no shell mass and no loss factor, modal density or wave number. The sample once held
// bare-plate masses (the upper dash 10.085 kg under 90 % of its insulator), so that the first
// trim edit moved every trimmed shell, and junction CLFs of plate angles read from the normals.
TEST(RevoSampleDocumentTest, UpdatingTheShippedSampleChangesNothing)
{
    DocTestEnvironment env(20000);
    const QString path = CopyShippedSample(env);
    ASSERT_FALSE(path.isEmpty());
    // The program's calculators and hybrid-build steps, as the program installs them.
    CRevoModifyCalculators calculators;
    CHybridBuildModelServices hybridServices;
    SetHybridBuildServices(&hybridServices);
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    CRevoProject& project = doc.GetProject();
    ASSERT_EQ(project.GetModelProjectCount(), 3);
    for (int k = 0; k < project.GetModelProjectCount(); ++k) {
        CHSEAProject* model = project.GetModelProject(k);
        SCOPED_TRACE(model->GetName().toStdString());
        CASEAModelData* data = model->GetASEAData();
        ASSERT_NE(data, nullptr);
        CModelData* geometry = data->GetModelData(false);
        ASSERT_NE(geometry, nullptr);
        const CZoTrimDatabase* trims = data->GetTrimDatabase();
        ASSERT_NE(trims, nullptr);
        std::vector<std::pair<QString, double>> masses;
        for (int i = 0; i < trims->GetTrimSetCount(); ++i)
            if (const CModelShell* shell = geometry->GetShell(trims->GetTrimSet(i)->GetName()))
                masses.emplace_back(shell->GetName(), shell->GetMass());
        ASSERT_FALSE(masses.empty());
        CZoMatFunc M;
        M = *data->GetEtaMatrix();
        CZoVecFunc n, wave;
        n = *data->GetModalDensity();
        wave = *data->GetWaveNumber();

        CModelProjectRefs(k).RecalcASEAData();

        for (const auto& [name, mass] : masses)
            EXPECT_NEAR(geometry->GetShell(name)->GetMass(), mass, 1e-12 * mass) << name.toStdString();
        for (const auto& [what, departure] :
             {std::pair{"loss factors", Compare(*data->GetEtaMatrix(), M)},
              std::pair{"modal densities", Compare(*data->GetModalDensity(), n)},
              std::pair{"wave numbers", Compare(*data->GetWaveNumber(), wave)}})
            EXPECT_LE(departure.relative, 1e-9) << what << ": " << departure.where.toStdString();
    }
    SetHybridBuildServices(nullptr);
}

// Every data set of the sample answers its connections: the base model's hybrid data as its
// analytical data does (the cabin's front meets its panels, its footwells, the rear cabin and the
// engine bay), also when the file holds none and after a copy, and the dominant paths of a result
// solved on it have ranks in every band.
TEST(RevoSampleDocumentTest, HybridDataAnswersItsConnectionsAfterBuildCopyAndOpen)
{
    DocTestEnvironment env(20000);
    const QString path = CopyShippedSample(env);
    ASSERT_FALSE(path.isEmpty());
    const QString cabin = QStringLiteral("Cabin front");
    const QStringList named{QStringLiteral("Windscreen"), QStringLiteral("Roof front"), QStringLiteral("Dash upper"),
                            QStringLiteral("Footwell front-C-L"), QStringLiteral("Cabin rear"),
                            QStringLiteral("Engine bay")};
    QStringList analytical;
    const QString bare = env.Path(QStringLiteral("bare.revo"));
    {
        TestHost host;
        CRevoDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
        CHSEAProject* base = doc.GetProject().GetModelProject(0);
        analytical = ConnectionsOf(*base->GetASEAData(), cabin);
        for (const QString& name : named)
            EXPECT_TRUE(analytical.contains(name)) << name.toStdString();
        CHSEAModelData* hybrid = base->GetHSEAData();
        ASSERT_NE(hybrid, nullptr);
        EXPECT_EQ(ConnectionsOf(*hybrid, cabin), analytical) << "opened";
        EXPECT_NE(hybrid->IsConnected(QStringLiteral("Windscreen"), cabin, 0), 0);

        // Built anew from the analytical data, as the sample's generator makes it.
        auto* built = new CHSEAModelData(base->GetASEAData(), base);
        EXPECT_EQ(ConnectionsOf(*built, cabin), analytical) << "built";
        // A copy outside any project takes the connections of what it copies.
        CHSEAModelData loose(built);
        EXPECT_EQ(ConnectionsOf(loose, cabin), analytical) << "copied";
        base->DeleteChild(built);

        // A file whose hybrid data hold no connection bytes, as files of older builds do.
        hybrid->ClearConnections();
        ASSERT_TRUE(ConnectionsOf(*hybrid, cabin).isEmpty());
        ASSERT_TRUE(doc.DoSave(bare)) << doc.GetLastError().toStdString();
    }
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(bare)) << doc.GetLastError().toStdString();
    CHSEAProject* base = doc.GetProject().GetModelProject(0);
    CHSEAModelData* hybrid = base->GetHSEAData();
    ASSERT_NE(hybrid, nullptr);
    EXPECT_EQ(ConnectionsOf(*hybrid, cabin), analytical) << "opened from a file without them";

    const QString source = QStringLiteral("Engine bay-");
    auto* result = new CHSEAResultData(hybrid, source, base, nullptr);
    ASSERT_TRUE(result->SetUnitInputPower(source));
    ASSERT_NE(result->Update(hybrid, 0, 0, -1), 0);
    std::unique_ptr<CHSEADominantPathData> paths(result->MakeDominantPaths(QStringLiteral("Cabin front-"), 0, -1));
    ASSERT_NE(paths, nullptr);
    for (int b = 0; b < hybrid->GetFreqCount(); ++b) {
        EXPECT_GT(paths->GetShownRankCount(b), 0) << "band " << b;
        EXPECT_GT(paths->GetTableColCount(b), 1) << "band " << b;
    }
}

namespace {

/// What a rebuild of a model gives, as bits: the analytical loss factors, modal densities and
/// wave numbers, every trim set's and face's TL, and the hybrid loss factors.
struct RebuildBits {
    std::map<std::string, std::vector<uint64_t>> parts;

    void Add(const std::string& part, double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        parts[part].push_back(bits);
    }
    void AddMatrix(const std::string& part, const CZoMatFunc* M)
    {
        ASSERT_NE(M, nullptr) << part;
        const double* values = M->GetCouplingValues(0);
        for (size_t e = 0; e < size_t(M->GetCouplingCount()) * size_t(M->GetDataCount()); ++e)
            Add(part, values[e]);
    }
    void AddFunc(const std::string& part, const CMElement* element)
    {
        if (const auto* f = DynamicDowncast<CZoFunc>(element))
            for (int b = 0; b < f->GetDataCount(); ++b)
                Add(part, f->DataValue(b));
    }
};

/// Opens the document, copies its base model, edits the copy's trims and rebuilds it as an ETL
/// item does (shell masses from the trims, analytical data, hybrid data).
void RebuildEditedCopy(const QString& path, const std::function<void(CZoTrimDatabase&)>& edit, RebuildBits& out)
{
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    CHSEAProject* copy = doc.CopyModelProject(0, QStringLiteral("Variant"), false);
    ASSERT_NE(copy, nullptr);
    CASEAModelData* data = copy->GetASEAData();
    ASSERT_NE(data, nullptr);
    CZoTrimDatabase* trims = data->GetTrimDatabase();
    ASSERT_NE(trims, nullptr);
    edit(*trims);
    data->CopyTrimMassToShells(data->GetModelData(false));
    ASSERT_TRUE(data->Recalculate(false));
    ASSERT_NE(doc.GetProject().BuildHybridModel(copy, false), nullptr);
    out.AddMatrix("analytical loss factors", data->GetEtaMatrix());
    for (const CZoVecFunc* f : {data->GetModalDensity(), data->GetWaveNumber()})
        for (int b = 0; b < f->GetDataCount(); ++b)
            for (int i = 0; i < f->GetSubsystemCount(); ++i)
                out.Add("modal densities and wave numbers", f->DataValue(b, i));
    for (int i = 0; i < trims->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = trims->GetTrimSet(i);
        const std::string name = set->GetName().toStdString();
        out.AddFunc("TL " + name, set->GetTL());
        for (int face = 0; face < 2; ++face)
            out.AddFunc("TL " + name + " face " + std::to_string(face), set->GetTrimMap(face)->GetTL());
    }
    out.AddMatrix("hybrid loss factors", copy->GetHSEAData()->GetEtaMatrix());
}

} // namespace

// A copy of the base model rebuilt after a trim edit takes what the process has computed before
// for everything the edit left alone: it must give, bit for bit, what a rebuild that computes
// everything gives. The edit deletes the leaks of one shell (its layers stay) and the layers of
// another's trims, so a rebuild that knew a set by less than all of its trims and leaks would
// answer with the unedited set's values.
TEST(RevoSampleDocumentTest, ARebuildAfterTrimEditsEqualsOneThatComputesEverything)
{
    DocTestEnvironment env(20000);
    const QString path = CopyShippedSample(env);
    ASSERT_FALSE(path.isEmpty());
    CRevoModifyCalculators calculators;
    CHybridBuildModelServices hybridServices;
    SetHybridBuildServices(&hybridServices);
    auto layered = [](const CZoTrimMapSet& set) {
        for (int face = 0; face < 2; ++face)
            for (int t = 0; t < set.GetTrimMap(face)->GetTrimCount(); ++t)
                if (set.GetTrimMap(face)->GetTrim(t)->GetLayerCount() > 0)
                    return true;
        return false;
    };
    QString leaky, stripped;
    auto edit = [&](CZoTrimDatabase& trims) {
        for (int i = 0; i < trims.GetTrimSetCount(); ++i) {
            CZoTrimMapSet* set = trims.GetTrimSet(i);
            if (leaky.isEmpty() && set->GetLeakCount() > 0 && layered(*set))
                leaky = set->GetName();
            else if (stripped.isEmpty() && layered(*set))
                stripped = set->GetName();
        }
        ASSERT_FALSE(leaky.isEmpty());
        ASSERT_FALSE(stripped.isEmpty());
        trims.GetTrimSet(leaky)->DeleteAllLeaks();
        CZoTrimMapSet* set = trims.GetTrimSet(stripped);
        for (int face = 0; face < 2; ++face)
            for (int t = 0; t < set->GetTrimMap(face)->GetTrimCount(); ++t)
                set->GetTrimMap(face)->GetTrim(t)->DeleteAllLayers();
    };

    CBoundedMemoBase::ForgetAll();
    RebuildBits unedited, partial, full;
    RebuildEditedCopy(path, [](CZoTrimDatabase&) {}, unedited);
    RebuildEditedCopy(path, edit, partial);
    CBoundedMemoBase::ForgetAll();
    RebuildEditedCopy(path, edit, full);
    SetHybridBuildServices(nullptr);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(partial.parts.size(), full.parts.size());
    for (const auto& [part, bits] : full.parts)
        EXPECT_TRUE(partial.parts[part] == bits) << part;
    // The edit reaches the results: the shells' TLs and the loss factors move.
    auto moved = [&](const std::string& part) { return !(unedited.parts[part] == full.parts[part]); };
    EXPECT_TRUE(moved("TL " + leaky.toStdString())) << leaky.toStdString();
    const std::string face = "TL " + stripped.toStdString() + " face ";
    EXPECT_TRUE(moved(face + "0") || moved(face + "1")) << stripped.toStdString();
    EXPECT_TRUE(moved("analytical loss factors"));
    EXPECT_TRUE(moved("hybrid loss factors"));
}

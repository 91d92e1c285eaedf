// The document of the sample vehicle: the base model imported from examples/, two modified
// copies with a trim of less coverage, saved and read back equal, and the copies' hybrid models rebuilt
// from the document that was read.
#include "RevoDocTestSupport.h"

#include "model/CHSEAModelData.h"
#include "model/RevoStringIds.h"

#include "element/CZoMatFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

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

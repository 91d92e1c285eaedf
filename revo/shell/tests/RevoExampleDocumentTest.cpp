// The sample document kept in examples/ opens with this version of the program: a base model and
// two modified copies whose hybrid models rebuild, each with the car's sheet-metal and trim parts.
// When this fails after a change of the document format, remake the file with examples/docgen
// (make-sample-document <examples folder>).
#include "RevoDocTestSupport.h"

#include "model/CHSEAModelData.h"

#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <set>

#include <gtest/gtest.h>

using namespace revo_doc_test;

TEST(RevoExampleDocumentTest, TheSampleDocumentOpensAndRebuildsItsCopies)
{
    DocTestEnvironment env(20000);
    const QString source = SourceDir() + QStringLiteral("/examples/sample-car.revo");
    ASSERT_TRUE(QFile::exists(source)) << source.toStdString();
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    ASSERT_TRUE(QFile::copy(source, path));

    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    CRevoProject& project = doc.GetProject();
    ASSERT_EQ(project.GetModelProjectCount(), 3);
    EXPECT_EQ(project.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
    ASSERT_NE(project.GetModelProject(0)->GetHSEAData(), nullptr);
    EXPECT_EQ(project.GetInputSubsystems().GetCount(), 1);
    for (int k = 1; k <= 2; ++k) {
        CHSEAProject* copy = project.GetModelProject(k);
        EXPECT_EQ(copy->GetName(), QStringLiteral("Modified %1").arg(k));
        EXPECT_EQ(copy->GetCopyIndex(), k);
        EXPECT_EQ(project.FindSourceModelProject(copy), project.GetModelProject(0));
        const CZoTrimDatabase* db = copy->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(db, nullptr);
        EXPECT_DOUBLE_EQ(db->GetTrimSet(k)->GetExcludeTrimArea(), 0.25 * k);
        CHSEAModelData* hybrid = project.BuildHybridModelAt(k, true);
        ASSERT_NE(hybrid, nullptr) << k << " " << host.ui.messages.join(u'\n').toStdString();
        EXPECT_EQ(hybrid->GetSubsystemCount(), project.GetModelProject(0)->GetHSEAData()->GetSubsystemCount());
    }
}

TEST(RevoExampleDocumentTest, EveryModelHoldsTheSheetMetalPartsAndLayersOfItsTrimParts)
{
    DocTestEnvironment env(20000);
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/sample-car.revo"), path));
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    for (int m = 0; m < doc.GetProject().GetModelProjectCount(); ++m) {
        SCOPED_TRACE(m);
        const CZoTrimDatabase* db = doc.GetProject().GetModelProject(m)->GetASEAData()->GetTrimDatabase();
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->GetSheetMetalCount(), 6);
        for (int i = 0; i < db->GetSheetMetalCount(); ++i)
            for (const QString& plate : db->GetSheetMetal(i)->GetPlateList())
                EXPECT_NE(db->GetTrimSet(plate), nullptr) << plate.toStdString();
        // Every trim part is met on some layer, and every numbered layer is a known part.
        const CZoTrimPartsList& parts = db->GetTrimPartsList();
        ASSERT_EQ(parts.GetCount(), 8);
        std::set<int> met;
        const auto see = [&](const CZoTrimLayer& layer) {
            bool numbered = false;
            const int number = layer.GetNameLine(0).toInt(&numbered);
            if (!numbered)
                return;
            const CZoTrimPart* part = parts.GetTrimPart(parts.FindPart(number));
            ASSERT_NE(part, nullptr) << number;
            EXPECT_EQ(layer.GetNameLine(1), part->GetPartName());
            EXPECT_TRUE(part->GetMaterials().contains(layer.GetNameLine(2))) << number;
            met.insert(number);
        };
        for (int s = 0; s < db->GetTrimSetCount(); ++s) {
            const CZoTrimMapSet* set = db->GetTrimSet(s);
            for (const auto& layer : set->GetBaseLayers())
                see(*layer);
            for (int face = 0; face < 2; ++face)
                for (int t = 0; t < set->GetTrimMap(face)->GetTrimCount(); ++t) {
                    for (const auto& layer : set->GetTrimMap(face)->GetTrim(t)->GetLayers())
                        see(*layer);
                    for (const auto& layer : set->GetTrimMap(face)->GetTrim(t)->GetBaseLayers())
                        see(*layer);
                }
        }
        EXPECT_EQ(int(met.size()), parts.GetCount());
    }
}

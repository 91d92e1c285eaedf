// The sample document kept in examples/ opens with this version of the program: a base model and
// two modified copies whose hybrid models rebuild. When this fails after a change of the document
// format, remake the file with examples/docgen (make-sample-document <examples folder>).
#include "RevoDocTestSupport.h"

#include "model/CHSEAModelData.h"

#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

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

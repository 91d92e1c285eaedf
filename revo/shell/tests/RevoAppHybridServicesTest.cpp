// The program's application object puts the model library's hybrid-build operations in place, so
// a document it opens rebuilds its modified models with them, and a stand-in installed first
// stays in place.
#include "RevoDocTestSupport.h"

#include "shell/CHybridBuildModelServices.h"
#include "shell/CHybridModelBuilder.h"
#include "shell/CRevoApp.h"

#include "model/CHSEAModelData.h"

#include "element/CZoMatFunc.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace revo_doc_test;

namespace {

bool RealServicesInstalled()
{
    return dynamic_cast<CHybridBuildModelServices*>(&HybridBuildServices()) != nullptr;
}

} // namespace

TEST(RevoAppHybridServicesTest, AppInstallsTheModelServicesAndKeepsAStandIn)
{
    // The current services are remembered, and asked for only if some are installed, so that the
    // test can start from none and put them back at the end.
    IHybridBuildServices* before = HasInstalledHybridBuildServices() ? &HybridBuildServices() : nullptr;
    SetHybridBuildServices(nullptr);
    {
        CRevoApp app;
        EXPECT_TRUE(HasInstalledHybridBuildServices());
        EXPECT_TRUE(RealServicesInstalled());
    }
    // Gone with the application object.
    EXPECT_FALSE(HasInstalledHybridBuildServices());

    // Declared outside the application's scope, so it is still alive when the application's
    // destructor has run and the pointer is compared again.
    IHybridBuildServices standIn;
    SetHybridBuildServices(&standIn);
    {
        CRevoApp app;
        EXPECT_EQ(&HybridBuildServices(), &standIn);
    }
    EXPECT_EQ(&HybridBuildServices(), &standIn);
    SetHybridBuildServices(before);
}

TEST(RevoAppHybridServicesTest, SampleDocumentCopyRebuildsThroughTheModelServices)
{
    DocTestEnvironment env(20000);
    // Both files are copied under the same base name into the test folder, so the project is
    // created from the copies and the examples stay untouched.
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext, env.Path(QStringLiteral("sample-car.") + ext)))
            << ext;
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    {
        TestHost host;
        CRevoDoc doc(&host);
        CHSEAProject* base = doc.GetProject().CreateBaseModelProject(env.Path(QStringLiteral("sample-car.ntf")), 1, 0, 0);
        ASSERT_NE(base, nullptr) << host.ui.messages.join(QStringLiteral("\n")).toStdString();
        new CHSEAModelData(base->GetASEAData(), base);
        doc.GetProject().GetInputSubsystems().Add(base->GetASEAData()->GetSubsystem(0));
        // The copy of model 0 becomes model 1, the index rebuilt after the document is opened
        // again.
        CHSEAProject* copy = doc.CopyModelProject(0, QStringLiteral("Modified"), false);
        ASSERT_NE(copy, nullptr);
        CZoTrimDatabase* db = copy->GetASEAData()->GetTrimDatabase();
        // More than one set is needed because the next line changes the set at index 1.
        ASSERT_GT(db->GetTrimSetCount(), 1);
        // This is the change that the two rebuilds must treat differently; without it the final
        // comparison would have nothing to show.
        ASSERT_TRUE(db->GetTrimSet(1)->SetExcludeTrimArea(0.5));
        ASSERT_TRUE(doc.DoSave(path)) << doc.GetLastError().toStdString();
    }

    CRevoApp app;
    ASSERT_TRUE(RealServicesInstalled());
    CRevoDoc* doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    CRevoProject& project = doc->GetProject();
    ASSERT_EQ(project.GetModelProjectCount(), 2);

    CHSEAModelData* real = project.BuildHybridModelAt(1, true);
    ASSERT_NE(real, nullptr);
    // The values are copied out before the second build, which works on the same model index, so
    // the comparison does not depend on what happens to the first result.
    CZoMatFunc realMatrix;
    realMatrix = *real->GetEtaMatrix();
    // A NaN compares unequal to everything, itself included, so it would be counted below as a
    // difference and let the test pass for the wrong reason.
    for (double v : realMatrix.GetValues())
        ASSERT_TRUE(std::isfinite(v));

    // The same rebuild with the defaults takes the base model's couplings as they are; the model
    // services carry the changed trim into them.
    IHybridBuildServices standIn;
    SetHybridBuildServices(&standIn);
    CHSEAModelData* plain = project.BuildHybridModelAt(1, true);
    SetHybridBuildServices(nullptr);
    ASSERT_NE(plain, nullptr);
    const std::vector<double>& a = realMatrix.GetValues();
    const std::vector<double>& b = plain->GetEtaMatrix()->GetValues();
    // Equal sizes are required first because the loop indexes both arrays by the length of one.
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    // The comparison is exact, and a single differing value is enough.
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i] ? 1 : 0;
    EXPECT_GT(differ, 0);
}

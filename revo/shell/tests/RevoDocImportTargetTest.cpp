// The document side of the new-model import: a model project made and taken away again leaves
// the document exactly as it was (model projects, running number, symmetric-copy option,
// modified flag, project window); a committed one joins the project window and marks the
// document modified. A new base model is only made in an empty document.
#include "RevoDocTestSupport.h"

#include "shell/CRevoDocImportTarget.h"

#include "model/CHSEAOptions.h"

#include <gtest/gtest.h>

using namespace revo_doc_test;

namespace {

TEST(RevoDocImportTargetTest, DiscardReturnsToTheDocumentAsItWas)
{
    DocTestEnvironment env;
    TestHost host;
    CRevoDoc doc(&host);
    const QString model = SourceDir() + QStringLiteral("/examples/sample-car.ntf");

    // A new base model made and discarded: nothing of it stays.
    {
        CRevoDocImportTarget target(doc);
        CHSEAProject* base = target.CreateBaseModelProject(model, 1, 0, 1);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(doc.GetProject().GetNextModelNumber(), 1);
        target.DiscardModelProject(base);
        EXPECT_EQ(doc.GetProject().GetModelProjectCount(), 0);
        EXPECT_EQ(doc.GetProject().GetNextModelNumber(), 0);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(host.tabs.isEmpty());
    }

    // The base model committed: its tab, the modified flag.
    CRevoDocImportTarget first(doc);
    CHSEAProject* base = first.CreateBaseModelProject(model, 1, 0, 1);
    ASSERT_NE(base, nullptr);
    first.Commit(base);
    EXPECT_EQ(host.tabs, QStringList{"Base Model"});
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    const int symmetric = doc.GetProject().GetOptions().m_symmetricCopy;

    // A further model discarded after the import changed the options: all back.
    CRevoDocImportTarget target(doc);
    EXPECT_EQ(target.CreateBaseModelProject(model, 1, 0, 1), nullptr); // not over existing models
    CHSEAProject* added = target.AddModelProject(model, true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(doc.GetProject().GetModelProjectCount(), 2);
    doc.GetProject().GetOptions().SetSymmetricCopy(symmetric ? 0 : 1);
    doc.SetModifiedFlag(true);
    target.DiscardModelProject(added);
    EXPECT_EQ(doc.GetProject().GetModelProjectCount(), 1);
    EXPECT_EQ(doc.GetProject().GetModelProject(0), base);
    EXPECT_EQ(doc.GetProject().GetNextModelNumber(), 1);
    EXPECT_EQ(doc.GetProject().GetOptions().m_symmetricCopy, symmetric);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(host.tabs, QStringList{"Base Model"});
}

} // namespace

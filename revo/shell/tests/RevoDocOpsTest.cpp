// The project of model projects and the document operations on it: index access, copies and
// their chain, removal, the base-model import that must not lose the open models, compatibility,
// modification bookkeeping, re-merge offers and promotion of a modified model.
#include "RevoDocTestSupport.h"

#include "shell/RevoShellStringIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/CProjectHistory.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <gtest/gtest.h>

using namespace revo_doc_test;

namespace {

// Fixture shared by the tests below: each test gets its own settings folder, recording host and
// empty document, so queued answers, recorded messages and tabs never carry over from one test to
// the next.
class RevoDocOpsTest : public ::testing::Test {
protected:
    // The document is handed the address of m_host, so the host must be constructed before it and
    // destroyed after it; the declaration order of the members sees to both.
    RevoDocOpsTest() : m_doc(&m_host) {}

    CRevoProject& Project() { return m_doc.GetProject(); }
    // Appends straight to the project instead of through a document operation, so tests that check
    // tabs fill m_host.tabs themselves. The project takes over the unique_ptr; the returned
    // pointer is only for looking at the model.
    CHSEAProject* Add(const QString& name) { return Project().AppendModelProject(MakeModelProject(name)); }

    // Declared first so that the settings root and the program version are registered before m_doc
    // is built and withdrawn only after it is gone.
    DocTestEnvironment m_env;
    TestHost m_host;
    CRevoDoc m_doc;
};

/// Analytical data over octave bands with a loss-factor matrix and modal densities.
CASEAModelData* SetMatrix(CHSEAProject* p, const QStringList& names, double clf01)
{
    CASEAModelData* data = p->GetASEAData();
    CZoSubsystemTable table;
    for (const QString& n : names)
        table.Add(n);
    data->GetSubsystemTable() = table;
    // The band count is read here and sizes both functions, so a caller that wants other bands
    // must call SetFreqInfo before SetMatrix.
    const int bands = data->GetFreqCount();
    // Neither function is returned or deleted here; both are constructed with data, and callers
    // reach them only through it.
    auto* M = new CZoMatFunc(data->LoadText(11803), table, table, bands, data, 2);
    auto* n = new CZoVecFunc(data->LoadText(11804), table, bands, data, 4);
    for (int b = 0; b < bands; ++b)
        for (int s = 0; s < table.GetCount(); ++s) {
            n->DataValue(b, s) = 1.0;
            M->DataValue(b, s, s) = 0.01;
        }
    // Couplings are stored negated and off the diagonal, the same in both directions: 0.02 puts
    // -0.02 at (1, 0) and (0, 1) in every band, while 0.0 leaves the pair uncoupled. Only the
    // first two subsystems are coupled, so names must hold at least two entries.
    for (int b = 0; b < bands; ++b) {
        M->DataValue(b, 1, 0) = -clf01;
        M->DataValue(b, 0, 1) = -clf01;
    }
    return data;
}

} // namespace

TEST_F(RevoDocOpsTest, IndexAccessAndRemovalKeepCopyIndices)
{
    for (const char* name : {"Base Model", "A", "B", "C"})
        Add(QString::fromLatin1(name));
    EXPECT_EQ(Project().GetNextModelNumber(), 4);
    // The four models occupy indices 0 to 3, so -1 and 4 are the nearest invalid index on either
    // side. Both must be refused without changing the count.
    for (int bad : {-1, 4}) {
        EXPECT_EQ(Project().GetModelProject(bad), nullptr) << bad;
        EXPECT_FALSE(Project().RemoveModelProjectAt(bad)) << bad;
    }
    EXPECT_EQ(Project().GetModelProjectCount(), 4);
    EXPECT_EQ(Project().IndexOfModelProject(nullptr), -1);
    EXPECT_EQ(Project().FindModelProject(QStringLiteral("b")), nullptr); // exact comparison

    CHSEAProject* c = Project().GetModelProject(3);
    // Taking out B at index 2 moves C from index 3 to 2, but C keeps copy index 3. Copy index 2
    // then finds nothing, which shows that positions and copy indices must not be used for one
    // another.
    ASSERT_TRUE(Project().RemoveModelProjectAt(2));
    EXPECT_EQ(Project().GetModelProject(2), c);
    EXPECT_EQ(Project().IndexOfModelProject(c), 2);
    EXPECT_EQ(Project().FindModelProjectByCopyIndex(3), c);
    EXPECT_EQ(Project().FindModelProjectByCopyIndex(2), nullptr);
    EXPECT_EQ(Project().FindModelProjectByCopyIndex(1), Project().FindModelProject(QStringLiteral("A")));
    EXPECT_EQ(Project().GetNextModelNumber(), 4); // never reset
}

TEST_F(RevoDocOpsTest, CopiesNameAndChainTheirSources)
{
    Add(QStringLiteral("Base Model"));
    Add(QStringLiteral("Model #1"));
    // An empty name asks for the default one, built from the source's name. The copy takes the
    // next running number, 2 after the appended 0 and 1, and holds analytical data of its own
    // rather than sharing the source's.
    CHSEAProject* copy = m_doc.CopyModelProject(1, QString(), false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Copy of Model #1"));
    EXPECT_EQ(copy->GetCopyIndex(), 2);
    ASSERT_NE(copy->GetASEAData(), nullptr);
    EXPECT_NE(copy->GetASEAData(), Project().GetModelProject(1)->GetASEAData());
    EXPECT_EQ(m_host.tabs.back(), QStringLiteral("Copy of Model #1"));
    EXPECT_TRUE(m_doc.IsModified());

    // A copy of the copy makes the chain Model #1, Copy of Model #1, Named. Each lookup goes back
    // one step, and a model that was not copied has no source.
    CHSEAProject* second = m_doc.CopyModelProject(2, QStringLiteral("Named"), false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), QStringLiteral("Named"));
    EXPECT_EQ(Project().FindSourceModelProject(second), copy);
    EXPECT_EQ(Project().FindSourceModelProject(copy), Project().GetModelProject(1));
    EXPECT_EQ(Project().FindSourceModelProject(Project().GetModelProject(1)), nullptr);

    // With the middle of the chain gone, the copy is traced back through its history.
    ASSERT_TRUE(m_doc.RemoveModelProject(2, false));
    EXPECT_EQ(Project().FindSourceModelProject(second), Project().GetModelProject(1));

    EXPECT_EQ(m_doc.CopyModelProject(7, QString(), false), nullptr);
    // Two appended models and two copies give 4; neither the removal nor the refused copy of index
    // 7 changes the running number.
    EXPECT_EQ(Project().GetNextModelNumber(), 4);
}

TEST_F(RevoDocOpsTest, RemovingAsksAndNeverRemovesTheBaseModel)
{
    Add(QStringLiteral("Base Model"));
    Add(QStringLiteral("A"));
    m_host.tabs = {QStringLiteral("Base Model"), QStringLiteral("A")};

    // The second argument decides whether the user is involved: with false the base model is
    // refused silently, with true the same refusal also shows a message.
    EXPECT_FALSE(m_doc.RemoveModelProject(0, false));
    EXPECT_TRUE(m_host.ui.messages.isEmpty());
    EXPECT_FALSE(m_doc.RemoveModelProject(0, true));
    ASSERT_EQ(m_host.ui.messages.size(), 1);
    EXPECT_EQ(m_host.ui.messages[0], RevoShellStringText(RevoShellStr::MsgBaseModelNotRemovable));

    // Cancel must leave both models in place; only the Ok queued next lets the removal go through,
    // and the tab at the same index goes with it.
    m_host.ui.answers = {IRevoUserInteraction::kIdCancel};
    EXPECT_FALSE(m_doc.RemoveModelProject(1, true));
    EXPECT_EQ(Project().GetModelProjectCount(), 2);

    m_host.ui.answers = {IRevoUserInteraction::kIdOk};
    EXPECT_TRUE(m_doc.RemoveModelProject(1, true));
    EXPECT_EQ(Project().GetModelProjectCount(), 1);
    EXPECT_EQ(m_host.tabs, QStringList({QStringLiteral("Base Model")}));
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(RevoDocOpsTest, AFailedBaseImportKeepsTheOpenModels)
{
    CHSEAProject* base = Add(QStringLiteral("Base Model"));
    Add(QStringLiteral("A"));
    // No file of this name is ever created in the temporary folder, so the import has nothing to
    // read.
    const QString path = m_env.Path(QStringLiteral("none.ntf"));
    EXPECT_EQ(Project().CreateBaseModelProject(path, 1, 0, 0), nullptr);
    ASSERT_EQ(Project().GetModelProjectCount(), 2);
    // Comparing the pointer, not just the count, shows that the very same base model is still
    // there and was not replaced by an equal one.
    EXPECT_EQ(Project().GetModelProject(0), base);
    EXPECT_EQ(Project().GetNextModelNumber(), 2);
    // Further models need a base model whose data the new one is checked against.
    EXPECT_EQ(Project().AddModelProject(path, false), nullptr);
    EXPECT_EQ(Project().GetModelProjectCount(), 2);
    EXPECT_EQ(Project().GetNextModelNumber(), 2);
}

TEST_F(RevoDocOpsTest, CompatibilityChecksBandsSubsystemsAndCouplings)
{
    CHSEAProject* base = Add(QStringLiteral("Base Model"));
    // The reference has three uncoupled subsystems over the six octave bands 125, 250, 500, 1000,
    // 2000 and 4000 Hz; each case below departs from it in at most one respect.
    SetMatrix(base, {QStringLiteral("P-F"), QStringLiteral("Q-F"), QStringLiteral("R-F")}, 0.0);

    struct Case {
        const char* what;
        double start, end;
        QStringList names;
        double clf;
        bool couplings;
        int message; // 0: compatible
        const char* differs; // what the message names beside its text
    } cases[] = {
        {"same", 125, 4000, {"P-F", "Q-F", "R-F"}, 0.0, true, 0, ""},
        {"other bands", 125, 2000, {"P-F", "Q-F", "R-F"}, 0.0, true, RevoShellStr::MsgBandsDiffer,
         "The model has 5 bands from 125 to 2000 Hz, the base model 6 bands from 125 to 4000 Hz."},
        {"fewer subsystems", 125, 4000, {"P-F", "Q-F"}, 0.0, true, RevoShellStr::MsgSubsystemsDiffer,
         "The model has 2 subsystems, the base model 3."},
        {"renamed subsystem", 125, 4000, {"P-F", "Q-F", "X-F"}, 0.0, true, RevoShellStr::MsgSubsystemsDiffer,
         "The base model's subsystem \"R-F\" is not in the model."},
        {"new coupling", 125, 4000, {"P-F", "Q-F", "R-F"}, 0.02, true, RevoShellStr::MsgSubsystemsDiffer,
         "The model couples \"P-F\" and \"Q-F\", which the base model does not couple."},
        {"new coupling unchecked", 125, 4000, {"P-F", "Q-F", "R-F"}, 0.02, false, 0, ""},
    };
    // The model under test is never appended to the project; it belongs to the loop pass and is
    // destroyed at its end, so the cases cannot affect each other.
    for (const Case& c : cases) {
        auto other = MakeModelProject(QStringLiteral("Other"));
        // Must come before SetMatrix, which sizes its functions by the current bands: ending at
        // 2000 Hz gives five bands instead of six.
        other->GetASEAData()->SetFreqInfo(1, c.start, c.end);
        CASEAModelData* data = SetMatrix(other.get(), c.names, c.clf);
        m_host.ui.messages.clear();
        // Message 0 doubles as the expected result: a compatible model returns true and stays
        // silent, any other returns false with exactly one message.
        EXPECT_EQ(Project().CheckCompatible(data, c.couplings), c.message == 0) << c.what;
        if (c.message == 0) {
            EXPECT_TRUE(m_host.ui.messages.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(m_host.ui.messages.size(), 1) << c.what;
            EXPECT_EQ(m_host.ui.messages[0], RevoShellStringText(c.message) + QLatin1Char('\n') + QLatin1String(c.differs))
                << c.what;
        }
    }
}

TEST_F(RevoDocOpsTest, BookkeepingNeverRebuildsTheBaseModel)
{
    CHSEAProject* base = Add(QStringLiteral("Base Model"));
    // Gives the base model hybrid data, so that a rebuild would have something to take away; the
    // empty m_host.removed then shows that no element was removed.
    new CHSEAModelData(base->GetASEAData(), base);
    ASSERT_NE(base->GetHSEAData(), nullptr);
    m_doc.SetModelModified(0, false);
    EXPECT_TRUE(m_host.removed.empty());
    // The version stamped on the model is that of the running program, which DocTestEnvironment
    // registers as 2.10.3 with build 15 by default.
    EXPECT_EQ(base->GetCalculationVersion(), QStringLiteral("2.10.3 build(15)"));
    EXPECT_TRUE(m_doc.IsModified());

    // A model without analytical data is left alone, silently.
    auto bare = std::make_unique<CHSEAProject>(QStringLiteral("Bare"));
    CHSEAProject* b = Project().AppendModelProject(std::move(bare));
    // Cleared so that the checks after it see only what the following calls do, not the
    // modification already made to the base model.
    m_doc.SetModifiedFlag(false);
    m_doc.SetModelModified(1, true);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(b->GetCalculationVersion().isEmpty());

    // Asking first: anything but Yes stops.
    m_host.ui.answers = {IRevoUserInteraction::kIdNo};
    m_doc.ConfirmModelModified(0, true, false, false);
    EXPECT_FALSE(m_doc.IsModified());
    ASSERT_EQ(m_host.ui.messages.size(), 1);
    EXPECT_TRUE(m_host.ui.messages[0].contains(QStringLiteral("Base Model")));
}

TEST_F(RevoDocOpsTest, HybridBuildModeAndRemergeOffers)
{
    EXPECT_EQ(m_doc.GetHybridBuildMode(), 0); // a new document
    // A new document stores mode 0, but a document without the entry reads as 1, so the two cases
    // must be kept apart.
    m_doc.GetKeyedData().DeleteAll();
    EXPECT_EQ(m_doc.GetHybridBuildMode(), 1); // absent
    m_doc.SetHybridBuildMode(2);
    EXPECT_EQ(m_doc.GetKeyedData().GetInt(CRevoDoc::kItemHybridBuildMode), 2);

    CHSEAProject* base = Add(QStringLiteral("Base Model"));
    EXPECT_EQ(m_doc.OfferRemerge(0), 0);
    EXPECT_TRUE(m_host.ui.messages.isEmpty());
    // TestHost starts with -1 as the selected model, and CheckRemergeNeeded takes no index of its
    // own, so model 0 is selected first.
    m_host.selected = 0;
    m_doc.CheckRemergeNeeded();
    EXPECT_EQ(m_doc.GetPendingRemerge(), 0);

    // With merged user CLFs the offer is made; No leaves the merge dialog closed.
    auto* user = new CMElement(QStringLiteral("User CLFs"), base, 58);
    (void)user;
    m_doc.CheckRemergeNeeded();
    EXPECT_EQ(m_doc.GetPendingRemerge(), 1);
    m_host.ui.answers = {IRevoUserInteraction::kIdNo};
    EXPECT_EQ(m_doc.OfferRemerge(0), 0);
    EXPECT_EQ(m_host.ui.messages.size(), 1);
    EXPECT_EQ(m_host.mergeDialogs, 0);
    m_host.ui.answers = {IRevoUserInteraction::kIdYes};
    // TestHost's EditMergeOrder counts the call and returns false. The result is therefore false
    // even after Yes, and the counter is what proves that the dialog was opened.
    EXPECT_FALSE(m_doc.OfferRemergeOf(base)); // the dialog was cancelled
    EXPECT_EQ(m_host.mergeDialogs, 1);
    EXPECT_EQ(m_doc.GetPendingRemerge(), 0);
}

TEST_F(RevoDocOpsTest, MakeBaseModelLeavesOneBaseModelWithoutResultsOrInputPowers)
{
    Add(QStringLiteral("Base Model"));
    CHSEAProject* modified = Add(QStringLiteral("Model #1"));
    Add(QStringLiteral("Model #2"));
    // Three children to tell apart after the promotion: those made with 51 and 60 must be gone,
    // the one made with 58 must survive.
    new CMElement(QStringLiteral("Result"), modified, 51);
    new CMElement(QStringLiteral("1W"), modified, 60);
    new CHSEAGeneralData(QStringLiteral("Keep"), modified, 58);
    m_host.tabs = {QStringLiteral("Base Model"), QStringLiteral("Model #1"), QStringLiteral("Model #2")};

    // Declining the question or the save dialog changes nothing.
    m_host.ui.answers = {IRevoUserInteraction::kIdNo};
    EXPECT_FALSE(m_doc.MakeBaseModel(1));
    m_host.ui.answers = {IRevoUserInteraction::kIdYes};
    // The question is answered Yes this time, but savePath is still empty, which the document
    // takes as a cancelled save dialog. The suggested file name comes from the model's own name.
    EXPECT_FALSE(m_doc.MakeBaseModel(1));
    EXPECT_EQ(m_host.lastSaveRequest.defaultName, QStringLiteral("Model #1.revo"));
    EXPECT_EQ(m_host.lastSaveRequest.defaultExt, QStringLiteral(".revo"));
    EXPECT_EQ(Project().GetModelProjectCount(), 3);

    m_host.savePath = m_env.Path(QStringLiteral("promoted.revo"));
    // Answers are used up in the order the messages appear, so the Yes to the question must be
    // queued before the Ok.
    m_host.ui.answers = {IRevoUserInteraction::kIdYes, IRevoUserInteraction::kIdOk};
    ASSERT_TRUE(m_doc.MakeBaseModel(1)) << m_doc.GetLastError().toStdString();
    ASSERT_EQ(Project().GetModelProjectCount(), 1);
    CHSEAProject* p = Project().GetModelProject(0);
    // The model is promoted in place: the same object stays while the other two go, so the pointer
    // taken before the call is still valid.
    EXPECT_EQ(p, modified);
    EXPECT_EQ(p->GetName(), QStringLiteral("Base Model"));
    EXPECT_EQ(m_host.tabs, QStringList({QStringLiteral("Base Model")}));
    EXPECT_EQ(p->FindOne(51, true), nullptr);
    EXPECT_EQ(p->FindOne(60, true), nullptr);
    EXPECT_NE(p->FindOne(58, true), nullptr);
    ASSERT_NE(p->GetProjectHistory(), nullptr);
    // The history entry keeps the name the model had before it was renamed to Base Model.
    EXPECT_EQ(p->GetProjectHistory()->GetZoStdDataList().GetString(36), QStringLiteral("RV Model [Model #1] -> Base Model"));
    EXPECT_EQ(m_doc.GetPathName(), m_host.savePath);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_host.ui.messages.back(), RevoShellStringText(RevoShellStr::MsgDone));

    // Reading the file into a separate project shows that the promoted state reached the disk and
    // not just the open document.
    CRevoProject saved;
    CZoStdDataList keyed;
    QString error;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(m_host.savePath, saved, keyed, &error)) << error.toStdString();
    ASSERT_EQ(saved.GetModelProjectCount(), 1);
    EXPECT_EQ(saved.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
}

// The application's templates and routing: each result window kind is found by its resource id,
// a routing operation opens its window or brings the open one up to date as its kind requires,
// and the recent-file list keeps the newest four.
#include "HarloShellTestSupport.h"

#include "shell/CHarloResultDoc.h"
#include "shell/IHarloView.h"

#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "framework/IZoFrame.h"

namespace {

/// The elements a result document holds, as pointers.
std::vector<CMElement*> Elements(const CHarloResultDoc& doc)
{
    // Copied into a std::vector so that the tests can compare with a braced list; equality then
    // means the same objects in the same order, not equal contents.
    const auto& e = doc.GetRouteData().elements;
    return std::vector<CMElement*>(e.begin(), e.end());
}

/// A frame that counts how often it was brought up.
class CountingFrame : public IZoFrame {
public:
    explicit CountingFrame(CZoDocument& doc) : m_doc(doc) {}
    CZoDocument* GetDocument() const override { return &m_doc; }
    QString GetViewClass() const override { return QStringLiteral("View"); }
    void SetCaption(const QString& text) override { caption = text; }
    void InitialUpdate(bool visible) override { shown = visible; }
    void Activate() override { ++activations; }
    // The factory creates the frame with new and keeps no pointer, so the frame frees itself here.
    // A pointer to it must not be used after the call.
    void CloseFrame() override { delete this; }
    QString caption;
    bool shown = false;
    int activations = 0;

private:
    CZoDocument& m_doc;
};

/// A result document whose view counts the refreshes.
class CountingDoc : public CHarloResultDoc, public IHarloView {
public:
    // The document registers itself as its own view, so a refresh sent to its views arrives in
    // OnUpdate without a real window.
    CountingDoc() { AddView(this); }
    // Adds 1 only for the refresh hint; updates with another hint leave the count alone.
    void OnUpdate(IHarloView*, int hint) override { refreshes += hint == kHintRefresh; }
    void Rebuild() override { ++rebuilds; }
    void OnDataStored() override { ++stored; }
    int refreshes = 0;
    int rebuilds = 0;
    int stored = 0;
};

// Sets up an application where six result window kinds open with counting documents and frames, so
// the tests can tell a refresh, a rebuild and an activation apart.
class AppRoutingTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        HarloShellTest::SetUp();
        // Kinds left out of this list get no factories here; the test of the Tdist map relies on
        // that.
        for (int id : {CHarloApp::kSummaryAc, CHarloApp::kSummarySt, CHarloApp::kSheetAc, CHarloApp::kPartPerformance,
                       CHarloApp::kFlatSampleIlAlphaGraph, CHarloApp::kStiffnessRatio}) {
            m_app.SetResultDocumentFactory(id, [] { return std::make_unique<CountingDoc>(); });
            m_app.SetFrameFactory(id, [](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* { return new CountingFrame(doc); });
        }
        m_app.RegisterTemplates();
    }
    static CountingDoc* Counting(CZoDocument* doc) { return dynamic_cast<CountingDoc*>(doc); }
    static CountingFrame* Frame(CZoDocument* doc)
    {
        // Gives null without a document or a frame. The static_cast is right only for the six
        // kinds whose frame factory is set above, so don't pass the project document.
        return doc && !doc->GetFrames().empty() ? static_cast<CountingFrame*>(doc->GetFrames().front()) : nullptr;
    }
    CHarloApp m_app;
};

TEST_F(AppRoutingTest, TemplatesAreRegisteredInOrderAndFoundByTheirIds)
{
    // The count and the positions checked below are fixed, so adding or moving a template means
    // changing this test.
    ASSERT_EQ(m_app.GetTemplateCount(), 15);
    EXPECT_EQ(m_app.GetMainTemplate()->GetResourceId(), CHarloApp::kProjectTemplate);
    EXPECT_EQ(m_app.GetMainTemplate()->GetDocString(CZoDocTemplate::filterExt), QStringLiteral(".hlo"));
    EXPECT_EQ(m_app.GetMainTemplate()->GetDocString(CZoDocTemplate::regFileTypeId), QStringLiteral("Harlo.Document"));
    EXPECT_EQ(m_app.GetTemplate(1)->GetResourceId(), CHarloApp::kSummaryAc);
    EXPECT_EQ(m_app.FindDocTemplate(CHarloApp::kSheetSt)->GetDocString(CZoDocTemplate::windowTitle),
              QStringLiteral("Harlo Sheet (Structure)"));
    EXPECT_EQ(m_app.FindDocTemplate(CHarloApp::kFlatSampleIlAlphaGraph)->GetDocString(CZoDocTemplate::docName),
              QStringLiteral("FSIlAcGraphView"));
    EXPECT_EQ(m_app.FindDocTemplate(999), nullptr);
    // A kind of window this build does not have opens nothing.
    EXPECT_EQ(m_app.OpenTdistMap({1, 2, 3, 4, 5}), nullptr);
    EXPECT_EQ(m_app.GetTemplateDocument(CHarloApp::kTdistMap), nullptr);
}

TEST_F(AppRoutingTest, ASecondSummaryOfAKindOnlyBringsTheOpenOneUp)
{
    CHarloResultDoc* first = m_app.OpenSummary(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), QStringLiteral("Summary Controller (Acoustic ETL)"));
    EXPECT_TRUE(Frame(first)->shown);
    // The first opening refreshes once. The repeated call below must leave this at 1 and only
    // raise the activations from 0 to 1.
    EXPECT_EQ(Counting(first)->refreshes, 1);

    EXPECT_EQ(m_app.OpenSummary(2), first);
    EXPECT_EQ(Counting(first)->refreshes, 1) << "no refresh";
    EXPECT_EQ(Frame(first)->activations, 1);
    // The structural summary is a window of its own.
    CHarloResultDoc* structural = m_app.OpenSummary(1);
    ASSERT_NE(structural, nullptr);
    EXPECT_NE(structural, first);
    EXPECT_EQ(structural->GetRouteData().kind, 1);
}

TEST_F(AppRoutingTest, ASecondSheetReplacesTheOpenOne)
{
    CHarloResultDoc* first = m_app.OpenSheetWindow(QStringLiteral("Dash"), {0, 1}, 2);
    ASSERT_NE(first, nullptr);
    CHarloResultDoc* second = m_app.OpenSheetWindow(QStringLiteral("Roof"), {1}, 2);
    ASSERT_NE(second, nullptr);
    CZoDocTemplate* sheets = m_app.FindDocTemplate(CHarloApp::kSheetAc);
    // The first document is not touched again: it may have been freed, and a new one could even
    // get its address. The count and the stored route data prove the replacement instead.
    ASSERT_EQ(sheets->GetDocumentCount(), 1);
    EXPECT_EQ(sheets->GetDocument(0), second);
    EXPECT_EQ(second->GetRouteData().systemName, QStringLiteral("Roof"));
    EXPECT_EQ(second->GetRouteData().models, CZoArray<int>({1}));
}

TEST_F(AppRoutingTest, PartPerformanceReturnsTheDocumentBoundToTheSystemsElement)
{
    TagSubsystemList cavities;
    cavities.Add(MakeSubsystem(QStringLiteral("Cabin"), 0, 0, 3.0, 14.0));
    // Only the first and last of these get an element in the loop; the middle one stays without,
    // for the null case at the end.
    CHarloSystem bound, unbound, other;
    bound.SetName(QStringLiteral("Dash"));
    other.SetName(QStringLiteral("Roof"));
    for (CHarloSystem* s : {&bound, &other}) {
        s->SetSubsystemList(2, &cavities);
        s->SetTargetCavity(0);
        // Creates the element that the document is later found by. The subsystem list and the
        // target cavity are set before it is asked for.
        ASSERT_NE(s->GetOrAddMirelData(), nullptr);
    }
    CHarloResultDoc* doc = m_app.OpenPartPerformance(&bound);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Part Performance [Dash]"));
    EXPECT_EQ(m_app.OpenPartPerformance(&bound), doc);
    EXPECT_EQ(Counting(doc)->refreshes, 1) << "returned unchanged";
    // The other SYSTEM has an element of its own, so the document open for the first one does not
    // match.
    EXPECT_NE(m_app.OpenPartPerformance(&other), doc);
    // A SYSTEM without the element looks for a document bound to nothing: a new one first,
    // that one the next time.
    CHarloResultDoc* none = m_app.OpenPartPerformance(&unbound);
    ASSERT_NE(none, nullptr);
    // The missing element is itself the key: null matches the document bound to null, so the
    // second call finds this one instead of opening another.
    EXPECT_EQ(none->GetBoundElement(), nullptr);
    EXPECT_EQ(m_app.OpenPartPerformance(&unbound), none);
}

TEST_F(AppRoutingTest, OpenWindowsTakeTheNewDataAndRebuild)
{
    CMElement a(QStringLiteral("[S1]first"), nullptr, 0), b(QStringLiteral("b"), nullptr, 0), c(QStringLiteral("c"), nullptr, 0);
    CHarloResultDoc* graph = m_app.OpenFlatSampleIlAlphaGraph(&a, 1.0, &b, 2.0, 3.0);
    ASSERT_NE(graph, nullptr);
    // The same window takes the second call's data whole: elements a, b become c, a and the values
    // 1, 2, 3 become 4, 5, 6.
    EXPECT_EQ(m_app.OpenFlatSampleIlAlphaGraph(&c, 4.0, &a, 5.0, 6.0), graph);
    EXPECT_EQ(Elements(*graph), (std::vector<CMElement*>{&c, &a}));
    EXPECT_EQ(graph->GetRouteData().values, (std::vector<double>{4.0, 5.0, 6.0}));
    // The case names are brought up to date between storing and rebuilding, each time.
    EXPECT_EQ(Counting(graph)->stored, 2);
    EXPECT_EQ(Counting(graph)->rebuilds, 2);
    EXPECT_EQ(Counting(graph)->refreshes, 2);

    // The stiffness ratios' function list only grows.
    CHarloResultDoc* ratios = m_app.OpenStiffnessRatio({&a, &b, &c}, QStringLiteral("dVVL"));
    ASSERT_NE(ratios, nullptr);
    m_app.OpenStiffnessRatio({&c}, QStringLiteral("ratio"));
    // The second call passes one element, which overwrites slot 0 and leaves the rest: a, b, c
    // becomes c, b, c. The function name is replaced outright.
    EXPECT_EQ(Elements(*ratios), (std::vector<CMElement*>{&c, &b, &c}));
    EXPECT_EQ(ratios->GetRouteData().funcName, QStringLiteral("ratio"));
}

TEST_F(AppRoutingTest, ClosingResultWindowsLeavesTheProject)
{
    ASSERT_NE(OpenPopulated(m_app), nullptr);
    m_app.OpenSummary(2);
    m_app.OpenSheetWindow(QStringLiteral("Dash"), {1}, 2);
    // Closes the summary and the sheet but must not reach the project document, which the last
    // check of this group looks for.
    m_app.CloseResultWindows();
    EXPECT_EQ(m_app.GetTemplateDocument(CHarloApp::kSummaryAc), nullptr);
    EXPECT_EQ(m_app.GetTemplateDocument(CHarloApp::kSheetAc), nullptr);
    EXPECT_NE(m_app.GetProjectDocument(), nullptr);
    // Closing the project closes the result windows with it.
    m_app.OpenSummary(2);
    ASSERT_TRUE(m_app.CloseMainDocument());
    EXPECT_EQ(m_app.GetTemplateDocument(CHarloApp::kSummaryAc), nullptr);
}

TEST_F(AppRoutingTest, ACancelledSaveQuestionKeepsTheOpenProject)
{
    CHarloDocument* doc = OpenPopulated(m_app);
    ASSERT_NE(doc, nullptr);
    // Without unsaved changes there would be no reason to ask, and the cancel path would not be
    // tested.
    doc->SetModifiedFlag();
    int asked = 0;
    // The question is set on the class and not on one document, so it stays in force until it is
    // replaced. It captures the local counter by reference.
    CZoDocument::SetSaveQuestion([&](CZoDocument&) {
        ++asked;
        return int(CZoDocument::kSaveCancel);
    });
    const QString other = WriteProject(*MakePopulatedProject(), QStringLiteral("other.hlo"));
    EXPECT_FALSE(m_app.CloseMainDocument());
    // A cancelled open answers with the document that is still open, not with null, so a caller
    // must compare to learn whether the new file was opened.
    EXPECT_EQ(m_app.OpenDocumentFile(other), doc) << "the open project stays current";
    EXPECT_EQ(m_app.GetProjectDocument(), doc);
    // One question came from CloseMainDocument and one from OpenDocumentFile.
    EXPECT_EQ(asked, 2);
    // Answered No, the changes are dropped and the other project opens, asked once.
    CZoDocument::SetSaveQuestion([&](CZoDocument&) {
        ++asked;
        return int(CZoDocument::kSaveNo);
    });
    // From here on the old document pointer is not used, because opening the other file closes
    // that project.
    CZoDocument* opened = m_app.OpenDocumentFile(other);
    EXPECT_EQ(asked, 3);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), other);
    // Removes the handler before the counter it refers to goes out of scope.
    CZoDocument::SetSaveQuestion({});
}

TEST_F(AppRoutingTest, TheRecentFileListKeepsTheNewestFour)
{
    // The list is newest first. After d it reads d, c, b, a; the second b moves to the front
    // without a duplicate, giving b, d, c, a; then e pushes a off the end.
    for (const char* name : {"a.hlo", "b.hlo", "c.hlo", "d.hlo", "b.hlo", "e.hlo"})
        m_app.AddToRecentFileList(Path(QLatin1String(name)));
    EXPECT_EQ(m_app.GetRecentFiles(),
              QStringList({Path("e.hlo"), Path("b.hlo"), Path("d.hlo"), Path("c.hlo")}));
    // A file that no longer opens leaves the list.
    m_app.OpenRecentFile(1);
    EXPECT_EQ(m_app.GetRecentFiles(), QStringList({Path("e.hlo"), Path("d.hlo"), Path("c.hlo")}));
    EXPECT_EQ(m_app.GetProjectDocument(), nullptr);
}

} // namespace

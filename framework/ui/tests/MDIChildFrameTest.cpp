// Frames and documents let go of each other whichever side closes first.
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/ui/CZoMDIChildFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

TEST(ZoMDIChildFrame, ClosingEitherSideLeavesNoDanglingFrame)
{
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    CZoMultiDocTemplate docTemplate(
        171, QStringLiteral("CCompView"), [] { return std::make_unique<CZoDocument>(); },
        [&area](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
            auto* frame = new CZoMDIChildFrame(doc, QStringLiteral("CCompView"), new QLabel(QStringLiteral("view")));
            area.addSubWindow(frame);
            return frame;
        });
    CZoDocument* doc = docTemplate.OpenDocumentFile(QString(), true);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetFrames().size(), 1u);
    auto* first = dynamic_cast<CZoMDIChildFrame*>(doc->GetFrames().front());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    first->OnLanguageChanged();
    EXPECT_EQ(first->GetLanguageChangeCount(), 1);

    // The user closes the window: the document forgets it.
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(doc->GetFrames().empty());

    // The document closes: its frames go with it.
    docTemplate.CreateNewFrame(*doc);
    ASSERT_EQ(area.subWindowList().size(), 1);
    docTemplate.CloseDocument(doc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(docTemplate.GetDocumentCount(), 0);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

} // namespace

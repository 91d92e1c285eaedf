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

namespace {

// A results window is sized from the client (eight tenths of its height) and may be placed low, as
// the area cascades it below others: it opens inside the client all the same, whole and moved up.
TEST(ZoMDIChildFrame, OpensInsideTheClientArea)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    const QSize client = area.viewport()->size();
    struct Case {
        QPoint placed;
        QSize size;
    };
    const Case cases[] = {
        {QPoint(0, client.height() / 2), QSize(client.width() * 6 / 10, client.height() * 8 / 10)},
        {QPoint(client.width() - 50, 10), QSize(300, 200)},
        {QPoint(-40, -30), QSize(300, 200)},
        {QPoint(20, 20), QSize(client.width() + 200, client.height() + 100)},
    };
    for (const Case& c : cases) {
        CZoMultiDocTemplate docTemplate(
            171, QStringLiteral("CCompView"), [] { return std::make_unique<CZoDocument>(); },
            [&](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
                auto* frame = new CZoMDIChildFrame(doc, QStringLiteral("CCompView"), new QLabel(QStringLiteral("view")));
                area.addSubWindow(frame);
                frame->resize(c.size);
                frame->move(c.placed);
                return frame;
            });
        CZoDocument* doc = docTemplate.OpenDocumentFile(QString(), true);
        ASSERT_TRUE(doc);
        auto* frame = dynamic_cast<CZoMDIChildFrame*>(doc->GetFrames().front());
        ASSERT_TRUE(frame);
        EXPECT_TRUE(area.viewport()->rect().contains(frame->geometry()))
            << "placed at " << c.placed.x() << "," << c.placed.y() << " as " << frame->geometry().x() << ","
            << frame->geometry().y() << " " << frame->width() << "x" << frame->height();
        if (c.size.width() <= client.width() && c.size.height() <= client.height())
            EXPECT_EQ(frame->size(), c.size) << "a frame that fits keeps its size";
        docTemplate.CloseDocument(doc);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

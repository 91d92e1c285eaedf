// The guide window shows the guide's pictures: every image the guide names is found beside the
// guide the window reads (the copy built into the program here), not left as a broken picture.
#include "framework/ui/CUserGuideWnd.h"

#include "SeaTestPaths.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

TEST(UserGuideWndTest, EveryImageTheGuideNamesIsShown)
{
    CUserGuideWnd* window = CUserGuideWnd::Open(nullptr);
    ASSERT_NE(window, nullptr);
    QFile guide(SeaSourceDir() + QStringLiteral("/docs/user-guide.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    QStringList names;
    const QRegularExpression link(QStringLiteral("\\]\\((images/[A-Za-z0-9_.-]+\\.png)\\)"));
    for (auto it = link.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QVariant resource = window->GetBrowser()->loadResource(QTextDocument::ImageResource, QUrl(name));
        QImage image;
        if (resource.canConvert<QByteArray>())
            image.loadFromData(resource.toByteArray());
        if (image.isNull() && resource.canConvert<QImage>())
            image = resource.value<QImage>();
        EXPECT_FALSE(image.isNull()) << name.toStdString() << " is not shown";
    }
    window->close();
}

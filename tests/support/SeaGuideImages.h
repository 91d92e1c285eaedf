// The user guide's images of the programs' windows. The newcomer walks write them into the build
// tree (guide-images/) as they reach each window, with a list of the window's texts beside each
// image; scripts/update-guide-images.sh copies both into docs/images/. A walk then checks that
// every image of its program the guide shows was written, is committed, and that the committed
// texts are the window's texts now: a window whose texts changed makes the test fail until the
// images are made again, so the guide's images cannot go stale silently. Pixels are never
// compared (fonts differ between machines).
#pragma once

#include "SeaTestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextStream>
#include <QWidget>

#include <gtest/gtest.h>

namespace sea_guide {

/// Where the walks write the images: in the build tree, never in the sources.
inline QString ImageDir()
{
    const QString dir = QStringLiteral(SEA_BINARY_DIR) + QStringLiteral("/guide-images");
    QDir().mkpath(dir);
    return dir;
}

/// The names of the images written by this process.
inline QSet<QString>& Written()
{
    static QSet<QString> names;
    return names;
}

/// The texts a reader sees on the window, one a line, in widget order: its title, labels,
/// buttons, group and tab titles and table headers. Values in cells are left out (their last
/// digits may differ between machines), and so is `hide`, a folder that changes with every run.
inline QString WindowTexts(QWidget* window, const QString& hide)
{
    QStringList lines;
    const auto add = [&](const QString& kind, QString text) {
        text = text.simplified();
        if (!hide.isEmpty())
            text.replace(hide, QStringLiteral("<folder>"));
        if (!text.isEmpty())
            lines << kind + QStringLiteral(": ") + text;
    };
    add(QStringLiteral("title"), window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            add(QStringLiteral("window"), sub->windowTitle());
        else if (auto* label = qobject_cast<QLabel*>(w))
            add(QStringLiteral("label"), label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(QStringLiteral("button"), button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(QStringLiteral("group"), group->title());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(QStringLiteral("tab"), tabs->tabText(i));
        else if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(header->orientation() == Qt::Horizontal ? QStringLiteral("column") : QStringLiteral("row"),
                    header->model()->headerData(i, header->orientation()).toString());
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// Saves the image of `window` as `name` (a .png the guide shows) with its texts beside it.
inline void Shoot(QWidget* window, const QString& name, const QString& hide = QString())
{
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    // Small files in the repository: at most 1000 pixels wide, compressed as far as PNG goes.
    if (image.width() > 1000)
        image = image.scaledToWidth(1000, Qt::SmoothTransformation);
    QImageWriter writer(ImageDir() + QLatin1Char('/') + name, "png");
    writer.setQuality(0);
    EXPECT_TRUE(writer.write(image)) << name.toStdString() << ": " << writer.errorString().toStdString();
    QFile texts(ImageDir() + QLatin1Char('/') + QString(name).replace(QStringLiteral(".png"), QStringLiteral(".txt")));
    EXPECT_TRUE(texts.open(QIODevice::WriteOnly | QIODevice::Truncate)) << texts.fileName().toStdString();
    texts.write(WindowTexts(window, hide).toUtf8());
    Written().insert(name);
}

/// The images the guide shows whose names start with `prefix` ("revo-", "harlo-").
inline QStringList ImagesOfGuide(const QString& prefix)
{
    QFile guide(SeaSourceDir() + QStringLiteral("/docs/user-guide.md"));
    if (!guide.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no user guide at " << guide.fileName().toStdString();
        return {};
    }
    const QString text = QString::fromUtf8(guide.readAll());
    QStringList names;
    const QRegularExpression link(QStringLiteral("\\]\\(images/([A-Za-z0-9_.-]+\\.png)\\)"));
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name.startsWith(prefix) && !names.contains(name))
            names << name;
    }
    return names;
}

/// Every image of the program the guide shows was written by this walk, is committed in
/// docs/images, and the committed texts are the window's texts now.
inline void ExpectGuideImagesCurrent(const QString& prefix)
{
    const QStringList names = ImagesOfGuide(prefix);
    EXPECT_FALSE(names.isEmpty()) << "the guide shows no image named " << prefix.toStdString() << "*";
    const QString refresh = QStringLiteral(" (run scripts/update-guide-images.sh and commit docs/images)");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Written().contains(name)) << "the guide shows an image no walk writes";
        const QString committed = SeaSourceDir() + QStringLiteral("/docs/images/") + name;
        EXPECT_TRUE(QFile::exists(committed)) << "not in docs/images" << refresh.toStdString();
        const QString textName = QString(name).replace(QStringLiteral(".png"), QStringLiteral(".txt"));
        QFile fresh(ImageDir() + QLatin1Char('/') + textName), old(SeaSourceDir() + QStringLiteral("/docs/images/") + textName);
        if (!fresh.open(QIODevice::ReadOnly) || !old.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the texts of the image are missing" << refresh.toStdString();
            continue;
        }
        const QStringList was = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
        const QStringList now = QString::fromUtf8(fresh.readAll()).split(QLatin1Char('\n'));
        if (was == now)
            continue;
        QStringList changes;
        for (const QString& line : was)
            if (!now.contains(line))
                changes << QStringLiteral("  was: ") + line;
        for (const QString& line : now)
            if (!was.contains(line))
                changes << QStringLiteral("  now: ") + line;
        ADD_FAILURE() << "the window changed since its image was made" << refresh.toStdString() << "\n"
                      << (changes.isEmpty() ? QStringLiteral("  (the same texts in another order)") : changes.join(QLatin1Char('\n')))
                             .toStdString();
    }
}

} // namespace sea_guide

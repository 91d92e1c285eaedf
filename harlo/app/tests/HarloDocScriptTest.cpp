// The design program's script of docs/automation.md runs as a reader would run it: taken from the
// page as written, started with the system's Python from the repository's root against the design
// program of this build (which finds the model program beside it), and it prints what the page
// says it prints. The page names the arguments of the project's ETL members, as many as their
// member table gives.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString SourceRoot()
{
    return qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT));
}

/// The lines of the first fenced block after `from` in `page` whose fence opens with `fence`.
QStringList BlockAfter(const QStringList& page, qsizetype from, const QString& fence)
{
    QStringList block;
    bool inside = false;
    for (qsizetype i = from; i < page.size(); ++i) {
        if (!inside) {
            inside = page[i].startsWith(fence);
            continue;
        }
        if (page[i].startsWith(QLatin1String("```")))
            return block;
        block << page[i];
    }
    return {};
}

/// Debian's own interpreter, where python3-dbus installs, before any other on the path.
QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// A reader calls the ETL members with the arguments in the order the page names them: each is
// named, and there are as many names as the member table (written from the program) has types.
TEST(HarloDocScriptTest, ThePageNamesTheArgumentsOfTheEtlMembersAsTheirTableHasThem)
{
    QFile file(SourceRoot() + QStringLiteral("/docs/automation.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString page = QString::fromUtf8(file.readAll());
    for (const char* member : {"L1EtlFuncData", "L1EtlData", "L2EtlFuncData", "L2EtlData"}) {
        SCOPED_TRACE(member);
        const QString name = QString::fromLatin1(member);
        const QRegularExpressionMatch row =
            QRegularExpression(QStringLiteral("\\| \\d+ \\| `%1` \\| [^|]+ \\| ([^|]*) \\|").arg(name)).match(page);
        ASSERT_TRUE(row.hasMatch()) << "no member table row";
        const QStringList types = row.captured(1).trimmed().split(QStringLiteral(", "), Qt::SkipEmptyParts);
        const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("`%1\\(([^)]*)\\)`").arg(name)).match(page);
        ASSERT_TRUE(named.hasMatch()) << "the page names no arguments";
        const QStringList names = named.captured(1).split(QStringLiteral(", "));
        EXPECT_EQ(names.size(), types.size()) << named.captured(0).toStdString() << " against " << row.captured(1).toStdString();
        for (const QString& argument : names)
            EXPECT_TRUE(page.contains(QStringLiteral("`%1`").arg(argument))) << argument.toStdString() << " is not explained";
    }
}

TEST(HarloDocScriptTest, TheDesignProgramsScriptCalculatesAndPrintsWhatThePageShows)
{
    QFile file(SourceRoot() + QStringLiteral("/docs/automation.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList page = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const qsizetype marker = page.indexOf(QStringLiteral("<!-- example: design program script -->"));
    ASSERT_GE(marker, 0) << "the page has no script for the design program";
    const QStringList script = BlockAfter(page, marker, QStringLiteral("```python"));
    ASSERT_FALSE(script.isEmpty());
    const qsizetype prints = page.indexOf(QStringLiteral("It prints, among other lines:"), marker);
    ASSERT_GT(prints, marker);
    QStringList expected = BlockAfter(page, prints, QStringLiteral("```"));
    expected.removeAll(QString());
    ASSERT_FALSE(expected.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile out(dir.filePath(QStringLiteral("design.py")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(script.join(QLatin1Char('\n')).toUtf8() + '\n');
    out.close();

    QProcess python;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARLO"), QStringLiteral(HARLO_PROGRAM));
    // Settings of their own: the design program takes the model program beside it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    python.setProcessEnvironment(env);
    python.setWorkingDirectory(SourceRoot());
    python.start(Python(), {out.fileName()});
    ASSERT_TRUE(python.waitForFinished(1500000)) << "the script did not end";
    const QString printed = QString::fromUtf8(python.readAllStandardOutput());
    ASSERT_EQ(python.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(python.exitCode(), 0) << qPrintable(printed) << qPrintable(QString::fromUtf8(python.readAllStandardError()));
    const QStringList lines = printed.split(QLatin1Char('\n'));
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << qPrintable(line) << "\nnot in:\n" << qPrintable(printed);
}

} // namespace

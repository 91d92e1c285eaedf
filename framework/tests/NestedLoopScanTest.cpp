// Every nested event loop of the programs runs through CZoModalLoop or CZoModalDialogs: one that
// pumps events or runs exec() anywhere else lets the user or a script in while the program works.
// The product sources are read for such calls; each one found is named by file and line.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

/// The folders that make the programs (not their tests, examples or benches).
const QStringList kProductFolders = {QStringLiteral("platform"), QStringLiteral("opvex"), QStringLiteral("zo3dgl"),
                                     QStringLiteral("lib"), QStringLiteral("framework"), QStringLiteral("harlo"),
                                     QStringLiteral("revo")};

/// The helper's own files, where the loops are run.
const QStringList kHelperFiles = {QStringLiteral("framework/CZoModalLoop.cpp"),
                                  QStringLiteral("framework/ui/CZoModalDialogs.cpp")};

/// A nested loop: events pumped, a loop's, dialog's, menu's or drag's exec(), the static dialogs
/// of Qt that run one of their own, a context menu Qt runs itself. The programs' main loops
/// (QApplication::exec()) are not nested.
const QRegularExpression& NestedLoopCall()
{
    static const QRegularExpression call(QStringLiteral(
        R"(\bprocessEvents\s*\(|\bsendPostedEvents\s*\(|(?<!Application::)\bexec\s*\(|)"
        R"(\bQFileDialog::get\w+\s*\(|\bQMessageBox::(information|warning|critical|question|about|aboutQt)\s*\(|)"
        R"(\bQInputDialog::get\w+\s*\(|\bQColorDialog::getColor\s*\(|\bQFontDialog::getFont\s*\(|)"
        // Qt runs a menu of the widget's actions in a loop of its own on a right click.
        R"(\bActionsContextMenu\b)"));
    return call;
}

/// The code of a line without its comment and string literals.
QString CodeOf(const QString& line)
{
    static const QRegularExpression literal(QStringLiteral(R"("(\\.|[^"\\])*")"));
    QString code = line;
    code.replace(literal, QStringLiteral("\"\""));
    const qsizetype comment = code.indexOf(QStringLiteral("//"));
    return comment < 0 ? code : code.left(comment);
}

QStringList CallsOutsideTheHelper(const QString& root)
{
    QStringList found;
    for (const QString& folder : kProductFolders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.contains(QStringLiteral("/tests/")) || kHelperFiles.contains(relative))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&file);
            for (int number = 1; !in.atEnd(); ++number) {
                const QString line = in.readLine();
                if (CodeOf(line).contains(NestedLoopCall()))
                    found << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
            }
        }
    }
    return found;
}

} // namespace

TEST(NestedLoopScanTest, NoNestedLoopRunsOutsideTheOneHelper)
{
    const QString root = QStringLiteral(SEA_TEST_SOURCE_DIR);
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/framework/CZoModalLoop.cpp"))) << root.toStdString();
    const QStringList found = CallsOutsideTheHelper(root);
    EXPECT_TRUE(found.isEmpty()) << "run these through CZoModalLoop or CZoModalDialogs:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(NestedLoopScanTest, TheScanKnowsEveryKindOfNestedLoop)
{
    const struct {
        const char* line;
        bool nested;
    } cases[] = {
        {"QCoreApplication::processEvents(QEventLoop::AllEvents);", true},
        {"QApplication::processEvents();", true},
        {"loop.exec(QEventLoop::ExcludeSocketNotifiers);", true},
        {"if (dialog.exec() != QDialog::Accepted)", true},
        {"if (menu->exec(pos) == action)", true},
        {"QCoreApplication::sendPostedEvents();", true},
        {"return QFileDialog::getOpenFileName(this, title);", true},
        {"QMessageBox::warning(this, title, text);", true},
        {"QInputDialog::getInt(this, title, label);", true},
        {"const int rc = QCoreApplication::exec();", false},
        {"return QApplication::exec();", false},
        {"CZoModalDialogs::Exec(dialog);", false},
        {"// the dialog's exec() would run here", false},
        {"m_text = QStringLiteral(\"exec() was called\");", false},
        {"QMessageBox box(QMessageBox::Warning, title, text);", false},
        {"m_table->setContextMenuPolicy(Qt::ActionsContextMenu);", true},
        {"setContextMenuPolicy(Qt::CustomContextMenu);", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(QString::fromUtf8(c.line)).contains(NestedLoopCall()), c.nested) << c.line;
}

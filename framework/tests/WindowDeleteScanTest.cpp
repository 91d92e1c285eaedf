// No window or widget of the programs is deleted with a plain delete: a member further down the
// stack, or a nested loop (a dialog's, a menu's, a progress window's), may still use it. The
// programs hand it to CZoModalLoop::Dispose or deleteLater, which wait for the main loop while a
// nested loop runs. The product sources are read for a delete of an object whose class is a
// widget: Qt's, or one of the programs' own (by the bases the sources declare); the type is found
// from the deleted name's declaration (a pointer, a QPointer, a `new`, a cast, a function's
// return). A destructor deleting what its object owns is no such case.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

/// The folders that make the programs (not their tests, examples or benches).
const QStringList kWindowScanFolders = {QStringLiteral("platform"), QStringLiteral("opvex"), QStringLiteral("zo3dgl"),
                                        QStringLiteral("lib"), QStringLiteral("framework"), QStringLiteral("harlo"),
                                        QStringLiteral("revo")};

/// Qt's widget classes the programs derive from or use.
const QSet<QString>& QtWidgetClasses()
{
    static const QSet<QString> classes = {
        "QWidget", "QDialog", "QMainWindow", "QMdiSubWindow", "QMdiArea", "QFrame", "QAbstractScrollArea",
        "QScrollArea", "QMenu", "QMenuBar", "QToolBar", "QDockWidget", "QSplitter", "QTabWidget", "QTabBar",
        "QStackedWidget", "QLabel", "QPushButton", "QAbstractButton", "QToolButton", "QCheckBox", "QRadioButton",
        "QLineEdit", "QComboBox", "QAbstractSpinBox", "QSpinBox", "QDoubleSpinBox", "QAbstractItemView",
        "QTableView", "QTableWidget", "QTreeView", "QTreeWidget", "QListView", "QListWidget", "QHeaderView",
        "QGroupBox", "QTextEdit", "QPlainTextEdit", "QTextBrowser", "QProgressBar", "QProgressDialog",
        "QMessageBox", "QFileDialog", "QInputDialog", "QColorDialog", "QFontDialog", "QWizard", "QWizardPage",
        "QStatusBar", "QOpenGLWidget", "QGraphicsView", "QChartView", "QSlider", "QAbstractSlider", "QScrollBar",
        "QDialogButtonBox", "QDateTimeEdit", "QCalendarWidget", "QSizeGrip", "QRubberBand", "QSplashScreen",
        "QToolBox", "QKeySequenceEdit", "QLCDNumber", "QDial", "QFocusFrame", "QColumnView", "QUndoView"};
    return classes;
}

/// One source: its path (relative) and its code, comments and string literals blanked.
struct Source {
    QString path;
    QString code;
};

QString WithoutCommentsAndStrings(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = String;
            else if (c == u'\'')
                state = Char;
            if (state == Line || state == Block)
                out[i] = u' ';
            break;
        case Line:
            if (c == u'\n')
                state = Code;
            else
                out[i] = u' ';
            break;
        case Block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case String:
        case Char:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size() && out[i + 1] != u'\n')
                    out[++i] = u' ';
            } else if ((state == String && c == u'"') || (state == Char && c == u'\'')) {
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

/// The classes the sources declare, each with its bases' names.
QHash<QString, QStringList> ClassBases(const std::vector<Source>& sources)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:([^{;]*)\{)"));
    static const QRegularExpression base(QStringLiteral(R"((?:public|protected|private|virtual|\s)*([\w:]+))"));
    QHash<QString, QStringList> bases;
    for (const Source& source : sources) {
        for (auto it = declaration.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QStringList names;
            // Template arguments name no base.
            QString list = m.captured(2);
            list.remove(QRegularExpression(QStringLiteral("<[^<>]*>")));
            for (const QString& part : list.split(QLatin1Char(','))) {
                const QString name = base.match(part).captured(1);
                if (!name.isEmpty())
                    names << name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
            }
            bases[m.captured(1)] += names;
        }
    }
    return bases;
}

bool IsWidgetClass(const QString& name, const QHash<QString, QStringList>& bases, int depth = 0)
{
    if (QtWidgetClasses().contains(name))
        return true;
    if (depth > 20)
        return false;
    for (const QString& b : bases.value(name))
        if (IsWidgetClass(b, bases, depth + 1))
            return true;
    return false;
}

/// The class of what `operand` names, from its declaration before `at` in `code` (or anywhere in
/// `header`); empty where it cannot be told.
QString TypeOf(QString operand, const QString& code, qsizetype at, const QString& header)
{
    operand = operand.trimmed();
    static const QRegularExpression cast(
        QStringLiteral(R"(^\(?\s*(?:static_cast|dynamic_cast|qobject_cast|reinterpret_cast)<\s*(?:const\s+)?(\w+)\s*\*)"));
    if (const QRegularExpressionMatch m = cast.match(operand); m.hasMatch())
        return m.captured(1);
    static const QRegularExpression accessor(QStringLiteral(R"(\s*\.\s*(?:data|get)\s*\(\s*\)\s*$)"));
    operand.remove(accessor);
    while (operand.startsWith(QLatin1Char('(')) && operand.endsWith(QLatin1Char(')')))
        operand = operand.mid(1, operand.size() - 2).trimmed();
    QString name;
    bool call = false;
    static const QRegularExpression callee(QStringLiteral(R"(^(?:[\w:]+(?:->|\.))*(\w+)\s*\()"));
    static const QRegularExpression last(QStringLiteral(R"((\w+)\s*$)"));
    if (operand.endsWith(QLatin1Char(')'))) {
        name = callee.match(operand).captured(1);
        call = true;
    } else {
        name = last.match(operand).captured(1);
    }
    if (name.isEmpty())
        return {};
    const QString n = QRegularExpression::escape(name);
    QStringList patterns;
    if (call) {
        patterns << QStringLiteral(R"(QPointer<\s*(\w+)\s*>\s*&?\s*(?:\w+::)*%1\s*\()").arg(n)
                 << QStringLiteral(R"(\b(\w+)\s*\*\s*(?:\w+::)*%1\s*\()").arg(n);
    } else {
        patterns << QStringLiteral(R"(QPointer<\s*(\w+)\s*>\s*&?\s*%1\b)").arg(n)
                 << QStringLiteral(R"(\b(\w+)\s*\*\s*(?:const\s+)?%1\s*[;=,):{\[])").arg(n)
                 << QStringLiteral(R"(\bauto\s*\*?\s*%1\s*=\s*new\s+(\w+))").arg(n)
                 << QStringLiteral(R"(\bauto\s*\*?\s*%1\s*=\s*\w+_cast<\s*(?:const\s+)?(\w+)\s*\*)").arg(n);
    }
    // The nearest declaration before the delete, else the header's last. A declaration names a
    // class, not `return p` or `auto* p`.
    const auto declared = [&patterns](const QString& text) {
        QString found;
        qsizetype foundAt = -1;
        for (const QString& pattern : patterns) {
            for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString type = m.captured(1);
                if (m.capturedStart() > foundAt && type != QLatin1String("return") && type != QLatin1String("auto")) {
                    foundAt = m.capturedStart();
                    found = type;
                }
            }
        }
        return found;
    };
    const QString before = declared(code.left(at));
    return before.isEmpty() ? declared(header) : before;
}

/// Where in `code` destructors' bodies are: a flag per character.
std::vector<bool> DestructorBodies(const QString& code)
{
    std::vector<bool> inside(size_t(code.size()), false);
    static const QRegularExpression destructor(QStringLiteral(R"(~\w+\s*\(\s*\)[^;{]*\{)"));
    for (auto it = destructor.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int depth = 0;
        for (qsizetype i = m.capturedEnd() - 1; i < code.size(); ++i) {
            if (code[i] == u'{')
                ++depth;
            else if (code[i] == u'}' && --depth == 0)
                break;
            inside[size_t(i)] = true;
        }
    }
    return inside;
}

/// Every plain delete of a widget in `sources`: "path:line: text (class)".
QStringList WidgetDeletes(const std::vector<Source>& sources)
{
    const QHash<QString, QStringList> bases = ClassBases(sources);
    QHash<QString, const Source*> byPath;
    for (const Source& s : sources)
        byPath.insert(s.path, &s);
    static const QRegularExpression statement(QStringLiteral(R"((?<![=\w])delete\s*(?:\[\s*\])?\s*([^;]+);)"));
    QStringList found;
    for (const Source& source : sources) {
        const std::vector<bool> destructors = DestructorBodies(source.code);
        QString stem = source.path;
        stem.chop(stem.size() - stem.lastIndexOf(QLatin1Char('.')));
        const Source* header = byPath.value(stem + QStringLiteral(".h"));
        for (auto it = statement.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (destructors[size_t(m.capturedStart())])
                continue;
            const QString type = TypeOf(m.captured(1), source.code, m.capturedStart(),
                                        header && header != &source ? header->code : QString());
            if (type.isEmpty() || !IsWidgetClass(type, bases))
                continue;
            const int line = int(source.code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            found << QStringLiteral("%1:%2: delete %3 (a %4)").arg(source.path).arg(line).arg(m.captured(1).trimmed(), type);
        }
    }
    return found;
}

std::vector<Source> ProductSources(const QString& root)
{
    std::vector<Source> sources;
    for (const QString& folder : kWindowScanFolders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.contains(QStringLiteral("/tests/")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                sources.push_back({relative, WithoutCommentsAndStrings(QString::fromUtf8(file.readAll()))});
        }
    }
    return sources;
}

} // namespace

TEST(WindowDeleteScanTest, NoWindowIsDeletedWithAPlainDelete)
{
    const QString root = QStringLiteral(SEA_TEST_SOURCE_DIR);
    const std::vector<Source> sources = ProductSources(root);
    ASSERT_GT(sources.size(), 100u) << root.toStdString();
    const QStringList found = WidgetDeletes(sources);
    EXPECT_TRUE(found.isEmpty()) << "hand these to CZoModalLoop::Dispose (or deleteLater):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(WindowDeleteScanTest, TheScanTellsAWidgetsDeleteFromOthers)
{
    const QString classes = QStringLiteral(
        "class CDlgOwn : public QDialog {};\n"
        "class CFrameOwn final : public CZoMDIChildFrame, public IZoFrame {};\n"
        "class CZoMDIChildFrame : public QMdiSubWindow {};\n"
        "class CElement : public CMElement {};\n");
    const struct {
        const char* code;
        bool flagged;
    } cases[] = {
        {"QPointer<CDlgOwn>& Instance() { static QPointer<CDlgOwn> d; return d; }\n"
         "void Close() { delete Instance().data(); }",
         true},
        {"QPointer<CDlgOwn> m_window;\nvoid Sink::End() { delete m_window.data(); }", true},
        {"void F() { auto* dlg = new CDlgOwn(this); dlg->show(); delete dlg; }", true},
        {"void F(QWidget* w) { delete static_cast<CFrameOwn*>(w); }", true},
        {"struct Tab { QTableWidget* grid = nullptr; };\nvoid F(Tab* tab) { delete tab->grid; }", true},
        {"void F(QList<QAction*> list) { for (QAction* a : list) delete a; }", false},
        {"void F() { QTreeWidgetItem* item = Take(); delete item; }", false},
        {"void F() { CElement* element = Find(); delete element; }", false},
        {"QSplitter* m_pSplitter;\nCFrameOwn::~CFrameOwn() { if (m_pSplitter) { delete m_pSplitter; } }", false},
        {"CDlgOwn* m_pDialog;\nvoid F() { if (m_pDialog) { delete m_pDialog; } }", true},
        {"CFoo(const CFoo&) = delete;\nCFoo& operator=(const CFoo&) = delete;", false},
        {"// delete m_window.data(); would free it under its run\nQPointer<CDlgOwn> m_window;", false},
    };
    for (const auto& c : cases) {
        const std::vector<Source> sources = {{QStringLiteral("classes.h"), classes},
                                             {QStringLiteral("case.cpp"), WithoutCommentsAndStrings(QString::fromUtf8(c.code))}};
        EXPECT_EQ(!WidgetDeletes(sources).isEmpty(), c.flagged) << c.code;
    }
}

// No window or widget of the programs is deleted outright: a member further down the stack, or
// a nested loop (a dialog's, a menu's, a progress window's), may still use it. The programs hand
// it to CZoModalLoop::Dispose or deleteLater, which wait for the main loop while a nested loop
// runs. The product sources are read for a deletion of an object whose class is a widget: Qt's,
// or one of the programs' own (by the bases the sources declare). A deletion is a delete, a
// qDeleteAll of a container of widgets, or a std::unique_ptr / QScopedPointer reset or set to
// null; the type is found from the deleted name's declaration (a pointer, a QPointer, a smart
// pointer, a container, a `new`, a cast, findChild, a function's return, Qt's accessors such as
// widget(), an `auto` set from any of these). A destructor deleting what its object owns is no
// such case.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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

/// Qt's members that hand out a widget, with its class: what `delete x->widget()` deletes.
const QHash<QString, QString>& QtWidgetAccessors()
{
    static const QHash<QString, QString> accessors = {
        {"widget", "QWidget"}, {"parentWidget", "QWidget"}, {"window", "QWidget"}, {"nativeParentWidget", "QWidget"},
        {"currentWidget", "QWidget"}, {"viewport", "QWidget"}, {"cornerWidget", "QWidget"}, {"focusWidget", "QWidget"},
        {"focusProxy", "QWidget"}, {"childAt", "QWidget"}, {"cellWidget", "QWidget"}, {"itemWidget", "QWidget"},
        {"indexWidget", "QWidget"}, {"takeWidget", "QWidget"}, {"centralWidget", "QWidget"},
        {"takeCentralWidget", "QWidget"}, {"titleBarWidget", "QWidget"}, {"menuWidget", "QWidget"},
        {"activeWindow", "QWidget"}, {"activeModalWidget", "QWidget"}, {"activePopupWidget", "QWidget"},
        {"widgetForAction", "QWidget"}, {"activeSubWindow", "QMdiSubWindow"}, {"currentSubWindow", "QMdiSubWindow"},
        {"statusBar", "QStatusBar"}, {"menuBar", "QMenuBar"}, {"horizontalHeader", "QHeaderView"},
        {"verticalHeader", "QHeaderView"}, {"horizontalScrollBar", "QScrollBar"}, {"verticalScrollBar", "QScrollBar"},
        {"lineEdit", "QLineEdit"}};
    return accessors;
}

/// Where a name is looked up: the code before the statement, else the source's header.
struct Scope {
    const QString& code;
    qsizetype at;
    const QString& header;
};

/// Of the matches of `patterns` (each with a reading of its first capture), the one nearest
/// before the statement, else the header's last; a reading may be empty (no class told).
QString NearestDeclaration(const std::vector<std::pair<QString, std::function<QString(const QString&, qsizetype)>>>& patterns,
                           const Scope& scope)
{
    const auto declared = [&patterns](const QString& text, qsizetype end) {
        QString found;
        qsizetype foundAt = -1;
        for (const auto& [pattern, read] : patterns) {
            for (auto it = QRegularExpression(pattern).globalMatch(text.left(end)); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedStart() <= foundAt)
                    continue;
                // A declaration names a class, not `return p` or `auto* p`.
                const QString type = read(m.captured(1), m.capturedStart());
                if (type.isEmpty() || type == QLatin1String("return") || type == QLatin1String("auto"))
                    continue;
                foundAt = m.capturedStart();
                found = type;
            }
        }
        return found;
    };
    const QString before = declared(scope.code, scope.at);
    return before.isEmpty() ? declared(scope.header, scope.header.size()) : before;
}

/// The end of the bracket opened at `open` in `code` (its index), -1 where it stays open.
qsizetype ClosingBracket(const QString& code, qsizetype open)
{
    const QChar opening = code[open];
    const QChar closing = opening == u'(' ? u')' : opening == u'<' ? u'>' : u'}';
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == opening)
            ++depth;
        else if (code[i] == closing && --depth == 0)
            return i;
    }
    return -1;
}

QString Trimmed(QString expression)
{
    expression = expression.trimmed();
    while (expression.startsWith(QLatin1Char('(')) && ClosingBracket(expression, 0) == expression.size() - 1)
        expression = expression.mid(1, expression.size() - 2).trimmed();
    static const QRegularExpression asConst(QStringLiteral(R"(^(?:std::|q)as_const\s*\((.*)\)$)"));
    if (const QRegularExpressionMatch m = asConst.match(expression); m.hasMatch())
        return Trimmed(m.captured(1));
    return expression;
}

/// The function an expression calls last (`a->b().c(x)` calls c), empty where it calls none.
QString CalleeOf(const QString& expression)
{
    if (!expression.endsWith(QLatin1Char(')')))
        return {};
    int depth = 0;
    qsizetype i = expression.size() - 1;
    for (; i >= 0; --i) {
        if (expression[i] == u')')
            ++depth;
        else if (expression[i] == u'(' && --depth == 0)
            break;
    }
    static const QRegularExpression last(QStringLiteral(R"((\w+)\s*(?:<[^<>]*>)?\s*$)"));
    return i > 0 ? last.match(expression.left(i)).captured(1) : QString();
}

QString ElementTypeOf(QString container, const Scope& scope, int depth);

/// The class of what `operand` names (a pointer, a QPointer, a smart pointer's get(), a `new`, a
/// cast, a function's return, an `auto` set from any of these); empty where it cannot be told.
QString TypeOf(QString operand, const Scope& scope, int depth = 0)
{
    operand = Trimmed(operand);
    if (depth > 5 || operand.isEmpty())
        return {};
    static const QRegularExpression created(QStringLiteral(R"(^new\s+(?:\w+::)*(\w+))"));
    if (const QRegularExpressionMatch m = created.match(operand); m.hasMatch())
        return m.captured(1);
    static const QRegularExpression cast(
        QStringLiteral(R"(^(?:static_cast|dynamic_cast|qobject_cast|reinterpret_cast)<\s*(?:const\s+)?(\w+)\s*\*)"));
    if (const QRegularExpressionMatch m = cast.match(operand); m.hasMatch())
        return m.captured(1);
    static const QRegularExpression child(QStringLiteral(R"(\bfindChild\s*<\s*(?:const\s+)?(\w+)\s*\*\s*>\s*\([^()]*\)$)"));
    if (const QRegularExpressionMatch m = child.match(operand); m.hasMatch())
        return m.captured(1);
    static const QRegularExpression accessor(QStringLiteral(R"(\s*(?:\.|->)\s*(?:data|get|release)\s*\(\s*\)\s*$)"));
    operand.remove(accessor);
    operand = Trimmed(operand);
    using Read = std::function<QString(const QString&, qsizetype)>;
    const Read asClass = [](const QString& type, qsizetype) { return type; };
    if (const QString callee = CalleeOf(operand); !callee.isEmpty()) {
        const QString n = QRegularExpression::escape(callee);
        const QString type = NearestDeclaration(
            {{QStringLiteral(R"(QPointer<\s*(\w+)\s*>\s*&?\s*(?:\w+::)*%1\s*\()").arg(n), asClass},
             {QStringLiteral(R"(\b(\w+)\s*\*\s*&?\s*(?:\w+::)*%1\s*\()").arg(n), asClass}},
            scope);
        return type.isEmpty() ? QtWidgetAccessors().value(callee) : type;
    }
    static const QRegularExpression last(QStringLiteral(R"((\w+)\s*$)"));
    const QString name = last.match(operand).captured(1);
    if (name.isEmpty())
        return {};
    const QString n = QRegularExpression::escape(name);
    const Read initialised = [&scope, depth](const QString& init, qsizetype at) {
        return TypeOf(init, Scope{scope.code, at, scope.header}, depth + 1);
    };
    const Read element = [&scope, depth](const QString& rest, qsizetype at) {
        // The range ends where the for's parenthesis closes.
        int open = 0;
        qsizetype i = 0;
        for (; i < rest.size(); ++i) {
            if (rest[i] == u'(')
                ++open;
            else if (rest[i] == u')' && --open < 0)
                break;
        }
        return ElementTypeOf(rest.left(i), Scope{scope.code, at, scope.header}, depth + 1);
    };
    return NearestDeclaration(
        {{QStringLiteral(R"(QPointer<\s*(\w+)\s*>\s*&?\s*%1\b)").arg(n), asClass},
         {QStringLiteral(R"(\b(\w+)\s*\*\s*(?:const\s+)?&?\s*%1\s*[;=,):{\[])").arg(n), asClass},
         {QStringLiteral(R"((?:unique_ptr|shared_ptr|QScopedPointer|QSharedPointer)<\s*(?:const\s+)?(\w+)\s*(?:,[^<>;]*)?>\s*&?\s*%1\b)").arg(n), asClass},
         {QStringLiteral(R"(\bauto\s*(?:const\s*)?[*&]?\s*%1\s*=\s*([^;]+);)").arg(n), initialised},
         {QStringLiteral(R"(\bfor\s*\(\s*(?:const\s+)?auto\s*(?:const\s*)?[*&]*\s*%1\s*:\s*([^;{]+))").arg(n), element}},
        scope);
}

/// The class of the pointers a container holds (a list, a set, a map's values, findChildren's
/// answer); empty where it cannot be told.
QString ElementTypeOf(QString container, const Scope& scope, int depth)
{
    container = Trimmed(container);
    if (depth > 5 || container.isEmpty())
        return {};
    // A range given by its ends: the container's.
    static const QRegularExpression end(QStringLiteral(R"(\s*(?:\.|->)\s*c?(?:begin|end)\s*\(\s*\)\s*$)"));
    container.remove(end);
    static const QRegularExpression children(QStringLiteral(R"(\bfindChildren\s*<\s*(?:const\s+)?(\w+)\s*\*\s*>)"));
    if (const QRegularExpressionMatch m = children.match(container); m.hasMatch())
        return m.captured(1);
    static const QString list = QStringLiteral(
        R"((?:QList|QVector|QVarLengthArray|QSet|QQueue|QStack|std::vector|std::list|std::deque|std::set|std::unordered_set)<\s*(?:const\s+)?(\w+)\s*\*[^<>;]*>)");
    static const QString map = QStringLiteral(
        R"((?:QHash|QMap|QMultiHash|QMultiMap|std::map|std::unordered_map)<[^<>;,]+(?:<[^<>;]*>)?\s*,\s*(?:const\s+)?(\w+)\s*\*\s*>)");
    using Read = std::function<QString(const QString&, qsizetype)>;
    const Read asClass = [](const QString& type, qsizetype) { return type; };
    const Read widgets = [](const QString&, qsizetype) { return QStringLiteral("QWidget"); };
    if (const QString callee = CalleeOf(container); !callee.isEmpty()) {
        if (callee == QLatin1String("topLevelWidgets") || callee == QLatin1String("allWidgets"))
            return QStringLiteral("QWidget");
        if (callee == QLatin1String("subWindowList"))
            return QStringLiteral("QMdiSubWindow");
        const QString n = QRegularExpression::escape(callee);
        return NearestDeclaration({{list + QStringLiteral(R"(\s*&?\s*(?:\w+::)*%1\s*\()").arg(n), asClass},
                                   {map + QStringLiteral(R"(\s*&?\s*(?:\w+::)*%1\s*\()").arg(n), asClass},
                                   {QStringLiteral(R"(\b(QWidgetList)\s*&?\s*(?:\w+::)*%1\s*\()").arg(n), widgets}},
                                  scope);
    }
    static const QRegularExpression last(QStringLiteral(R"((\w+)\s*$)"));
    const QString name = last.match(container).captured(1);
    if (name.isEmpty())
        return {};
    const QString n = QRegularExpression::escape(name);
    const Read initialised = [&scope, depth](const QString& init, qsizetype at) {
        return ElementTypeOf(init, Scope{scope.code, at, scope.header}, depth + 1);
    };
    return NearestDeclaration({{list + QStringLiteral(R"(\s*&?\s*%1\b)").arg(n), asClass},
                               {map + QStringLiteral(R"(\s*&?\s*%1\b)").arg(n), asClass},
                               {QStringLiteral(R"(\b(QWidgetList)\s*&?\s*%1\b)").arg(n), widgets},
                               {QStringLiteral(R"(\bauto\s*(?:const\s*)?&?\s*%1\s*=\s*([^;]+);)").arg(n), initialised}},
                              scope);
}

/// The class a smart pointer named `name` owns (std::unique_ptr, QScopedPointer), empty for any
/// other name: resetting it or setting it to null deletes what it owns.
QString OwnedTypeOf(const QString& name, const Scope& scope)
{
    const QString n = QRegularExpression::escape(name);
    return NearestDeclaration(
        {{QStringLiteral(R"((?:unique_ptr|QScopedPointer)<\s*(?:const\s+)?(\w+)\s*(?:,[^<>;]*)?>\s*&?\s*%1\b)").arg(n),
          [](const QString& type, qsizetype) { return type; }}},
        scope);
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


/// Every deletion of a widget in `sources` outside a destructor (a delete, qDeleteAll, a smart
/// pointer reset or set to null): "path:line: text (class)".
QStringList WidgetDeletes(const std::vector<Source>& sources)
{
    const QHash<QString, QStringList> bases = ClassBases(sources);
    QHash<QString, const Source*> byPath;
    for (const Source& s : sources)
        byPath.insert(s.path, &s);
    static const QRegularExpression deleteStatement(QStringLiteral(R"((?<![=\w])delete\s*(?:\[\s*\])?\s*([^;]+);)"));
    static const QRegularExpression deleteAll(QStringLiteral(R"(\bqDeleteAll\s*\()"));
    static const QRegularExpression reset(
        QStringLiteral(R"((\w+)\s*(?:\.\s*reset\s*\(|=\s*(?:nullptr|\{\s*\}|0|NULL)\s*;))"));
    QStringList found;
    for (const Source& source : sources) {
        const std::vector<bool> destructors = DestructorBodies(source.code);
        QString stem = source.path;
        stem.chop(stem.size() - stem.lastIndexOf(QLatin1Char('.')));
        const Source* header = byPath.value(stem + QStringLiteral(".h"));
        const QString& headerCode = header && header != &source ? header->code : QString();
        const auto report = [&](qsizetype at, const QString& what, const QString& type) {
            if (destructors[size_t(at)] || type.isEmpty() || !IsWidgetClass(type, bases))
                return;
            const int line = int(source.code.left(at).count(QLatin1Char('\n'))) + 1;
            found << QStringLiteral("%1:%2: %3 (a %4)").arg(source.path).arg(line).arg(what.simplified(), type);
        };
        for (auto it = deleteStatement.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            report(m.capturedStart(), QStringLiteral("delete ") + m.captured(1),
                   TypeOf(m.captured(1), Scope{source.code, m.capturedStart(), headerCode}));
        }
        for (auto it = deleteAll.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype close = ClosingBracket(source.code, m.capturedEnd() - 1);
            if (close < 0)
                continue;
            // Of a range's two ends the first names the container.
            QString argument = source.code.mid(m.capturedEnd(), close - m.capturedEnd());
            int depth = 0;
            for (qsizetype i = 0; i < argument.size(); ++i) {
                if (argument[i] == u'(' || argument[i] == u'<')
                    ++depth;
                else if (argument[i] == u')' || argument[i] == u'>')
                    --depth;
                else if (argument[i] == u',' && depth == 0) {
                    argument.truncate(i);
                    break;
                }
            }
            report(m.capturedStart(), QStringLiteral("qDeleteAll(") + argument + QLatin1Char(')'),
                   ElementTypeOf(argument, Scope{source.code, m.capturedStart(), headerCode}, 0));
        }
        for (auto it = reset.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            report(m.capturedStart(), m.captured(0), OwnedTypeOf(m.captured(1), Scope{source.code, m.capturedStart(), headerCode}));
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
        // Qt's accessors hand out widgets.
        {"void F(QMdiSubWindow* sub) { delete sub->widget(); }", true},
        {"void F(QMdiArea* area) { delete area->activeSubWindow()->widget(); }", true},
        {"void F() { delete QApplication::activeModalWidget(); }", true},
        {"CDlgOwn*& Window() { static CDlgOwn* w = nullptr; return w; }\nvoid Close() { delete Window(); }", true},
        {"void F() { delete findChild<CDlgOwn*>(); }", true},
        // Through auto, from whatever it was set to.
        {"void F(QMdiSubWindow* sub) { auto* w = sub->widget(); delete w; }", true},
        {"void F(QObject* o) { auto dlg = qobject_cast<CDlgOwn*>(o); delete dlg; }", true},
        {"void F() { auto* item = new QTreeWidgetItem; delete item; }", false},
        {"void F() { for (auto* w : findChildren<CDlgOwn*>()) delete w; }", true},
        {"QList<CElement*> m_elements;\nvoid F() { for (auto* e : m_elements) if (e) delete e; }", false},
        // qDeleteAll of widgets, of a container declared here or in the header, or of a range.
        {"void F(QWidget* w) { qDeleteAll(w->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)); }", true},
        {"QList<CDlgOwn*> m_dialogs;\nvoid F() { qDeleteAll(m_dialogs); m_dialogs.clear(); }", true},
        {"QHash<QString, CFrameOwn*> m_frames;\nvoid F() { qDeleteAll(m_frames.begin(), m_frames.end()); }", true},
        {"void F(QMdiArea* area) { qDeleteAll(area->subWindowList()); }", true},
        {"void F() { const auto open = QApplication::topLevelWidgets(); qDeleteAll(open); }", true},
        {"std::vector<CElement*> m_rows;\nvoid F() { qDeleteAll(m_rows); }", false},
        {"void F(QTreeWidget* t) { qDeleteAll(t->selectedItems()); }", false},
        // A smart pointer's reset deletes what it owns, as does setting it to null.
        {"std::unique_ptr<CDlgOwn> m_dialog;\nvoid F() { m_dialog.reset(); }", true},
        {"std::unique_ptr<CDlgOwn> m_dialog;\nvoid F() { m_dialog.reset(new CDlgOwn); }", true},
        {"QScopedPointer<QMenu> m_menu;\nvoid F() { m_menu.reset(); }", true},
        {"std::unique_ptr<CFrameOwn> m_frame;\nvoid F() { m_frame = nullptr; }", true},
        {"std::unique_ptr<CDlgOwn> m_dialog;\nvoid F() { CZoModalLoop::Dispose(m_dialog.release()); }", false},
        {"std::unique_ptr<CElement> m_logic;\nvoid F() { m_logic.reset(); }", false},
        {"CDlgOwn* m_pDialog = nullptr;\nvoid F() { m_pDialog = nullptr; }", false},
        {"std::unique_ptr<CDlgOwn> m_dialog;\nCHost::~CHost() { m_dialog.reset(); }", false},
    };
    for (const auto& c : cases) {
        const std::vector<Source> sources = {{QStringLiteral("classes.h"), classes},
                                             {QStringLiteral("case.cpp"), WithoutCommentsAndStrings(QString::fromUtf8(c.code))}};
        EXPECT_EQ(!WidgetDeletes(sources).isEmpty(), c.flagged) << c.code;
    }
}

// The design sheets, the power-contribution window and the thickness map as a user meets them
// on the sample design project (offscreen): "Show results" on the summary opens the sheet of the
// selected SYSTEM with the values of its ETL functions, the sheet prints readable over pages, and
// each window leaves an image of itself in the build folder.
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloSheetView.h"
#include "ui/CPcOverviewFrame.h"
#include "ui/CPcOverviewView.h"
#include "ui/CSummaryFrame.h"
#include "ui/CSummaryView.h"
#include "ui/CTdistMapFrame.h"
#include "ui/CTdistMapView.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryCommandIds.h"
#include "ui/SummaryWindows.h"

#include "presentation/CHarloSheetAc.h"
#include "presentation/CHarloSheetDoc.h"
#include "presentation/CPcOverviewDoc.h"
#include "presentation/CSummaryDoc.h"
#include "presentation/CTdistMapDoc.h"

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "automation/CProjectManager.h"
#include "shell/CDlgEditInputSubsystems.h"
#include "core/CCasePcData.h"
#include "core/CEtlFunc.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloSharedFunctions.h"
#include "core/tests/ElementTestFixtures.h"
#include "element/CZoStringList.h"
#include "element/CZoSubsystemTable.h"
#include "etl/EtlFuncTypes.h"
#include "etl/ui/CEtlGraphWindow.h"
#include "etl/ui/EtlWindows.h"
#include "graph/CGraphChart.h"
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "gfx/COctaveManager.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

#include "analyses/FemTransferHooks.h"

#include "SeaFullDisk.h"
#include "SeaWindowCloses.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <set>
#include <functional>
#include <cstring>

namespace {

// Printed sheets and images go to the build folder rather than to m_dir, because the temporary
// folder is deleted with the fixture. Files from an earlier run can therefore still be there when
// a test starts.
const QString kOut = QStringLiteral(SEA_BINARY_DIR);
const char* const kLongPartName = "Carpet with heavy layer and decoupler foam over the front floor and tunnel";

// Every test gets its own temporary folder, settings, application and copy of the sample project,
// so what a test changes stays out of the sources and of the next test. No ETL calculation runs: a
// test fills the ETL trees with CalculateToLevel4, opens windows, and finds them again with
// Window.
class SheetWindowTest : public ::testing::Test {
protected:
    // A fatal assertion in here skips the test body but not TearDown, so TearDown has to cope with
    // m_app and m_ui still being null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The settings root moves into the temporary folder before the application object exists,
        // so that its start does not touch the settings of whoever runs the tests.
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        RegisterSummaryWindows(*m_app);
        RegisterSheetWindows(*m_app);
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_ui = std::make_unique<RecordingUi>();
        // Yes is the default answer to the program's questions, so commands that ask first go on.
        // A test that wants a refusal sets No just before the command.
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        // Tests change the project without saving it. With this answer the documents close without
        // a question that nobody could answer.
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
        // The tests work on copies because they alter the project. QFile::copy refuses to
        // overwrite, which cannot happen here as the folder is new.
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        ASSERT_NE(m_app->OpenDocumentFile(m_dir.filePath(QStringLiteral("sample-car.hlo"))), nullptr);
    }
    void TearDown() override
    {
        // The provider is static and would carry over to the next test, so a test that sets it
        // needs no cleanup of its own.
        CTdistMapDoc::TdistFileProvider() = nullptr;
        // The application goes first, while the recorder and the save answer are still in place,
        // so that documents closed with it meet the same answers as during the test. The static
        // hooks are cleared after that.
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }
    CHarloProject* Project() { return m_app->GetHarloDoc()->GetProject(); }

    // Finds the first window of type T in the MDI area, or null. The list is in order of creation,
    // so with two windows of the same type the older one is returned.
    template <class T>
    T* Window() const
    {
        // A closed window may be waiting for deletion and would still be listed. Carrying out the
        // pending deletions first makes a null result mean that the window is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<T*>(w))
                return f;
        return nullptr;
    }

    /// Closing the window (its title-bar button) closes its document, and the window goes.
    template <class T>
    void ExpectCloseClosesDocument(T* frame)
    {
        // The template is fetched while the frame and its document still exist. After the close
        // neither may be used, and the template is what can still tell how many documents are
        // open.
        CZoDocTemplate* t = frame->GetDocument()->GetDocTemplate();
        ASSERT_NE(t, nullptr);
        const int open = t->GetDocumentCount();
        frame->close();
        EXPECT_EQ(t->GetDocumentCount(), open - 1);
        // This holds only if no second window of type T was open, so callers close the last one of
        // its type.
        EXPECT_EQ(Window<T>(), nullptr);
    }

    /// Gives every SYSTEM of the kind in every model the ETL tree a calculation to level 4
    /// leaves (values that differ per model, SYSTEM, item and band).
    void CalculateToLevel4(int kind)
    {
        CHarloProject* project = Project();
        for (int m = 0; m < project->GetModelCount(); ++m) {
            CHarloModelData* model = project->GetModel(m);
            const COctaveManager* bands = model->GetOctaveManager();
            CHarloSystemGroup* group = model->GetSystemGroup(kind);
            for (int i = 0; group && i < group->GetSystemCount(); ++i) {
                CHarloSystem* system = group->GetSystem(i);
                // The counter starts again for each SYSTEM, so the same function of the tree has
                // the same number in every SYSTEM with the same tree, and its values differ just
                // by the model, SYSTEM and band terms.
                int item = 0;
                // Numbers the functions in the order they are filled and writes values from that
                // number. For item 3 in model 1, SYSTEM 2, band 10 the value is 15.0 + 1.3 + 1.4 +
                // 1.1 = 18.8. A null function still uses up a number but is otherwise passed
                // through.
                const auto fill = [&](CZoFunc* f) {
                    ++item;
                    for (int b = 0; f && b < f->GetDataCount(); ++b)
                        f->DataValue(b) = 5.0 * item + 1.3 * m + 0.7 * i + 0.11 * b;
                    return f;
                };
                // Adds a function under a parent and fills it. A null parent gives null back, so
                // calls can be nested without a check at each level.
                const auto child = [&](CZoFunc* parent, const char* name, int type) {
                    return parent ? fill(GetOrAddEtlFunc(QLatin1String(name), type, parent, bands)) : nullptr;
                };
                // The three roots of the tree: the SYSTEM's ETL without flanking, the one with
                // flanking, and the ETL built from parts. They take the numbers 1, 2 and 3, so
                // their values in band 0 of the first SYSTEM of the first model are 5, 10 and 15.
                CZoFunc* plain = fill(system->GetOrAddSystemEtl(false, bands));
                CZoFunc* flanking = fill(system->GetOrAddSystemEtl(true, bands));
                CZoFunc* parts = fill(system->GetOrAddPartsEtl(bands, 0));
                // Without the plain ETL there is no tree to build, and the SYSTEM keeps the
                // calculated level it had.
                if (!plain)
                    continue;
                child(flanking, EtlText::Er, EtlType::Er);
                if (kind == 2) {
                    // Both trees get the same three terms, but the deeper functions go under the
                    // parts tree alone. The sheet test reads its L2 values from the plain tree and
                    // its L3 and L4 values from the parts tree.
                    for (CZoFunc* top : {plain, parts}) {
                        CZoFunc* a = child(top, EtlText::AbsorptionTarget, EtlType::AbsorptionTarget);
                        CZoFunc* ins = child(top, EtlText::Insulation, EtlType::Insulation);
                        CZoFunc* s = child(top, EtlText::AbsorptionSource, EtlType::AbsorptionSource);
                        if (top != parts)
                            continue;
                        // A part name longer than its row head's cell is wide.
                        child(child(a, EtlText::SoundProofTotal, EtlType::SoundProofTotal), kLongPartName,
                              EtlType::LayerPart);
                        child(a, EtlText::CavityItself, EtlType::CavityItself);
                        child(ins, EtlText::Panel, EtlType::Panel);
                        child(ins, EtlText::DampingTotal, EtlType::DampingTotal);
                        child(ins, EtlText::LeakTotal, EtlType::LeakTotal);
                        child(s, EtlText::CavityItself, EtlType::CavityItself);
                    }
                } else {
                    // The structural kind has five terms under both trees, and one level more, the
                    // panel under the radiation, in the parts tree.
                    for (CZoFunc* top : {plain, parts}) {
                        child(top, EtlText::AbsorptionTarget, EtlType::AbsorptionTarget);
                        CZoFunc* r = child(top, EtlText::Radiation, EtlType::Radiation);
                        child(top, EtlText::DissipationPanel, EtlType::DissipationPanel);
                        child(top, EtlText::TransmissionDecayL2, EtlType::TransmissionDecay);
                        child(top, EtlText::DissipationSource, EtlType::DissipationSource);
                        if (top == parts)
                            child(r, EtlText::Panel, EtlType::Panel);
                    }
                }
                // The level is set by hand to match the tree just built, since no calculation ran
                // that would have set it.
                system->SetCalculatedLevel(4);
            }
        }
    }

    /// The band mean the sheet shows for a function of model index m, as text.
    QString Mean(const CZoFunc* f, int m, int kind = 2)
    {
        // The frequency range belongs to the model and the kind, so a structural function needs
        // kind 1 passed in. The default of 2 fits acoustic SYSTEMs.
        const CHarloModelData* model = Project()->GetModel(m);
        const double v = CProjectManager::FindBandAverage(f, model->GetFreqRangeStart(kind), model->GetFreqRangeEnd(kind));
        // An average of -307 or less counts as no value and gives an empty text, as in an empty
        // cell. Otherwise one decimal is kept, so 12.34 becomes "12.3".
        return v > -307.0 ? QString::asprintf("%.1f", v) : QString();
    }

    // Counts the pages from the raw bytes of the file, or returns -1 if it cannot be opened or
    // does not begin as a PDF. A failed print therefore cannot pass a check for more than one
    // page.
    static int PdfPages(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Latin-1 turns each byte into one character, so the binary parts of the PDF can neither
        // fail to decode nor shift the text around them.
        const QString text = QString::fromLatin1(f.readAll());
        if (!text.startsWith(QStringLiteral("%PDF")))
            return -1;
        // The lookahead leaves out the "/Pages" node of the page tree. A file with one "/Type
        // /Pages" and three "/Type /Page" objects counts 3. The page objects have to be in plain
        // text for this, not inside a compressed stream.
        return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
    }

    /// The printed sheet read back with pdftotext: every value the grid shows is a word of a
    /// page, every glyph is readable on paper (7 points or more) and fits its row, every page
    /// starts with the header rows and holds a value, every line holding a value begins with its
    /// row head, and every row head is printed whole (no word of it cut short with "...").
    static void ExpectPdfShowsGrid(const QString& path, const CSheetGrid& grid)
    {
        QProcess reader;
        // The program pdftotext has to be on the search path. With -bbox it writes XHTML that
        // gives each word its box in points, measured from the top left of the page, and the last
        // argument sends that to standard output.
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        // The wait also fails if the program could not be started, hence the error text. A fatal
        // assertion leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(reader.waitForFinished(60000)) << "pdftotext did not end: " << reader.errorString().toStdString();
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        const QString xhtml = QString::fromUtf8(reader.readAllStandardOutput());
        // A page's words span many lines, so the dot must match line breaks. The lazy match ends
        // at the first closing tag; a greedy one would take all pages as one.
        const QRegularExpression pageExp(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">(.*?)</page>"),
                                         QRegularExpression::DotMatchesEverythingOption);
        // The coordinates may carry a minus sign, so a word that lies off the left or top edge is
        // still found and fails the bounds check below instead of dropping out unseen.
        const QRegularExpression wordExp(QStringLiteral(
            "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
        // A value is recognised by its form, with exactly one decimal: "12.3" and "-0.5" count,
        // "12" and "12.34" do not. Row numbers in labels, such as "2)", are not taken for values.
        const QRegularExpression number(QStringLiteral("^-?[0-9]+\\.[0-9]$"));
        // Accepts the level headings, such as "L1" or "L2a", which the topmost word of every page
        // has to be.
        const QRegularExpression level(QStringLiteral("^L[0-5][ab]?$"));
        // A 20-pixel row at 96 pixels an inch.
        const double rowHeight = 20.0 * 72.0 / 96.0;
        // Collects the words of all pages, because the grid checks after the loop ask whether a
        // text was printed at all, not on which page.
        QStringList words;
        int pages = 0;
        for (QRegularExpressionMatchIterator p = pageExp.globalMatch(xhtml); p.hasNext();) {
            const QRegularExpressionMatch page = p.next();
            // The page counter is advanced inside the trace text. Removing the trace would leave
            // the count at 0 and break the comparison with PdfPages below.
            SCOPED_TRACE("page " + std::to_string(++pages));
            const double width = page.captured(1).toDouble();
            const double height = page.captured(2).toDouble();
            struct Word {
                double x, y;
                QString text;
            };
            std::vector<Word> onPage;
            for (QRegularExpressionMatchIterator it = wordExp.globalMatch(page.captured(3)); it.hasNext();) {
                const QRegularExpressionMatch w = it.next();
                const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
                const double x1 = w.captured(3).toDouble(), y1 = w.captured(4).toDouble();
                QString text = w.captured(5);
                // The ampersand is decoded last. Done first, a printed "&lt;" that arrives as
                // "&amp;lt;" would be decoded twice and end up as "<".
                text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
                text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                words << text;
                onPage.push_back({x0, y0, text});
                EXPECT_TRUE(x0 >= 0.0 && y0 >= 0.0 && x1 <= width && y1 <= height)
                    << text.toStdString() << " lies off the page";
                EXPECT_GE(y1 - y0, 7.0) << text.toStdString() << " is too small to read on paper";
                EXPECT_LE(y1 - y0, rowHeight) << text.toStdString() << " is taller than a row";
            }
            // The search for the topmost word below dereferences its result, so an empty page has
            // to stop the check here.
            ASSERT_FALSE(onPage.empty());
            EXPECT_TRUE(std::any_of(onPage.begin(), onPage.end(), [&](const Word& w) {
                return number.match(w.text).hasMatch();
            })) << "a page without a value";
            const auto top = std::min_element(onPage.begin(), onPage.end(),
                                              [](const Word& a, const Word& b) { return a.y < b.y; });
            EXPECT_TRUE(level.match(top->text).hasMatch()) << "the page starts with " << top->text.toStdString();
            for (const Word& value : onPage) {
                if (!number.match(value.text).hasMatch())
                    continue;
                // The search starts from the value itself and moves to the leftmost word of its
                // line. Rows are 15 points high, so a line reaches 5 points up or down: with a
                // value at 100, a label at 103 belongs to it, and the next row at 115 does not.
                const Word* first = &value;
                // Values sit at the top of their cells, labels in the middle: a line is a
                // third of a row high.
                for (const Word& w : onPage)
                    if (std::fabs(w.y - value.y) < rowHeight / 3.0 && w.x < first->x)
                        first = &w;
                // If the leftmost word is a number, which includes a value with nothing to its
                // left, the row head was left behind on another page.
                EXPECT_FALSE(number.match(first->text).hasMatch())
                    << value.text.toStdString() << " has no row head on its page (the line starts with "
                    << first->text.toStdString() << ")";
            }
        }
        // Two independent counts, one from the text read back and one from the PDF's page objects,
        // have to agree, so no page escaped the checks above.
        EXPECT_EQ(pages, PdfPages(path));
        int values = 0;
        // Grid cells count from 1, and rows 1 to 5 are the header, so the values start in row 6.
        for (int r = 6; r <= grid.GetRowCount(); ++r)
            for (int c = 1; c <= grid.GetColCount(); ++c) {
                const CSheetCell& cell = grid.At(r, c);
                // Columns of width 0 are hidden and not printed, so their texts must not be looked
                // for.
                if (!cell.value || cell.text.isEmpty() || grid.GetColumnWidth(c) == 0)
                    continue;
                ++values;
                EXPECT_TRUE(words.contains(cell.text)) << "(" << r << "," << c << ") " << cell.text.toStdString();
            }
        // Guards against an empty success: a grid with hardly any values would satisfy the loop
        // above without showing anything.
        EXPECT_GT(values, 10);
        // U+2026 is the single ellipsis character that Qt puts at the end of a text it shortens,
        // so three separate dots do not trigger this.
        for (const QString& w : words)
            EXPECT_FALSE(w.contains(QChar(0x2026))) << w.toStdString() << " is cut short";
        for (int r = 6; r <= grid.GetRowCount(); ++r)
            for (int c = 1; c <= grid.GetColCount(); ++c) {
                const CSheetCell& cell = grid.At(r, c);
                // Now the labels. A covered cell lies under a merged neighbour and is not drawn
                // itself.
                if (cell.value || cell.covered || cell.text.isEmpty() || grid.GetColumnWidth(c) == 0)
                    continue;
                // A label is compared word by word, because pdftotext returns single words and a
                // long label may be wrapped over several lines.
                for (const QString& w : cell.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(words.contains(w)) << "(" << r << "," << c << ") " << cell.text.toStdString()
                                                   << ": " << w.toStdString();
            }
    }

    /// Per page of the printed PDF, read back with pdftotext, the lines holding a value.
    static std::vector<int> PdfValueLines(const QString& path)
    {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        // The function returns a value, so the fatal assertions of the helper above cannot be
        // used. A failed run gives an empty list, which callers catch by comparing its size with
        // the page count.
        EXPECT_TRUE(reader.waitForFinished(60000)) << "pdftotext did not end";
        const QString xhtml = QString::fromUtf8(reader.readAllStandardOutput());
        const QRegularExpression pageExp(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                         QRegularExpression::DotMatchesEverythingOption);
        // Captures just the top edge of the words that look like values, since the top edge is all
        // that is needed to tell lines apart.
        const QRegularExpression valueExp(QStringLiteral("<word xMin=\"[-0-9.]+\" yMin=\"([-0-9.]+)\"[^>]*>-?[0-9]+\\.[0-9]</word>"));
        std::vector<int> lines;
        for (QRegularExpressionMatchIterator p = pageExp.globalMatch(xhtml); p.hasNext();) {
            const QString page = p.next().captured(1);
            // Values of one row share their top edge, so a set of rounded tops counts rows and not
            // values. Tops of 100.2, 100.4 and 115.2 give 100 and 115, which is two lines.
            std::set<int> tops;
            for (QRegularExpressionMatchIterator w = valueExp.globalMatch(page); w.hasNext();)
                tops.insert(int(std::lround(w.next().captured(1).toDouble())));
            // A page without a value still adds an entry, 0, so the list stays parallel to the
            // pages.
            lines.push_back(int(tops.size()));
        }
        return lines;
    }

    // Declared first and so destroyed last, after the application and anything it may still hold
    // open in the folder.
    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
};

// Follows one pair of models from the summary to the sheet, its graph, its clipboard copy and its
// print, then repeats the command with a third model. The trees must be filled before the summary
// opens.
TEST_F(SheetWindowTest, ShowResultsOpensTheSheetWithTheEtlValuesAndPrintsIt)
{
    CalculateToLevel4(2);
    m_app->OpenSummary(2);
    CSummaryFrame* summary = Window<CSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    CSummaryView* table = summary->GetView();
    // A SYSTEM that both of the first two model columns have.
    const CSummaryDoc& sdoc = summary->GetSummaryDoc();
    int row = -1, first = -1, second = -1;
    const int modelColumns = sdoc.GetColumnCount();
    // Stops at the first row that at least two model columns have. The names of a SYSTEM can
    // differ between models, so the lookup goes through the name mapping.
    for (int r = 0; r < sdoc.GetRowCount() && row < 0; ++r) {
        std::vector<int> with;
        for (int c = 0; c < modelColumns; ++c)
            if (FindModelSystemMapped(sdoc.GetRowSubsystem(r), sdoc.GetColumnModels()[c], 2))
                with.push_back(c);
        if (with.size() >= 2)
            row = r, first = with[0], second = with[1];
    }
    ASSERT_GE(row, 0);
    // Document rows and columns count from 0, while the table has heading rows and columns before
    // its data, hence the offsets.
    table->SelectRow(CSummaryView::kFirstDataRow + row, false);
    table->ToggleColumn(CSummaryView::kFirstModelColumn + first);
    table->ToggleColumn(CSummaryView::kFirstModelColumn + second);
    // The selection was made from code, so the buttons are brought up to date before the test
    // looks at them. A click on a disabled button does nothing, which is why its state is asserted
    // first.
    summary->UpdateControls();
    QPushButton* results = summary->GetBar()->Button(SummaryCmd::ShowResults);
    ASSERT_TRUE(results->isEnabled()) << results->toolTip().toStdString();
    results->click();
    CHarloSheetFrame* frame = Window<CHarloSheetFrame>();
    ASSERT_NE(frame, nullptr);
    CHarloSheetDoc& doc = frame->GetSheetDoc();
    const QString system = summary->GetSummaryDoc().GetRowSubsystem(row);
    EXPECT_EQ(doc.GetSystemName(), system);
    EXPECT_EQ(frame->GetSystemLabel(), system);
    ASSERT_EQ(doc.GetModelCount(), 2);

    // L1 to L4 are the band means of the SYSTEM's ETL functions in each model.
    auto& sheet = static_cast<CHarloSheetAc&>(frame->GetView()->GetSheet());
    const CSheetGrid& g = sheet.Grid();
    int compared = 0;
    for (int i = 0; i < 2; ++i) {
        const int m = doc.GetModelIndex(i);
        const CHarloSystem* s = doc.GetSystem(i);
        ASSERT_NE(s, nullptr);
        CZoFunc* plain = s->GetSystemEtl(false);
        CZoFunc* parts = s->GetPartsEtl(0);
        // Reads the text of a block's cell for the model of this turn: the models sit side by side
        // from the block's first value column. Its row is a sheet row, not the summary row of the
        // same name outside.
        const auto cell = [&](int block, int row) { return g.At(row, sheet.GetBlock(block).firstValue + i).text; };
        EXPECT_EQ(cell(CHarloSheetAc::L1F, 6), Mean(s->GetSystemEtl(true), m));
        EXPECT_EQ(cell(CHarloSheetAc::L1F, 7), Mean(FindFuncOfType(EtlType::Er, s->GetSystemEtl(true)), m));
        // The L1 value is the sum of the means of three functions found under the plain ETL, not
        // the mean of the plain ETL itself. As the fill gives the functions different values, the
        // two cannot be mixed up unnoticed.
        const double sum = CProjectManager::GetBandAverage(FindFuncOfType(2, plain), 0, 999)
                           + CProjectManager::GetBandAverage(FindFuncOfType(3, plain), 0, 999)
                           + CProjectManager::GetBandAverage(FindFuncOfType(4, plain), 0, 999);
        EXPECT_EQ(cell(CHarloSheetAc::L1, 6), QString::asprintf("%.1f", sum));
        EXPECT_EQ(cell(CHarloSheetAc::L2, 7), Mean(FindFuncOfType(EtlType::AbsorptionTarget, plain), m));
        EXPECT_EQ(cell(CHarloSheetAc::L2, 8), Mean(FindFuncOfType(EtlType::Insulation, plain), m));
        EXPECT_EQ(cell(CHarloSheetAc::L2, 9), Mean(FindFuncOfType(EtlType::AbsorptionSource, plain), m));
        EXPECT_EQ(cell(CHarloSheetAc::L3, 6), Mean(parts, m));
        EXPECT_EQ(cell(CHarloSheetAc::L3, 11), Mean(FindFuncOfType(5, FindFuncOfType(4, parts)), m));
        EXPECT_EQ(cell(CHarloSheetAc::L4, 6), Mean(parts, m));
        EXPECT_EQ(cell(CHarloSheetAc::L4, 7), Mean(FindFuncOfType(2, parts), m));
        // Two empty texts would also compare equal. Counting the filled cells, and expecting one
        // for each model, shows that real values were compared.
        compared += cell(CHarloSheetAc::L4, 7).isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(compared, 2);

    // A click on an L2 value opens the ETL graph window with that row of both models.
    EXPECT_EQ(GetEtlGraphWindow(), nullptr);
    // Row 8 of the L2 block is the insulation row compared above. No graph window exists before
    // the click, so the one found afterwards was opened by it.
    sheet.Click(8, sheet.GetBlock(CHarloSheetAc::L2).firstValue);
    EXPECT_NE(GetEtlGraphWindow(), nullptr);
    // The input-power row of L0 asks what to show: the input contributions of a project without
    // cases say so.
    sheet.askChoice = [](int id) { return id == CHarloSheet::kL0DisplayDialog ? 1 : -1; };
    m_ui->messages.clear();
    sheet.Click(6, 2);
    EXPECT_EQ(m_ui->messages, QStringList{CHarloSheet::kNoPowerContribution});
    EXPECT_EQ(Window<CPcOverviewFrame>(), nullptr);

    // "Copy Table" puts the grid on the clipboard.
    int rows = 0, columns = 0;
    EXPECT_EQ(frame->CopyTableToClipboard(rows, columns), 1);
    // The copied table ends each row with a line break, so the breaks in the clipboard text equal
    // the number of rows reported.
    EXPECT_EQ(columns, 57);
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), rows);

    // The sheet printed readable over several pages, and the images.
    const QString pdf = kOut + QStringLiteral("/design-sheet-acoustic.pdf");
    // The output folder outlives the run. Without this, a print that wrote nothing could be judged
    // by the PDF of an earlier run.
    QFile::remove(pdf);
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    EXPECT_GT(PdfPages(pdf), 1);
    ExpectPdfShowsGrid(pdf, g);
    const QImage image = frame->GetView()->GrabTable();
    EXPECT_EQ(image.size(), frame->GetView()->TableSize());
    EXPECT_TRUE(image.save(kOut + QStringLiteral("/design-sheet-acoustic.png")));
    frame->resize(1200, 600);
    frame->show();
    // Lets the resize, layout and painting take effect before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(kOut + QStringLiteral("/design-sheet-acoustic-window.png")));

    // Three models: the question first; Cancel opens nothing new.
    for (int c = 0; c < modelColumns; ++c)
        if (c != first && c != second && table->GetMarkedColumns().size() < 3)
            table->ToggleColumn(CSummaryView::kFirstModelColumn + c);
    ASSERT_EQ(table->GetMarkedColumns().size(), 3);
    m_ui->answer = IHarloUserInteraction::Answer::No;
    m_ui->messages.clear();
    // With the answer No the question appears once and the sheet found afterwards still has two
    // models.
    summary->OnCommand(SummaryCmd::ShowResults);
    EXPECT_EQ(m_ui->messages, QStringList{QStringLiteral("If select 3 or more models, can only view up to L3.")});
    EXPECT_EQ(Window<CHarloSheetFrame>()->GetSheetDoc().GetModelCount(), 2);
    m_ui->answer = IHarloUserInteraction::Answer::Yes;
    summary->OnCommand(SummaryCmd::ShowResults);
    // Window returns the oldest sheet window, so finding three models here also shows that the
    // two-model sheet no longer stands beside it. The earlier frame, sheet and grid references
    // must not be used from here on.
    CHarloSheetFrame* three = Window<CHarloSheetFrame>();
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetSheetDoc().GetModelCount(), 3);
    // Three models give 39 columns against the 57 copied for two, and the L5 button is off, in
    // line with the message that such a sheet goes no further than L3.
    EXPECT_EQ(three->GetView()->GetSheet().Grid().GetColCount(), 39);
    EXPECT_FALSE(three->Button(CHarloSheetFrame::L5DetailFirst)->isEnabled());
}

// A SYSTEM with a long L4 block (many layer parts) and two middle target cavities: the L2a
// block's last row (the source absorption) is placed under all of L4, more than a page below the
// block's other rows. The printed sheet, read back, has that row with its block: no page holds a
// single row of values, and every value is on a page.
TEST_F(SheetWindowTest, ThePrintedSheetHasNoPageOfOneRowOfValues)
{
    // The layers added below hang on functions that this call creates. It has to come first, since
    // the lookups in the loop only fetch and would give null.
    CalculateToLevel4(2);
    CHarloProject* project = Project();
    for (int m = 0; m < project->GetModelCount(); ++m) {
        CHarloModelData* model = project->GetModel(m);
        const COctaveManager* bands = model->GetOctaveManager();
        CHarloSystemGroup* group = model->GetSystemGroup(2);
        model->SetMiddleTargetLevel(1);
        // Unlike the fill in CalculateToLevel4 this one writes the same level into all bands,
        // which is enough as the test looks at rows and not at differing bands.
        const auto fill = [](CZoFunc* f, double level) {
            for (int b = 0; f && b < f->GetDataCount(); ++b)
                f->DataValue(b) = level;
            return f;
        };
        for (int i = 0; group && i < group->GetSystemCount(); ++i) {
            CHarloSystem* system = group->GetSystem(i);
            CZoFunc* parts = system->GetPartsEtl(0);
            CZoFunc* layers = FindFuncOfType(EtlType::SoundProofTotal, FindFuncOfType(EtlType::AbsorptionTarget, parts));
            // Parts the sheet lists are the model's named parts.
            CZoStringList* names = project->GetNameList(2, m);
            // The 45 parts make the L4 block long enough for the gap of more than 40 rows asserted
            // further down. With clearly fewer parts the case under test would not arise.
            for (int k = 0; layers && names && k < 45; ++k) {
                const QString name = QStringLiteral("Layer %1").arg(k + 1);
                // The name list belongs to the model and is met again for each of its SYSTEMs, so
                // a name is added just the first time.
                if (names->GetIndex(name) < 0)
                    names->Add(name);
                fill(GetOrAddEtlFunc(name, EtlType::LayerPart, layers, bands), 0.5 + k);
            }
            CZoFunc* middle = system->GetOrAddMiddleTargetEtls(bands);
            // Two middle cavities at 10 and 11, each with four terms of its own at 1 and 2, give
            // the L2a block its upper rows.
            for (int k = 0; middle && k < 2; ++k) {
                CZoFunc* cavity = fill(GetOrAddEtlFunc(QStringLiteral("Cavity %1").arg(k + 1), EtlType::MiddleTarget, middle, bands),
                                       10.0 + k);
                for (int type : {EtlType::InsulationToTarget, EtlType::AbsorptionTarget, EtlType::InsulationFromSource,
                                 EtlType::Correction})
                    fill(GetOrAddEtlFunc(QString::number(type), type, cavity, bands), 1.0 + k);
            }
            if (middle)
                fill(GetOrAddEtlFunc(QLatin1String(EtlText::Direct), EtlType::Direct, middle, bands), 3.0);
        }
    }
    m_app->OpenSummary(2);
    CSummaryFrame* summary = Window<CSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    const CSummaryDoc& sdoc = summary->GetSummaryDoc();
    // A SYSTEM of two models.
    int row = -1;
    std::vector<int> with;
    // The list is emptied for each row, and the loop ends as soon as a row is chosen, so
    // afterwards it still holds the columns of that row.
    for (int r = 0; r < sdoc.GetRowCount() && row < 0; ++r) {
        with.clear();
        for (int c = 0; c < sdoc.GetColumnCount(); ++c)
            if (FindModelSystemMapped(sdoc.GetRowSubsystem(r), sdoc.GetColumnModels()[c], 2))
                with.push_back(c);
        if (with.size() >= 2)
            row = r;
    }
    ASSERT_GE(row, 0);
    summary->GetView()->SelectRow(CSummaryView::kFirstDataRow + row, false);
    for (int i = 0; i < 2; ++i)
        summary->GetView()->ToggleColumn(CSummaryView::kFirstModelColumn + with[i]);
    summary->UpdateControls();
    summary->OnCommand(SummaryCmd::ShowResults);
    CHarloSheetFrame* frame = Window<CHarloSheetFrame>();
    ASSERT_NE(frame, nullptr);
    auto& sheet = static_cast<CHarloSheetAc&>(frame->GetView()->GetSheet());
    const CSheetGrid& g = sheet.Grid();
    // The fixture shows the case: the L2a block's last row lies more than a page below its others.
    const int l2a = sheet.GetBlock(CHarloSheetAc::L2a).firstValue;
    std::vector<int> l2aRows;
    for (int r = 6; r <= g.GetRowCount(); ++r)
        if (g.At(r, l2a).value && !g.At(r, l2a).text.isEmpty())
            l2aRows.push_back(r);
    // Three rows are the least for which a last row can lie apart from several others, and the
    // next line reads the last but one.
    ASSERT_GE(l2aRows.size(), 3u);
    EXPECT_GT(l2aRows.back() - l2aRows[l2aRows.size() - 2], 40);

    const QString pdf = kOut + QStringLiteral("/design-sheet-middle-targets.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    const std::vector<int> lines = PdfValueLines(pdf);
    // Makes sure that the list covers every page of the PDF. Otherwise a page with a single line
    // could be missed by the loop below.
    ASSERT_EQ(int(lines.size()), PdfPages(pdf));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_GE(lines[i], 2) << "page " << i + 1 << " of " << lines.size();
    ExpectPdfShowsGrid(pdf, g);
}

// A model whose ETLs a change of its input subsystems cleared, on the design sheet beside one
// with ETLs: the ETL graph a value of the sheet opens draws no point of the cleared model and no
// difference; their cells are empty, the other model's show its values.
TEST_F(SheetWindowTest, TheEtlGraphOfAClearedModelShowsNoValueAndNoDifference)
{
    // The ETLs are filled before the input cavity is deleted, because the test is about values
    // that existed and were cleared.
    CalculateToLevel4(2);
    int base = -1, cleared = -1;
    for (int m = 0; m < Project()->GetModelCount(); ++m) {
        const QString name = Project()->GetModel(m)->GetName();
        base = name == QLatin1String("Base model") ? m : base;
        cleared = name == QLatin1String("Modified 2") ? m : cleared;
    }
    ASSERT_TRUE(base >= 0 && cleared >= 0);
    CDlgEditInputSubsystems inputs(Project(), cleared, 2);
    // The deletion goes through the dialog's own logic and is confirmed with Ok, so that the ETLs
    // are cleared the way a user's change clears them and not by the test.
    ASSERT_TRUE(inputs.Delete({QStringLiteral("Engine bay")}));
    ASSERT_TRUE(inputs.Ok());
    m_app->UpdateAllDocuments();

    m_app->OpenSummary(2);
    CSummaryFrame* summary = Window<CSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    const CSummaryDoc& sdoc = summary->GetSummaryDoc();
    int row = -1;
    for (int r = 0; r < sdoc.GetRowCount(); ++r)
        row = row < 0 && sdoc.GetRowSubsystem(r) == QLatin1String("Dash") ? r : row;
    ASSERT_GE(row, 0);
    CSummaryView* table = summary->GetView();
    table->SelectRow(CSummaryView::kFirstDataRow + row, false);
    table->ToggleColumn(CSummaryView::kFirstModelColumn + sdoc.GetColumnOfModel(base));
    table->ToggleColumn(CSummaryView::kFirstModelColumn + sdoc.GetColumnOfModel(cleared));
    summary->UpdateControls();
    summary->GetBar()->Button(SummaryCmd::ShowResults)->click();
    CHarloSheetFrame* frame = Window<CHarloSheetFrame>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetSheetDoc().GetModelCount(), 2);
    const CHarloSystem* system[2] = {frame->GetSheetDoc().GetSystem(0), frame->GetSheetDoc().GetSystem(1)};
    ASSERT_TRUE(system[0] && system[1]);
    // The test does not assume in which order the sheet shows the two models. It works out the
    // slot of the cleared one, 0 or 1, and the other model is then 1 minus that slot.
    const int clearedSlot = frame->GetSheetDoc().GetModelIndex(0) == cleared ? 0 : 1;
    ASSERT_EQ(frame->GetSheetDoc().GetModelIndex(clearedSlot), cleared);
    ASSERT_NE(system[clearedSlot]->GetSystemEtl(true), nullptr) << "the cleared ETL keeps its function";

    // The L1 ETL (with flanking) of the model that has values.
    auto& sheet = static_cast<CHarloSheetAc&>(frame->GetView()->GetSheet());
    // Clicks the value of the model that still has ETLs. If the cleared model is in slot 1, the
    // column is firstValue + 0; if it is in slot 0, firstValue + 1.
    sheet.Click(6, sheet.GetBlock(CHarloSheetAc::L1F).firstValue + 1 - clearedSlot);
    CEtlGraphWindow* graph = GetEtlGraphWindow();
    ASSERT_NE(graph, nullptr);
    const CZoFunc* etl = system[1 - clearedSlot]->GetSystemEtl(true);
    const int bands = int(graph->GetDocument().GetBandCentres().size());
    ASSERT_GT(bands, 0);
    CGraphChart* chart = graph->GetChart();
    // Series 0 and 1 are the models in sheet order, and series 2 is their difference.
    ASSERT_EQ(chart->GetSeriesCount(), 3);
    EXPECT_EQ(chart->GetSeriesPoints(1 - clearedSlot).size(), bands);
    EXPECT_EQ(chart->GetSeriesPoints(clearedSlot).size(), 0) << "no point of the cleared model";
    EXPECT_EQ(chart->GetSeriesPoints(2).size(), 0) << "no difference against nothing";
    QTableWidget* cells = graph->GetTable();
    ASSERT_EQ(cells->columnCount(), 4);
    for (int b = 0; b < bands; ++b) {
        // The models take table columns 1 and 2 and the difference column 3. With the cleared
        // model in slot 1, the filled model is in column 2 - 1 = 1 and the empty one in column 1 +
        // 1 = 2.
        EXPECT_EQ(cells->item(b, 2 - clearedSlot)->text(), QString::asprintf("%.1f", etl->DataValue(b))) << b;
        EXPECT_EQ(cells->item(b, 1 + clearedSlot)->text(), QString()) << b;
        EXPECT_EQ(cells->item(b, 3)->text(), QString()) << b;
    }
}

// Opens the structural sheet directly, without the summary, checks its radiation row, then turns
// one model into a FEM model to bring up the transfer button, and ends with print and close.
TEST_F(SheetWindowTest, StructuralSheetOpensAndDraws)
{
    CalculateToLevel4(1);
    CHarloProject* project = Project();
    CHarloSystemGroup* group = project->GetModel(1)->GetSystemGroup(1);
    ASSERT_TRUE(group && group->GetSystemCount() > 0) << "the sample project has structural SYSTEMs";
    // Takes the first entry of the model's name list if there is one, and otherwise the name of
    // its first structural SYSTEM.
    const QString name = project->GetNameList(5, 1)->GetCount() > 0 ? project->GetNameList(5, 1)->GetAt(0)
                                                                      : group->GetSystem(0)->GetName();
    CZoArray<int> models;
    // Model 1 is added first, so slot 0 of the sheet is the project's model 1. That is why the
    // mean further down is taken for model index 1, with kind 1 for its frequency range.
    models.Add(1);
    models.Add(0);
    ASSERT_NE(m_app->OpenSheetWindow(name, models, 1), nullptr);
    CHarloSheetFrame* frame = Window<CHarloSheetFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetSheetDoc().IsStructural());
    const CSheetGrid& g = frame->GetView()->GetSheet().Grid();
    EXPECT_EQ(g.GetColCount(), 22);
    EXPECT_EQ(g.At(8, 10).text, QStringLiteral("2) Radiation"));
    const CHarloSystem* first = frame->GetSheetDoc().GetSystem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g.At(8, 11).text, Mean(FindFuncOfType(EtlType::Radiation, first->GetSystemEtl(false)), 1, 1));
    // The main window is not shown in this test, so a plain visibility query would be false for
    // any button. This one asks whether the button would show if the frame did.
    EXPECT_FALSE(frame->Button(CHarloSheetFrame::TransferToFem)->isVisibleTo(frame));
    EXPECT_TRUE(frame->GetView()->GrabTable().save(kOut + QStringLiteral("/design-sheet-structural.png")));

    // A model that came from the Fennic sibling as a FEM model shows "Transfer to FEM", which
    // opens the FEM transfer bar over the sheet's models for that model.
    CHarloModelData* fem = project->GetModel(1);
    fem->SetSourceType(CHarloSheetDoc::kFennicSource);
    fem->SetID(CHarloSheetDoc::kFemModelType);
    QStringList opened;
    CZoArray<int> sheetModels, femModels;
    // The hook is shared by the whole program and outlives the test, while the replacement refers
    // to local variables, so the previous one is kept and put back after the click.
    const auto previousBar = FemTransferHooks().openBar;
    FemTransferHooks().openBar = [&](const CZoArray<int>& m, const CZoArray<int>& f, const QString& system, QObject*) {
        sheetModels = m;
        femModels = f;
        opened << system;
    };
    // The source and type were changed directly in the model, so the open sheet has to be told
    // before its transfer button can appear.
    m_app->UpdateAllDocuments();
    QPushButton* transfer = frame->Button(CHarloSheetFrame::TransferToFem);
    EXPECT_TRUE(transfer->isVisibleTo(frame));
    ASSERT_TRUE(transfer->isEnabled()) << transfer->toolTip().toStdString();
    transfer->click();
    FemTransferHooks().openBar = previousBar;
    EXPECT_EQ(opened, QStringList{name});
    EXPECT_EQ(sheetModels.GetSize(), 2);
    // Both models are handed over as the sheet's models, but just the one marked as FEM above is
    // in the second list, by its project index.
    ASSERT_EQ(femModels.GetSize(), 1);
    EXPECT_EQ(femModels[0], 1);
    const QString pdf = kOut + QStringLiteral("/design-sheet-structural.pdf");
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    EXPECT_GT(PdfPages(pdf), 1);
    ExpectPdfShowsGrid(pdf, frame->GetView()->GetSheet().Grid());
    ExpectCloseClosesDocument(frame);
}

// A design sheet opened from the summary and closed again gives the front back to the summary:
// the project window, opened first, would take the next click on its buttons.
TEST_F(SheetWindowTest, ClosingASheetBringsBackTheWindowItWasOpenedFrom)
{
    CalculateToLevel4(1);
    m_app->GetMainFrame()->show();
    m_app->OpenSummary(1);
    CSummaryFrame* summary = Window<CSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    QMdiArea* area = m_app->GetMainFrame()->GetMdiArea();
    // The summary is made the active window explicitly, so the sheet is known to be opened from it
    // and not from the project window that was opened earlier.
    area->setActiveSubWindow(summary);
    ASSERT_EQ(area->activeSubWindow(), summary);
    CHarloSystemGroup* group = Project()->GetModel(1)->GetSystemGroup(1);
    ASSERT_TRUE(group && group->GetSystemCount() > 0);
    CZoArray<int> models;
    models.Add(1);
    ASSERT_NE(m_app->OpenSheetWindow(group->GetSystem(0)->GetName(), models, 1), nullptr);
    CHarloSheetFrame* sheet = Window<CHarloSheetFrame>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(area->activeSubWindow(), sheet);
    sheet->close();
    // This lookup also carries out the sheet's pending deletion, so the active window is read
    // below with the sheet really gone.
    EXPECT_EQ(Window<CHarloSheetFrame>(), nullptr);
    QMdiSubWindow* front = area->activeSubWindow();
    EXPECT_EQ(front, summary) << (front ? front->windowTitle().toStdString() : std::string("none"));
}

// Save as PDF and Save Image onto a full disk: the message says which file and why, the file
// already there is left as it was, and no temporary stays beside it.
TEST_F(SheetWindowTest, SheetOutputsOnAFullDiskSayWhyAndKeepTheOldFiles)
{
    CalculateToLevel4(1);
    CHarloProject* project = Project();
    CHarloSystemGroup* group = project->GetModel(1)->GetSystemGroup(1);
    ASSERT_TRUE(group && group->GetSystemCount() > 0);
    CZoArray<int> models;
    models.Add(1);
    ASSERT_NE(m_app->OpenSheetWindow(group->GetSystem(0)->GetName(), models, 1), nullptr);
    CHarloSheetFrame* frame = Window<CHarloSheetFrame>();
    ASSERT_NE(frame, nullptr);

    // This folder and not m_dir is the one that runs full, so the project and the settings keep
    // their room.
    CFullDiskFolder disk;
    ASSERT_TRUE(disk.IsValid());
    const struct {
        int command;
        const char* file;
    } outputs[] = {{CHarloSheetFrame::SavePdf, "sheet.pdf"}, {CHarloSheetFrame::SaveImage, "sheet.png"}};
    for (const auto& o : outputs) {
        // The old files are written while there is still room. Each QFile closes at the end of its
        // turn, so the contents are on the disk before it is filled.
        QFile old(disk.Path(QLatin1String(o.file)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old output");
    }
    disk.Fill();
    // Answers the question for a file name with a fixed path in place of a dialog and records
    // messages like its base.
    struct SavingUi : RecordingUi {
        QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return path; }
        QString path;
    };
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.file);
        // A new recorder for each output, so its list must hold exactly the one message of that
        // command.
        SavingUi ui;
        ui.path = disk.Path(QLatin1String(o.file));
        frame->OnCommand(o.command);
        ASSERT_EQ(ui.messages.size(), 1) << "on " << disk.How();
        EXPECT_TRUE(ui.messages[0].contains(ui.path)) << ui.messages[0].toStdString();
        // A full device and a file-size limit report different errors, and either is accepted. The
        // system's error text is in the local 8-bit encoding, hence the conversion.
        EXPECT_TRUE(ui.messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))
                    || ui.messages[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << ui.messages[0].toStdString();
        QFile old(ui.path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the old output"));
    }
    // Comparing the whole folder list shows that no temporary file was left behind, whatever its
    // name would have been.
    EXPECT_EQ(disk.Files(), (QStringList{QStringLiteral("sheet.pdf"), QStringLiteral("sheet.png")}));
}

TEST_F(SheetWindowTest, PowerContributionsStackTheSharesAndNameTheLayerUnderThePointer)
{
    CHarloProject* project = Project();
    CHarloModelData* model = project->GetModel(1);
    CZoSubsystemTable table;
    // Entry numbers and leak numbers agree because the table starts with leak 0. The total follows
    // as entry 150.
    for (int i = 0; i < 150; ++i)
        table.Add(QStringLiteral("<Leak %1>").arg(i));
    table.Add(QStringLiteral("Total"));
    // The case data are created as a child of the model, which deletes them, so the test does not.
    auto* c = new CCasePcData(CCasePcData::kInputPc, table, *model->GetOctaveManager(), QStringLiteral("Input PC[x]"),
                              CCasePcData::kInputPcTypeId, model);
    const int bands = model->GetOctaveManager()->GetFreqCount();
    // Entry s gets s + 1 in every band, so the later entries are the larger ones. The largest 100
    // of the 150 are therefore entries 50 to 149, with values 51 to 150.
    for (int b = 0; b < bands; ++b)
        for (int s = 0; s < 150; ++s)
            c->SetValue(b, s, 1.0 + s);
    CZoArray<int> models;
    models.Add(1);
    models.Add(0);
    // The cases run parallel to the models, and null marks a model that has none.
    ASSERT_NE(m_app->OpenPowerContributions(models, {c, nullptr}, QStringLiteral("Input Contribution"),
                                            QStringLiteral("Engine")),
              nullptr);
    CPcOverviewFrame* frame = Window<CPcOverviewFrame>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetViews().size(), 1u); // the model without a case has no pane
    CPcOverviewView* view = frame->GetViews()[0];
    EXPECT_EQ(view->SeriesCount(), 201);
    // The layers stack to 100 %: the shown entries are rescaled per band.
    const CPcOverviewDoc::Case& pc = frame->GetPcDoc().GetCase(0);
    // The 50 entries left out hold 1 + 2 + ... + 50 = 1275 of the 11325 in all. Without the scale
    // of the band the shown layers would stack short of 100.
    double stacked = 0.0;
    for (int e : pc.shown)
        stacked += view->BandScale()[0] * pc.share[0][size_t(e)];
    EXPECT_NEAR(stacked, 100.0, 1e-9);
    // The lowest layer is the first shown entry in table order (the largest 100 are 50..149).
    EXPECT_EQ(view->HitEntry(0.5, 0.1), 50);
    // A point above the stack and a point left of the first band hit no layer and give -1.
    EXPECT_EQ(view->HitEntry(0.5, 100.5), -1);
    EXPECT_EQ(view->HitEntry(-0.5, 10.0), -1);
    EXPECT_TRUE(view->TipText(0.5, 0.1).startsWith(QStringLiteral("<Leak 50> [")));
    EXPECT_TRUE(frame->GrabPanes().save(kOut + QStringLiteral("/power-contributions.png")));
    frame->OnCommand(CPcOverviewFrame::CopyData);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Input Contribution\nEngine\n")));
    ExpectCloseClosesDocument(frame);
}

// The case data a power-contribution window shows are replaced (a recalculation deletes them):
// the window closes instead of keeping them.
TEST_F(SheetWindowTest, PowerContributionsCloseWhenTheirCaseDataGo)
{
    CHarloModelData* model = Project()->GetModel(1);
    CZoSubsystemTable table;
    table.Add(QStringLiteral("<Leak 0>"));
    table.Add(QStringLiteral("Total"));
    auto* c = new CCasePcData(CCasePcData::kInputPc, table, *model->GetOctaveManager(), QStringLiteral("Input PC[x]"),
                              CCasePcData::kInputPcTypeId, model);
    for (int b = 0; b < model->GetOctaveManager()->GetFreqCount(); ++b)
        c->SetValue(b, 0, 1.0);
    CZoArray<int> models;
    models.Add(1);
    ASSERT_NE(m_app->OpenPowerContributions(models, {c}, QStringLiteral("Input Contribution"), QStringLiteral("Engine")),
              nullptr);
    ASSERT_NE(Window<CPcOverviewFrame>(), nullptr);
    // The model deletes the case data here, so the pointer must not be used any more. The window
    // has to let go of them by itself, without a call from the test.
    ASSERT_TRUE(model->DeleteChild(c));
    // Gives the window the chance to close through the event loop. The template document is
    // checked as well, since it too would hold on to the deleted data.
    QApplication::processEvents();
    EXPECT_EQ(Window<CPcOverviewFrame>(), nullptr) << "the window still shows the deleted case data";
    EXPECT_EQ(m_app->GetTemplateDocument(CHarloApp::kPowerContributions), nullptr);
}

TEST_F(SheetWindowTest, ThicknessMapReadsTheSampleFileAndFixesItsColourRange)
{
    const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car-dash-tdist.txt");
    // The provider ignores its arguments and gives the same file for both models, which is why
    // both panes show the same number of cells. It has to be set before the map opens.
    CTdistMapDoc::TdistFileProvider() = [file](int, int, int) { return file; };
    // The part at index 4 of the models' part lists, "Dash insulator foam".
    ASSERT_NE(m_app->OpenTdistMap({1, 0, 2, 0, 4}), nullptr);
    CTdistMapFrame* frame = Window<CTdistMapFrame>();
    ASSERT_NE(frame, nullptr);
    const CTdistMapDoc& doc = frame->GetMapDoc();
    EXPECT_EQ(doc.GetPartName(), QStringLiteral("Dash insulator foam"));
    EXPECT_EQ(doc.GetSlot(0).cells.size(), 188u); // every point but the steering-column hole
    EXPECT_EQ(doc.GetSlot(1).cells.size(), 188u);
    ASSERT_EQ(doc.GetSlot(0).parts.size(), 2u);
    EXPECT_EQ(doc.GetSlot(0).parts[1].shown, 0); // the heavy layer is another part
    CHarloProject* project = Project();
    // The automatic range starts at 0 and ends at the largest thickness rounded up to a whole
    // number, so 14.2 would give 15.
    EXPECT_EQ(project->GetColorRangeMin(), 0);
    EXPECT_EQ(project->GetColorRangeMax(), int(std::ceil(doc.GetThicknessMax())));
    frame->resize(1000, 560);
    frame->show();
    QApplication::processEvents();
    EXPECT_TRUE(frame->GrabPane(0).save(kOut + QStringLiteral("/thickness-map.png")));
    EXPECT_TRUE(frame->grab().save(kOut + QStringLiteral("/thickness-map-window.png")));

    // Colours of the range 0..16 and the scale's squares.
    struct Case {
        double v;
        int index;
    } cases[] = {{0.5, 0}, {14.5, 14}, {15.2, 15}, {20, 15}, {-1, -1}};
    // Over the range 0 to 16 a colour covers one unit, so 14.5 takes colour 14. A value beyond the
    // end, 20, keeps the last colour, 15, and one below the start has none, -1.
    for (const Case& c : cases)
        EXPECT_EQ(GetThicknessColorIndex(c.v, 0, 16), c.index) << c.v;
    // Both results fit a square that is a 64th of the size, rounded down: 640 / 64 = 10, and 63
    // gives 0.
    EXPECT_EQ(CTdistMapView::ScaleSquare(640), 10);
    EXPECT_EQ(CTdistMapView::ScaleSquare(63), 0);

    // Typed 10 and 2, then fixed: 2..10 in greyed edits; released: the automatic range again.
    frame->LowerEdit()->setText(QStringLiteral("10"));
    frame->UpperEdit()->setText(QStringLiteral("2"));
    frame->FixCheck()->click();
    EXPECT_EQ(project->GetFixColorRange(), 1);
    EXPECT_EQ(project->GetColorRangeMin(), 2);
    EXPECT_EQ(project->GetColorRangeMax(), 10);
    EXPECT_EQ(frame->LowerEdit()->text(), QStringLiteral("2"));
    EXPECT_FALSE(frame->LowerEdit()->isEnabled());
    frame->FixCheck()->click();
    EXPECT_EQ(project->GetFixColorRange(), 0);
    EXPECT_EQ(project->GetColorRangeMax(), int(std::ceil(doc.GetThicknessMax())));
    EXPECT_TRUE(frame->LowerEdit()->isEnabled());
    // The quiet copy says nothing; the button copy confirms.
    m_ui->messages.clear();
    frame->OnCommand(CTdistMapFrame::CopyLeftQuiet);
    EXPECT_TRUE(m_ui->messages.isEmpty());
    frame->OnCommand(CTdistMapFrame::CopyRight);
    EXPECT_EQ(m_ui->messages, QStringList{CTdistMapFrame::kImageCopied});
    ExpectCloseClosesDocument(frame);
}

} // namespace

namespace {

/// The frame's "X" (its bar's close button, id 8 in every bar of these windows).
void PressBarClose(QMdiSubWindow* frame)
{
    // The button is found by its object name at any depth in the frame. The assertions leave just
    // this helper, and a window that was not closed is then reported by the caller.
    auto* button = frame->findChild<QPushButton*>(QStringLiteral("Button8"));
    ASSERT_NE(button, nullptr) << frame->metaObject()->className() << " has no \"X\"";
    ASSERT_TRUE(button->isEnabled());
    button->click();
}

} // namespace

// Runs five windows against two ways of closing, ten rounds in all. In each round a window is
// opened, closed, checked to be destroyed, and opened once more.
TEST_F(SheetWindowTest, EveryCloseOfAWindowLeavesTheProgramRunningAndTheWindowGone)
{
    // The list below holds acoustic and structural windows, so both kinds of ETL trees are filled.
    CalculateToLevel4(1);
    CalculateToLevel4(2);
    const QString file = SeaSourceDir() + QStringLiteral("/examples/sample-car-dash-tdist.txt");
    CTdistMapDoc::TdistFileProvider() = [file](int, int, int) { return file; };
    CHarloProject* project = Project();
    const auto systemOf = [project](int kind) {
        CHarloSystemGroup* group = project->GetModel(1)->GetSystemGroup(kind);
        return group && group->GetSystemCount() > 0 ? group->GetSystem(0)->GetName() : QString();
    };
    CZoArray<int> models;
    models.Add(1);
    models.Add(0);
    const struct {
        const char* name;
        // These callbacks capture local variables by reference, which works because the table is
        // used up within this test.
        std::function<bool()> open;
    } windows[] = {
        {"acoustic summary", [&] { return m_app->OpenSummary(2) != nullptr; }},
        {"structural summary", [&] { return m_app->OpenSummary(1) != nullptr; }},
        {"acoustic design sheet", [&] { return m_app->OpenSheetWindow(systemOf(2), models, 2) != nullptr; }},
        {"structural design sheet", [&] { return m_app->OpenSheetWindow(systemOf(1), models, 1) != nullptr; }},
        {"thickness map", [&] { return m_app->OpenTdistMap({1, 0, 2, 0, 4}) != nullptr; }},
    };
    const struct {
        const char* name;
        void (*press)(QMdiSubWindow*);
    } closes[] = {{"the bar's \"X\"", PressBarClose}, {"the title bar's close", SeaWindowCloses::PressTitleClose}};
    QMdiArea* area = m_app->GetMainFrame()->GetMdiArea();
    const auto openNew = [area](const std::function<bool()>& open) { return SeaWindowCloses::OpenedWindow(area, open); };
    for (const auto& w : windows) {
        for (const auto& c : closes) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            QMdiSubWindow* frame = openNew(w.open);
            ASSERT_NE(frame, nullptr);
            // The guarded pointer turns null when the window is destroyed. The plain pointer would
            // go on holding the old address and could not tell.
            QPointer<QMdiSubWindow> alive(frame);
            // Read before the close, as the window can no longer be asked for its title when the
            // message needs it.
            const QString title = frame->windowTitle();
            c.press(frame);
            // Deletions put off with deleteLater are not carried out by processEvents alone, so
            // they are sent explicitly before the check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_TRUE(alive.isNull()) << title.toStdString() << " is still there";
            // The program goes on: the project is open and the window opens again.
            ASSERT_NE(m_app->GetHarloDoc(), nullptr);
            // The second window is closed and deleted too, so the next round starts without a
            // window of this kind and really opens a new one.
            QMdiSubWindow* again = openNew(w.open);
            ASSERT_NE(again, nullptr);
            again->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

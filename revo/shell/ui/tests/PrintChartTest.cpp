// File > Print and Print Preview of the model program, run as a user runs them: the contribution
// table window's chart goes onto the page chosen in Print Setup, filling it, and a PDF printed
// to a file is read back as text; where the active window prints nothing, both commands are off
// and say why.
#include "ResultViewsSupport.h"

#include "ui/CHSEADataTableWnd.h"

#include "shell/RevoCommandIds.h"

#include "model/CHSEAPowerContribution.h"
#include "model/CModelProtection.h"
#include "element/CZoVecFunc.h"

#include "graph/CBarChart.h"
#include "views/ui/CPCDataView.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace result_views_test;
using revo_win_test::ModalAnswers;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");

/// The output of a poppler tool on `pdf`; empty when it could not run.
QString Poppler(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Where the words of a page lie, as fractions of the page: the box round all of them.
struct WordSpread {
    double left = 1.0, top = 1.0, right = 0.0, bottom = 0.0;
    int words = 0;
};

WordSpread SpreadOf(const QString& bboxHtml)
{
    WordSpread s;
    const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    const QRegularExpressionMatch pm = page.match(bboxHtml);
    if (!pm.hasMatch())
        return s;
    const double w = pm.captured(1).toDouble(), h = pm.captured(2).toDouble();
    const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)")re"));
    for (auto it = word.globalMatch(bboxHtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        s.left = std::min(s.left, m.captured(1).toDouble() / w);
        s.top = std::min(s.top, m.captured(2).toDouble() / h);
        s.right = std::max(s.right, m.captured(3).toDouble() / w);
        s.bottom = std::max(s.bottom, m.captured(4).toDouble() / h);
        ++s.words;
    }
    return s;
}

template <class T>
T* Named(QWidget& root, const char* name)
{
    return root.findChild<T*>(QString::fromLatin1(name));
}

QString ChildNames(QWidget& root)
{
    QStringList names;
    for (QWidget* w : root.findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            names << QStringLiteral("%1:%2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    return names.join(QLatin1Char(' '));
}

class PrintChartTest : public SampleResultFixture {
protected:
    /// The contribution table window of the cabin's power contribution, active, at a middle band.
    CHSEADataTableWnd* OpenContributionWindow()
    {
        m_table = m_result->MakePowerContribution(kCabin, 1);
        if (!m_table)
            return nullptr;
        auto* window = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(m_table, nullptr));
        if (!window || !window->GetBars())
            return nullptr;
        m_band = m_table->GetDataCount() / 2;
        for (int b = 0; b < m_table->GetDataCount(); ++b)
            if (m_table->GetFreqIndicator(b) == QStringLiteral("250"))
                m_band = b;
        window->ShowPage(m_band);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            m_frame->GetMdiArea()->setActiveSubWindow(sub);
        m_frame->UpdateCommandUi();
        return window;
    }

    QAction* Command(int id) const
    {
        m_frame->UpdateCommandUi();
        return m_frame->FindAction(id);
    }

    /// File > Print Setup... with `paper` and an orientation chosen as a user picks them, then
    /// OK; false (with the dialog's widgets in m_missing) when the dialog did not offer them.
    bool PrintSetup(const char* paperName, bool landscape, QSizeF customMm = QSizeF())
    {
        QAction* setup = Command(RevoCmd::FilePrintSetup);
        if (!setup)
            return false;
        ModalAnswers answers([&](QDialog* dialog) {
            // The page set-up takes the choice when its own run ends with OK, as a user's.
            QTimer::singleShot(0, dialog, [&, dialog] {
                auto* paper = Named<QComboBox>(*dialog, "pageSizeCombo");
                auto* orientation = Named<QRadioButton>(*dialog, landscape ? "landscape" : "portrait");
                const int at = paper ? paper->findText(QString::fromLatin1(paperName), Qt::MatchStartsWith) : -1;
                if (at < 0 || !orientation) {
                    m_missing = ChildNames(*dialog);
                    dialog->reject();
                    return;
                }
                paper->setCurrentIndex(at);
                if (!customMm.isEmpty()) {
                    auto* width = Named<QDoubleSpinBox>(*dialog, "pageWidth");
                    auto* height = Named<QDoubleSpinBox>(*dialog, "pageHeight");
                    if (!width || !height) {
                        m_missing = ChildNames(*dialog);
                        dialog->reject();
                        return;
                    }
                    width->setValue(customMm.width());
                    height->setValue(customMm.height());
                }
                orientation->click();
                dialog->accept();
            });
            dialog->exec();
        });
        setup->trigger();
        return answers.seen == QStringList{QStringLiteral("QPageSetupDialog")} && m_missing.isEmpty();
    }

    /// What Print Setup shows when it opens: the paper, the custom size and the orientation.
    struct ShownSetup {
        QString paper;
        double width = 0.0, height = 0.0; ///< the custom size's fields
        bool landscape = false;
    };
    /// File > Print Setup... and OK with nothing touched; what the dialog showed.
    bool ReopenPrintSetup(ShownSetup& shown)
    {
        QAction* setup = Command(RevoCmd::FilePrintSetup);
        if (!setup)
            return false;
        ModalAnswers answers([&](QDialog* dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                auto* paper = Named<QComboBox>(*dialog, "pageSizeCombo");
                auto* width = Named<QDoubleSpinBox>(*dialog, "pageWidth");
                auto* height = Named<QDoubleSpinBox>(*dialog, "pageHeight");
                auto* landscape = Named<QRadioButton>(*dialog, "landscape");
                if (!paper || !width || !height || !landscape) {
                    m_missing = ChildNames(*dialog);
                    dialog->reject();
                    return;
                }
                shown = {paper->currentText(), width->value(), height->value(), landscape->isChecked()};
                dialog->accept();
            });
            dialog->exec();
        });
        setup->trigger();
        return answers.seen == QStringList{QStringLiteral("QPageSetupDialog")} && m_missing.isEmpty();
    }

    /// File > Print... with "Print to File (PDF)" and `pdf` chosen in the print dialog, then OK.
    bool PrintToFile(const QString& pdf)
    {
        QAction* print = Command(RevoCmd::FilePrint);
        if (!print)
            return false;
        ModalAnswers answers([&](QDialog* dialog) {
            // "Print to File (PDF)" is the last printer the dialog lists.
            auto* printers = Named<QComboBox>(*dialog, "printers");
            auto* file = Named<QLineEdit>(*dialog, "filename");
            if (!printers || !file) {
                m_missing = ChildNames(*dialog);
                return;
            }
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(pdf);
            dialog->accept();
        });
        print->trigger();
        return answers.seen == QStringList{QStringLiteral("QPrintDialog")} && m_missing.isEmpty();
    }

    CHSEAPowerContribution* m_table = nullptr;
    int m_band = -1; ///< the page the window shows
    QString m_missing;
};

} // namespace

TEST_F(PrintChartTest, PrintWritesTheChartOnThePageOfPrintSetupFillingIt)
{
    CHSEADataTableWnd* window = OpenContributionWindow();
    ASSERT_NE(window, nullptr);
    CBarChart* chart = window->GetBars()->GetChart();
    const QStringList bars = chart->GetBarLabels();
    ASSERT_GE(bars.size(), 3);
    QAction* print = Command(RevoCmd::FilePrint);
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isEnabled()) << print->statusTip().toStdString();

    // The paper and orientation a user picks in Print Setup, and the page size the PDF has then
    // (points, as pdfinfo gives them).
    // A custom paper is kept through the print dialog, which would put Letter in its place.
    const struct {
        const char* paper;
        QPageSize::PageSizeId id;
        QSizeF customMm;
        bool landscape;
        double width, height;
    } cases[] = {{"A5", QPageSize::A5, {}, true, 595.3, 419.5},
                 {"Letter", QPageSize::Letter, {}, false, 612.0, 792.0},
                 {"Custom", QPageSize::Custom, {100.0, 150.0}, false, 283.5, 425.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        ASSERT_TRUE(PrintSetup(c.paper, c.landscape, c.customMm)) << m_missing.toStdString();
        const QPageLayout chosen = m_frame->Printer().pageLayout();
        EXPECT_EQ(chosen.pageSize().id(), c.id);
        EXPECT_EQ(chosen.orientation(), c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        // Left beside the other pictures of the result windows, for people to look at.
        const QString pdf = PicturePath(QStringLiteral("contribution-chart-%1.pdf").arg(QString::fromLatin1(c.paper)));
        QFile::remove(pdf);
        ASSERT_TRUE(PrintToFile(pdf)) << m_missing.toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << m_env.messages.join('\n').toStdString();

        const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        EXPECT_NEAR(size.captured(1).toDouble(), c.width, 1.0) << info.toStdString();
        EXPECT_NEAR(size.captured(2).toDouble(), c.height, 1.0) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"re(Pages:\s+1\b)re")))) << info.toStdString();

        // The chart's title, its value axis and its bars' names are on the page as text.
        const QString text = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        // Words as they read: the PDF's ligatures ("fl") split, lines joined.
        const QString flat = text.normalized(QString::NormalizationForm_KC)
                                 .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        EXPECT_TRUE(flat.contains(chart->GetTitle())) << chart->GetTitle().toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(flat.contains(chart->GetValueAxisLabel())) << chart->GetValueAxisLabel().toStdString();
        for (const QString& bar : bars)
            EXPECT_TRUE(flat.contains(bar)) << bar.toStdString() << "\n" << text.toStdString();
        // Above the chart the page says what it shows: the model, the result and the band.
        for (const QString& shown : {m_base->GetName(), window->windowTitle(),
                                     m_table->GetFreqIndicator(m_band) + QStringLiteral(" Hz")})
            EXPECT_TRUE(flat.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();

        // Scaled to the page: its texts spread from edge to edge of the printable area.
        const WordSpread spread = SpreadOf(Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
        ASSERT_GT(spread.words, 5);
        EXPECT_LT(spread.left, 0.2);
        EXPECT_GT(spread.right, 0.8);
        EXPECT_LT(spread.top, 0.2);
        EXPECT_GT(spread.bottom, 0.8);
    }
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}

// Print Setup opened again shows the paper chosen in it before, a custom size included, and its
// OK with nothing touched keeps that paper for the next print.
TEST_F(PrintChartTest, PrintSetupOpenedAgainShowsThePaperChosenAndItsOkKeepsIt)
{
    ASSERT_NE(OpenContributionWindow(), nullptr);
    const struct {
        const char* paper;
        QSizeF customMm;
        bool landscape;
        double width, height; ///< the PDF's page in points
    } cases[] = {{"Custom", {100.0, 150.0}, false, 283.5, 425.2},
                 {"A5", {}, true, 595.3, 419.5},
                 {"Custom", {180.0, 120.0}, true, 510.2, 340.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 x %3").arg(c.paper).arg(c.customMm.width()).arg(c.customMm.height()).toStdString());
        ASSERT_TRUE(PrintSetup(c.paper, c.landscape, c.customMm)) << m_missing.toStdString();
        const QPageLayout chosen = m_frame->Printer().pageLayout();

        ShownSetup shown;
        ASSERT_TRUE(ReopenPrintSetup(shown)) << m_missing.toStdString();
        EXPECT_TRUE(shown.paper.startsWith(QLatin1String(c.paper))) << shown.paper.toStdString();
        EXPECT_EQ(shown.landscape, c.landscape);
        if (!c.customMm.isEmpty()) {
            // The fields in millimetres: the paper as it lies.
            const QSizeF lying = chosen.fullRect(QPageLayout::Millimeter).size();
            EXPECT_NEAR(shown.width, lying.width(), 0.01);
            EXPECT_NEAR(shown.height, lying.height(), 0.01);
            EXPECT_NEAR(lying.width() * lying.height(), c.customMm.width() * c.customMm.height(), 0.1);
        }
        const QPageLayout kept = m_frame->Printer().pageLayout();
        EXPECT_EQ(kept.pageSize().id(), chosen.pageSize().id());
        EXPECT_TRUE(kept.pageSize().isEquivalentTo(chosen.pageSize())) << kept.pageSize().name().toStdString();
        EXPECT_EQ(kept.orientation(), chosen.orientation());

        const QString pdf = m_env.Path(QStringLiteral("after-setup.pdf"));
        QFile::remove(pdf);
        ASSERT_TRUE(PrintToFile(pdf)) << m_missing.toStdString();
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"))
                                                 .match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
        ASSERT_TRUE(size.hasMatch());
        EXPECT_NEAR(size.captured(1).toDouble(), c.width, 1.0);
        EXPECT_NEAR(size.captured(2).toDouble(), c.height, 1.0);
    }
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}

TEST_F(PrintChartTest, PrintPreviewShowsTheChartOnOnePageOfPrintSetup)
{
    ASSERT_NE(OpenContributionWindow(), nullptr);
    ASSERT_TRUE(PrintSetup("A5", true)) << m_missing.toStdString();
    // A print to a file before: the preview draws on its own pages, not into that file.
    const QString pdf = m_env.Path(QStringLiteral("before.pdf"));
    ASSERT_TRUE(PrintToFile(pdf)) << m_missing.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    file.close();
    ASSERT_TRUE(QFile::resize(pdf, 0));

    QAction* preview = Command(RevoCmd::FilePrintPreview);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isEnabled());
    int pages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString paper;
    ModalAnswers answers([&](QDialog* dialog) {
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) {
            pages = widget->pageCount();
            orientation = widget->orientation();
        }
        paper = m_frame->Printer().pageLayout().pageSize().key();
        dialog->reject();
    });
    preview->trigger();
    EXPECT_EQ(answers.seen, QStringList{QStringLiteral("QPrintPreviewDialog")});
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_EQ(paper, QStringLiteral("A5"));
    EXPECT_EQ(QFileInfo(pdf).size(), 0);
    EXPECT_GT(printed.size(), 0);
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}

TEST_F(PrintChartTest, PrintAndPreviewAreOffWithTheirReasonWhereTheActiveWindowPrintsNothing)
{
    CHSEADataTableWnd* contribution = OpenContributionWindow();
    ASSERT_NE(contribution, nullptr);
    auto* curve = qobject_cast<CHSEADataTableWnd*>(m_frame->OpenDataTableWindow(m_base->GetASEAData()->GetModalDensity(), nullptr));
    ASSERT_NE(curve, nullptr);

    const auto activate = [&](QWidget* window) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            m_frame->GetMdiArea()->setActiveSubWindow(sub);
    };
    const struct {
        const char* name;
        std::function<void()> make;
        bool enabled;
        const char* reason;
    } cases[] = {
        {"contribution table", [&] { activate(contribution); }, true, ""},
        {"band function table", [&] { activate(curve); }, false, "the active window has no print-out"},
        {"no window", [&] { m_frame->GetMdiArea()->closeAllSubWindows(); }, false, "no window is open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        for (int id : {RevoCmd::FilePrint, RevoCmd::FilePrintPreview}) {
            QAction* action = Command(id);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->isEnabled(), c.enabled) << id;
            if (c.enabled) {
                EXPECT_TRUE(action->statusTip().isEmpty()) << action->statusTip().toStdString();
                continue;
            }
            EXPECT_TRUE(action->statusTip().contains(QString::fromLatin1(c.reason))) << action->statusTip().toStdString();
            // A disabled command opens nothing, whatever asks for it.
            ModalAnswers answers([](QDialog* dialog) { dialog->reject(); });
            action->trigger();
            EXPECT_FALSE(m_frame->RunCommand(id));
            EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(' ').toStdString();
        }
    }
}

// A print-out takes a model's values out of the program as a copy does: a locked model's chart
// is neither printed nor previewed (the locked model's message, no dialog, no file); unlocked,
// it prints again.
TEST_F(PrintChartTest, ALockedModelsChartIsNotPrintedNorPreviewed)
{
    ASSERT_NE(OpenContributionWindow(), nullptr);
    ASSERT_EQ(m_base->GetPanelProtection()->SetLock(1, QStringLiteral("pw")), 0);
    const QString pdf = m_env.Path(QStringLiteral("locked.pdf"));
    const struct {
        const char* command;
        int id;
    } commands[] = {{"Print", RevoCmd::FilePrint}, {"Print Preview", RevoCmd::FilePrintPreview}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        QAction* action = Command(c.id);
        ASSERT_NE(action, nullptr);
        m_env.messages.clear();
        ModalAnswers answers([&](QDialog* dialog) {
            // Were it to open: printed to the file, as a user would.
            if (auto* printers = Named<QComboBox>(*dialog, "printers"))
                printers->setCurrentIndex(printers->count() - 1);
            if (auto* file = Named<QLineEdit>(*dialog, "filename"))
                file->setText(pdf);
            dialog->accept();
        });
        action->trigger();
        EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        ASSERT_EQ(m_env.messages.size(), 1) << m_env.messages.join('\n').toStdString();
        EXPECT_TRUE(m_env.messages[0].contains(QStringLiteral("locked"))) << m_env.messages[0].toStdString();
    }

    m_base->GetPanelProtection()->Unlock(0);
    m_env.messages.clear();
    ASSERT_TRUE(PrintToFile(pdf)) << m_missing.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(m_env.messages.isEmpty()) << m_env.messages.join('\n').toStdString();
}

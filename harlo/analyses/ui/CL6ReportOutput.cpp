/*
 * Collects the results of the selected part into a workbook and, if the user wants it, a
 * presentation. OutputReport asks first, then FillReport runs the output steps in a fixed order,
 * and the files are written only after all of them succeeded. The steps open the result windows
 * through the bar or the application, take text and pictures from them and close them again. They
 * share one sheet, where each block has its own columns, and m_slides, where the order of the
 * steps becomes the order of the slides.
 */
#include "analyses/ui/CL6ReportOutput.h"

#include "analyses/ui/CDlgShowL6Results.h"
#include "analyses/ui/CFlatSampleIlAcFrame.h"
#include "analyses/ui/CL6GraphFrame.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "analyses/CFlatSampleIlAcDoc.h"
#include "analyses/CL6GraphDoc.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "shell/CHarloApp.h"
#include "ui/CTdistMapFrame.h"
#include "ui/CTdistMapView.h"
#include "workbook/CPptxWriter.h"
#include "workbook/CWorkbook.h"
#include "workbook/CWorksheet.h"
#include "workbook/CXlsxWriter.h"

#include <QBuffer>
#include <QImage>
#include <QSplitter>

namespace {

/// The first row of every block on the report sheet.
constexpr int kReportRow = 11;

CSlidePicture Picture(const QImage& image)
{
    CSlidePicture picture;
    // The buffer writes straight into the picture's own byte array, so no copy is needed
    // afterwards.
    QBuffer buffer(&picture.png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    picture.width = image.width();
    picture.height = image.height();
    return picture;
}

/// Tab-separated text into cells from (row, column) on, one line per row.
void PasteCells(CWorksheet& sheet, int row, int column, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int r = 0; r < lines.size(); ++r) {
        // Empty cells are skipped but still counted: a text, a gap and a text starting at column
        // 22 fill columns 22 and 24 and leave 23 untouched.
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                sheet.SetText(row + r, column + c, cells[c]);
    }
}

std::vector<QStringList> TableOf(const QString& text)
{
    // Blank lines are dropped, such as the one after a final line break, while empty cells within
    // a line stay, so the columns keep their places.
    std::vector<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            rows.push_back(line.split(QLatin1Char('\t')));
    }
    return rows;
}

/// The first frame widget of the template's open document, or null.
template <typename Frame>
Frame* OpenFrame(int templateId, CZoDocument** doc)
{
    CHarloApp* app = CHarloApp::Current();
    *doc = app ? app->GetTemplateDocument(templateId) : nullptr;
    if (!*doc)
        return nullptr;
    // The wanted widget may be the frame itself or sit somewhere inside it, so both are tried.
    // Frames that are not widgets are passed over.
    for (IZoFrame* f : (*doc)->GetFrames()) {
        auto* w = dynamic_cast<QWidget*>(f);
        if (!w)
            continue;
        if (auto* frame = dynamic_cast<Frame*>(w))
            return frame;
        if (auto* inner = w->findChild<Frame*>())
            return inner;
    }
    return nullptr;
}

void CloseTemplate(int templateId)
{
    if (CHarloApp* app = CHarloApp::Current())
        app->CloseTemplateDocuments(templateId);
}

} // namespace

CL6ReportOutput::CL6ReportOutput(CDlgShowL6Results& bar) : m_bar(bar) {}

QString CL6ReportOutput::ReportPath(const QString& folder, const QString& part, const QString& ext)
{
    // The part name goes through SafeFolderName because it becomes part of a file name. The
    // extension must bring its own dot.
    return folder + QStringLiteral("/HLO_Output(") + CFlatSampleData::SafeFolderName(part) + QLatin1Char(')') + ext;
}

bool CL6ReportOutput::OutputReport()
{
    const int row = m_bar.GetSelectedPart();
    CHarloProject* project = m_bar.GetBuilder().GetProject();
    // Having nothing to report is not a failure, so no selected part or no project returns true,
    // just as Cancel does below.
    if (row < 0 || !project)
        return true;
    const IHarloUserInteraction::Answer answer = HarloUser().AskYesNoCancel(kAsk);
    if (answer == IHarloUserInteraction::Answer::Cancel)
        return true;
    // Yes writes the workbook and the slides, No the workbook alone. The slides are collected in
    // both cases, as the steps do not know the answer.
    const bool slides = answer == IHarloUserInteraction::Answer::Yes;
    const CZoStringList* names = project->GetNameList(2, 1);
    // A row beyond the name list leaves the part name empty instead of reading past the end.
    const QString part = names && row < names->GetCount() ? names->GetAt(row) : QString();
    QString folder;
    // Without a work folder there is nowhere to write, so the report ends before any window is
    // opened.
    try {
        folder = GetWorkFolder(0);
    } catch (const CHarloUserException&) {
        return false;
    }
    // Starts from an empty presentation, or a second report would carry the slides of the first.
    m_slides = CPresentation();
    CSlide& title = m_slides.AddSlide(QStringLiteral("L6 Results: %1").arg(part));
    const CHarloSystem* system = m_bar.GetBuilder().GetSystem(0);
    title.lines << QStringLiteral("SYSTEM: %1").arg(system ? system->GetName() : QString());
    for (int slot = 0; slot < 2; ++slot) {
        const CHarloModelData* model = m_bar.GetBuilder().GetModel(slot);
        title.lines << QStringLiteral("Model %1: %2").arg(slot + 1).arg(model ? model->GetName() : QString());
    }

    auto book = CWorkbook::CreateNew();
    book->RenameSheet(1, QStringLiteral("Report"));
    // The failing step has already shown its message, and since nothing is written yet, no
    // half-filled file results.
    if (!FillReport(*book->GetSheet(1)))
        return false;

    QString error;
    const QString workbook = ReportPath(folder, part, QStringLiteral(".xlsx"));
    if (!CXlsxWriter::Write(*book, workbook, &error)) {
        HarloUser().ShowMessage(kWriteFailed.arg(workbook));
        return false;
    }
    // Stored as soon as the workbook is on disk; it remains valid when writing the slides fails
    // below.
    m_workbookPath = workbook;
    QString told = workbook;
    if (slides) {
        const QString pptx = ReportPath(folder, part, QStringLiteral(".pptx"));
        if (!CPptxWriter::Write(m_slides, pptx, &error)) {
            HarloUser().ShowMessage(kWriteFailed.arg(pptx));
            return false;
        }
        // The closing message names one file: the presentation if there is one, else the workbook.
        m_presentationPath = told = pptx;
    }
    HarloUser().ShowMessage(kDone.arg(told));
    return true;
}

bool CL6ReportOutput::FillReport(CWorksheet& sheet)
{
    // Each step is paired with the message for its failure, so the loop can run a step and report
    // on it without knowing which one it is.
    const struct {
        bool (CL6ReportOutput::*step)(CWorksheet&);
        const QString* failed;
    } steps[] = {{&CL6ReportOutput::OutputThicknessMap, &kMapFailed}};
    for (const auto& s : steps) {
        if (!(this->*s.step)(sheet)) {
            HarloUser().ShowMessage(*s.failed);
            return false;
        }
    }
    const struct {
        int id;
        int column;
        const char* title;
        const QString* failed;
    } graphs[] = {{CHarloApp::kL6ThicknessGraph, 22, "Distribution Graph of Thickness", &kGraphFailed},
                  {CHarloApp::kL6IlAlphaGraph, 29, "IL/Alpha Graph", &kIlAlphaFailed},
                  {CHarloApp::kL6PartsInfo, 39, "Layer/Material Specification", &kPartsFailed}};
    // The columns in the table are where the blocks start, all in the same row. A block wider than
    // the distance to the next, 7 columns from 22 to 29, would run into its neighbour. The first
    // failure ends the report.
    for (const auto& g : graphs) {
        if (!OutputGraph(sheet, g.id, g.column, QString::fromLatin1(g.title))) {
            HarloUser().ShowMessage(*g.failed);
            return false;
        }
    }
    if (!OutputFlatSamples(sheet)) {
        HarloUser().ShowMessage(kFlatSampleFailed);
        return false;
    }
    return true;
}

bool CL6ReportOutput::OutputThicknessMap(CWorksheet& sheet)
{
    // Models without their thickness files open no map (the builder has said why for each):
    // the report goes on with its other tables, the models named above the map's place.
    const CHarloApp* app = CHarloApp::Current();
    const bool noFiles = !m_bar.ShowThicknessMap();
    // A map that did not open is accepted only if the application has that kind of window at all;
    // otherwise the step fails.
    if (noFiles && !(app && app->HasWindowKind(CHarloApp::kTdistMap)))
        return false;
    CZoDocument* doc = nullptr;
    CTdistMapFrame* frame = noFiles ? nullptr : OpenFrame<CTdistMapFrame>(CHarloApp::kTdistMap, &doc);
    // From here on a null frame can only mean missing thickness files, which the loop below relies
    // on.
    if (!noFiles && !frame)
        return false;
    for (int slot = 0; slot < 2; ++slot) {
        const CHarloModelData* model = m_bar.GetBuilder().GetModel(slot);
        const QString label = QStringLiteral("#%1(%2)")
                                  .arg(model ? model->GetModelId() : 0)
                                  .arg(model ? model->GetName() : QString());
        // The label is written with or without a map; the columns 5 and 14 leave each model its
        // own place. A missing model gives #0().
        sheet.SetText(kReportRow, slot == 0 ? 5 : 14, label);
        if (!frame)
            continue;
        CSlide& slide = m_slides.AddSlide(QStringLiteral("Distribution Map of Thickness %1").arg(label));
        // The picture is a grab of the widget as it is drawn, so the window must stay open until
        // both slots are done.
        slide.picture = Picture(frame->GetView(slot)->grab().toImage());
    }
    if (frame)
        CloseTemplate(CHarloApp::kTdistMap);
    return true;
}

bool CL6ReportOutput::OutputGraph(CWorksheet& sheet, int templateId, int column, const QString& title)
{
    // An id other than the first two opens the parts information, so a further kind of graph needs
    // its own branch here.
    const bool opened = templateId == CHarloApp::kL6ThicknessGraph ? m_bar.ShowThicknessGraph() != nullptr
                        : templateId == CHarloApp::kL6IlAlphaGraph ? m_bar.ShowIlAlphaGraph() != nullptr
                                                                   : m_bar.ShowPartsInfo() != nullptr;
    CZoDocument* doc = nullptr;
    CL6GraphFrame* frame = opened ? OpenFrame<CL6GraphFrame>(templateId, &doc) : nullptr;
    if (!frame)
        return false;
    // The text is taken once and used for both the sheet and the slide table, so the two cannot
    // differ.
    const QString text = frame->GetGraphDoc().WriteText();
    PasteCells(sheet, kReportRow, column, text);
    // The picture and the table go on two slides with the same title, and the first is filled
    // before the second is added.
    CSlide& slide = m_slides.AddSlide(title);
    slide.picture = Picture(frame->GetSplitter()->grab().toImage());
    CSlide& table = m_slides.AddSlide(title);
    table.table = TableOf(text);
    // Closed last, because the frame and its document are used up to this point.
    CloseTemplate(templateId);
    return true;
}

bool CL6ReportOutput::OutputFlatSamples(CWorksheet& sheet)
{
    CHarloApp* app = CHarloApp::Current();
    const CMakeL6Results& builder = m_bar.GetBuilder();
    const int row = m_bar.GetSelectedPart();
    // Each slot brings its own SYSTEM and model index, so the two models may come from different
    // SYSTEMs; the part row is common to both.
    if (!app || row < 0
        || !app->OpenFlatSampleIlAlphaGraph(builder.GetSystem(0), builder.GetModelIndex(0), builder.GetSystem(1),
                                            builder.GetModelIndex(1), row))
        return false;
    CZoDocument* doc = nullptr;
    CFlatSampleIlAcFrame* frame = OpenFrame<CFlatSampleIlAcFrame>(CHarloApp::kFlatSampleIlAlphaGraph, &doc);
    if (!frame)
        return false;
    auto& graph = static_cast<CFlatSampleIlAcDoc&>(frame->GetGraphDoc());
    // The names are copied before the loop changes the current case. Without any case the loop
    // does nothing and the step still succeeds.
    const QStringList cases = graph.GetCaseNames();
    for (int i = 0; i < cases.size(); ++i) {
        // The order matters: the case is chosen, its data read, and the views redrawn, and only
        // then are text and picture taken. Without the refresh the picture could still show the
        // case before.
        graph.SetCaseName(cases[i]);
        graph.UpdateData();
        frame->GetDoc().UpdateAllViews(nullptr, IHarloView::kHintRefresh);
        const QString text = graph.WriteText();
        // Case i starts i strides to the right of the first, so the cases stand side by side in
        // the same rows.
        PasteCells(sheet, kReportRow, kFlatSampleColumn + kFlatSampleStride * i, text);
        const QString title = QStringLiteral("Flat Sample %1").arg(cases[i]);
        m_slides.AddSlide(title).picture = Picture(frame->GetSplitter()->grab().toImage());
        m_slides.AddSlide(title).table = TableOf(text);
    }
    // One window serves all the cases, so it is closed only after the last one.
    CloseTemplate(CHarloApp::kFlatSampleIlAlphaGraph);
    return true;
}

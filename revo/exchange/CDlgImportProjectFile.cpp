/*
 * Carries out the OK of a project import: it has a sibling program export the chosen project to
 * files, takes over the project's history, then opens the optional post-processor project. OnOK
 * picks one of two exporters by mode; each drops the earlier result first and hands out file names
 * after success. Failures pass through Fail, which stores the text, shows it and returns false, so
 * a caller can return its result directly. The temporary folder and the kept SEA dialog object own
 * the files, so the names are of use while those owners live.
 */
#include "exchange/CDlgImportProjectFile.h"

#include "exchange/CDispatchHistorySource.h"
#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CImportTexts.h"
#include "exchange/QuillImportStringIds.h"
#include "exchange/RevoExchangeStringIds.h"

#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "automation/COleException.h"
#include "framework/CBexWrapper.h"
#include "framework/CQuillWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using UI = IRevoUserInteraction;

} // namespace

CDlgImportProjectFile::CDlgImportProjectFile(int mode)
    : m_mode(mode)
{
}

CDlgImportProjectFile::~CDlgImportProjectFile()
{
    QuitQuill();
    DeleteTempFiles();
}

bool CDlgImportProjectFile::HasQuillProject() const
{
    return m_quill && m_quill->HasProject();
}

CDispatch CDlgImportProjectFile::GetQuillApplication() const
{
    return m_quill ? m_quill->GetAppDispatch() : CDispatch();
}

void CDlgImportProjectFile::QuitQuill()
{
    // Having no wrapper is a normal state, so this can be called before each open and again from
    // the destructor.
    if (!m_quill)
        return;
    try {
        // A wrapper whose Connect failed may hold no application, and then there is nothing to
        // quit.
        if (m_quill->HasApplication())
            m_quill->Quit();
    } catch (const std::exception&) {
        // A post-processor that cannot be asked to quit is ended with its wrapper.
    }
    // Done even when Quit threw, so HasQuillProject and GetQuillApplication see none afterwards.
    m_quill.reset();
}

bool CDlgImportProjectFile::OpenQuillProject()
{
    // A repeated OK replaces the post-processor of the previous one. This comes before the path
    // check, so clearing the field also closes the old project.
    QuitQuill();
    const QString path = GetQuillProjectPath();
    // The field is optional: an empty path counts as success and leaves m_quill null.
    if (path.isEmpty())
        return true;
    auto quill = std::make_unique<CQuillWrapper>();
    QString why;
    try {
        if (!quill->Connect())
            why = QStringLiteral("the post-processor could not be started.");
        else if (!quill->OpenProjectFile(QFileInfo(path).absoluteFilePath()))
            why = QStringLiteral("the post-processor could not open %1.").arg(path);
    } catch (const COleDispatchException& e) {
        why = e.m_strDescription;
    } catch (const COleException& e) {
        why = e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText;
    }
    // Moved into the member on failure too, so that QuitQuill below also ends an application that
    // started but could not open the project.
    m_quill = std::move(quill);
    if (!why.isEmpty()) {
        QuitQuill();
        // The export of the same OK is undone as well; otherwise the getters would hand out a
        // model file after OnOK returned false.
        DeleteTempFiles();
        m_history.reset();
        return Fail(QuillImportText(QuillImportStr::MsgCannotOpen, {path + QStringLiteral(": ") + why}));
    }
    return true;
}

std::unique_ptr<CProjectHistory> CDlgImportProjectFile::TakeHistory()
{
    return std::move(m_history);
}

void CDlgImportProjectFile::DeleteTempFiles()
{
    m_tempDir.reset(); // removes the folder with everything in it
    m_corvel.reset();  // the same for the SEA modeller's exports
    m_modelFile.clear();
    m_hseaText.clear();
    m_expText.clear();
}

bool CDlgImportProjectFile::Fail(const QString& text)
{
    m_error = text;
    RevoContext().UserInteraction().ShowMessage(text, UI::kOk | UI::kIconWarning);
    return false;
}

bool CDlgImportProjectFile::OnOK()
{
    m_error.clear();
    if (!IsModeAvailable() || m_projectPath.trimmed().isEmpty())
        return Fail(RevoExchangeText(RevoExchangeStr::MsgNoProjectPath));
    // Modes 0 and 2 both take the Bex export. In mode 2 GetQuillProjectPath is empty, so
    // OpenQuillProject then succeeds without starting anything.
    if (!(m_mode == kCorvelProject ? ExportCorvelProject() : ExportBexProject()))
        return false;
    return OpenQuillProject();
}

bool CDlgImportProjectFile::ExportCorvelProject()
{
    DeleteTempFiles();
    m_history.reset();
    auto corvel = std::make_unique<CDlgImportHSEAModel>();
    corvel->m_projectPath = m_projectPath.trimmed();
    bool exported = false;
    // An index of 0 or more opens and exports without asking. With -1 the callback does the work
    // on the same object, and without a callback the import fails.
    if (m_hseaModelIndex >= 0)
        exported = corvel->OpenProject() && corvel->ExportModel(m_hseaModelIndex);
    else if (m_runModelDialog)
        exported = m_runModelDialog(*corvel);
    else
        return Fail(ImportText(ImportStr::MsgCorvelFailed, {QStringLiteral("no hybrid model was chosen.")}));
    // The files stay with us; the sibling has done its part.
    corvel->CloseSibling();
    // Tested after CloseSibling, so the sibling is closed on failure too.
    if (!exported) {
        const QString why = corvel->GetLastError();
        return Fail(ImportText(ImportStr::MsgCorvelFailed,
                               {why.isEmpty() ? QStringLiteral("the project or its model could not be exported.") : why}));
    }
    m_modelFile = corvel->GetModelFileName();
    m_hseaText = corvel->GetHSEATextFileName();
    m_expText = corvel->GetExpDataFileName();
    m_history = corvel->TakeHistory();
    // Kept because this object owns the three exported files; letting it go here would remove
    // them.
    m_corvel = std::move(corvel);
    return true;
}

bool CDlgImportProjectFile::ExportBexProject()
{
    DeleteTempFiles();
    m_history.reset();
    // Qt replaces the six X with a unique ending. The folder stays in a local pointer until the
    // end, so each failing return removes it.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/revo-import-XXXXXX"));
    if (!dir->isValid())
        return Fail(RevoExchangeText(RevoExchangeStr::MsgBexExportFailed, {dir->errorString()}));
    const QString file = dir->filePath(QStringLiteral("model.xml"));

    CRevoWaitCursor wait(RevoContext().UserInteraction());
    CBexWrapper bex;
    QString why;
    try {
        if (!bex.Connect())
            why = QStringLiteral("Bex could not be started.");
        else {
            bex.SetVisible(false);
            if (!bex.OpenProjectFile(QFileInfo(m_projectPath).absoluteFilePath()))
                why = QStringLiteral("Bex could not open %1.").arg(m_projectPath);
            else if (!bex.ExportModelNtf(file, kExportOption) || !QFileInfo(file).isFile())
                why = QStringLiteral("Bex did not write the model file.");
            else
                m_history = CDispatchHistorySource::CopyHistory(
                    bex.GetProjectDispatch().GetDispatch(QStringLiteral("ProjectHistory")));
        }
    } catch (const COleDispatchException& e) {
        why = e.m_strDescription;
    } catch (const COleException& e) {
        why = e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText;
    }
    // Reached after success, failure and exception alike. The history has been copied by now,
    // while the project was still open.
    if (bex.HasApplication())
        bex.Quit();
    if (!why.isEmpty()) {
        m_history.reset();
        return Fail(RevoExchangeText(RevoExchangeStr::MsgBexExportFailed, {why}));
    }
    m_tempDir = std::move(dir);
    m_modelFile = file;
    return true;
}

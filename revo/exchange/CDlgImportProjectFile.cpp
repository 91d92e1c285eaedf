#include "exchange/CDlgImportProjectFile.h"

#include "exchange/CDispatchHistorySource.h"
#include "exchange/RevoExchangeStringIds.h"

#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "automation/COleException.h"
#include "framework/CBexWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using UI = IRevoUserInteraction;

/// What the sources of a mode are called when they cannot be read yet.
QString SourceName(int mode)
{
    return mode == CDlgImportProjectFile::kCorvelProject ? QStringLiteral("A project of the SEA modelling program")
                                                         : QStringLiteral("A VA One model");
}

} // namespace

CDlgImportProjectFile::CDlgImportProjectFile(int mode)
    : m_mode(mode)
{
}

CDlgImportProjectFile::~CDlgImportProjectFile()
{
    DeleteTempFiles();
}

std::unique_ptr<CProjectHistory> CDlgImportProjectFile::TakeHistory()
{
    return std::move(m_history);
}

void CDlgImportProjectFile::DeleteTempFiles()
{
    m_tempDir.reset(); // removes the folder with everything in it
    m_modelFile.clear();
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
    if (!IsModeAvailable())
        return Fail(RevoExchangeText(RevoExchangeStr::MsgNotAvailable, {SourceName(m_mode)}));
    if (m_projectPath.trimmed().isEmpty())
        return Fail(RevoExchangeText(RevoExchangeStr::MsgNoProjectPath));
    // The live import from the post-processor's project is not part of this program yet: an
    // import that silently left it out would look complete.
    if (!m_secondPath.trimmed().isEmpty())
        return Fail(RevoExchangeText(RevoExchangeStr::MsgNotAvailable, {QStringLiteral("A post-processor project")}));
    return ExportBexProject();
}

bool CDlgImportProjectFile::ExportBexProject()
{
    DeleteTempFiles();
    m_history.reset();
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

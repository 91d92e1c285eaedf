/*
 * Answers the importer's questions by running one modal dialog per call over the owner window.
 * Each dialog lives only for its call, so results are copied out before it returns, or are left in
 * the logic object the caller passed in. False or an empty string means the user gave up, and the
 * output parameters are then to be ignored.
 */
#include "ui/CModelImporterWindows.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgImportHSEAModelWnd.h"
#include "ui/CDlgImportProjectFileWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetNewModelWnd.h"

#include "exchange/CImportTexts.h"
#include "exchange/RevoExchangeStringIds.h"

#include "framework/ui/CMultiFileDialog.h"

#include <QFileDialog>

CModelImporterWindows::CModelImporterWindows(QWidget* owner)
    : m_owner(owner)
{
}

bool CModelImporterWindows::AskNewModelKind(bool newDocument, CZoTrimDatabase& templateDb, CNewModelChoice& choice)
{
    CDlgNewModelWnd dialog(newDocument, m_owner);
    // Handed over before Exec to make the trim options button usable. Options confirmed there stay
    // in templateDb even when this call then returns false.
    dialog.SetTrimTemplate(&templateDb, m_getHybridBuildMode, m_setHybridBuildMode);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    choice.choice = dialog.GetChoice();
    choice.experimentalOption = dialog.GetExperimentalOption();
    return choice.choice >= 0;
}

bool CModelImporterWindows::AskModelFiles(bool newDocument, CModelFilesChoice& files)
{
    CPSheetNewModelWnd sheet(newDocument, m_owner);
    if (CZoModalDialogs::Exec(sheet) != QDialog::Accepted)
        return false;
    files = sheet.GetChoice();
    return true;
}

bool CModelImporterWindows::RunProjectFileDialog(CDlgImportProjectFile& dialog)
{
    CDlgImportProjectFileWnd window(dialog, m_owner);
    return CZoModalDialogs::Exec(window) == QDialog::Accepted;
}

// Without a check installed the answer is no, so the program has to set m_checkCorvelVersion
// before this source can pass.
bool CModelImporterWindows::CheckCorvelVersion()
{
    return m_checkCorvelVersion && m_checkCorvelVersion();
}

bool CModelImporterWindows::RunHSEAModelDialog(CDlgImportHSEAModel& dialog)
{
    CDlgImportHSEAModelWnd window(dialog, m_owner);
    return CZoModalDialogs::Exec(window) == QDialog::Accepted;
}

QString CModelImporterWindows::AskHybridModelSource(bool& corvelProject)
{
    // The SEA modeller's projects first, then hybrid model texts.
    QString projects = RevoExchangeText(RevoExchangeStr::FilterCorvelProject);
    // The trailing bars go so that joining leaves one bar between the lists: "A (*.a)|*.a||" and
    // "T (*.t)|*.t" become "A (*.a)|*.a|T (*.t)|*.t", with names and patterns still alternating.
    while (projects.endsWith(QLatin1Char('|')))
        projects.chop(1);
    const QStringList filters = CMultiFileDialog::ConvertFilter(
        QStringLiteral("%1|%2").arg(projects, RevoExchangeText(RevoExchangeStr::FilterExperimentalText)));
    QFileDialog dlg(m_owner, ImportText(ImportStr::TitleHybridModel));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // The kind is decided by the filter the user had selected, not by the file's extension. On
    // Cancel this line is not reached and corvelProject keeps its old value.
    corvelProject = !filters.isEmpty() && dlg.selectedNameFilter() == filters.front();
    return dlg.selectedFiles().front();
}

bool CModelImporterWindows::RunTrimModifyDialog(int index)
{
    CDlgModifyTrimWnd dialog(index, true, m_owner);
    return CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
}

#include "ui/CModelImporterWindows.h"

#include "ui/CDlgImportProjectFileWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CPSheetNewModelWnd.h"

CModelImporterWindows::CModelImporterWindows(QWidget* owner)
    : m_owner(owner)
{
}

bool CModelImporterWindows::AskNewModelKind(bool newDocument, CNewModelChoice& choice)
{
    CDlgNewModelWnd dialog(newDocument, m_owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.choice = dialog.GetChoice();
    choice.experimentalOption = dialog.GetExperimentalOption();
    return choice.choice >= 0;
}

bool CModelImporterWindows::AskModelFiles(bool newDocument, CModelFilesChoice& files)
{
    CPSheetNewModelWnd sheet(newDocument, m_owner);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    files = sheet.GetChoice();
    return true;
}

bool CModelImporterWindows::RunProjectFileDialog(CDlgImportProjectFile& dialog)
{
    CDlgImportProjectFileWnd window(dialog, m_owner);
    return window.exec() == QDialog::Accepted;
}

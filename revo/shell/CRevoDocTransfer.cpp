// The document's commands that move one model project's data between the program and text files
// it writes itself: the hybrid model text and the initial cavity intrinsic-DLF text. Exports of a
// model project that holds a user lock are refused.
#include "CRevoDoc.h"

#include "CModelExportGuard.h"
#include "CRevoDataText.h"
#include "CRevoProject.h"
#include "IRevoDocHost.h"
#include "RevoShellStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoUnfixVecFunc.h"

#include <QDateTime>

namespace {
using UI = IRevoUserInteraction;
// File dialog flags: hide read-only plus overwrite prompt.
constexpr unsigned kDialogFlags = 6;
// String ids of the dialogs' filters and titles.
constexpr int kFilterText = 7618;
constexpr int kTitleExportHsea = 7786;
constexpr int kTitleExportData = 7797;
constexpr int kTitleImportData = 7796;
const QString kExportHseaFailed = QStringLiteral("Faild to export the HSEA model.");

/// The analytical data's initial cavity intrinsic DLFs (its own, else one made for it).
CZoUnfixVecFunc* InitCavityIDlfOf(CHSEAProject* project)
{
    CASEAModelData* data = project ? project->GetASEAData() : nullptr;
    if (!data)
        return nullptr;
    CZoUnfixVecFunc* func = data->FindInitialCavityIDlfData();
    return func ? func : data->GetInitialCavityIDlfData();
}
} // namespace

bool CRevoDoc::WriteHSEAModel(CHSEAModelData* hybrid, const QString& path)
{
    if (!hybrid)
        return false;
    QString error;
    if (CRevoDataText::WriteHSEAModel(*hybrid, m_pProject->GetInputSubsystems(), path, GetVersionStamp(),
                                      QDateTime::currentDateTime(), &error))
        return true;
    m_strLastError = error;
    return false;
}

void CRevoDoc::ExportHSEAModel(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CHSEAModelData* hybrid = project ? project->GetHSEAData() : nullptr;
    if (!hybrid || !CModelExportGuard::CheckExport(project, *this))
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".txt");
    request.defaultName = hybrid->GetName();
    request.flags = kDialogFlags;
    request.filter = LoadString(kFilterText);
    request.title = LoadString(kTitleExportHsea);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    if (!WriteHSEAModel(hybrid, path))
        UserInteraction().ShowMessage(kExportHseaFailed + QLatin1Char('\n') + m_strLastError, UI::kIconWarning);
}

void CRevoDoc::ExportInitCavityIDlfData(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CZoUnfixVecFunc* func = InitCavityIDlfOf(project);
    if (!func || !CModelExportGuard::CheckExport(project, *this))
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".txt");
    request.defaultName = func->GetName();
    request.flags = kDialogFlags;
    request.filter = LoadString(kFilterText);
    request.title = LoadString(kTitleExportData);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    QString error;
    // A failed export is reported: the user must not believe the file was written.
    if (!CRevoDataText::ExportInitCavityIDlf(*func, path, GetVersionStamp(), QDateTime::currentDateTime(), &error)) {
        m_strLastError = error;
        UserInteraction().ShowMessage(error, UI::kIconWarning);
    }
}

void CRevoDoc::ImportExperimentalData(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    if (!project)
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".txt");
    request.flags = kDialogFlags;
    request.filter = LoadString(kFilterText);
    request.title = LoadString(RevoShellStr::TitleImportExperimental);
    const QString path = m_pHost->AskOpenFile(request);
    if (path.isEmpty())
        return;
    bool imported = false;
    {
        CRevoWaitCursor wait(UserInteraction());
        // The model data report what is wrong with the file themselves.
        imported = project->ImportExperimentalSEAData(path, true, 0);
    }
    if (!imported)
        return;
    // The data sets changed in place: their tree items are made again.
    for (CMElement* data : {static_cast<CMElement*>(project->GetASEAData()), static_cast<CMElement*>(project->GetHSEAData())})
        if (data) {
            m_pHost->ElementRemoving(index, data);
            NotifyElementAdded(index, data);
        }
    SetModifiedFlag();
}

void CRevoDoc::ShowInitCavityIDlfData(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CASEAModelData* data = project ? project->GetASEAData(true) : nullptr;
    if (!data)
        return;
    CZoUnfixVecFunc* func = data->FindInitialCavityIDlfData();
    if (!func) {
        // Made now (a copy of the base model's, else the trim defaults): it joins the tree.
        func = data->GetInitialCavityIDlfData();
        if (func)
            NotifyElementAdded(index, func);
    }
    if (!func) {
        Message(RevoShellStr::MsgNoData, {}, UI::kOk | UI::kIconInformation);
        return;
    }
    m_pHost->OpenDataTableWindow(func);
}

void CRevoDoc::ImportInitCavityIDlfData(int index)
{
    CZoUnfixVecFunc* func = InitCavityIDlfOf(m_pProject->GetModelProject(index));
    if (!func)
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".txt");
    request.flags = kDialogFlags;
    request.filter = LoadString(kFilterText);
    request.title = LoadString(kTitleImportData);
    const QString path = m_pHost->AskOpenFile(request);
    if (path.isEmpty())
        return;
    QString error;
    if (!CRevoDataText::ImportInitCavityIDlf(*func, path, &error)) {
        m_strLastError = error;
        UserInteraction().ShowMessage(error, UI::kIconWarning);
        return;
    }
    UpdateAllModels(false);
}

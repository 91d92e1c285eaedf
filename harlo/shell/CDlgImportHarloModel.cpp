/*
 * Loads a second project into memory, lists its models as rows and moves the checked ones to the
 * caller. Row i stands for model i of that project from Open until TakeChosen. TakeChosen that
 * finds a checked row ends this by dropping both project and rows, so Open must run again before
 * another choice.
 */
#include "shell/CDlgImportHarloModel.h"

#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"

#include <QFileInfo>

#include <algorithm>

// Constructor and destructor are defined here because the unique_ptr member needs the full
// CHarloProject type, which the header only declares.
CDlgImportHarloModel::CDlgImportHarloModel() = default;
CDlgImportHarloModel::~CDlgImportHarloModel() = default;

bool CDlgImportHarloModel::Open(const QString& path)
{
    m_path = path;
    m_rows.clear();
    m_pOther.reset();
    if (path.isEmpty())
        return false;
    QString error;
    m_pOther = CHarloDoc::ReadProjectFile(path, &error);
    if (!m_pOther) {
        HarloUser().ShowMessage(error);
        return false;
    }
    for (int i = 0; i < m_pOther->GetModelCount(); ++i) {
        const CHarloModelData* model = m_pOther->GetModel(i);
        Row row;
        if (model) {
            row.name = model->GetName();
            row.notes = model->GetComment();
            const CRevoProject* link = model->GetLink();
            if (link && !link->GetProjectFile().isEmpty())
                row.fileName = QFileInfo(link->GetProjectFile()).fileName();
        }
        // A null model still gets a blank row, so row numbers keep matching model indexes.
        m_rows.push_back(row);
    }
    return true;
}

void CDlgImportHarloModel::SetChecked(int row, bool checked)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].checked = checked;
}

bool CDlgImportHarloModel::IsOkEnabled() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.checked; });
}

bool CDlgImportHarloModel::TakeChosen(std::vector<std::unique_ptr<CHarloModelData>>& chosen)
{
    chosen.clear();
    if (!m_pOther || !IsOkEnabled())
        return false;
    // The pointers are collected first, because taking a model out could shift the indexes
    // GetModel goes by.
    std::vector<CHarloModelData*> models;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].checked)
            models.push_back(m_pOther->GetModel(i));
    }
    CMElement* group = m_pOther->GetModelGroup();
    for (CHarloModelData* model : models) {
        // Ownership passes to chosen only when the group has let the model go; otherwise the model
        // stays with the other project and ends with it.
        if (model && group && group->DeleteChild(model, false))
            chosen.emplace_back(model);
    }
    // What was taken no longer belongs to the other project; the rows go with it.
    m_rows.clear();
    m_pOther.reset();
    return !chosen.empty();
}

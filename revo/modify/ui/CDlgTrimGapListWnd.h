// The trim gaps of one face: number, name, length and width per band; Edit (or a double click)
// opens the layer dialog on the chosen gap. Run modally by the trim dialog on its working copy;
// an open layer dialog closes with it.
#pragma once

#include "modify/CTrimGapList.h"

#include "element/CMElementGuard.h"

#include <QDialog>

class CModelData;
class CZoTrimDatabase;
class QTableWidget;

class CDlgTrimGapListWnd : public QDialog {
    Q_OBJECT
public:
    /// `model` and `database` are what the layer dialog edits the gaps in (held by guards: the
    /// list ends as a Cancel once either goes); `shell` and `cavity` name the face.
    CDlgTrimGapListWnd(CZoTrimMap* map, CASEAModelData* data, CModelData* model, CZoTrimDatabase* database,
                       const QString& shell, const QString& cavity, QWidget* parent = nullptr);
    ~CDlgTrimGapListWnd() override;

    QTableWidget* GetList() const { return m_list; }
    /// True once a layer dialog ended with OK on a gap.
    bool IsEdited() const { return m_edited; }
    /// Edit on the row (button 1013).
    void EditGap(int row);

    void done(int result) override;

private:
    void Fill();

    CTrimGapList m_gaps;
    CMElementPtr<CModelData> m_model;
    CMElementPtr<CZoTrimDatabase> m_database;
    bool m_hadModel;
    bool m_hadDatabase;
    QString m_shell;
    QString m_cavity;
    QTableWidget* m_list;
    bool m_edited = false;
};

// The modeless editor of the CLF magnification pairs of one model project's analytical data:
// lists the pairs, adds a pair of connected subsystems, deletes pairs, opens a pair's band
// table, and on OK recomputes the model's CLFs. At most one exists at a time. It holds its model
// project and analytical data by guard and closes when either goes; it lists the pairs again
// whenever the data's list of pairs changes (an import or an automation client clearing,
// adding or replacing them), by whatever path.
#pragma once

#include "element/CMElementGuard.h"
#include "model/CClfMagData.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CASEAModelData;
class CHSEAProject;
class CMElement;
class CRevoDoc;
class CFunctionTableWnd;
class CZoFunc;
class QTreeWidget;

class CDlgClfMag : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5115;

    /// What the dialog asks of the rest of the program; tests replace them. Empty members take
    /// the defaults: the pair chooser, a function table owned by the dialog,
    /// CASEAModelData::UpdateClfs and CRevoDoc::RebuildHybridData.
    struct Services {
        std::function<bool(CHSEAProject* project, CASEAModelData* data, QWidget* parent, QString& first, QString& second)> choosePair;
        std::function<void(CZoFunc* function, QWidget* owner)> openFunctionTable;
        std::function<void(CASEAModelData* data)> updateClfs;
        std::function<void(CRevoDoc* doc, int index)> rebuildHybrid;
    };
    static void SetServices(Services services);

    CDlgClfMag(CRevoDoc* doc, int index, QWidget* parent = nullptr);
    ~CDlgClfMag() override;

    /// Destroys the open dialog and clears the single instance; false when none is open.
    static bool DestroyInstance();

    /// One row per pair, in entry order.
    void FillList();
    /// Add (4537): a pair of connected subsystems, added, listed and its table opened.
    void OnAdd();
    /// Delete (4538): the pair of every selected row, each once.
    void OnDelete();
    /// Edit (4778) and double click: the first selected row's table.
    void OnEdit();
    /// OK: recomputes the CLFs, rebuilds the hybrid model of a model project above 0 that has
    /// hybrid data, shows message 7794 and destroys the dialog. The model is found by identity at
    /// this moment (models before it may have been removed); one no longer in the document gets
    /// message 7795 and nothing is changed.
    void accept() override;

    QTreeWidget* GetList() const { return m_list; }
    CHSEAProject* GetProject() const;
    /// The open function table of a pair's function, null when none.
    CFunctionTableWnd* FindFunctionTable(const CZoFunc* function) const;
    CASEAModelData* GetData() const;
    /// The model project's position in the document now; -1 when it is gone.
    int GetIndex() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CClfMagData* MagData() const;
    void OpenFunctionTable(const QString& first, const QString& second);

    CRevoDoc* m_doc;
    CMElementPtr<CHSEAProject> m_project;
    CMElementPtr<CASEAModelData> m_data;
    /// The model project or its analytical data is about to be deleted: let go and close.
    void OnElementDeleting(CMElement* dying);
    /// Closes the dialog and its tables; nothing of the model project is touched.
    void LetGo();
    /// The data's list of pairs changed (mid-change): refill once the change is over.
    void OnPairsChanged();
    std::shared_ptr<CClfMagData::ChangeNotice> m_pairsWatch;
    bool m_refillPending = false;

    QTreeWidget* m_list;
    std::vector<QPointer<CFunctionTableWnd>> m_tables;
    int m_watchId = 0;
};

/// Shows the dialog modelessly for model project `index`; null (and nothing shown) while one
/// is open.
CDlgClfMag* ShowClfMagDialog(CRevoDoc* doc, int index, QWidget* parent = nullptr);
/// The open dialog, null when none.
CDlgClfMag* GetClfMagDialog();

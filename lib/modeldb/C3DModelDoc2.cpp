#include "modeldb/C3DModelDoc2.h"

#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelData.h"

#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/ZoTypes.h"

#include "zo3dgl/ICadProgress.h"

#include "opvex/csGroup.h"
#include "opvex/csShape.h"

#include "archive/CArchive.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

/// Where each part of an import ends on its bar (CCadImportProgress::kScale): the read, then the
/// record kept with the model; the picture takes the rest.
constexpr int kReadEnd = 600;
constexpr int kStoreEnd = 850;
/// How long the user waits at most for Cancel to be seen while the record is written.
constexpr int kStoreWaitMs = 20;

/// The record of the container with `root` appended, written on a worker while this thread lets
/// the user act; Cancel raises the cancel exception once the worker is done (the record is let go).
QByteArray StoreWith(CZo3DCAD& cad, CZo3DCADRoot* root, CCadImportProgress& progress)
{
    // The record of a large model takes seconds to write: a worker writes it while this thread
    // lets the user act (Cancel). The roots do not change meanwhile (the program is busy), and
    // the new one is in no scene yet. Groups compact their child lists when first read after a
    // removal: that happens here, not on the worker.
    for (int i = 0; i < cad.GetCADCount(); ++i)
        for (int g = 0; g < cad.GetCAD(i)->GetGroupCount(); ++g)
            cad.GetCAD(i)->GetGroup(g);
    QByteArray record;
    QString error;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        try {
            CArchive out(CArchive::store, &record);
            cad.Store2With(out, root);
        } catch (const CArchiveException& e) {
            error = QString::fromStdString(e.what());
        } catch (const CZoException& e) {
            error = e.GetMessageA();
        }
        done = true;
    });
    // Whatever leaves this frame waits for the worker first: it writes into `record`.
    const auto joinWriter = qScopeGuard([&writer] { writer.join(); });
    bool cancelled = false;
    int waited = 0;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStoreWaitMs));
        // The bar moves on by time: the writer tells nothing of how far it is.
        waited += kStoreWaitMs;
        progress.SetShare(1.0 - 1.0 / (1.0 + waited / 2000.0));
        // Never raised here: the worker writes into this frame's record until it is done.
        cancelled = progress.Poll() || cancelled;
    }
    if (cancelled)
        throw CZoException(0, CZoException::userCancelled, QString());
    if (!error.isEmpty())
        throw CZoException(0, 0, QStringLiteral("The CAD model could not be stored with the model: %1").arg(error));
    return record;
}

/// Collects the geometries below `node` (a group's children, a shape's geometries).
void CollectGeometries(csNode* node, std::vector<csNode*>& out)
{
    if (auto* group = dynamic_cast<csGroup*>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i)
            CollectGeometries(group->getChild(i), out);
    } else if (auto* shape = dynamic_cast<csShape*>(node)) {
        for (int i = 0; i < shape->getGeometryCount(); ++i)
            out.push_back(shape->getGeometry(i));
    }
}

/// Makes the drawn nodes of `root` geometry by geometry, the points of a large one in slices,
/// the user acting between; `drawn` false (the scene has no picture yet) makes nothing. Once the
/// geometries are made, the root's own nodes take little. Cancel raises the cancel exception
/// (what was made goes with the root).
void MirrorInSteps(csNode& root, bool drawn, CCadImportProgress& progress)
{
    std::vector<csNode*> geometries;
    if (drawn)
        CollectGeometries(&root, geometries);
    const double count = double(geometries.size());
    for (size_t i = 0; i < geometries.size(); ++i) {
        geometries[i]->makeCoinNodeInSlices([&](double done) {
            progress.SetShare((double(i) + done) / count);
            return progress.Poll();
        });
        progress.Step(double(i + 1) / count);
    }
    if (drawn)
        root.coinNode();
    progress.Step(1.0);
}

} // namespace

C3DModelDoc2::C3DModelDoc2() = default;

C3DModelDoc2::~C3DModelDoc2()
{
    if (m_pScene)
        m_pScene->unref();
}

const CModelData* C3DModelDoc2::GetModelData() const
{
    return m_model.Get();
}

void C3DModelDoc2::ForgetModel()
{
    m_model.Reset(nullptr);
}

bool C3DModelDoc2::LoadFromModel(CModelData* model)
{
    C3DModelScene* scene = model ? C3DModelScene::Make(*model) : nullptr;
    if (!scene)
        return false;
    scene->ref();
    if (m_pScene)
        m_pScene->unref();
    m_pScene = scene;
    m_model.Reset(model);
    m_selection.clear();
    m_shellsShown = true;
    m_cavitiesShown = false;
    RestoreCAD();
    Notify(SelectionChanged | VisibilityChanged | CADChanged);
    return true;
}

void C3DModelDoc2::RestoreCAD()
{
    m_cadError.clear();
    const QByteArray record = m_model.Get()->GetCADRecord();
    if (record.isEmpty())
        return;
    // Read into a container of its own: a damaged record leaves the scene as it was made.
    csRef<CZo3DCAD> stored = new CZo3DCAD;
    try {
        QByteArray bytes = record;
        CArchive in(CArchive::load, &bytes);
        stored->Serialize2(in);
    } catch (const CArchiveException& e) {
        m_cadError = QString::fromStdString(e.what());
        return;
    } catch (const CZoException& e) {
        m_cadError = e.GetMessageA();
        return;
    }
    CZo3DCAD* cad = m_pScene->GetCAD();
    while (stored->GetCADCount() > 0) {
        csRef<CZo3DCADRoot> root = stored->GetCAD(0);
        stored->removeChild(0);
        cad->AddCAD(root.get());
    }
    cad->Show(stored->IsVisible());
}

bool C3DModelDoc2::StoreCAD()
{
    CModelData* model = m_model.Get();
    if (!model || !m_pScene)
        return false;
    CZo3DCAD* cad = m_pScene->GetCAD();
    bool nastran = false;
    for (int i = 0; i < cad->GetCADCount(); ++i)
        nastran = nastran || cad->GetCAD(i)->isOfType(CNastranRoot::getClassType());
    QByteArray record;
    if (nastran) {
        CArchive out(CArchive::store, &record);
        cad->Serialize2(out);
    }
    if (record == model->GetCADRecord())
        return false;
    model->SetCADRecord(record);
    return true;
}

void C3DModelDoc2::ShowCADGroup(int root, int group, bool show)
{
    CZo3DCAD* cad = m_pScene ? m_pScene->GetCAD() : nullptr;
    if (!cad || root < 0 || root >= cad->GetCADCount())
        return;
    CZo3DCADRoot* cadRoot = cad->GetCAD(root);
    if (group < -1 || group >= cadRoot->GetGroupCount())
        return;
    CZo3DGroup* target = group < 0 ? static_cast<CZo3DGroup*>(cadRoot) : cadRoot->GetGroup(group);
    if (target->IsVisible() == show)
        return;
    target->Show(show);
    Notify(VisibilityChanged | (StoreCAD() ? CADStored : 0));
}

void C3DModelDoc2::SetSelection(const QStringList& subsystems)
{
    QStringList shown;
    for (const QString& s : subsystems) {
        if (m_pScene && (m_pScene->IsShell(s) || m_pScene->IsCavity(s)) && !shown.contains(s))
            shown << s;
    }
    if (shown == m_selection)
        return;
    m_selection = shown;
    Notify(SelectionChanged);
}

void C3DModelDoc2::ToggleSelection(const QString& subsystem)
{
    QStringList next = m_selection;
    if (!next.removeOne(subsystem))
        next << subsystem;
    SetSelection(next);
}

void C3DModelDoc2::ShowSubsystem(const QString& subsystem, bool show)
{
    if (m_pScene && m_pScene->ShowSubsystem(subsystem, show))
        Notify(VisibilityChanged);
}

void C3DModelDoc2::ShowSelected()
{
    if (!m_pScene || m_selection.isEmpty())
        return;
    for (const QString& s : m_selection)
        m_pScene->ShowSubsystem(s, true);
    Notify(VisibilityChanged);
}

void C3DModelDoc2::HideSelected()
{
    if (!m_pScene || m_selection.isEmpty())
        return;
    for (const QString& s : m_selection)
        m_pScene->ShowSubsystem(s, false);
    Notify(VisibilityChanged);
}

void C3DModelDoc2::ToggleShow()
{
    if (!m_pScene)
        return;
    for (const QStringList* names : {&m_pScene->GetShellNames(), &m_pScene->GetCavityNames()}) {
        std::vector<std::pair<QString, bool>> flips;
        for (const QString& s : *names)
            flips.emplace_back(s, !m_pScene->IsSubsystemShown(s));
        for (const auto& [s, show] : flips)
            m_pScene->ShowSubsystem(s, show);
    }
    Notify(VisibilityChanged);
}

void C3DModelDoc2::ShowAllShells(bool show)
{
    m_shellsShown = show;
    if (m_pScene)
        m_pScene->ShowAllShells(show);
    Notify(VisibilityChanged);
}

void C3DModelDoc2::ShowAllCavities(bool show)
{
    m_cavitiesShown = show;
    if (m_pScene)
        m_pScene->ShowAllCavities(show);
    Notify(VisibilityChanged);
}

void C3DModelDoc2::SetSubsystemColors(const std::vector<std::pair<QString, std::array<double, 3>>>& colours)
{
    if (!m_pScene)
        return;
    for (const auto& [name, rgb] : colours)
        m_pScene->SetSubsystemColor(name, csVec3f(float(rgb[0]), float(rgb[1]), float(rgb[2])));
    Notify(ColorsChanged);
}

void C3DModelDoc2::SetMapColors(const std::vector<std::pair<QString, std::array<double, 3>>>& colours)
{
    if (!m_pScene)
        return;
    QSet<QString> painted;
    for (const auto& [name, rgb] : colours) {
        m_pScene->SetSubsystemColor(name, csVec3f(float(rgb[0]), float(rgb[1]), float(rgb[2])));
        painted.insert(name);
    }
    for (const QStringList* names : {&m_pScene->GetShellNames(), &m_pScene->GetCavityNames()})
        for (const QString& name : *names)
            if (!painted.contains(name))
                m_pScene->SetSubsystemGrey(name);
    Notify(ColorsChanged);
}

void C3DModelDoc2::SetDefaultColors()
{
    m_shownDataLocked = false;
    if (!m_pScene)
        return;
    m_pScene->SetDefaultColors();
    Notify(ColorsChanged);
}

int C3DModelDoc2::AddListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

CZo3DCADRoot* C3DModelDoc2::ImportCAD(const QString& path, int type, int units, float scale, bool groupByPID)
{
    if (!m_pScene)
        return nullptr;
    CZo3DCAD* cad = m_pScene->GetCAD();
    const QString name = QFileInfo(path).fileName();
    // One bar for the whole import: the read, then the record kept with the model, then the
    // picture; full only when the root is in the scene.
    CCadImportProgress progress(name, kReadEnd);
    const csRef<CZo3DCADRoot> root = cad->Read(path, type, units, scale, groupByPID ? 1 : 0);
    if (!root)
        return nullptr;
    CModelData* model = m_model.Get();
    // As StoreCAD: a record is kept once a Nastran root is among the roots.
    bool keep = root->isOfType(CNastranRoot::getClassType());
    for (int i = 0; i < cad->GetCADCount(); ++i)
        keep = keep || cad->GetCAD(i)->isOfType(CNastranRoot::getClassType());
    keep = keep && model;
    QByteArray record;
    if (keep) {
        progress.BeginPart(QStringLiteral("Storing %1").arg(name), kStoreEnd);
        record = StoreWith(*cad, root.get(), progress);
    }
    progress.BeginPart(QStringLiteral("Drawing %1").arg(name), CCadImportProgress::kScale);
    MirrorInSteps(*root, cad->hasCoinNode(), progress);
    // The model may have gone while the user could act (its project removed by nobody: the run
    // refuses that, but the guard says so for certain).
    model = m_model.Get();
    cad->AddCAD(root.get());
    bool stored = false;
    if (keep && model && record != model->GetCADRecord()) {
        model->SetCADRecord(record);
        stored = true;
    }
    progress.Finish();
    Notify(CADChanged | (stored ? CADStored : 0));
    return root.get();
}


void C3DModelDoc2::RemoveListener(int id)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->first == id) {
            m_listeners.erase(it);
            return;
        }
    }
}

void C3DModelDoc2::Notify(int change)
{
    // A listener may add or remove listeners while it is told.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(change);
}

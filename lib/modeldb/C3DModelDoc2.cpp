#include "modeldb/C3DModelDoc2.h"

#include "modeldb/C3DModelScene.h"

#include "zo3dgl/CZo3DCAD.h"

C3DModelDoc2::C3DModelDoc2() = default;

C3DModelDoc2::~C3DModelDoc2()
{
    if (m_pScene)
        m_pScene->unref();
}

bool C3DModelDoc2::LoadFromModel(const CModelData* model)
{
    C3DModelScene* scene = model ? C3DModelScene::Make(*model) : nullptr;
    if (!scene)
        return false;
    scene->ref();
    if (m_pScene)
        m_pScene->unref();
    m_pScene = scene;
    m_pModel = model;
    m_selection.clear();
    m_shellsShown = true;
    m_cavitiesShown = false;
    Notify(SelectionChanged | VisibilityChanged);
    return true;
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

void C3DModelDoc2::SetDefaultColors()
{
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
    CZo3DCADRoot* root = m_pScene->GetCAD()->Import(path, type, units, scale, groupByPID ? 1 : 0);
    if (root)
        Notify(CADChanged);
    return root;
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

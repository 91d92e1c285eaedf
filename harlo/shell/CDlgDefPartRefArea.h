// The rules of "Define Reference Area of Part" without its widgets: the parts of the model's
// enabled SYSTEMs (structural first) and, for the chosen part, the SYSTEM's panels whose area
// counts as the part's reference area. Every flag change goes into the SYSTEM at once.
#pragma once

#include <QString>

#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
struct TAG_ETLPARTS;
struct TAG_PARTREFAREA;

class CDlgDefPartRefArea {
public:
    struct PartNode {
        QString display;
        const TAG_ETLPARTS* record = nullptr;
    };
    struct SystemNode {
        QString name;
        CHarloSystem* system = nullptr;
        std::vector<PartNode> parts;
    };
    struct PanelRow {
        QString name;
        bool checked = false;
    };

    void SetModel(CHarloProject* project, int model);
    const std::vector<SystemNode>& Tree() const { return m_tree; }
    /// A part row chosen in the tree: its SYSTEM's panels with the part's flags.
    void SelectPart(int system, int part);
    const std::vector<PanelRow>& Panels() const { return m_panels; }
    /// A panel's check box; false when nothing was stored.
    bool SetPanelChecked(int row, bool checked);
    void CheckAll(bool checked);
    bool IsModified() const { return m_bModified; }

private:
    CHarloModelData* m_pModel = nullptr;
    std::vector<SystemNode> m_tree;
    std::vector<PanelRow> m_panels;
    CHarloSystem* m_pSystem = nullptr;
    TAG_PARTREFAREA* m_pRecord = nullptr;
    bool m_bModified = false;
};

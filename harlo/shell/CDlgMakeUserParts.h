// The rules of the new-SYSTEM dialogs without their widgets: "Add a New Acoustic SYSTEM" (the
// cavities a SYSTEM joins and the panels between them) and "Add a New Structural SYSTEM" (the
// structural inputs, the panels connected to them and the cavities they radiate into). New mode
// proposes a free name; edit mode changes the components of an existing SYSTEM. Nothing is
// stored before Apply succeeds.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CHarloModelData;
class CHarloSystem;
class CHarloSystemGroup;
struct TAG_PARTSGROUP;

class CDlgMakeUserParts {
public:
    /// Which of `candidates` (plate names) are connected to any of `inputs` in the model
    /// program; false when the model program could not be asked (it has said why).
    using RelatedQuery = std::function<bool(const QStringList& inputs, const QStringList& candidates,
                                            std::vector<bool>& related)>;

    /// One row of a check list: the entry's name and its index in the model's list.
    struct Item {
        QString name;
        int index = -1;
        bool checked = false;
    };

    /// Kind 1 structural, else acoustic; an empty name gives new mode.
    CDlgMakeUserParts(int kind, const QString& name);

    /// The model whose lists and SYSTEM group of the kind the dialog works on.
    void SetModel(CHarloModelData* model);
    /// The structural dialog's link to the model program.
    void SetRelatedQuery(RelatedQuery query) { m_query = std::move(query); }
    /// The dialog's start: name, number and the lists.
    void Init();

    bool IsStructural() const { return m_nKind == 1; }
    bool IsEditMode() const { return m_bEdit; }
    QString GetTitle() const;
    QString m_name;                 ///< after OK the stored SYSTEM's full name
    int m_side = 0;                 ///< 0 "Center", 1 "Left", 2 "Right"
    const QString& GetNumber() const { return m_number; }

    /// Acoustic: cavities. Structural: structural inputs (list 1331) and cavities (1333).
    const std::vector<Item>& Cavities() const { return m_cavities; }
    const std::vector<Item>& Panels() const { return m_panels; }
    const std::vector<Item>& Inputs() const { return m_inputs; }
    void SetCavityChecked(int row, bool checked);
    void SetPanelChecked(int row, bool checked);
    void SetInputChecked(int row, bool checked);
    /// "Check All" of the panels (1003, 1351) and of the structural cavities (1352).
    void CheckAllPanels(bool checked);
    void CheckAllCavities(bool checked);
    bool IsOkEnabled() const { return !m_bEdit || m_bChanged; }

    /// OK: in edit mode asks 2180 first; then Apply. True closes the dialog.
    bool Ok();
    /// Validates and stores the SYSTEM; false with the message shown.
    bool Apply();

private:
    TAG_PARTSGROUP* Record() const;
    void RelatedPanelsAc();
    void RelatedPanelsSt();
    void Changed() { m_bChanged = true; }

    int m_nKind = 2;
    bool m_bEdit = false;
    bool m_bChanged = false;
    QString m_number;
    CHarloModelData* m_pModel = nullptr;
    CHarloSystemGroup* m_pGroup = nullptr;
    std::vector<Item> m_cavities;
    std::vector<Item> m_panels;
    std::vector<Item> m_inputs;
    RelatedQuery m_query;
};

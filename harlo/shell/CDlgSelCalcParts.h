// The rules of "Select parts for IL/Alpha calculation" without its widgets: the parts of the
// model's enabled SYSTEMs with their materials, checked when they take part in the calculation.
// OK stores the excluded parts and materials into the model and sends calculated SYSTEMs back
// to level 2; Cancel changes nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CHarloModelData;
class CHarloProject;

class CDlgSelCalcParts {
public:
    struct Material {
        QString display;
        QString id;
        bool checked = true;
    };
    struct Part {
        QString name;     ///< the part name the model's lists use
        QString display;  ///< what the tree shows
        bool checked = true;
        std::vector<Material> materials;
    };

    void SetModel(CHarloProject* project, int model);
    const std::vector<Part>& Parts() const { return m_parts; }
    void SetPartChecked(int part, bool checked);
    void SetMaterialChecked(int part, int material, bool checked);
    /// "&Check All": every part and material.
    void CheckAll(bool checked);
    /// OK: true when the model changed (the document is then modified).
    bool Ok();

private:
    bool UpdateMaterialExclusions(const Part& part);

    CHarloModelData* m_pModel = nullptr;
    std::vector<Part> m_parts;
    QStringList m_excludedParts;
    QStringList m_material[4];   ///< part name, second text, material id, material display name
    QStringList m_exclusion[2];  ///< part name, material id
};

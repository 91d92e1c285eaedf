// What the two "Make a new ... ETL Replaced Model." dialogs decide, without their widgets: the
// model to replace and the source of the values, the user-definition model that holds
// user-defined values, the SYSTEMs and plates offered, the plates' replace flags, and OK,
// which runs the replacement engine and cleans up after it. The project and the two models are
// held by guard and their positions looked up at each use: Set As Default moves them.
#pragma once

#include "element/CMElementGuard.h"
#include "element/CZoArray.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CExchangeEtl;
class CHarloModelData;
class CHarloProject;
class IExchangeEtlPlateData;

class CExchangeEtlSelection {
public:
    static inline const QString kUserModelName = QStringLiteral("User Definition ETL");
    /// Message 2168.
    static inline const QString kNoSystem = QStringLiteral("Select SYSTEMs to replace ETL.");

    /// One entry of a list: its text and the index it stands for.
    struct Item {
        QString text;
        int data = -1;
    };
    /// One row of the plate list.
    struct PlateRow {
        QString name;
        int plate = -1;       ///< index in the model's plate list
        bool checked = false; ///< its replace flag
        QString side1;
        QString side2;        ///< acoustic: second side; structural: empty
        QStringList sides;    ///< structural: the face's sides, which the cavity column offers
        QString panelError;   ///< structural: "%.1f" when available
        QString radiation;    ///< structural: "%.1f" when available
    };
    /// How OK went.
    struct Outcome {
        bool ran = false;       ///< the engine ran (false: nothing happened or a message only)
        bool ok = false;        ///< the replacement ran
        bool recalcOk = false;  ///< and its recalculation succeeded
        QString message;        ///< the message to show
        int newModel = -1;      ///< index of the model made (ok only)
    };

    /// `kind` 2 acoustic, 1 structural.
    explicit CExchangeEtlSelection(int kind);
    ~CExchangeEtlSelection();

    int GetKind() const { return m_kind; }
    /// The positions of the chosen models now, -1 when none is chosen or it is gone.
    int GetReplacedModel() const;
    int GetFromModel() const;
    CHarloProject* GetProject() const;

    /// Called before the user-definition model is deleted (the program closes the windows
    /// that show its functions).
    void SetBeforeUserModelDeleted(std::function<void()> callback) { m_beforeDelete = std::move(callback); }

    /// Every model of the project, for the model to replace.
    QList<Item> GetModels() const;
    /// Chooses the model to replace; another model than before deletes the user-definition
    /// model. The models the values may come from (every other model).
    QList<Item> SetReplacedModel(int model);
    void SetFromModel(int model);
    /// Whether the chosen model came from the SEA modelling sibling (the Corvel option applies).
    bool CanMakeCorvel() const;
    /// The SYSTEMs offered: enabled in the default model, mapped into the chosen model, there
    /// and on its target.
    QList<Item> GetSystems() const;
    /// Where the structural plate list reads the model program (the dialog gives the model
    /// program's own; without one the radiation ratios stay empty).
    void SetPlateData(std::unique_ptr<IExchangeEtlPlateData> data);
    /// The plates of a SYSTEM (index in the default model's group); structural rows carry the
    /// panel error and, with plate data, the radiation ratio. With plate data that cannot open
    /// the chosen model's project the structural list is empty.
    QList<PlateRow> GetPlates(int system) const;
    /// Writes a plate's replace flag into the model to replace at once.
    void SetPlateChecked(int plate, bool checked);

    // The user-definition model.
    static int FindUserDefinitionModel(const CHarloProject* project);
    /// Found or made for the model to replace; it becomes the source. -1 without a model to replace.
    int DefineUserEtls();
    /// Deletes it (after the callback) and forgets it as the source.
    void DeleteUserDefinitionModel();

    /// OK: `systems` the indexes of the ticked SYSTEMs in list order; `options` the level-2
    /// items in the engine's order.
    Outcome Run(const CZoArray<int>& systems, const CZoArray<int>& options, bool withoutFlanking, bool makeCorvel,
                bool calcAll);

private:
    CHarloModelData* Replaced() const;
    int IndexOf(const CHarloModelData* model) const;

    CMElementPtr<CHarloProject> m_project;
    int m_kind;
    int m_nameKind;
    CMElementPtr<CHarloModelData> m_replaced;
    CMElementPtr<CHarloModelData> m_from;
    std::function<void()> m_beforeDelete;
    std::unique_ptr<IExchangeEtlPlateData> m_plateData;
};

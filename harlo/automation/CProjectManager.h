// Short-lived operations on the current design project: bringing a model's subsystems, cavity
// faces, parts groups and part lists over from the model program, linking a model to a project
// the Fennic sibling exported, setting the target and source cavity of all models, answering
// which subsystems and parts make up a SYSTEM, and keeping the SYSTEM lists of all models in
// step. Callers make one on the stack, call an operation or two and let it go. Questions and
// messages go through HarloUser(); file dialogs are the caller's, paths arrive as arguments.
//
// Every operation works straight on the project's element tree and runs on the user-interface
// thread, except GetSystemSubsystemIndices and ExportInputPowerFile, which only read and which
// calculation workers also call.
#pragma once

#include "core/HarloRecords.h"

#include <QString>
#include <QStringList>

#include <functional>

class CFennicWrapper;
class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CHarloSystemGroup;
class COctaveManager;
class CRevoManager;
class CZoCOM_TrimDB;
class CZoFunc;
class IHarloDocumentContext;

class CProjectManager {
public:
    /// Title string 2226 and filter string 2130 of the file dialog of ImportFennicModel.
    static const QString kFennicDialogTitle;
    static const QString kFennicFilter;

    /// Reads one SYSTEM's part data from the model program: the part of an ETL calculation item
    /// (`CEtlCalcSystem::LoadPartsData`) that ImportModelParts needs. Arguments: model index,
    /// the model, the SYSTEM, its kind (1 structural, 2 acoustic) and the force flag.
    using PartsLoader = std::function<bool(int model, CHarloModelData& data, CHarloSystem& system,
                                           int kind, bool force)>;
    /// Installs the loader (the ETL calculation does at start); returns the previous one.
    static PartsLoader SetPartsLoader(PartsLoader loader);

    /// On the current document's project (none: every operation finds no model).
    CProjectManager();
    /// On `project`; `document` gives the project folder and may be null.
    explicit CProjectManager(CHarloProject* project, IHarloDocumentContext* document = nullptr);
    virtual ~CProjectManager();
    CProjectManager(const CProjectManager&) = delete;
    CProjectManager& operator=(const CProjectManager&) = delete;

    CHarloProject* GetProject() const { return m_pProject; }

    // Import from the model program
    /// Subsystems, faces, parts groups and part lists of model `model` from the project its
    /// link names, opened by `manager`. False after a failure (what came before stays) or when
    /// the user's answer leaves no input subsystem.
    bool ImportHSEAModelData(int model, CRevoManager& manager);
    /// For every enabled SYSTEM of the model (structural group first): its part data through
    /// the installed PartsLoader; a failing SYSTEM ends its group's loop.
    void ImportModelParts(int model, bool force);
    /// Makes model `model` the Fennic sibling's exported model: `projectPath` is the ".fnpj"
    /// the user chose (empty: cancelled). `fennic` is the running sibling with that project
    /// open; null starts one for this call and quits it afterwards.
    bool ImportFennicModel(int model, const QString& projectPath, CFennicWrapper* fennic = nullptr);

    // The steps of ImportHSEAModelData; each works on one model.
    /// Plate and cavity lists, their table indexes, sizes and input flags. The input subsystems
    /// without experimental energy ratios to the link's target are added to `lacking`.
    /// Kind-1 and kind-2 parts and the target and source cavity follow their subsystems by name.
    bool UpdateSubsystemInfo(CHarloModelData& model, CRevoManager& manager, QStringList* lacking);
    bool UpdateCavityFaceInfo(CHarloModelData& model, CRevoManager& manager);
    /// False without a trim database.
    bool UpdatePartsGroups(CHarloModelData& model, CRevoManager& manager);
    static void UpdatePartsGroups(CHarloModelData& model, const CZoCOM_TrimDB& db);
    bool ImportPartLists(CHarloModelData& model, CRevoManager& manager);
    static void ImportPartLists(CHarloModelData& model, const CZoCOM_TrimDB& db);
    /// Asks (string 2179) whether the `lacking` inputs stop being inputs. No keeps every flag;
    /// Yes clears theirs and needs some input left, else message 2230 and false.
    static bool ConfirmInputSubsystems(CHarloModelData& model, const QStringList& lacking);

    // Target and source cavity of every model (indexes into the default model's cavities)
    void SetTarget(int cavity);
    /// -1 clears the source cavity of every model.
    void SetSource(int cavity);
    /// The mapped target cavity of every model from `firstModel` on.
    void MapTargetFrom(int cavity, int firstModel);

    // SYSTEM membership
    /// The SYSTEM's plates and cavities (positions in the model's lists), each once. With
    /// `excludeInput` a structural SYSTEM leaves out its input plates.
    static void GetSystemSubsystemIndices(const CHarloModelData* model, const CHarloSystem* system,
                                          CZoArray<int>& plates, CZoArray<int>& cavities,
                                          bool excludeInput);
    /// Number texts of the trim database's parts groups that share a plate with the SYSTEM
    /// ("#UP" and empty numbers left out); returns their count.
    static int GetSystemPartNames(const CHarloModelData* model, const CHarloSystem* system,
                                  QStringList& names);
    /// Appends a user part "<name>-L" (side 0), "<name>-R" (side 1) or "<name>" to `parts` and
    /// adds it to the SYSTEM of that name in `group` (made when missing); returns the SYSTEM.
    static CHarloSystem* AddPartEntry(CHarloSystemGroup* group, TagPartsGroupList& parts,
                                      const QString& number, const QString& name, int side, int kind,
                                      const CZoArray<int>& plates, const CZoArray<int>& cavities);
    /// Mean of the function's values over bands first..last (inclusive), bands without a value
    /// left out; 0 without a function or without a band that has a value.
    static double GetBandAverage(const CZoFunc* func, int first, int last);
    /// The same mean, but no data (-307) where there is none to take: for the cells that must
    /// stay empty then rather than read 0 dB.
    static double FindBandAverage(const CZoFunc* func, int first, int last);

    // SYSTEM lists of all models (kind 1 structural, anything else acoustic)
    /// False when the default model's name list lacks `oldName`.
    bool RenameSystem(const QString& oldName, const QString& newName, int kind);
    /// Enabled field 1 or 0 in every model that has the SYSTEM; returns the model count.
    int SetSystemEnabled(const QString& name, int kind, bool flag);
    int SetSystemEnabledValue(const QString& name, int kind, int value);

    // Files
    /// The SYSTEM definition text of kind `kind` of model `model` to `path` (the caller's
    /// save dialog proposes CSystemDefFile::ProposeFileName). False with a message.
    bool WriteSystemDefFile(int model, int kind, const QString& path);
    /// Reads it back into the model; the name mapping is the caller's to rebuild.
    bool ReadSystemDefFile(int model, int kind, const QString& path);
    /// The one-watt input-power text; the path written, empty after a message.
    static QString ExportInputPowerFile(const QString& dataName, const QStringList& inputs,
                                        const COctaveManager& bands, int workKind);

    // Name mapping
    void UpdateNameMapping();
    void PurgeNameMappingRows();
    void SortNameMappingRows();
    void AddMappingName(const QString& name, int kind);
    void RemoveMappingName(const QString& name, bool deleteSystems, int kind);
    void BuildDefaultTargetCavityNames();
    void MapTargetCavityNames(int model);

private:
    CHarloModelData* Model(int i) const;
    /// The questions, the export and the link of ImportFennicModel on a connected sibling.
    bool TakeFennicModel(CHarloModelData& data, CFennicWrapper& fennic);
    /// Index of the name of the default model's cavity `cavity` in model m's cavity list, via
    /// the target-cavity name lists; -1 when unmapped.
    int MapCavity(int cavity, int m) const;

    IHarloDocumentContext* m_pDocument = nullptr; // not owned
    CHarloProject* m_pProject = nullptr;          // not owned
};

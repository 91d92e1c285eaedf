// The trim layer dialog without its window: the layers of one trim (and of the same trim on the
// symmetric shell) edited on copies; OK puts the copies back into the trims of the working
// database. Typed values are read as text and refused with a message naming the field when they
// are not numbers or a thickness or density is not above 0; values a layer type cannot be
// computed with are refused as invalid properties. A layer of a locked trim part is neither
// shown nor changed, moved or deleted.
#pragma once

#include "element/CMElementGuard.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>
#include <vector>

class CFuncTableEdit;
class CModelData;
class CZoTrim;
class CZoTrimDatabase;
class CZoTrimLayer;
class CZoTrimMap;

class CDlgModifyLayer {
public:
    static constexpr int kResource = 5074;
    /// Radio indexes of the layer types.
    enum ETypeIndex { kNoType = -1, kFibre = 0, kFoam = 1, kPlate = 2, kGap = 3 };
    /// Property edits by their control ids.
    enum EField {
        kThickness = 4705, kDensity = 4706, kYoung = 4707, kFlowRes = 4708, kShear = 4709, kLossFactor = 4784,
        kPorosity = 4785, kTortuosity = 4786, kPoisson = 4787, kViscousLength = 4788, kThermalLength = 4789,
        kLossFactorMass = 4799
    };
    struct GridRow {
        QString number;
        QString type; ///< the type's name, "Locked" for a locked layer
        QString thickness;
        bool locked = false;
    };

    /// Copies of `trim` and `partner` (may be null) are edited. The model and the database are
    /// held by guards, and each trim through the guard of the database's trim map that holds it
    /// (a trim in none of its maps stays the caller's); OK and Undo read a trim only while its
    /// map is there and still holds it.
    CDlgModifyLayer(CModelData* model, CZoTrimDatabase* database, const QString& cavity, const QString& shell,
                    CZoTrim* trim, CZoTrim* partner);
    ~CDlgModifyLayer();
    CDlgModifyLayer(const CDlgModifyLayer&) = delete;
    CDlgModifyLayer& operator=(const CDlgModifyLayer&) = delete;

    static int TypeIndexOfCode(int code);
    static int CodeOfTypeIndex(int index);
    static QString TypeName(int code);
    /// The edits shown for a type and calculation method (the thickness always).
    static bool IsFieldVisible(int field, int typeIndex, int method);
    static QString FieldName(int field);
    static const std::vector<int>& Fields();

    /// Called (from within its deletion, touching nothing of it) when the model, the database or
    /// a trim's map goes.
    void SetGone(const std::function<void()>& gone);
    /// Whether what the dialog edits is still there.
    bool IsTargetAlive() const;

    const QString& GetCavity() const { return m_cavity; }
    const QString& GetShell() const { return m_shell; }
    CZoTrim& GetCopy() { return *m_copy; }
    /// The symmetric shell's copy, null without symmetric copy.
    CZoTrim* GetPartnerCopy() { return m_partnerCopy.get(); }
    int GetMethod() const;

    std::vector<GridRow> GetGridRows() const;
    /// Shows layer `index` (from 0): the type, the texts and the layer text; a locked layer shows
    /// its thickness and first two name lines only. False out of range.
    bool ShowLayer(int index);
    bool IsShownLayerLocked() const { return m_shownLocked; }

    // --- the edits -----------------------------------------------------------------------------
    int m_typeIndex = kNoType;
    std::map<int, QString> m_text; ///< the edits' texts by field id
    QString m_layerText;
    bool m_functionTrim = false;
    bool m_tDist = false;
    bool IsTDistEnabled() const;

    /// A radio button: the type changes, the texts stay.
    void ChooseType(int typeIndex) { m_typeIndex = typeIndex; }
    /// The geometry model's materials of the chosen type.
    QStringList GetMaterials() const;
    /// A material of the list: its values fill the texts (others 0) and its kind the type.
    bool ChooseMaterial(const QString& name);

    // --- commands (each true when it changed the copies) -----------------------------------------
    bool Add();
    bool Apply(int index);
    bool Delete(int index);
    bool MoveUp(int index);
    bool MoveDown(int index);
    void Undo();
    void SetFunctionTrim(bool on);
    /// The function-trim dialog's OK: enables OK while the trim is defined by functions.
    void OnTrimFuncOk();

    // --- the frequency-dependent Young's modulus and loss factor of a layer (1017, 1018) ---------
    /// Whether layer `index` has the table (shown only then).
    bool HasModulusTable(int index, bool young) const;
    /// The layer's table to edit; false (with the lock's message for a locked layer) when none.
    bool MakeModulusTable(int index, bool young, CFuncTableEdit& table) const;
    /// Takes an edited table into the copies' layer `index`; enables OK.
    bool ApplyModulusTable(int index, bool young, const CFuncTableEdit& table);
    /// Reads and checks the texts into `layer` (its type included); false with the message.
    bool ReadLayer(CZoTrimLayer& layer) const;

    bool IsOkEnabled() const { return m_okEnabled; }
    /// OK: the copies go back into the trims with their unpeak offsets.
    bool OnOK();

private:
    bool CheckUnlocked(int index) const;
    void SetTexts(const CZoTrimLayer& layer);
    bool LayerListComputable(const CZoTrim& trim) const;
    /// The trim a held one stands for: null once its map went or lets go of it.
    CZoTrim* Held(CZoTrim* trim, const CMElementPtr<CZoTrimMap>& map, bool inMap) const;
    CZoTrim* Trim() const { return Held(m_trim, m_trimMap, m_trimInMap); }
    CZoTrim* Partner() const { return Held(m_partner, m_partnerMap, m_partnerInMap); }

    CMElementPtr<CModelData> m_model;
    CMElementPtr<CZoTrimDatabase> m_database;
    QString m_cavity;
    QString m_shell;
    CZoTrim* m_trim;    ///< read through Trim() only
    CZoTrim* m_partner; ///< read through Partner() only
    CMElementPtr<CZoTrimMap> m_trimMap;
    CMElementPtr<CZoTrimMap> m_partnerMap;
    bool m_trimInMap = false;
    bool m_partnerInMap = false;
    bool m_hadModel = false;
    bool m_hadDatabase = false;
    std::unique_ptr<CZoTrim> m_copy;
    std::unique_ptr<CZoTrim> m_partnerCopy;
    bool m_shownLocked = false;
    bool m_okEnabled = false;
};

// The damping layer dialog without its window: the damping list of a trim (the shell's own plate,
// then at most two damping layers bonded to it) and two damping settings, edited on a copy. OK
// writes the list and settings into the selected trim, the trim in the same row on the shell's
// other face and, with symmetric copy, the symmetric shell's two trims. Typed values are refused
// with a message naming the field; a layer of a locked trim part is neither shown nor changed.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <vector>

class CZoTrim;
class CZoTrimDatabase;
class CZoTrimLayer;

class CDlgModifyDampingLayers {
public:
    static constexpr int kResource = 5083;
    /// The plate and two damping layers.
    static constexpr int kMaxEntries = 3;
    enum EField { kThickness = 4705, kDensity = 4706, kYoung = 4707, kShear = 4709, kLossFactor = 4784, kPercent = 4566 };
    struct GridRow {
        QString number; ///< "shell" for the plate
        QString type;   ///< "Plate" or "Locked"
        QString thickness;
        bool locked = false;
    };

    CDlgModifyDampingLayers(CZoTrimDatabase* database, const QString& shell, CZoTrim* trim, CZoTrim* otherFace,
                            CZoTrim* partner, CZoTrim* partnerOtherFace);
    ~CDlgModifyDampingLayers();
    CDlgModifyDampingLayers(const CDlgModifyDampingLayers&) = delete;
    CDlgModifyDampingLayers& operator=(const CDlgModifyDampingLayers&) = delete;

    static QString FieldName(int field);

    int GetEntryCount() const { return int(m_list.size()); }
    std::vector<GridRow> GetGridRows() const;
    /// Shows entry `index` (0 the plate); false out of range.
    bool ShowEntry(int index);
    bool IsShownLocked() const { return m_shownLocked; }
    bool CanAdd() const { return GetEntryCount() < kMaxEntries; }

    std::map<int, QString> m_text; ///< the edits' texts by field id
    QString m_layerText;
    bool m_percentOn = false;
    int m_mode = 0;

    /// Radio 4306 (mode 1) clears and disables the percentage.
    void SetMode(int mode);

    bool Add();
    bool Apply(int index);
    /// Entries after the plate only.
    bool Delete(int index);
    void Undo();

    /// Buttons 1017 (`young`) and 1018: whether entry `index`, a layer that is not locked, has
    /// a Young's modulus (a loss factor) that depends on frequency.
    bool HasFrequencyListing(int index, bool young) const;
    /// That spectrum as the output window lists it, "%g\t%e\r\n" per frequency; empty without one.
    QString FrequencyListing(int index, bool young) const;

    bool IsOkEnabled() const { return m_okEnabled; }
    void EnableOk() { m_okEnabled = true; }
    /// OK: false (with the message) when the list is too long or the percentage is refused.
    bool OnOK();

private:
    bool ReadValues(std::map<int, double>& v, bool withLayer) const;
    bool IsLocked(const CZoTrimLayer* layer) const;

    CZoTrimDatabase* m_database;
    QString m_shell;
    CZoTrim* m_targets[4];
    std::vector<std::unique_ptr<CZoTrimLayer>> m_list;
    bool m_shownLocked = false;
    bool m_okEnabled = false;
};

// The shell base-plate dialog without its window: every shell of a model with its plate's
// thickness, masses, area and perimeter; the chosen shell's plate values typed and applied to the
// working copy (and to the symmetric shell unless that one is locked); the plate's modulus and
// loss-factor spectra edited in their tables. OK writes the shells that differ from the model
// back, with their plates into the geometry model's cross-sections and materials, and the model
// is recomputed. Typed values are refused with a message naming the field; a locked shell is
// neither shown nor changed.
#pragma once

#include "modify/CTrimEditSession.h"

#include <QString>

#include <map>
#include <vector>

class CZoFunc;
class CZoTrimLayer;
class CZoTrimMapSet;

class CDlgModifyShell {
public:
    static constexpr int kResource = 5114;
    enum EField {
        kThickness = 4705,
        kDensity = 4706,
        kYoung = 4707,
        kPoisson = 4787,
        kLossFactor = 4784,
        kLossFactorMass = 4799,
    };
    struct ShellRow {
        QString name;
        bool locked = false;
        QString thickness; ///< mm
        QString plateMass; ///< kg
        QString totalMass; ///< kg
        QString area;      ///< m^2
        QString perimeter; ///< m
    };

    explicit CDlgModifyShell(int modelIndex);
    ~CDlgModifyShell();
    CDlgModifyShell(const CDlgModifyShell&) = delete;
    CDlgModifyShell& operator=(const CDlgModifyShell&) = delete;

    CTrimEditSession& Session() { return m_session; }
    bool IsValid() const { return m_session.IsValid(); }
    static QString FieldName(int field);

    /// One row per shell of the working copy, in order.
    std::vector<ShellRow> GetRows() const;
    ShellRow GetRow(int row) const;
    /// Chooses a row and shows its plate (a locked shell shows nothing); false out of range.
    bool SelectRow(int row);
    int GetSelectedRow() const { return m_selected; }
    QString GetSelectedShell() const;

    std::map<int, QString> m_text; ///< the edits' texts by field id

    /// Apply: the typed values become the chosen shell's plate in the copy; false (with the
    /// message) for a refused value or a locked shell.
    bool Apply();
    /// The chosen shell's modulus (`lossFactor` false) or loss-factor spectrum for its table;
    /// null (with the lock's message for a locked shell) when there is none.
    CZoFunc* GetSpectrum(bool lossFactor) const;
    /// Tables may have changed spectra of the copy: each shell whose spectra now differ from the
    /// model's has both faces marked and, with symmetric copy, gives them to its partner (unless
    /// the partner's own were changed too). True when a shell was found changed.
    bool NoteSpectrumEdits();

    /// Enabled while the copy differs from the model.
    bool IsOkEnabled() const;
    /// Writes the changed shells back and has the model recomputed; false when nothing changed
    /// or the session refuses.
    bool OnOK();

private:
    CZoTrimMapSet* WorkingSet(int row) const;
    CZoTrimMapSet* EditablePartner(const QString& shell) const;
    void ShowPlate();
    /// The plate values into the geometry model's cross-section and material of the shell.
    void WritePlateToModel(const QString& shell, const CZoTrimLayer& plate) const;

    CTrimEditSession m_session;
    bool m_symmetric = false;
    int m_selected = -1;
};

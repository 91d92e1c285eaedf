// What the user-defined ETL window shows and edits: for one SYSTEM at a time, the level-2 items
// an ETL replacement uses (acoustic: Insulation, Absorption (Source); structural: Radiation,
// Dissipation (Panel), Transmission Decay, Dissipation (Source)) of a first model ("Current")
// and a second model ("New"), with the difference. Editable, the new values are written into
// the second model's functions. The models are held by guard and their positions and functions
// looked up anew on every access, so the document never reads a model that was deleted nor the
// model Set As Default moved into another's place.
#pragma once

#include "element/CMElementGuard.h"

#include <QList>
#include <QString>
#include <QStringList>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CZoFunc;

class CUserEtlDoc {
public:
    static inline const QString kTitle = QStringLiteral("Replace ETLs [%1]");

    /// `kind` 2 acoustic, 1 structural.
    explicit CUserEtlDoc(int kind);

    int GetKind() const { return m_kind; }
    void SetSystem(int firstModel, int secondModel);
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsEditable() const { return m_editable; }
    /// The models' positions now, -1 when gone.
    int GetFirstModel() const;
    int GetSecondModel() const;
    /// "Replace ETLs [first model's name]".
    QString GetTitle() const;

    /// Level-2 types of the kind, in row order.
    QList<int> GetItemTypes() const;
    /// Main title of a row's graph by the function type ("Insulation", ...).
    static QString ItemTitle(int type);

    /// SYSTEMs offered (index in the default model's group, common name).
    QList<std::pair<int, QString>> GetOfferedSystems() const;
    void SelectSystem(int index);
    int GetSystem() const { return m_system; }
    const QString& GetSystemName() const { return m_systemName; }

    /// The function of row `item` on side 0 (current) or 1 (new); null when absent.
    CZoFunc* GetFunc(int side, int item) const;
    /// Band centres of a row (its current function's), empty without both functions.
    QList<double> GetFreqs(int item) const;
    QList<double> GetValues(int side, int item) const;
    /// Column headers: "Hz", then "Curent [dB]"/"New [dB]" (or the models' names read-only), "Diff. [dB]".
    QStringList GetHeaders() const;
    QStringList GetLegends() const;
    /// A typed difference: new := current + number (a text that is no number reads as 0).
    void SetDifference(int item, int band, const QString& text);
    /// A dragged point: new := value.
    void SetNewValue(int item, int band, double value);

private:
    CHarloProject* Project() const;
    CHarloSystem* FindSide(int side) const;
    CHarloModelData* Model(int side) const;
    int IndexOf(int side) const;

    int m_kind;
    CMElementHandle m_models[2];
    int m_system = -1;
    QString m_systemName;
    bool m_editable = true;
};

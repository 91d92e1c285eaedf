// A sheet-metal part of the vehicle: a numbered, named group of shells (plates) with the
// cavity it belongs to and the cavities its surfaces face. Reports group results by part.
#pragma once

#include "archive/CObject.h"

#include <QString>
#include <QStringList>

class CArchive;

class CZoSheetMetal : public CObject {
    DECLARE_SERIAL(CZoSheetMetal)
public:
    bool operator==(const CZoSheetMetal& o) const;

    int GetPartNo() const { return m_nPartNo; }
    void SetPartNo(int no) { m_nPartNo = no; }
    const QString& GetPartName() const { return m_name; }
    void SetPartName(const QString& name) { m_name = name; }
    const QString& GetCavity() const { return m_cavity; }
    void SetCavity(const QString& cavity) { m_cavity = cavity; }
    /// The part's shells (subsystems), in order.
    const QStringList& GetPlateList() const { return m_plates; }
    QStringList& GetPlateList() { return m_plates; }
    void SetPlateList(const QStringList& plates) { m_plates = plates; }
    /// Cavities the part's surfaces face.
    const QStringList& GetSurfaceCavityList() const { return m_surfaceCavities; }
    void SetSufaceCavityList(const QStringList& cavities) { m_surfaceCavities = cavities; }
    const QStringList& GetCavityList() const { return m_cavities; }
    void SetCavityList(const QStringList& cavities) { m_cavities = cavities; }
    /// True when the part lists the subsystem (exact comparison).
    bool ContainsSubsystem(const QString& name) const { return m_plates.contains(name); }

    void Serialize(CArchive& ar) override;

private:
    int m_nPartNo = 0;
    QString m_name;
    QString m_cavity;
    QStringList m_plates;
    QStringList m_surfaceCavities;
    QStringList m_cavities;
};

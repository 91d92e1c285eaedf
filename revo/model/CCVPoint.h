// The volume points of one cavity: texts of three coordinates each, kept with the model project.
#pragma once

#include "archive/CObject.h"
#include "element/CZoStringList.h"

#include <QString>

class CCVPoint : public CObject {
    DECLARE_SERIAL(CCVPoint)
public:
    static constexpr uint16_t kSchema = 1;

    explicit CCVPoint(const QString& name = QString()) : m_name(name) {}

    /// The cavity the points belong to.
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    /// One text per point.
    CZoStringList& GetPoints() { return m_points; }
    const CZoStringList& GetPoints() const { return m_points; }

    bool operator==(const CCVPoint& other) const { return m_name == other.m_name && m_points == other.m_points; }

    void Serialize(CArchive& ar) override;

private:
    QString m_name;
    CZoStringList m_points;
};

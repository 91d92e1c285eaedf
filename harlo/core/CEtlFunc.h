// The band function that holds one ETL under a SYSTEM, and the lookups by which the
// calculations, the presentation and the analyses find such functions again by type or name.
#pragma once

#include "element/CZoFunc.h"

class COctaveManager;

class CEtlFunc : public CZoFunc {
    DECLARE_SERIAL(CEtlFunc)
public:
    static constexpr uint8_t kSchema = 1;

    CEtlFunc(); // for the archive
    CEtlFunc(const QString& name, int type, CMElement* parent, int pointCount);

    void Serialize(CArchive& ar) override;

    friend CArchive& operator>>(CArchive& ar, CEtlFunc*& func);
};

/// The function of that name under `parent`, else a new CEtlFunc over the bands' centres.
CZoFunc* GetOrAddEtlFunc(const QString& name, int type, CMElement* parent, const COctaveManager* bands);
/// The element itself when it has the type, else its first child of that type when that is
/// a band function; null otherwise.
CZoFunc* FindFuncOfType(int type, CMElement* element);
/// The child of that name when it is a band function, else null.
CZoFunc* FindFuncByName(const QString& name, const CMElement* element);

/// Names of the ETL functions under a SYSTEM ("%s" target, "%s/%s" target and source).
namespace EtlName {
inline constexpr const char* SystemEtl = "SYSTEM ETL - %s";
inline constexpr const char* SystemEtlPair = "SYSTEM ETL - %s/%s";
inline constexpr const char* FlankingEtl = "SYSTEM ETL (F) - %s";
inline constexpr const char* FlankingEtlPair = "SYSTEM ETL (F) - %s/%s";
inline constexpr const char* PartsEtl = "Parts ETL - %s";
inline constexpr const char* PartsEtlPair = "Parts ETL - %s/%s";
inline constexpr const char* PartsEtlBase = "Parts ETL(Base) - %s";
inline constexpr const char* PartsEtlAc = "Parts ETL(AC) - %s";
inline constexpr const char* MiddleTargetEtls = "Middle Target ETLs - %s";
inline constexpr const char* MirelData = "Mirel Data - %s";
inline constexpr const char* AbsorptionTarget = "1) Absorption (Target)";
inline constexpr const char* Insulation = "2) Insulation";
inline constexpr const char* AbsorptionSource = "3) Absorption (Source)";
} // namespace EtlName

// Transmission losses of trimmed panels by a two-room laboratory arrangement rebuilt as a small
// SEA model of its own, after the two-room method of JIS A 1416 (ISO 10140-2): a template
// project with a test panel "P3" between a source room "C1" and a receiving room "C2". A model's
// trims, gaps and leaks are copied onto the template panel, the template is recalculated and
// solved for one watt in the source room, and the TL follows from the room energies, the panel
// area and the receiving room's absorption:
//   TL = 10 log10(S / (A2 r)),  r = e2 / (e1 - e2),  A2 = w eta2 4 V2 / c.
// The model-based twins (CalcPlateTL, CalcLeakTL) put the hybrid model's loss factors of a
// plate and its two cavities into the template instead of recalculating it.
//
// The template is "TL_JISA1416.xml" beside the program; without one there the program's own copy
// is used. TL kinds: 0 whole panel, 1 except leaks, 2 leaks only.
#pragma once

#include "model/ILineJctClfCalc.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;
class CHSEAResultData;
class CMElement;
class CModelData;
class CSEAModelData;
class CZoFunc;
class CZoMatFunc;
class CZoTrimMap;
class CZoTrimMapSet;
class CZoVecFunc;

class CTLCalc : public ITLCalc {
public:
    /// The value of a band without a TL.
    static constexpr double kNoValue = -307.0;
    /// The template's file name.
    static constexpr const char* kTemplateFile = "TL_JISA1416.xml";

    explicit CTLCalc(CSEAModelData* data);
    ~CTLCalc() override;
    CTLCalc(const CTLCalc&) = delete;
    CTLCalc& operator=(const CTLCalc&) = delete;

    /// Loads the template once; false (message 7655 shown) when it cannot be used.
    bool InitTemplate() override;
    /// Computes the TL of the set and of its two maps and keeps them with the set and the maps
    /// (their GetTL). False when the template cannot be used.
    bool CalcTrimSetTL(CZoTrimMapSet* set, int kind) override;
    bool ComputeTrimSetTL(CZoTrimMapSet* set, int kind, TrimSetTLs& out) override;
    bool FindTrimSetTL(CZoTrimMapSet* set, int kind, TrimSetTLs& out) override;
    void StoreTrimSetTL(CZoTrimMapSet* set, const TrimSetTLs& tls) override;

    /// TL per shell of a cavity (a per-cavity function of the data, kept for later requests);
    /// null without a cavity function or template.
    CZoVecFunc* GetCavityTL(const QString& cavity, int kind);
    /// TL of a plate towards one of its two cavities in the template; null when the plate does
    /// not separate two cavities, has no trim set or a solve fails.
    CZoFunc* CalcPlateTLByTemplate(const QString& plate, const QString& cavity, int kind);
    /// TL of one leak of a plate in the template; null as above.
    CZoFunc* CalcLeakTLByTemplate(const QString& plate, const QString& cavity, const QString& leak);
    /// TL of a plate from the hybrid model's loss factors (names as the hybrid data lists them);
    /// null without hybrid data or when the plate cannot be computed.
    CZoFunc* CalcPlateTL(const QString& plate, const QString& cavity, int kind);
    /// TL of one leak of a plate from the hybrid model; kept in the hybrid data for later requests.
    CZoFunc* CalcLeakTL(const QString& plate, const QString& cavity, const QString& leak);

    /// How often this calculator read the template (at most once).
    int GetTemplateLoadCount() const { return m_templateLoads; }

    /// The template file used: a file set for tests, else the one beside the program, else the
    /// program's own copy. An empty path restores the default.
    static void SetTemplatePath(const QString& path);
    static QString TemplatePath();

    /// The TL (dB) of one band from the room energy densities e1 and e2, the receiving room's
    /// absorption area A2, the panel area S, the plate area Sp and the leak area Sl; kNoValue
    /// when the values give none (e2 not below e1, no leak area for kind 2).
    static double DeriveTL(int kind, double e1, double e2, double A2, double S, double Sp, double Sl);
    /// The same from the product A2 r, the receiving room's absorption times e2 / (e1 - e2), which
    /// is 4 W2 / (c e1) for the power W2 a panel of transmission t sends into an anechoic room.
    static double DeriveTLFromA2r(int kind, double A2r, double S, double Sp, double Sl);
    /// Whole panel from the parts: -10 log10 of the summed transmission; a part at kNoValue
    /// transmits nothing, both at kNoValue give kNoValue.
    static double CombineTL(double tl1, double tl2);

private:
    bool LoadTemplateProject();
    void KeepFreshTemplate();
    void RestoreFreshTemplate();
    bool ReadTemplateTrims();
    bool PrepareTemplate(CZoTrimMapSet* set, const QString* leak);
    void CopyTrimSetToTemplate(CZoTrimMapSet* set, const QString* leak);
    void SetBlockingTrim(CZoTrimMap* map);
    void CopyFaceILToTemplate(CZoTrimMap* map, CZoTrimMapSet* set, int face);
    bool EnsureTrimSetTL(CZoTrimMapSet* set);
    /// ComputeTrimSetTL without the memo: the template solved for the set.
    bool ComputeTrimSetTLFromTemplate(CZoTrimMapSet* set, int kind, TrimSetTLs& out);
    /// The memo's key of a set's TLs: the template's bytes, the kind and the set's bytes.
    std::string TrimSetKey(CZoTrimMapSet* set, int kind) const;
    bool SolveTemplate(std::vector<double>& out, int recalc);
    bool SolveAndDerive(std::vector<double>& out);
    bool SolveAndDeriveIntoAnechoicRoom(std::vector<double>& out);
    bool FindCavities(const QString& plate, const QString& cavity);
    CZoVecFunc* MakeCavityFunc(const QString& name);
    void FillCavityTL(CZoVecFunc* func);
    CZoFunc* PlainFunc(CMElement* owner, const QString& name, bool create);
    // Model-based twins.
    bool InitModelTemplate(const QString& plate);
    bool CalcPlateTLFromModel(const QString& plate, CZoFunc* func);
    bool TransferPlateLossFactors(const QString& plate);
    bool TransferLeakLossFactors(const QString& plate, const QString* leak);
    CZoFunc* CombineParts(CMElement* owner, const QString& base, CZoFunc* exceptLeak, CZoFunc* leakOnly);

    CSEAModelData* m_data;
    CHSEAModelData* m_hybrid = nullptr;
    CModelData* m_model = nullptr;
    QString m_cavity;       ///< target (receiving) cavity as given
    QString m_source;       ///< the plate's other cavity, with the cavity mark
    int m_kind = 1;
    std::unique_ptr<CHSEAProject> m_template;
    CASEAModelData* m_templateData = nullptr;
    CZoTrimMapSet* m_templateSet = nullptr;
    CZoTrimMap* m_mapC2 = nullptr;
    CZoTrimMap* m_mapC1 = nullptr;
    CHSEAResultData* m_result = nullptr;
    double m_S = 0.0;
    double m_perimeter = 0.0;
    double m_V1 = 0.0;
    double m_V2 = 0.0;
    double m_Sp = 0.0;
    std::vector<double> m_Sl;
    int m_bands = 0;
    int m_templateLoads = 0;
    bool m_templateFailed = false;
    // The template's loss factors, modal densities and wave numbers as loaded. Each trim set's TL
    // starts from them, so that it does not depend on the sets calculated before it (the matrix's
    // diagonal is rebuilt from the couplings it holds): sets may then be calculated in any order
    // and on several templates at once, always with the same result.
    std::unique_ptr<CZoMatFunc> m_freshM;
    std::unique_ptr<CZoVecFunc> m_freshN;
    std::unique_ptr<CZoVecFunc> m_freshK;
    // The bytes of the template as loaded (file, bands, the model's trim options, its fresh loss
    // factors): with a trim set's bytes and the kind, every input of the set's TLs.
    std::string m_templatePrint;
};

// The hybrid SEA data set as an automation object: its global CLFs, the experimental total DLFs,
// energy ratios and coherences, the check of its loss-factor matrix and the mass-law and leak
// CLFs of cavity pairs. The table continues the SEA data set's.
#pragma once

#include "automation/CSEAModelDataAuto.h"

class CHSEAModelData;
class CZoMatFunc;

class CHSEAModelDataAuto : public CSEAModelDataAuto {
    DECLARE_AUTO_CLASS()
public:
    CHSEAModelDataAuto(CRevoDocAuto* owner, CHSEAModelData* data);

    CHSEAModelData* HSEAData() const;

    // --- members, in table order ---------------------------------------------------------------
    CAutoObject* GlobalClfData();                                            // 1
    bool CorrectEtaMatrix(const QVariant& show, const QVariant& option);     // 2
    CAutoObject* ExpTDlfData();                                              // 3
    double GetExpTDlf(const QVariant& subsystem, int band);                  // 4
    QVariant GetExpTDlfArray(const QVariant& subsystem);                     // 5
    CAutoObject* ExpErData();                                                // 6
    double GetExpEr(const QString& subsystem1, const QString& subsystem2, int band); // 7
    QVariant GetExpErArray(const QString& subsystem1, const QString& subsystem2);    // 8
    bool CorrectEtaMatrix2(const QString& reportFile);                       // 9
    CAutoObject* ExpErCoherenceData();                                       // 10
    double GetExpCoherence(const QString& subsystem1, const QString& subsystem2, int band); // 11
    QVariant GetExpCoherenceArray(const QString& subsystem1, const QString& subsystem2);    // 12
    void UpdateModelByUserMlLeakClf();                                       // 13
    CAutoObject* AddQeltMassLawClfData(const QString& subsystem1, const QString& subsystem2); // 14
    CAutoObject* AddQeltLeakClfData(const QString& subsystem1, const QString& subsystem2);    // 15
    /// 16, a fast path of the design program: the data set's subsystem names in its order and
    /// GetExpTDlfArray of each, one spectrum after the other; raises as GetExpTDlfArray does
    /// without experimental total DLFs.
    QVariantList GetExpTDlfArrays();

private:
    static double MatrixValue(const CZoMatFunc* f, const QString& subsystem1, const QString& subsystem2, int band);
    static QVariant MatrixArray(const CZoMatFunc* f, const QString& subsystem1, const QString& subsystem2);
};

// The copied model project of an ETL replacement as the model program serves it: the engine's
// edits go through automation into the running process (the loss-factor matrix of the hybrid
// data, its global CLF functions, its CLFs and the base project's energy ratios).
#pragma once

#include "etl/IExchangeEtlModel.h"

#include <memory>
#include <vector>

class CRevoGClfData;
class CRevoHSEAData;
class CZoCOM_ClfFunc;
class CZoCOM_MatFunc;
class CZoCOM_MElement;

class CExchangeEtlRevoModel : public IExchangeEtlModel {
public:
    /// The proxies stay the caller's; `baseHsea` may be empty (no energy ratios then).
    CExchangeEtlRevoModel(const CRevoHSEAData& hsea, const CZoCOM_MatFunc& eta, const CRevoGClfData& gclf,
                          const CRevoHSEAData& baseHsea);
    ~CExchangeEtlRevoModel() override;

    int GetEtaRowCount() override;
    double GetEta(int band, int row, int col) override;
    void SetEta(int band, int row, int col, double value) override;
    QList<int> GetGlobalClfs() override;
    QList<int> GetSrcGroupClfs(const QString& name) override;
    int GetClfPosition(int clf, const QString& name) override;
    int GetClfBandCount(int clf) override;
    double GetClfValue(int clf, int band, int position) override;
    void SetClfValue(int clf, int band, int position, double value) override;
    double GetClf(const QString& source, const QString& receiver, int band) override;
    void SetClfKeepTDlf(const QString& source, const QString& receiver, int band, double value) override;
    double GetExpEr(const QString& source, const QString& receiver, int band) override;
    bool IsCancelled() override { return false; }

private:
    /// Every element of a type below `element` (children first, depth first), as handles.
    void Find(const CZoCOM_MElement& element, long type, QList<int>& out);
    int Keep(std::unique_ptr<CZoCOM_ClfFunc> clf);

    const CRevoHSEAData& m_hsea;
    const CZoCOM_MatFunc& m_eta;
    const CRevoGClfData& m_gclf;
    const CRevoHSEAData& m_baseHsea;
    std::vector<std::unique_ptr<CZoCOM_ClfFunc>> m_clfs;
};

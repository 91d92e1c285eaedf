// The plate list's values as the model program serves them: one model-program process of the
// structural replacement dialog, kept while the dialog is open, with the chosen model's project.
#pragma once

#include "etl/IExchangeEtlPlateData.h"

#include <memory>

class CRevoHSEAData;
class CRevoManager;

class CExchangeEtlPlateRevo : public IExchangeEtlPlateData {
public:
    CExchangeEtlPlateRevo();
    /// Ends the model-program process it started.
    ~CExchangeEtlPlateRevo() override;
    CExchangeEtlPlateRevo(const CExchangeEtlPlateRevo&) = delete;
    CExchangeEtlPlateRevo& operator=(const CExchangeEtlPlateRevo&) = delete;

    bool Open(CHarloModelData& model) override;
    bool GetClfArray(const QString& source, const QString& receiver, QList<double>& out) override;
    bool GetExpTDlfArray(const QString& subsystem, QList<double>& out) override;
    bool GetExpErArray(const QString& source, const QString& receiver, QList<double>& out) override;

private:
    std::unique_ptr<CRevoManager> m_manager;
    std::unique_ptr<CRevoHSEAData> m_hsea;
    std::unique_ptr<CRevoHSEAData> m_baseHsea;
};

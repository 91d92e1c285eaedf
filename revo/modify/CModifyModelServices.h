// What the analytical data's model import and export ask of the modification tools: the model
// exporter that writes the trims into the copy of the model a model file is written from, and the
// frequency configuration of an import without a source of bands (answered by the program's
// frequency dialog when one is set; without it the import fails with a message saying why).
#pragma once

#include "model/IAnalyticalModelServices.h"

#include <functional>

class CModifyModelServices : public IAnalyticalModelServices {
public:
    using FrequencyDialog = std::function<bool(int& domainType, double& startFreq, double& endFreq)>;

    /// Installs this object unless services are installed already.
    CModifyModelServices();
    ~CModifyModelServices() override;
    CModifyModelServices(const CModifyModelServices&) = delete;
    CModifyModelServices& operator=(const CModifyModelServices&) = delete;

    void SetFrequencyDialog(FrequencyDialog dialog) { m_frequencyDialog = std::move(dialog); }

    bool ConfigureFrequencies(int& domainType, double& startFreq, double& endFreq) override;
    /// CExportModel on the copies; an XML model file gets the full export with treatments.
    bool ExportModelCopy(CModelData& modelCopy, CZoTrimDatabase& trimCopy, bool xml) override;

private:
    FrequencyDialog m_frequencyDialog;
    bool m_installed = false;
};

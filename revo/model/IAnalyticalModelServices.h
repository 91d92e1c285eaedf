// What the analytical data's import and export ask of the modification tools: the frequency
// configuration dialog (bands of a model imported without a source of bands) and the model
// exporter that writes modified trims, damping layers, treatments and materials into a copy of
// the model before the model file is written. The program installs its implementation; without
// one the dialog counts as cancelled and the copy is written as it is.
#pragma once

class CModelData;
class CZoTrimDatabase;

class IAnalyticalModelServices {
public:
    virtual ~IAnalyticalModelServices() = default;
    /// The frequency configuration dialog: the domain type and the centres of the first and the
    /// last chosen band; false when the user cancels.
    virtual bool ConfigureFrequencies(int& domainType, double& startFreq, double& endFreq) = 0;
    /// Writes the modified trims of `trimCopy` into `modelCopy` (both copies the caller owns);
    /// false on failure.
    virtual bool ExportModelCopy(CModelData& modelCopy, CZoTrimDatabase& trimCopy, bool xml) = 0;
};

/// The installed services, null when none.
IAnalyticalModelServices* AnalyticalModelServices();
/// Installs `services` (not owned); null removes them.
void SetAnalyticalModelServices(IAnalyticalModelServices* services);

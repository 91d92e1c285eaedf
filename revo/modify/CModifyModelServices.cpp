#include "modify/CModifyModelServices.h"

#include "modify/CExportModel.h"

CModifyModelServices::CModifyModelServices()
{
    if (!AnalyticalModelServices()) {
        SetAnalyticalModelServices(this);
        m_installed = true;
    }
}

CModifyModelServices::~CModifyModelServices()
{
    if (m_installed && AnalyticalModelServices() == this)
        SetAnalyticalModelServices(nullptr);
}

bool CModifyModelServices::ConfigureFrequencies(int& domainType, double& startFreq, double& endFreq)
{
    return m_frequencyDialog && m_frequencyDialog(domainType, startFreq, endFreq);
}

bool CModifyModelServices::ExportModelCopy(CModelData& modelCopy, CZoTrimDatabase& trimCopy, bool xml)
{
    CExportModel exporter(&modelCopy, &trimCopy);
    return exporter.Export(xml);
}

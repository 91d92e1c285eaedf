/*
 * Registers one object as the process-wide provider of model services and answers its two
 * requests: a band choice through the dialog callback, an export through a CExportModel built for
 * that call.
 */
#include "modify/CModifyModelServices.h"

#include "modify/CExportModel.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

CModifyModelServices::CModifyModelServices()
{
    // The first object wins; a later one is not registered, and m_installed records which case
    // applies.
    if (!AnalyticalModelServices()) {
        SetAnalyticalModelServices(this);
        m_installed = true;
    }
}

CModifyModelServices::~CModifyModelServices()
{
    // Clears the registration only if it still points here, so services installed since then stay.
    if (m_installed && AnalyticalModelServices() == this)
        SetAnalyticalModelServices(nullptr);
}

bool CModifyModelServices::ConfigureFrequencies(int& domainType, double& startFreq, double& endFreq)
{
    if (m_frequencyDialog)
        return m_frequencyDialog(domainType, startFreq, endFreq);
    // Without a window nobody can choose the bands: the import fails, and says why.
    RevoContext().UserInteraction().ShowMessage(
        QStringLiteral("The frequency bands of the new model cannot be chosen here: read the model file with its "
                       "model text (.dat), or add the model to a document whose bands it takes."),
        IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
    return false;
}

bool CModifyModelServices::ExportModelCopy(CModelData& modelCopy, CZoTrimDatabase& trimCopy, bool xml)
{
    CExportModel exporter(&modelCopy, &trimCopy);
    return exporter.Export(xml);
}

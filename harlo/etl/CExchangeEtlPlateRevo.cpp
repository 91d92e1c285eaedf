/*
 * Serves the plate list with CLFs, measured total DLFs and energy ratios read from a model program
 * through automation. Open must succeed first: it attaches the chosen model's project and fills
 * two proxies, one for the project's own data and one for data set 0. The three array reads then
 * go through Guarded, which turns an empty proxy or an automation exception into false.
 */
#include "etl/CExchangeEtlPlateRevo.h"

#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoSEAData.h"
#include "core/CHarloModelData.h"
#include "core/CRevoProject.h"
#include "core/IHarloUserInteraction.h"

CExchangeEtlPlateRevo::CExchangeEtlPlateRevo()
    : m_manager(std::make_unique<CRevoManager>())
    , m_hsea(std::make_unique<CRevoHSEAData>())
    , m_baseHsea(std::make_unique<CRevoHSEAData>())
{
}

CExchangeEtlPlateRevo::~CExchangeEtlPlateRevo()
{
    // Both proxies let go of their automation objects before the manager quits the process that
    // serves them.
    m_hsea.reset();
    m_baseHsea.reset();
    m_manager->QuitRevo();
}

bool CExchangeEtlPlateRevo::Open(CHarloModelData& model)
{
    // Released before anything can fail, so reads after an unsuccessful Open return false instead
    // of giving the previous model's values.
    m_hsea->ReleaseDispatch();
    m_baseHsea->ReleaseDispatch();
    CRevoProject* link = model.GetLink();
    if (!link)
        return false;
    m_manager->AttachModelData(link, model.GetSourceType());
    try {
        // Another model's project replaces the open one; the same one stays open.
        m_manager->GetRevoWrapper(true, true);
        return m_manager->GetHSEAData(m_hsea.get()) && m_manager->GetHSEAData(m_baseHsea.get(), 0)
            && m_hsea->HasDispatch() && m_baseHsea->HasDispatch();
    } catch (const CHarloUserException&) {
        // The manager has said why.
    } catch (const COleException&) {
    } catch (const COleDispatchException&) {
    }
    // One proxy may already be filled when the other fails; both are emptied so that no read works
    // on half an opening.
    m_hsea->ReleaseDispatch();
    m_baseHsea->ReleaseDispatch();
    return false;
}

namespace {

/// A read that the model program refuses (a name it does not know, no measured data) gives none.
template <typename Read>
bool Guarded(const CRevoHSEAData& data, Read read)
{
    if (!data.HasDispatch())
        return false;
    try {
        return read();
    } catch (const COleException&) {
    } catch (const COleDispatchException&) {
    }
    return false;
}

} // namespace

bool CExchangeEtlPlateRevo::GetClfArray(const QString& source, const QString& receiver, QList<double>& out)
{
    return Guarded(*m_hsea, [&] { return m_hsea->GetClfArray(source, receiver, &out); });
}

bool CExchangeEtlPlateRevo::GetExpTDlfArray(const QString& subsystem, QList<double>& out)
{
    return Guarded(*m_baseHsea, [&] { return m_baseHsea->GetExpTDlfArray(subsystem, &out); });
}

bool CExchangeEtlPlateRevo::GetExpErArray(const QString& source, const QString& receiver, QList<double>& out)
{
    return Guarded(*m_baseHsea, [&] { return m_baseHsea->GetExpErArray(source, receiver, &out); });
}

/*
 * Adapts the replacement engine's reads and edits to automation proxies that the caller has
 * already opened. Matrix elements and CLFs pass straight through, while global CLF functions are
 * first looked up and kept, and the engine then addresses them by integer handle. A handle is an
 * index into the kept list, so the lookups must run before values are read or set.
 */
#include "etl/CExchangeEtlRevoModel.h"

#include "automation/CRevoGClfData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_ClfFunc.h"
#include "automation/CZoCOM_MatFunc.h"

#include "element/ElementTypes.h"

// Only references are stored, so all four proxies must outlive this object.
CExchangeEtlRevoModel::CExchangeEtlRevoModel(const CRevoHSEAData& hsea, const CZoCOM_MatFunc& eta,
                                             const CRevoGClfData& gclf, const CRevoHSEAData& baseHsea)
    : m_hsea(hsea)
    , m_eta(eta)
    , m_gclf(gclf)
    , m_baseHsea(baseHsea)
{
}

CExchangeEtlRevoModel::~CExchangeEtlRevoModel() = default;

int CExchangeEtlRevoModel::GetEtaRowCount() { return int(m_eta.GetRowSubsystemCount()); }

double CExchangeEtlRevoModel::GetEta(int band, int row, int col) { return m_eta.GetValue(band, row, col); }

void CExchangeEtlRevoModel::SetEta(int band, int row, int col, double value) { m_eta.SetValue(band, row, col, value); }

// The list only grows, so earlier handles stay valid after later lookups: the first function kept
// gets 0, the next 1.
int CExchangeEtlRevoModel::Keep(std::unique_ptr<CZoCOM_ClfFunc> clf)
{
    m_clfs.push_back(std::move(clf));
    return int(m_clfs.size()) - 1;
}

void CExchangeEtlRevoModel::Find(const CZoCOM_MElement& element, long type, QList<int>& out)
{
    const long count = element.GetChildCount();
    for (long i = 0; i < count; ++i) {
        // The type is known only after fetching, so groups are held in the same proxy class; an
        // unmatched one is dropped once its subtree has been searched.
        auto child = std::make_unique<CZoCOM_ClfFunc>();
        if (!element.GetChild(i, child.get()))
            continue;
        const bool match = child->GetID() == type;
        // A CLF function holds no further functions; groups are searched below.
        if (!match)
            Find(*child, type, out);
        else
            out.append(Keep(std::move(child)));
    }
}

QList<int> CExchangeEtlRevoModel::GetGlobalClfs()
{
    QList<int> out;
    if (!m_gclf.HasDispatch())
        return out;
    // Two passes put every ConnectionPlain handle ahead of the ConnectionOther ones, whatever
    // their order in the tree.
    Find(m_gclf, ElementType::ConnectionPlain, out);
    Find(m_gclf, ElementType::ConnectionOther, out);
    return out;
}

QList<int> CExchangeEtlRevoModel::GetSrcGroupClfs(const QString& name)
{
    QList<int> out;
    CZoCOM_MElement group;
    if (!m_gclf.HasDispatch() || !m_gclf.GetSrcGroup(name, &group) || !group.HasDispatch())
        return out;
    const long count = group.GetChildCount();
    // Takes the group's direct children without a type check or a deeper search.
    for (long i = 0; i < count; ++i) {
        auto child = std::make_unique<CZoCOM_ClfFunc>();
        if (group.GetChild(i, child.get()))
            out.append(Keep(std::move(child)));
    }
    return out;
}

int CExchangeEtlRevoModel::GetClfPosition(int clf, const QString& name)
{
    // An unknown handle gives -1 here and 0 bands below, whereas the value accessors throw
    // std::out_of_range; there a handle of -1 becomes a huge size_t and fails the same check.
    return clf >= 0 && clf < int(m_clfs.size()) ? int(m_clfs[size_t(clf)]->GetSubsystemIndex(name)) : -1;
}

int CExchangeEtlRevoModel::GetClfBandCount(int clf)
{
    return clf >= 0 && clf < int(m_clfs.size()) ? int(m_clfs[size_t(clf)]->GetDispatch().CallLong(QStringLiteral("GetDataCount"))) : 0;
}

double CExchangeEtlRevoModel::GetClfValue(int clf, int band, int position)
{
    return m_clfs.at(size_t(clf))->GetValue(band, position);
}

void CExchangeEtlRevoModel::SetClfValue(int clf, int band, int position, double value)
{
    m_clfs.at(size_t(clf))->SetValue(band, position, value);
}

double CExchangeEtlRevoModel::GetClf(const QString& source, const QString& receiver, int band)
{
    return m_hsea.GetClf(source, receiver, band);
}

void CExchangeEtlRevoModel::SetClfKeepTDlf(const QString& source, const QString& receiver, int band, double value)
{
    m_hsea.SetClfKeepTDlf(source, receiver, band, value);
}

double CExchangeEtlRevoModel::GetExpEr(const QString& source, const QString& receiver, int band)
{
    // Without a base project the ratio reads 0.0, which the caller cannot tell from a stored zero.
    return m_baseHsea.HasDispatch() ? m_baseHsea.GetExpEr(source, receiver, band) : 0.0;
}

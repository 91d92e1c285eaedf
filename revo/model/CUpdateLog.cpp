#include "CUpdateLog.h"

#include "CHSEAGeneralData.h"

#include "element/CMElement.h"
#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/ElementTypes.h"

#include <cmath>

CUpdateRecord* CUpdateLog::GetUpdate(int i) const
{
    return i >= 0 && size_t(i) < m_updates.size() ? m_updates[size_t(i)].get() : nullptr;
}

CUpdateRecord* CUpdateLog::AddUpdate(const CUpdateRecord& record)
{
    m_updates.push_back(std::make_unique<CUpdateRecord>(record));
    return m_updates.back().get();
}

bool CUpdateLog::RemoveUpdate(int i)
{
    if (i < 0 || size_t(i) >= m_updates.size())
        return false;
    m_updates.erase(m_updates.begin() + i);
    return true;
}

bool CUpdateLog::AddUserData(const CMElementList& list)
{
    for (int i = 1; i < list.GetSize(); ++i) {
        const auto* data = DynamicDowncast<CZoData>(list[i]);
        if (!data || !AddGeneralData(*data))
            return false;
    }
    return true;
}

bool CUpdateLog::AddGeneralData(const CZoData& data)
{
    const auto* general = DynamicDowncast<CHSEAGeneralData>(&data);
    if (!general)
        return false;
    const int kind = general->GetKind();
    if (kind != CHSEAGeneralData::kClfDlfMatrix && kind != CHSEAGeneralData::kClfs
        && kind != CHSEAGeneralData::kTotalDlfs)
        return false;

    // User data may have other bands than the data set: records go to the band of the same
    // frequency, and values at frequencies the data set lacks are dropped.
    auto bandOf = [this](const CZoFuncElement& f, int point) {
        if (!m_data)
            return point;
        return m_data->GetOctaveManager().GetIndex(f.DataIndex(point));
    };
    auto add = [this](const QString& first, const QString& second, int recordKind, int band, double value) {
        if (band >= 0 && std::isfinite(value) && value > 0.0)
            AddUpdate(CUpdateRecord(first, second, recordKind, band, value));
    };

    if (kind == CHSEAGeneralData::kClfDlfMatrix) {
        const CZoMatFunc* m = general->GetClfDlfMatrix();
        if (!m)
            return true;
        for (int p = 0; p < m->GetDataCount(); ++p) {
            const int band = bandOf(*m, p);
            for (int r = 0; r < m->GetRowSubsystemCount(); ++r)
                for (int c = 0; c < m->GetColSubsystemCount(); ++c) {
                    const QString& row = m->GetRowSubsystem(r);
                    const QString& col = m->GetColSubsystem(c);
                    if (row == col)
                        add(row, QString(), CUpdateRecord::kTotalDlf, band, m->DataValue(p, r, c));
                    else
                        add(row, col, CUpdateRecord::kDirectClf, band, m->DataValue(p, r, c));
                }
        }
        return true;
    }

    for (const CMElement* child : general->GetChildren()) {
        if (kind == CHSEAGeneralData::kClfs) {
            const auto* f = DynamicDowncast<CZoClfFunc>(child);
            if (!f)
                continue;
            for (int p = 0; p < f->GetDataCount(); ++p) {
                const int band = bandOf(*f, p);
                add(f->GetSubsystem(0), f->GetSubsystem(1), CUpdateRecord::kDirectClf, band, f->DataValue(p, 0));
                add(f->GetSubsystem(1), f->GetSubsystem(0), CUpdateRecord::kDirectClf, band, f->DataValue(p, 1));
            }
        } else {
            const auto* f = DynamicDowncast<CZoDlfFunc>(child);
            if (!f || f->GetID() != ElementType::TotalDlf)
                continue;
            for (int p = 0; p < f->GetDataCount(); ++p)
                add(f->GetSubsystem(), QString(), CUpdateRecord::kTotalDlf, bandOf(*f, p), f->DataValue(p));
        }
    }
    return true;
}

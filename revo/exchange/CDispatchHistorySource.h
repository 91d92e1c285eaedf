// A project history of another application, read through its automation object, so that a model
// project's history can copy it (the sibling applications' projects carry their own histories).
#pragma once

#include "model/CProjectHistory.h"

#include "automation/CDispatch.h"

class CDispatchHistorySource : public IProjectHistorySource {
public:
    explicit CDispatchHistorySource(CDispatch object) : m_object(std::move(object)) {}
    /// A copy of the history behind `object` (an empty history when it holds no object).
    static std::unique_ptr<CProjectHistory> CopyHistory(const CDispatch& object);

    long GetLong(const QString& member) override { return m_object.GetLong(member); }
    QString GetString(const QString& member) override { return m_object.GetString(member); }
    /// A DATE member; 0 when the member gives no calendar date.
    int64_t GetDateSeconds(const QString& member) override;
    std::unique_ptr<IProjectHistorySource> GetChild(long i) override;

private:
    CDispatch m_object;
};

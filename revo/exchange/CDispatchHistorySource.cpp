/*
 * Presents a history behind an automation object as an IProjectHistorySource, so that
 * CProjectHistory::CopyFrom can read it, with each child wrapped in a source of its own.
 */
#include "exchange/CDispatchHistorySource.h"

#include "automation/CDispParams.h"

std::unique_ptr<CProjectHistory> CDispatchHistorySource::CopyHistory(const CDispatch& object)
{
    if (!object.GetIDispatch())
        return CProjectHistory::CopyFrom(nullptr);
    CDispatchHistorySource source(object);
    return CProjectHistory::CopyFrom(&source);
}

int64_t CDispatchHistorySource::GetDateSeconds(const QString& member)
{
    const int64_t seconds = CDispatch::DateToCalendarTime(m_object.GetDate(member));
    // A negative time becomes 0, the value that stands for no date.
    return seconds < 0 ? 0 : seconds;
}

std::unique_ptr<IProjectHistorySource> CDispatchHistorySource::GetChild(long i)
{
    CDispParams args(1);
    args.SetLong(0, i);
    CDispatch child = m_object.GetDispatch(QStringLiteral("Child"), &args);
    if (!child.GetIDispatch())
        return nullptr;
    return std::make_unique<CDispatchHistorySource>(std::move(child));
}

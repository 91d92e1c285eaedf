// What the model program knows about its own program file: path, file name, modification time
// and version texts. The document stamps them into saved files and the automation object reports
// them. On Linux the "module handle" is the program file's path.
#pragma once

#include "automation/CDispatch.h"

#include <QString>

#include <cstdint>

class CModuleInfo {
public:
    /// `modulePath` empty: the running program's file.
    explicit CModuleInfo(const QString& modulePath = QString());

    /// The module's full path; empty when it cannot be read.
    QString GetModulePath() const;
    /// File name with extension, without folder; empty when the path is empty.
    QString GetFileName() const;
    /// Last modification time in seconds since 1970; 0 when the path is empty or unreadable.
    int64_t GetFileTime() const;
    /// "%d.%d.%d build(%d)"; empty without path or version block.
    QString GetFileVersion() const;
    /// "%d.%d.%d"; empty without path or version block.
    QString GetProductVersion() const;
    /// File description and compact version ("Revo 2103B20000"), the stamp in the headers of
    /// exported texts; empty without path or version block.
    QString GetVersionStamp() const;

    /// Registers this program's version block for the running program file. Both the windowed
    /// start and the automation server call it first thing, so that saved documents, histories
    /// and exports carry the version of the program that wrote them.
    static void RegisterProgramVersion();

    /// The running program's file path (empty when it cannot be read).
    static QString RunningProgramPath();

private:
    QString m_modulePath;
};

/// An automation date (days since 30 December 1899, the fraction the time of day) taken as local
/// time and returned as seconds since 1970; -1 when it cannot be represented.
inline int64_t DateToCalendarTime(double date)
{
    return CDispatch::DateToCalendarTime(date);
}
/// The reverse: seconds since 1970 as an automation date in local time.
double CalendarTimeToDate(int64_t seconds);

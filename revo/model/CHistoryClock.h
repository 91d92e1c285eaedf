// The clock the model projects' histories stamp their saves with: the system's UTC time, which a
// test fixes so that two saves of one document compare byte for byte.
#pragma once

#include <QDateTime>

#include <functional>

class CHistoryClock {
public:
    static QDateTime Now();
    /// Installs a clock (empty restores the system's); returns the previous one.
    static std::function<QDateTime()> Set(std::function<QDateTime()> clock);
};

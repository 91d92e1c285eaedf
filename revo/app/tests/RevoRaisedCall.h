// The code and text with which a call raises a dispatch error: 0 and no text when it returns.
#pragma once

#include "automation/COleException.h"

#include <QString>

#include <functional>
#include <utility>

inline std::pair<int, QString> RaisedByCall(const std::function<void()>& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return {int(e.m_wCode), e.m_strDescription};
    }
    return {0, QString()};
}

// The two failures an automation call can end in. A server member raises COleDispatchException
// with its own code and text; the client receives the same object back. Everything else that
// makes a call fail (no such member for a dispatch id, wrong arguments, a server that ended,
// did not answer or lost the object) is a COleException carrying a result code.
#pragma once

#include "automation/AutomationTypes.h"

#include <QString>

#include <stdexcept>

class COleException : public std::runtime_error {
public:
    explicit COleException(HRESULT sc, const QString& text = QString());
    /// The text for a known result code, e.g. "Type mismatch.".
    static QString DescribeCode(HRESULT sc);

    HRESULT m_sc;
    QString m_strText;
};

class COleDispatchException : public std::runtime_error {
public:
    COleDispatchException(int code, const QString& description, unsigned helpContext = 0);

    int m_wCode;
    QString m_strDescription;
    QString m_strSource;    // the class of the server that raised it, filled by the client
    QString m_strHelpFile;  // not carried over the wire; kept for callers that show it
    unsigned m_dwHelpContext;
    SCODE m_scError;
};

/*
 * Turns result codes into English text and builds both exception types, each keeping its message
 * twice: in the std::runtime_error base for what(), and as a QString member.
 */
#include "automation/COleException.h"

// A code without a case here gets the default text, so the result is never empty.
QString COleException::DescribeCode(HRESULT sc)
{
    switch (sc) {
    case DISP_E_MEMBERNOTFOUND:
        return QStringLiteral("Member not found.");
    case DISP_E_PARAMNOTFOUND:
        return QStringLiteral("Parameter not found.");
    case DISP_E_TYPEMISMATCH:
        return QStringLiteral("Type mismatch.");
    case DISP_E_UNKNOWNNAME:
        return QStringLiteral("Unknown name.");
    case DISP_E_OVERFLOW:
        return QStringLiteral("Out of present range.");
    case DISP_E_BADPARAMCOUNT:
        return QStringLiteral("Invalid number of parameters.");
    case RPC_E_DISCONNECTED:
        return QStringLiteral("The object invoked has disconnected from its clients.");
    case RPC_E_SERVER_UNAVAILABLE:
        return QStringLiteral("The automation server is unavailable.");
    case RPC_E_TIMEOUT:
        return QStringLiteral("The automation server did not answer in time.");
    case E_NOTIMPL:
        return QStringLiteral("Not supported.");
    default:
        return QStringLiteral("Unspecified error.");
    }
}

// Empty text falls back to the code's own: DISP_E_TYPEMISMATCH alone gives "Type mismatch." in
// both copies. The choice is made twice because the base is built before m_strText exists.
COleException::COleException(HRESULT sc, const QString& text)
    : std::runtime_error((text.isEmpty() ? DescribeCode(sc) : text).toStdString())
    , m_sc(sc)
    , m_strText(text.isEmpty() ? DescribeCode(sc) : text)
{
}

// An empty description stays empty here, with no fallback text. The server's code goes to m_wCode,
// while m_scError starts as DISP_E_EXCEPTION whatever that code is.
COleDispatchException::COleDispatchException(int code, const QString& description,
                                             unsigned helpContext)
    : std::runtime_error(description.toStdString())
    , m_wCode(code)
    , m_strDescription(description)
    , m_dwHelpContext(helpContext)
    , m_scError(DISP_E_EXCEPTION)
{
}

// The vocabulary shared by the automation servers and the late-bound client: value types,
// call kinds, dispatch ids, result codes and the names of the D-Bus wire (bus names, object
// paths, interface, error names). Scripts written against the wire see the same names.
#pragma once

#include <QString>

#include <cstdint>

using VARTYPE = unsigned int;
using DISPID = long;
using HRESULT = int32_t;
using SCODE = int32_t;

// Value types, numbered as the automation convention numbers them.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,   // one dimension, combined with the element type
    VT_ARRAY2D = 0x10000 // two dimensions (rows of equal element type), combined likewise
};

constexpr short VARIANT_TRUE = -1;
constexpr short VARIANT_FALSE = 0;

// Call kinds (the flags of Invoke).
enum : unsigned short {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8
};

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// Result codes a failing call carries.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u); // the framework's "not supported"
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
constexpr HRESULT RPC_E_DISCONNECTED = HRESULT(0x80010108u);    // the object is gone
constexpr HRESULT RPC_E_SERVER_UNAVAILABLE = HRESULT(0x800706BAu); // the server process is gone
constexpr HRESULT RPC_E_TIMEOUT = HRESULT(0x800705B4u);         // the server did not answer in time

/// The code a server raises when a client sets a read-only property.
constexpr int kAutoSetNotSupportedCode = 383;

namespace AutoWire {
/// Every automation object answers this interface.
inline const QString kInterface = QStringLiteral("com.vornhalworks.Automation");
/// A server's exception: message "<code>\t<text>".
inline const QString kErrorName = QStringLiteral("com.vornhalworks.Automation.Error");
/// Any other failure of a call: message "0x<result code>\t<text>".
inline const QString kFailureName = QStringLiteral("com.vornhalworks.Automation.Failure");
inline const QString kApplicationPath = QStringLiteral("/Application");
inline const QString kObjectPathPrefix = QStringLiteral("/obj/");
/// "com.vornhalworks.Revo.Application": the running object of a class.
inline QString ActiveName(const QString& className)
{
    return QStringLiteral("com.vornhalworks.") + className;
}
/// "com.vornhalworks.Revo.Application.p4711": the name every server process owns.
inline QString ProcessName(const QString& className, qint64 pid)
{
    return ActiveName(className) + QStringLiteral(".p") + QString::number(pid);
}
/// "<process name>.fixed": owned besides the process name by a server whose member tables are
/// the same in every process of its program file.
inline QString FixedTablesName(const QString& processName)
{
    return processName + QStringLiteral(".fixed");
}
} // namespace AutoWire

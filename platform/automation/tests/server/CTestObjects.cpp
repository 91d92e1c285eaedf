/*
 * Backs a set of automation test objects whose methods return predictable results for arguments,
 * arrays, errors, object lifetimes and server state. Each class builds a static table mapping
 * published names to member functions, and a derived class's table points to its base's table.
 * Calls on the application object either compute directly, change its stored items and children,
 * or go through the server pointer or the server instance. DescribeValue turns a received variant
 * into text that shows which type arrived, not just its value.
 */
#include "CTestObjects.h"

#include "automation/CAutoServer.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <unistd.h>

// Children constructed minus children destroyed, whoever owns them. It is a plain int, so creation
// and destruction must not run on several threads at once.
int CTestChild::s_live = 0;

const CAutoClass& CTestRoot::AutoClass()
{
    // Built on the first call and kept for the life of the process, so derived tables can hold its
    // address.
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("AutoTest.Root"));
        c.GetPut(QStringLiteral("Name"), &CTestRoot::GetName, &CTestRoot::SetName)
            .Get(QStringLiteral("Kind"), &CTestRoot::Kind)
            .WriteMethod(QStringLiteral("Describe"), &CTestRoot::Describe);
        return c;
    }();
    return cls;
}

const CAutoClass& CTestMiddle::AutoClass()
{
    static const CAutoClass cls = [] {
        // Taking the base's address here forces the base table to be built first. Kind is
        // registered again so that this table points at CTestMiddle's getter.
        CAutoClass c(QStringLiteral("AutoTest.Middle"), &CTestRoot::AutoClass());
        c.Get(QStringLiteral("Kind"), &CTestMiddle::Kind)
            .WriteMethod(QStringLiteral("Twice"), &CTestMiddle::Twice);
        return c;
    }();
    return cls;
}

const CAutoClass& CTestChild::AutoClass()
{
    static const CAutoClass cls = [] {
        // The base is the root table, not the middle one, so Twice is not in this chain.
        CAutoClass c(QStringLiteral("AutoTest.Child"), &CTestRoot::AutoClass());
        c.Get(QStringLiteral("Parent"), &CTestChild::Parent)
            .GetPut(QStringLiteral("Value"), &CTestChild::GetValue, &CTestChild::SetValue);
        return c;
    }();
    return cls;
}

const CAutoClass& CTestApp::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("AutoTest.Application"), &CTestMiddle::AutoClass());
        // The trailing numbers follow registration order. Add new entries at the end, since an
        // insertion shifts the position of everything after it. Entry 21 differs from entry 4 only
        // in letter case.
        c.WriteMethod(QStringLiteral("Echo"), &CTestApp::Echo)                       // 1
            .WriteMethod(QStringLiteral("TypeOf"), &CTestApp::TypeOf)                // 2
            .WriteMethod(QStringLiteral("Record"), &CTestApp::Record)                // 3
            .WriteMethod(QStringLiteral("Add"), &CTestApp::Add)                      // 4
            .WriteMethod(QStringLiteral("Scale"), &CTestApp::Scale)                  // 5
            .GetPut(QStringLiteral("Value"), &CTestApp::GetValue, &CTestApp::SetValue) // 6
            .Get(QStringLiteral("Title"), &CTestApp::Title)                          // 7
            .GetPut(QStringLiteral("Item"), &CTestApp::GetItem, &CTestApp::SetItem)  // 8
            .WriteMethod(QStringLiteral("CreateChild"), &CTestApp::CreateChild)      // 9
            .Get(QStringLiteral("Child"), &CTestApp::Child)                          // 10
            .WriteMethod(QStringLiteral("DeleteChild"), &CTestApp::DeleteChild)      // 11
            .Get(QStringLiteral("LiveChildren"), &CTestApp::LiveChildren)            // 12
            .WriteMethod(QStringLiteral("Matrix"), &CTestApp::Matrix)                // 13
            .WriteMethod(QStringLiteral("Sum"), &CTestApp::Sum)                      // 14
            .WriteMethod(QStringLiteral("SumMatrix"), &CTestApp::SumMatrix)          // 15
            .Get(QStringLiteral("Names"), &CTestApp::Names)                          // 16
            .WriteMethod(QStringLiteral("Fail"), &CTestApp::Fail)                    // 17
            .WriteMethod(QStringLiteral("Sleep"), &CTestApp::Sleep)                  // 18
            .ReadMethod(QStringLiteral("GetProcessID"), &CTestApp::GetProcessID)     // 19
            .WriteMethod(QStringLiteral("Quit"), &CTestApp::Quit)                    // 20
            .WriteMethod(QStringLiteral("ADD"), &CTestApp::Subtract)                 // 21, by id only
            .Get(QStringLiteral("IsActive"), &CTestApp::IsActive)                    // 22
            .GetPut(QStringLiteral("Flag"), &CTestApp::GetFlag, &CTestApp::SetFlag)  // 23
            .WriteMethod(QStringLiteral("ChildName"), &CTestApp::ChildName)          // 24
            .WriteMethod(QStringLiteral("Publish"), &CTestApp::Publish)              // 25
            .WriteMethod(QStringLiteral("Check"), &CTestApp::Check)                  // 26
            .Get(QStringLiteral("ExportedObjects"), &CTestApp::ExportedObjects);     // 27
        return c;
    }();
    return cls;
}

CTestChild::CTestChild(CTestApp* app, const QString& name)
    : m_app(app)
{
    m_name = name;
    ++s_live;
}

CTestChild::~CTestChild()
{
    --s_live;
}

CTestApp::CTestApp()
{
    m_name = QStringLiteral("application");
}

CTestApp::~CTestApp() = default;

QString CTestApp::Record(const QString& text, int n, bool flag)
{
    // Null and empty text stay distinguishable: null gives <null>, empty gives a pair of quotes.
    // Text ab with 3 and true yields "ab"|3|true.
    const QString t = text.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + text + QLatin1Char('"');
    return QStringLiteral("%1|%2|%3").arg(t).arg(n).arg(flag ? QStringLiteral("true") : QStringLiteral("false"));
}

double CTestApp::Scale(double x, const QVariant& factor)
{
    if (!factor.isValid())
        return 2 * x; // the default when the factor is left out
    QVariant f;
    // Any variant convertible to a double is accepted, so x = 3 with factor 1.5 gives 4.5. A
    // failed conversion becomes a dispatch exception with code 5.
    if (CAutoVariant::ChangeType(factor, VT_R8, &f) != S_OK)
        throw COleDispatchException(5, QStringLiteral("Argument 2 is not a number."));
    return x * f.toDouble();
}

double CTestApp::GetItem(int i) const
{
    // Reading never grows the list, so index 0 throws until something has been stored.
    if (i < 0 || i >= m_items.size())
        throw COleDispatchException(3, QStringLiteral("Index %1 is out of range.").arg(i));
    return m_items[i];
}

void CTestApp::SetItem(int i, double v)
{
    // The limit is inclusive: index 1000 is accepted, which caps the list at 1001 items.
    if (i < 0 || i > 1000)
        throw COleDispatchException(3, QStringLiteral("Index %1 is out of range.").arg(i));
    // Writing past the end grows the list just enough. Index 3 on an empty list makes the size 4,
    // and indexes 0 to 2 become readable too.
    if (i >= m_items.size())
        m_items.resize(i + 1);
    m_items[i] = v;
}

CTestChild* CTestApp::CreateChild(const QString& name)
{
    auto* child = new CTestChild(this, name);
    // The application keeps no pointer to this object, unlike the one from Child(), which m_child
    // owns.
    child->SetClientOwned(true);
    return child;
}

CTestChild* CTestApp::Child()
{
    // Created on first use, so merely reading this property can raise the live count by one.
    if (!m_child)
        m_child = std::make_unique<CTestChild>(this, QStringLiteral("kept"));
    return m_child.get();
}

QDoubleMatrix CTestApp::Matrix(int rows, int cols)
{
    return MakeMatrix(rows, cols);
}

QDoubleMatrix CTestApp::MakeMatrix(int rows, int cols)
{
    QDoubleMatrix m;
    for (int r = 0; r < rows; ++r) {
        QList<double> row;
        // Each cell encodes its position: row 2, column 3 holds 23.5. Values are unique only up to
        // ten columns, as column 10 of row 0 equals column 0 of row 1.
        for (int c = 0; c < cols; ++c)
            row.append(r * 10 + c + 0.5);
        m.append(row);
    }
    return m;
}

double CTestApp::Sum(const QList<double>& values)
{
    double s = 0;
    for (double v : values)
        s += v;
    return s;
}

double CTestApp::SumMatrix(const QDoubleMatrix& rows)
{
    double s = 0;
    // Rows are summed independently, so they may differ in length or be empty. The 2 by 2 result
    // of MakeMatrix adds up to 24.
    for (const auto& row : rows)
        s += Sum(row);
    return s;
}

QStringList CTestApp::Names() const
{
    // The last name is one character outside Latin-1, given as three UTF-8 bytes.
    return {QStringLiteral("front"), QStringLiteral("rear"), QString::fromUtf8("\xe5\x89\x8d")};
}

void CTestApp::Fail(int code, const QString& text, const QVariant& helpContext)
{
    // Never returns normally. An omitted help context is sent as 0.
    throw COleDispatchException(code, text, helpContext.isValid() ? helpContext.toUInt() : 0);
}

int CTestApp::Sleep(const QString& markerFile, int ms)
{
    // The marker is written before the wait, and leaving this block closes the file, so another
    // process can see that the call has started. A failed open is ignored and the sleep still
    // happens.
    if (!markerFile.isEmpty()) {
        QFile f(markerFile);
        if (f.open(QIODevice::WriteOnly))
            f.write("sleeping");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

int CTestApp::GetProcessID() const
{
    return int(::getpid());
}

void CTestApp::Quit()
{
    if (m_server)
        m_server->RequestQuit();
}

bool CTestApp::IsActive() const
{
    return m_server && m_server->IsActive();
}

QString CTestApp::ChildName(CTestChild* child)
{
    return child ? child->GetName() : QStringLiteral("<none>");
}

bool CTestApp::Publish(int low, int high, int steps)
{
    // The mapping is created once and reused by later calls, each of which adds a further range.
    // If creation fails, no range is added.
    if (!m_progress.IsMapped() && !m_progress.Create())
        return false;
    m_progress.AddRange(low, high);
    for (int i = 0; i < steps; ++i)
        m_progress.Step();
    return true;
}

bool CTestApp::Check(const QString& text, bool fail, const QVariant&, const QVariant&)
{
    // Indexes 2 and 3 count from zero and match the two unnamed parameters. Text a with fail set
    // stores both messages and returns false.
    if (!text.isEmpty())
        CAutoServer::SetOutArgument(2, QStringLiteral("seen ") + text);
    if (fail)
        CAutoServer::SetOutArgument(3, QStringLiteral("cannot check \"%1\"").arg(text));
    return !fail;
}

QString CTestApp::DescribeValue(const QVariant& v)
{
    const VARTYPE vt = CAutoVariant::VarTypeOf(v);
    // Only three element types have their own name; arrays of anything else, booleans included,
    // are reported as VARIANT.
    auto elemName = [](VARTYPE e) {
        switch (e) {
        case VT_R8: return QStringLiteral("R8");
        case VT_I4: return QStringLiteral("I4");
        case VT_BSTR: return QStringLiteral("BSTR");
        default: return QStringLiteral("VARIANT");
        }
    };
    // Must precede the switch, because the array flag bits keep vt from matching a scalar case.
    // Elements are described recursively, so doubles 1.5 and 2 give ARRAY(R8)[R8:1.5,R8:2].
    if (vt & (VT_ARRAY | VT_ARRAY2D)) {
        QVariantList items;
        CAutoVariant::Elements(v, &items);
        QStringList parts;
        for (const QVariant& e : items)
            parts.append(DescribeValue(e));
        // The three-argument arg() substitutes in one pass, so a percent sequence inside an
        // element's text is left alone. The mask drops the flag bits to leave the element type.
        return QStringLiteral("%1(%2)[%3]")
            .arg((vt & VT_ARRAY2D) ? QStringLiteral("ARRAY2D") : QStringLiteral("ARRAY"),
                 elemName(vt & 0xfff), parts.join(QLatin1Char(',')));
    }
    switch (vt) {
    case VT_EMPTY: return QStringLiteral("EMPTY");
    case VT_I2: return QStringLiteral("I2:%1").arg(v.toInt());
    case VT_I4: return QStringLiteral("I4:%1").arg(v.toInt());
    case VT_UI4: return QStringLiteral("UI4:%1").arg(v.toUInt());
    case VT_I8: return QStringLiteral("I8:%1").arg(v.toLongLong());
    case VT_R4: return QStringLiteral("R4:%1").arg(double(v.toFloat()));
    // Seventeen significant digits identify a double exactly, so 0.1 prints as
    // 0.10000000000000001.
    case VT_R8: return QStringLiteral("R8:%1").arg(QString::number(v.toDouble(), 'g', 17));
    case VT_BOOL: return QStringLiteral("BOOL:%1").arg(v.toBool() ? 1 : 0);
    case VT_BSTR: return QStringLiteral("BSTR:") + v.toString();
    case VT_DISPATCH:
        // An object may arrive as a live pointer, described by its class name or null, or as a
        // reference, described by its path.
        if (v.userType() == qMetaTypeId<CAutoObject*>()) {
            CAutoObject* o = v.value<CAutoObject*>();
            return QStringLiteral("DISPATCH:") + (o ? o->GetAutoClass()->Name() : QStringLiteral("null"));
        }
        if (v.userType() == qMetaTypeId<CAutoObjectRef>())
            return QStringLiteral("DISPATCH:ref:") + v.value<CAutoObjectRef>().path;
        return QStringLiteral("DISPATCH:other");
    default: return QStringLiteral("OTHER:") + QString::fromLatin1(v.typeName());
    }
}

int CTestApp::ExportedObjects() const
{
    // -1 means there is no server instance, which keeps that case apart from a server exporting 0
    // objects.
    return CAutoServer::Instance() ? CAutoServer::Instance()->ExportedObjectCount() : -1;
}

// The objects of the small automation server the tests run: a three-level class chain
// (root < middle < application) and a child class, with members that cover every kind of
// argument, result and failure the runtime has to carry.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"
#include "ipc/CProgressMemory.h"

#include <QString>
#include <QVariant>

#include <memory>

class CAutoServer;

class CTestRoot : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QString Kind() const { return QStringLiteral("root"); }
    QString Describe() const { return QStringLiteral("root:") + m_name; }

protected:
    QString m_name;
};

class CTestMiddle : public CTestRoot {
    DECLARE_AUTO_CLASS()
public:
    QString Kind() const { return QStringLiteral("middle"); }
    int Twice(int x) const { return 2 * x; }
};

class CTestApp;

class CTestChild : public CTestRoot {
    DECLARE_AUTO_CLASS()
public:
    explicit CTestChild(CTestApp* app, const QString& name);
    ~CTestChild() override;
    CTestApp* Parent() const { return m_app; }
    int GetValue() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    /// Children alive in this process.
    static int LiveCount() { return s_live; }

private:
    CTestApp* m_app;
    int m_value = 0;
    static int s_live;
};

class CTestApp : public CTestMiddle {
    DECLARE_AUTO_CLASS()
public:
    CTestApp();
    ~CTestApp() override;
    void SetServer(CAutoServer* server) { m_server = server; }

    QVariant Echo(const QVariant& v) { return v; }
    QString TypeOf(const QVariant& v) { return DescribeValue(v); }
    QString Record(const QString& text, int n, bool flag);
    int Add(int a, int b) { return a + b; }
    int Subtract(int a, int b) { return a - b; }
    double Scale(double x, const QVariant& factor);
    double GetValue() const { return m_value; }
    void SetValue(double v) { m_value = v; }
    QString Title() const { return QStringLiteral("Automation test server"); }
    double GetItem(int i) const;
    void SetItem(int i, double v);
    CTestChild* CreateChild(const QString& name);
    CTestChild* Child();
    void DeleteChild() { m_child.reset(); }
    int LiveChildren() const { return CTestChild::LiveCount(); }
    /// The entries of the server's object table (every object a client holds, and the application).
    int ExportedObjects() const;
    QDoubleMatrix Matrix(int rows, int cols);
    /// The table "Matrix" answers, row r column c holding r * 10 + c + 0.5.
    static QDoubleMatrix MakeMatrix(int rows, int cols);
    double Sum(const QList<double>& values);
    double SumMatrix(const QDoubleMatrix& rows);
    QStringList Names() const;
    void Fail(int code, const QString& text, const QVariant& helpContext);
    int Sleep(const QString& markerFile, int ms);
    int GetProcessID() const;
    void Quit();
    bool IsActive() const;
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool b) { m_flag = b; }
    QString ChildName(CTestChild* child);
    bool Publish(int low, int high, int steps);
    /// Out-arguments: writes "seen <text>" into `note` and, when `fail`, the error text into
    /// `error`; leaves both alone when `fail` is false and `text` is empty. Returns !fail.
    bool Check(const QString& text, bool fail, const QVariant& note, const QVariant& error);

    /// "I4:5", "BSTR:abc", "ARRAY(R8)[R8:1,R8:2]": what a value arrived as.
    static QString DescribeValue(const QVariant& v);

private:
    CAutoServer* m_server = nullptr;
    double m_value = 0;
    bool m_flag = false;
    QList<double> m_items;
    std::unique_ptr<CTestChild> m_child;
    CProgressMemory m_progress;
};

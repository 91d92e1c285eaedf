// Every member that a class table of the design program declares a read (every property get and
// every method marked so), run on the sample design project with valid arguments: none may change
// the project. Reads answer under the program's dialogs and while a calculation runs, so a read
// that changed anything would change it under them. The project is written before and after each
// call and the bytes compared (the design project's file holds no save time).
#include "HarloShellTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloDocAuto.h"
#include "shell/CHarloFuncAuto.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"

#include "SeaTestPaths.h"

#include <QFile>

#include <map>
#include <memory>
#include <set>

namespace {

class ReadMembersTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        HarloShellTest::SetUp();
        m_app.RegisterTemplates();
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/sample-car.hlo"), Path(QStringLiteral("sample-car.hlo"))));
        ASSERT_TRUE(m_proxy.OpenProjectFile(Path(QStringLiteral("sample-car.hlo"))));
        ASSERT_NE(m_proxy.ProjectFile(), nullptr);
    }

    /// The project as a save writes it.
    QByteArray Written()
    {
        const QString path = Path(QStringLiteral("written.hlo"));
        EXPECT_EQ(CHarloDoc::WriteProjectFile(path, *m_app.GetProjectDocument()->Doc().GetProject()), QString());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    CHarloApp m_app;
    CAppProxy m_proxy{&m_app};
};

TEST_F(ReadMembersTest, EveryDeclaredReadLeavesTheSampleProjectAsItWas)
{
    CHarloDocAuto* doc = m_proxy.ProjectFile();
    ASSERT_GT(doc->FreqCount(), 2);
    const int band = 2;
    // The sample is not calculated: the default model's first acoustic SYSTEM gets an ETL, as a
    // calculation leaves it, before the project is first written.
    const QString acoustic = doc->EnabledSystemName(0, 2);
    const int model = 1;
    CHarloModelData* data = m_app.GetProjectDocument()->Doc().GetProject()->GetModel(model);
    CHarloSystem* system = data->GetSystemGroup(2)->FindSystem(acoustic);
    ASSERT_NE(system, nullptr);
    CZoFunc* func = system->GetOrAddSystemEtl(false, data->GetOctaveManager());
    ASSERT_NE(func, nullptr);
    for (int k = 0; k < func->GetDataCount(); ++k)
        func->DataValue(k) = 30.0 + k;
    std::unique_ptr<CHarloFuncAuto> etl(doc->L1EtlFuncData(acoustic, model, 2, false));
    ASSERT_NE(etl, nullptr);

    const struct {
        CAutoObject* object;
        const char* member;
        QVariantList args;
    } rows[] = {
        {&m_proxy, "ProjectFile", {}},
        {&m_proxy, "IsVisible", {}},
        {&m_proxy, "Version", {}},
        {&m_proxy, "ClientHWnd", {}},
        {&m_proxy, "ProjectFilePath", {}},
        {&m_proxy, "GetHwnd", {}},
        {&m_proxy, "GetProcessID", {}},
        {&m_proxy, "CloseWindows", {}},
        {doc, "FilePathName", {}},
        {doc, "AppVersion", {}},
        {doc, "EnabledSystemCount", {2}},
        {doc, "EnabledSystemCount", {1}},
        {doc, "EnabledSystemName", {0, 2}},
        {doc, "ModelDataCount", {}},
        {doc, "ModelDataName", {model}},
        {doc, "FreqCount", {}},
        {doc, "Freq", {band}},
        {doc, "L1EtlFuncData", {acoustic, model, 2, false}},
        {doc, "L1EtlFuncData", {acoustic, model, 2, true}},
        {doc, "L1EtlData", {acoustic, model, band, 2, false}},
        {doc, "L2EtlFuncData", {acoustic, model, 2, 2}},
        {doc, "L2EtlData", {acoustic, model, band, 2, 2}},
        {doc, "LastCalculationResult", {}},
        {etl.get(), "Name", {}},
        {etl.get(), "GetDataCount", {}},
        {etl.get(), "DataIndex", {band}},
        {etl.get(), "GetDataIndexArray", {}},
        {etl.get(), "GetValue", {band}},
        {etl.get(), "GetValueArray", {}},
    };

    const QByteArray before = Written();
    ASSERT_FALSE(before.isEmpty());
    std::set<std::pair<const CAutoClass*, QString>> run;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.member);
        const CAutoClass* cls = row.object->GetAutoClass();
        const DISPID id = cls->GetIDOfName(QLatin1String(row.member));
        const CAutoMember* member = cls->MemberOf(id);
        ASSERT_NE(member, nullptr);
        EXPECT_TRUE(member->reads) << "a row for a member that is not declared a read";
        try {
            const QVariant answer = member->call(*row.object, row.args);
            // A function object handed out belongs to the caller.
            if (answer.userType() == qMetaTypeId<CAutoObject*>() && row.object != &m_proxy)
                delete answer.value<CAutoObject*>();
        } catch (const COleDispatchException& e) {
            ADD_FAILURE() << "raised " << e.m_wCode << " " << e.m_strDescription.toStdString();
            continue;
        }
        EXPECT_EQ(Written(), before) << "the read changed the project";
        // The table that declares the member: the object's own, or one it continues.
        for (int level = id >> 16; level > 0; --level)
            cls = cls->Base();
        run.insert({cls, member->name});
    }

    // Every declared read of every table has its row.
    for (const CAutoClass* cls : CAutoClass::Registered())
        for (const CAutoMember& m : cls->Members())
            if (m.reads)
                EXPECT_TRUE(run.count({cls, m.name})) << "no row for " << cls->Name().toStdString() << "." << m.name.toStdString();
}

} // namespace

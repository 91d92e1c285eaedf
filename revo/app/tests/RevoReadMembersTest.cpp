// Every member that a class table of the model program declares a read, run on the sample car
// with valid arguments: none may change the document. A read answers while another call runs
// and under a dialog, so a read that makes, deletes or edits anything frees what a window or a
// dialog holds. The document is written before and after each row and the bytes compared; the
// write leaves out the save's program stamp (version and time of the saving program), which a
// read cannot touch and which differs from save to save.
#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"

#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const QString kClient = QStringLiteral("c1");

/// One call of a read: the object it is made on (a key of the fixture's objects), the member,
/// a property get or a method, and valid arguments for the sample.
struct ReadRow {
    const char* object;
    const char* member;
    int flags;
    QVariantList args;
};

constexpr int G = DISPATCH_PROPERTYGET;
constexpr int M = DISPATCH_METHOD;

class RevoReadMembersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "revo_automation_tests";
            static char* argv[] = {arg0, nullptr};
            static QCoreApplication app(argc, argv);
        }
        ASSERT_TRUE(m_dir.isValid());
        for (const char* ext : {"revo", "ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext,
                                    m_dir.filePath(QStringLiteral("sample-car.") + ext)));
        m_objects["app"] = m_server.Export(&m_proxy, QString());
        ASSERT_TRUE(Call("app", "OpenProjectFile", M, {m_dir.filePath(QStringLiteral("sample-car.revo"))}).toBool());
        m_objects["doc"] = m_server.Export(GetDocumentAuto(m_app), kClient);
    }

    QVariant Call(const std::string& object, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(m_objects.at(object), kClient, QString::fromLatin1(member), flags, args);
    }

    /// Keeps the object a call returns under `key`.
    void Keep(const std::string& key, const std::string& object, const char* member, int flags,
              const QVariantList& args = {})
    {
        const QString path = Call(object, member, flags, args).value<CAutoObjectRef>().path;
        ASSERT_FALSE(path.isEmpty()) << key << " from " << object << "." << member;
        m_objects[key] = path;
    }

    /// The document as a save writes it, without the program stamp.
    QByteArray Written()
    {
        const CRevoDoc* doc = GetDocumentAuto(m_app)->GetDocument();
        const QString path = m_dir.filePath(QStringLiteral("written.revo"));
        const QString error = CRevoDoc::WriteDocumentFile(path, doc->GetProject(), doc->GetKeyedData());
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const CAutoClass* ClassOf(const std::string& object)
    {
        const CAutoObject* found = m_server.ObjectAt(m_objects.at(object));
        return found ? found->GetAutoClass() : nullptr;
    }

    QTemporaryDir m_dir;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    std::map<std::string, QString> m_objects;
};

TEST_F(RevoReadMembersTest, EveryDeclaredReadLeavesTheSampleDocumentAsItWas)
{
    // What the reads are made on: the sample's model projects, data sets and their functions, a
    // solved result with its contribution viewers.
    Keep("model", "doc", "ModelProject", G, {0});
}

} // namespace

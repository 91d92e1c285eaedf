// The campaign's script calls reads only: each of its calls, and each call that reaches an object
// the reads are made on, is a member docs/automation.md declares a read of that object's class
// (a read answers under every loop, so a write there would be answered busy and test nothing).
// And the comparison of two saves of a document finds a changed byte anywhere but in what every
// save of the model program stamps anew.
#include "CCampaignReads.h"

#include "SeaTestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

QString AutomationDoc()
{
    QFile file(SeaSourceDir() + QStringLiteral("/docs/automation.md"));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(CampaignReadsTest, EveryCallOfTheScriptsReadsIsADeclaredRead)
{
    const QString doc = AutomationDoc();
    ASSERT_FALSE(doc.isEmpty());
    for (const QString& program : {QStringLiteral("revo"), QStringLiteral("harlo")}) {
        SCOPED_TRACE(program.toStdString());
        const auto& objects = CCampaignReads::ObjectsOf(program);
        ASSERT_FALSE(objects.empty());
        QSet<QString> reached;
        for (const CCampaignReads::Object& object : objects) {
            SCOPED_TRACE(object.key.toStdString());
            EXPECT_FALSE(reached.contains(object.key)) << "two objects of one key";
            if (!object.parent.isEmpty()) {
                const CCampaignReads::Object* parent = CCampaignReads::ObjectOf(program, object.parent);
                ASSERT_NE(parent, nullptr);
                EXPECT_TRUE(reached.contains(object.parent)) << "its parent comes after it";
                const QString kind = CCampaignReads::DeclaredKind(doc, parent->cls, object.member);
                EXPECT_TRUE(CCampaignReads::IsRead(kind, object.get)) << parent->cls.toStdString() << "." << object.member.toStdString()
                                                                      << ": " << kind.toStdString();
            }
            reached.insert(object.key);
        }
        const auto& reads = CCampaignReads::ReadsOf(program);
        ASSERT_GT(reads.size(), 20u);
        for (const CCampaignReads::Read& read : reads) {
            SCOPED_TRACE((read.object + QLatin1Char('.') + read.member).toStdString());
            const CCampaignReads::Object* object = CCampaignReads::ObjectOf(program, read.object);
            ASSERT_NE(object, nullptr);
            const QString kind = CCampaignReads::DeclaredKind(doc, object->cls, read.member);
            EXPECT_TRUE(CCampaignReads::IsRead(kind, read.get)) << object->cls.toStdString() << ": " << kind.toStdString();
        }
    }
}

TEST(CampaignReadsTest, AMembersKindIsFoundInTheTablesItsClassContinuesIn)
{
    const QString doc = AutomationDoc();
    const struct {
        const char* cls;
        const char* member;
        const char* kind;
        bool read;
        bool get;
    } cases[] = {
        // Its own table, a table it continues in, the last of them.
        {"CASEAModelData", "GetPlateDensity", "method, reads", true, false},
        {"CASEAModelData", "SetPlateDensity", "method", false, false},
        {"CASEAModelData", "GetClf", "method, reads", true, false},
        {"CASEAModelData", "GetFreqCount", "method, reads", true, false},
        {"CASEAModelData", "Name", "get/put", true, true},
        // A read that makes what is missing.
        {"Revo.Document", "InitialCavityIDlfData", "get, writes when the base model has none (it makes it)", true, true},
        {"Revo.Document", "Save", "method", false, false},
        {"Harlo2.Application", "CloseWindows", "method, reads", true, false},
        // No such member, no such class.
        {"Revo.Document", "NoSuchMember", "", false, false},
        {"NoSuchClass", "Name", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.member);
        const QString kind = CCampaignReads::DeclaredKind(doc, QString::fromLatin1(c.cls), QString::fromLatin1(c.member));
        EXPECT_EQ(kind.toStdString(), c.kind);
        EXPECT_EQ(CCampaignReads::IsRead(kind, c.get), c.read);
    }
    EXPECT_TRUE(CCampaignReads::WritesWhen(QStringLiteral("get, writes when the base model has none (it makes it)")));
    EXPECT_FALSE(CCampaignReads::WritesWhen(QStringLiteral("method, reads")));
}

TEST(CampaignReadsTest, TwoSavesDifferWhereAByteOfTheDocumentChanged)
{
    // A model project's history as the model program saves it: its save time after its key.
    const QByteArray time1 = QByteArray::fromHex("46ef226b00000000");
    const QByteArray time2 = QByteArray::fromHex("0af0226b00000000");
    const QByteArray head = QByteArray::fromHex("564157524348561a0100");
    const QByteArray key = QByteArray::fromHex("02010002010000");
    const QByteArray tail = QByteArray::fromHex("0201000101000046ef226b00000000");
    const QByteArray saved1 = head + key + time1 + tail;
    const QByteArray saved2 = head + key + time2 + tail;

    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, saved1), -1);
    // The history's save time is stamped by every save.
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, saved2), -1);
    // In the design program's file, which holds no save time, it is a change.
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("harlo"), saved1, saved2), head.size() + key.size());
    // A byte of the document, also one just after the time, or one of another key's time.
    QByteArray changed = saved1;
    changed[head.size() + key.size() + 8] = 0x03;
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, changed), head.size() + key.size() + 8);
    changed = saved1;
    changed[saved1.size() - 8] = 0x0a;
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, changed), saved1.size() - 8);
    changed = saved1;
    changed[1] = 'X';
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, changed), 1);
    // A document that grew: where the shorter one ends.
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("revo"), saved1, saved1 + QByteArray("more")), saved1.size());
    EXPECT_EQ(CCampaignReads::FirstChange(QStringLiteral("harlo"), saved1 + QByteArray("more"), saved1), saved1.size());
}

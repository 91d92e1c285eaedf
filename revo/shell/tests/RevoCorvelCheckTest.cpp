// The SEA modelling sibling's version: only the build counts; a sibling that does not start is
// build 0, one whose version has no build is -1.
#include "shell/CRevoCorvelCheck.h"

#include "model/IRevoUserInteraction.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class Ui : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned) override
    {
        messages << text;
        return kIdOk;
    }
    QStringList messages;
};

TEST(RevoCorvelCheckTest, BuildsAgainstTheMinimum)
{
    EXPECT_EQ(CRevoCorvelCheck::BuildOf(QStringLiteral("2.21.14 build(15860)")), 15860);
    EXPECT_EQ(CRevoCorvelCheck::BuildOf(QStringLiteral("3.0.0 build(7)")), 7);
    EXPECT_EQ(CRevoCorvelCheck::BuildOf(QStringLiteral("3.0.0")), -1);
    EXPECT_EQ(CRevoCorvelCheck::BuildOf(QString()), -1);

    struct Case {
        bool started;
        const char* version;
        bool ok;
    } cases[] = {
        {true, "2.21.14 build(15860)", true},
        {true, "1.0.0 build(20000)", true}, // only the build is compared
        {true, "2.21.14 build(15859)", false},
        {true, "2.30.0", false},           // no build
        {false, "", false},                // did not start
    };
    for (const Case& c : cases) {
        Ui ui;
        const bool ok = CRevoCorvelCheck::Check(ui, [&](QString* version) {
            *version = QString::fromLatin1(c.version);
            return c.started;
        });
        EXPECT_EQ(ok, c.ok) << c.version;
        if (c.ok) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.version;
        } else {
            ASSERT_EQ(ui.messages.size(), 1) << c.version;
            EXPECT_TRUE(ui.messages[0].contains(CRevoCorvelCheck::kMinimumVersion));
            if (c.started)
                EXPECT_TRUE(ui.messages[0].contains(QString::fromLatin1(c.version)));
        }
    }
}

} // namespace

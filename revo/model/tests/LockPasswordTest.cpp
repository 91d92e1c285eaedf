#include "model/CLockPassword.h"

#include <gtest/gtest.h>

namespace {

// Published PBKDF2-HMAC-SHA-256 vectors (RFC 7914 section 11 and the common "password"/"salt"
// set), plus a multi-byte password and an output that ends inside a second block.
TEST(LockPasswordTest, Pbkdf2MatchesPublishedVectors)
{
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        int length;
        const char* hex;
    };
    const Case cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"p\xc3\xa4ssw\xc3\xb6rd", "NaCl", 2, 40,
         "313c9a18293e46698f5b6d6bbe6a6164c7f6e60b277ce3674011c5c2ef2c3063a0a296a32a1693ba"},
    };
    for (const Case& c : cases) {
        const QByteArray key = CLockPassword::Pbkdf2Sha256(QByteArray(c.password), QByteArray(c.salt), c.iterations,
                                                           c.length);
        EXPECT_EQ(key.toHex().toStdString(), c.hex) << c.password;
    }
}

TEST(LockPasswordTest, RecordNeverHoldsThePasswordAndVerifies)
{
    const QString password = QStringLiteral("Secret-42");
    const QString record = CLockPassword::MakeRecord(password, 50);
    EXPECT_FALSE(record.contains(password));
    EXPECT_TRUE(CLockPassword::IsRecord(record));
    EXPECT_TRUE(CLockPassword::Verify(record, password));
    // Exact comparison: case, a trailing blank and a prefix all fail.
    for (const QString& wrong : {QStringLiteral("secret-42"), QStringLiteral("Secret-42 "), QStringLiteral("Secret"),
                                 QString()})
        EXPECT_FALSE(CLockPassword::Verify(record, wrong)) << wrong.toStdString();
    // Two records of the same password differ (fresh salt), both verify.
    const QString again = CLockPassword::MakeRecord(password, 50);
    EXPECT_NE(record, again);
    EXPECT_TRUE(CLockPassword::Verify(again, password));
    // A default record carries the default work factor.
    const QString slow = CLockPassword::MakeRecord(password);
    EXPECT_TRUE(slow.startsWith(QStringLiteral("$pbkdf2-sha256$%1$").arg(CLockPassword::kDefaultIterations)));
    EXPECT_TRUE(CLockPassword::Verify(slow, password));
}

TEST(LockPasswordTest, MalformedRecordsAreLegacyTextAndNeverVerify)
{
    const QString good = CLockPassword::MakeRecord(QStringLiteral("pw"), 10);
    const QString hashPart = good.section(QLatin1Char('$'), 4);
    const QString cases[] = {
        QStringLiteral("pw"),                                            // a legacy plain password
        QString(),                                                       // empty legacy password
        QStringLiteral("$pbkdf2-sha256$10$c2FsdA=="),                     // missing hash
        QStringLiteral("$pbkdf2-sha256$0$c2FsdA==$") + hashPart,         // no work
        QStringLiteral("$pbkdf2-sha256$-5$c2FsdA==$") + hashPart,
        QStringLiteral("$pbkdf2-sha256$999999999$c2FsdA==$") + hashPart, // would hang the program
        QStringLiteral("$pbkdf2-sha256$10$!!!$") + hashPart,             // bad base64
        QStringLiteral("$pbkdf2-sha256$10$c2FsdA==$c2hvcnQ="),           // hash of the wrong length
        QStringLiteral("$pbkdf2-sha256$10$$") + hashPart,                // empty salt
    };
    for (const QString& text : cases) {
        EXPECT_FALSE(CLockPassword::IsRecord(text)) << text.toStdString();
        EXPECT_FALSE(CLockPassword::Verify(text, QStringLiteral("pw"))) << text.toStdString();
        EXPECT_FALSE(CLockPassword::Verify(text, text)) << text.toStdString();
    }
}

TEST(LockPasswordTest, LegacyPlainPasswordIsConvertedOnceAndStillOpens)
{
    const QString legacy = QStringLiteral("old plain");
    const QString converted = CLockPassword::ConvertLegacy(legacy);
    EXPECT_TRUE(CLockPassword::IsRecord(converted));
    EXPECT_FALSE(converted.contains(legacy));
    EXPECT_TRUE(CLockPassword::Verify(converted, legacy));
    // A record is kept as it is, so loading twice does not re-hash.
    EXPECT_EQ(CLockPassword::ConvertLegacy(converted), converted);
}

TEST(LockPasswordTest, ConstantTimeEqualsComparesWholeStrings)
{
    EXPECT_TRUE(CLockPassword::ConstantTimeEquals(QByteArray("abc"), QByteArray("abc")));
    EXPECT_TRUE(CLockPassword::ConstantTimeEquals(QByteArray(), QByteArray()));
    EXPECT_FALSE(CLockPassword::ConstantTimeEquals(QByteArray("abc"), QByteArray("abd")));
    EXPECT_FALSE(CLockPassword::ConstantTimeEquals(QByteArray("abc"), QByteArray("ab")));
    EXPECT_FALSE(CLockPassword::ConstantTimeEquals(QByteArray("\0b", 2), QByteArray("\0c", 2)));
}

} // namespace

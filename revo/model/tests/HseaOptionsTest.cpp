// Hybrid-model options: settings with defaults, the default-target list, the stored words.
#include "ModelCoreTestSupport.h"

#include "model/CHSEAOptions.h"
#include "model/CHSEARegOptions.h"

#include <gtest/gtest.h>

// The CHSEAOptions constructor reads the settings itself, so values have to be written before the
// object is made. Each setting that is absent falls back on its own default.
TEST(HseaOptions, MissingSettingsTakeTheirDefaults)
{
    CTestRevoContext context;
    {
        // The inner block ends this object's life before the options are constructed and read the
        // same key.
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        ASSERT_TRUE(reg.WriteInt(QStringLiteral("CVL_TableCellWidth"), 12));
        ASSERT_TRUE(reg.WriteInt(QStringLiteral("CVL_SymmetricCopy"), 1));
        // An absent number reads as -1, which the options must turn into a default instead of
        // taking it as a value: the decimal places become 2.
        EXPECT_EQ(reg.ReadDWord(QStringLiteral("CVL_DecimalPlaces")), -1);
    }
    CHSEAOptions options;
    // The defaults are not uniformly 0: decimal places start at 2 and the weighting filter at 1,
    // while the two written settings win with 12 and 1.
    EXPECT_EQ(options.m_decimalPlaces, 2);
    EXPECT_EQ(options.m_tableCellWidth, 12);
    EXPECT_EQ(options.m_iconWidth, 0);
    EXPECT_EQ(options.m_weightingFilter, 1);
    EXPECT_EQ(options.m_symmetricCopy, 1);
    EXPECT_EQ(options.m_clfConstraint, 0);
    EXPECT_EQ(options.m_defaultTargets.GetCount(), 0);
    EXPECT_EQ(options.GetLabel(1, 1), QStringLiteral("SVD"));
    EXPECT_TRUE(context.ui.messages.isEmpty());

    // The key is the one string 7623 names under the maker's key.
    CHSEARegOptions reg;
    EXPECT_EQ(reg.GetKeyPath(), QStringLiteral("Software\\Vornhal Works\\Revo\\HSEA Options"));
    // The value 12 was stored above, but this object was never opened, so -1 also stands for a key
    // that is not open.
    EXPECT_EQ(reg.ReadDWord(QStringLiteral("CVL_TableCellWidth")), -1); // closed
}

TEST(HseaOptions, DefaultTargetListParsing)
{
    CTestRevoContext context;
    struct Case {
        const char* text;
        QStringList names;
    };
    // The semicolon ends a name and does not merely separate two. An empty part therefore counts
    // as a name, so a lone semicolon gives one empty name, while empty text gives none; a last
    // name without its semicolon is still accepted.
    const Case cases[] = {
        {"Cabin;Trunk;", {QStringLiteral("Cabin"), QStringLiteral("Trunk")}},
        {"Cabin;;Trunk;", {QStringLiteral("Cabin"), QString(), QStringLiteral("Trunk")}},
        {"Cabin;Trunk", {QStringLiteral("Cabin"), QStringLiteral("Trunk")}},
        {"", {}},
        {";", {QString()}},
    };
    // One object runs through all cases, which requires SetDefaultTargets to replace the list:
    // appending would leave five names after the second case.
    CHSEAOptions options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        options.SetDefaultTargets(QString::fromLatin1(c.text));
        QStringList got;
        for (const QString& n : options.m_defaultTargets.Names())
            got << n;
        EXPECT_EQ(got, c.names);
    }
    options.SetDefaultTargets(QStringLiteral("Cabin;Trunk"));
    // Writing the list back always closes the last name, so text without the final semicolon does
    // not return unchanged.
    EXPECT_EQ(options.GetDefaultTargetsText(), QStringLiteral("Cabin;Trunk;"));
}

TEST(HseaOptions, FindDefaultTargetNeedsTheSwitch)
{
    CTestRevoContext context;
    {
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        ASSERT_TRUE(reg.WriteString(QStringLiteral("DefaultTargets"), QStringLiteral("Cabin;Trunk;")));
        ASSERT_TRUE(reg.WriteInt(QStringLiteral("UseDefaultTarget"), 1));
    }
    CHSEAOptions options;
    ASSERT_EQ(options.m_defaultTargets.GetCount(), 2);
    // Cabin comes first among the defaults but is not in this table, so the search has to go on to
    // Trunk.
    CZoSubsystemTable table;
    table.Add(QStringLiteral("Engine"));
    table.Add(QStringLiteral("Trunk"));
    QString name = QStringLiteral("stale");
    EXPECT_TRUE(options.FindDefaultTarget(table, name));
    EXPECT_EQ(name, QStringLiteral("Trunk"));

    // With the switch off, the same list and table give no match, and the name is emptied so that
    // no earlier value survives a failed search.
    options.m_useDefaultTarget = 0;
    name = QStringLiteral("stale");
    EXPECT_FALSE(options.FindDefaultTarget(table, name));
    EXPECT_TRUE(name.isEmpty());

    // Saved view options are read back by a new object.
    options.m_decimalPlaces = 4;
    options.SetDefaultTargets(QStringLiteral("Engine;"));
    ASSERT_TRUE(options.SaveViewOptions());
    CHSEAOptions again;
    EXPECT_EQ(again.m_decimalPlaces, 4);
    EXPECT_EQ(again.GetDefaultTargetsText(), QStringLiteral("Engine;"));
}

TEST(HseaOptions, DocumentWordsOverrideTheSettings)
{
    CTestRevoContext context;
    CHSEAOptions stored;
    // Four different values expose words that are written and read in a different order.
    stored.m_clfConstraint = 1;
    stored.m_dlfConstraint = 2;
    stored.m_keepClfReciprocity = 3;
    stored.m_symmetricCopy = 4;
    stored.m_decimalPlaces = 7; // not part of the document
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        stored.Serialize(ar);
    }
    {
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        // The setting 9 proves the order of precedence: the constructor takes it first, then
        // loading the document replaces it with 1.
        ASSERT_TRUE(reg.WriteInt(QStringLiteral("CVL_ClfConstraint"), 9));
    }
    CHSEAOptions loaded;
    EXPECT_EQ(loaded.m_clfConstraint, 9);
    CArchive ar(CArchive::load, &bytes);
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_clfConstraint, 1);
    EXPECT_EQ(loaded.m_dlfConstraint, 2);
    EXPECT_EQ(loaded.m_keepClfReciprocity, 3);
    EXPECT_EQ(loaded.m_symmetricCopy, 4);
    // The 7 held by the stored object was not written, so the loaded one keeps its default of 2.
    EXPECT_EQ(loaded.m_decimalPlaces, 2);

    // Cutting two bytes leaves the data short, and loading must then throw. What the object holds
    // after the exception is not checked.
    QByteArray truncated = bytes.left(bytes.size() - 2);
    CArchive bad(CArchive::load, &truncated);
    CHSEAOptions other;
    EXPECT_THROW(other.Serialize(bad), CArchiveException);
}

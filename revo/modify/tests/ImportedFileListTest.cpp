// The imported file list: one row per line of each child's and grandchild's version text, in
// tree order, the image by the element's type, and nothing from deeper elements.
#include "modify/CImportedFileList.h"

#include "element/CMElement.h"
#include "element/CZoStdDataList.h"

#include <gtest/gtest.h>

namespace {

// An empty version is not stored at all, so such an element has no entry under kVersionKey rather
// than an empty one.
CMElement* Add(CMElement* parent, const QString& name, int type, const QString& version = QString())
{
    auto* e = new CMElement(name, parent, type);
    if (!version.isEmpty())
        e->GetZoStdDataList().SetString(CImportedFileList::kVersionKey, version);
    return e;
}

TEST(ImportedFileListTest, ChildrenAndGrandchildrenGiveOneRowPerVersionLine)
{
    CMElement project(QStringLiteral("Model"));
    // Two lines with different line ends: the row must not keep the "\r", and the final "\n" must
    // not open a third, empty row.
    CMElement* clf = Add(&project, QStringLiteral("User CLF"), 0, QStringLiteral("clf.txt v2.1\r\nclf-extra.txt v1.0\n"));
    Add(&project, QStringLiteral("No file"), 5);
    CMElement* hybrid = Add(&project, QStringLiteral("Hybrid"), 1, QStringLiteral("model.dat v3"));
    CMElement* matrix = Add(hybrid, QStringLiteral("Exp. TDLF"), 7, QStringLiteral("exp.xls 2024"));
    // Sits three levels below the project (Hybrid, then Exp. TDLF, then this), one deeper than the
    // list reads, so its text must give no row.
    Add(matrix, QStringLiteral("Too deep"), 0, QStringLiteral("deep.txt"));
    // A grandchild at a listed depth, but its text is only blanks and a line end, which gives no
    // row.
    Add(clf, QStringLiteral("Child of CLF"), 1, QStringLiteral("  \n"));

    const auto rows = CImportedFileList::Rows(&project);
    // 2 rows from User CLF, 1 from Hybrid and 1 from Exp. TDLF. The check stops the test on any
    // other count, because the loop below uses the row number as index into the four expected
    // entries.
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* data;
        int image;
        const char* version;
    } expected[] = {{"User CLF", 0, "clf.txt v2.1"},
                    {"User CLF", 0, "clf-extra.txt v1.0"},
                    {"Hybrid", 1, "model.dat v3"},
                    {"Exp. TDLF", -1, "exp.xls 2024"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].data, QString::fromLatin1(expected[i].data)) << i;
        EXPECT_EQ(rows[i].image, expected[i].image) << i;
        EXPECT_EQ(rows[i].version, QString::fromLatin1(expected[i].version)) << i;
    }
    EXPECT_TRUE(CImportedFileList::Rows(nullptr).empty());
}

} // namespace

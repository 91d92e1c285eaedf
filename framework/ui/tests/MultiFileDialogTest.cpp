// Paths chosen in a drive's root folder lose the doubled backslash; filters convert to Qt's.
#include "framework/ui/CMultiFileDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(MultiFileDialog, RootFolderPathsLoseTheSecondBackslash)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\\\model.revo", "C:\\model.revo"},
        {"C:\\\\a", "C:\\a"},
        {"C:\\\\", "C:\\\\"},          // not longer than 4 characters
        {"C:\\dir\\model.revo", "C:\\dir\\model.revo"},
        {"/home/user/model.revo", "/home/user/model.revo"},
        {"CC:\\\\x", "CC:\\\\x"},       // the colon must be at index 1
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMultiFileDialog::FixRootPath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(MultiFileDialog, FilterForms)
{
    EXPECT_EQ(CMultiFileDialog::ConvertFilter(QStringLiteral("Model (*.revo)|*.revo|All Files (*.*)|*.*||")),
              (QStringList{QStringLiteral("Model (*.revo)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(CMultiFileDialog::ConvertFilter(QStringLiteral("Text|*.txt;*.csv||")),
              QStringList{QStringLiteral("Text (*.txt *.csv)")});
    EXPECT_EQ(CMultiFileDialog::ConvertFilter(QStringLiteral("A (*.a);;B (*.b)")),
              (QStringList{QStringLiteral("A (*.a)"), QStringLiteral("B (*.b)")}));
}

} // namespace

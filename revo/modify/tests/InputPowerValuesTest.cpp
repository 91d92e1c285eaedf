// The value editor's rules without its window: typed texts are checked band by band, refused ones
// leave the kept value and say why, and the function sees nothing before Commit.
#include "modify/CInputPowerValues.h"

#include "element/CZoFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CZoFunc> PowerOf(std::initializer_list<double> values)
{
    auto f = std::make_unique<CZoFunc>(QStringLiteral("P"), int(values.size()), nullptr, ElementType::InputPowerFunc);
    int i = 0;
    for (double v : values) {
        f->DataIndex(i) = 100.0 * (i + 1);
        f->DataValue(i++) = v;
    }
    return f;
}

TEST(InputPowerValuesTest, TypedTextsAreCheckedAndKeptAsideUntilCommit)
{
    const std::unique_ptr<CZoFunc> owned = PowerOf({1.0, 1.0});
    CZoFunc& function = *owned;
    CInputPowerValues values(function);
    struct Case {
        const char* text;
        bool taken;
        double kept;
    } cases[] = {
        {"2.5", true, 2.5},     {" 0 ", true, 0.0},     {"1e-3", true, 1e-3},  {"-1", false, 1e-3},
        {"abc", false, 1e-3},   {"", false, 1e-3},      {"inf", false, 1e-3},  {"nan", false, 1e-3},
        {"1e999", false, 1e-3}, {"1,5", false, 1e-3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(values.SetValueText(0, QString::fromLatin1(c.text)), c.taken) << c.text;
        EXPECT_EQ(values.GetValue(0), c.kept) << c.text;
        EXPECT_EQ(values.GetError().isEmpty(), c.taken) << c.text;
    }
    EXPECT_TRUE(values.GetError().contains(QStringLiteral("100 Hz"))) << qPrintable(values.GetError());
    EXPECT_FALSE(values.SetValueText(2, QStringLiteral("1")));

    EXPECT_EQ(function.DataValue(0), 1.0); // nothing reached the function yet
    EXPECT_TRUE(values.IsChanged());
    ASSERT_TRUE(values.Commit(function));
    EXPECT_EQ(function.DataValue(0), 1e-3);
    EXPECT_EQ(function.DataValue(1), 1.0);

    // A function whose bands changed meanwhile is left alone.
    const std::unique_ptr<CZoFunc> other = PowerOf({5.0});
    EXPECT_FALSE(values.Commit(*other));
    EXPECT_EQ(other->DataValue(0), 5.0);
}

} // namespace

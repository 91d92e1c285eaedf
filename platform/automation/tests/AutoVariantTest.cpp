// Coercion of automation values, as arguments reach members and results reach callers.
#include "automation/CAutoVariant.h"
#include "automation/CDispatch.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Coercion {
    QVariant in;
    VARTYPE vt;
    HRESULT hr;
    QVariant out; // compared when hr is S_OK
};

TEST(AutoVariant, ScalarCoercionTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Coercion cases[] = {
        // Numbers: halves round to even, ranges are checked.
        {2.5, VT_I4, S_OK, 2},
        {3.5, VT_I4, S_OK, 4},
        {-2.5, VT_I4, S_OK, -2},
        {40000, VT_I2, DISP_E_OVERFLOW, {}},
        {-1, VT_UI4, DISP_E_OVERFLOW, {}},
        {4294967295.0, VT_UI4, S_OK, 4294967295u},
        {1e10, VT_I4, DISP_E_OVERFLOW, {}},
        {inf, VT_I4, DISP_E_OVERFLOW, {}},
        {1e300, VT_R4, DISP_E_OVERFLOW, {}},
        {QVariant::fromValue(short(7)), VT_R8, S_OK, 7.0},
        // Booleans are -1 and 0 as numbers; any nonzero number is true.
        {true, VT_I4, S_OK, -1},
        {false, VT_R8, S_OK, 0.0},
        {2, VT_BOOL, S_OK, true},
        {0.0, VT_BOOL, S_OK, false},
        {QStringLiteral("TRUE"), VT_BOOL, S_OK, true},
        {QStringLiteral("0"), VT_BOOL, S_OK, false},
        {QStringLiteral("maybe"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        // Text is parsed without the locale (a decimal point, whatever LC_NUMERIC says).
        {QStringLiteral("1.25"), VT_R8, S_OK, 1.25},
        {QStringLiteral(" 12 "), VT_I4, S_OK, 12},
        {QStringLiteral("1,25"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {QStringLiteral(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        // Anything scalar becomes text.
        {42, VT_BSTR, S_OK, QStringLiteral("42")},
        {0.1, VT_BSTR, S_OK, QStringLiteral("0.1")},
        {true, VT_BSTR, S_OK, QStringLiteral("True")},
        // Empty gives the type's zero; the null text stays null.
        {QVariant(), VT_I4, S_OK, 0},
        {QVariant(), VT_BOOL, S_OK, false},
        {QVariant(), VT_R8, S_OK, 0.0},
        {QVariant(), VT_VARIANT, S_OK, QVariant()},
        {QVariant(), VT_DISPATCH, S_OK, QVariant()},
        // Arrays and objects are not scalars.
        {QVariant::fromValue(QList<double>{1.0}), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {QVariant::fromValue(QList<double>{1.0}), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {QVariant::fromValue(CDispatch()), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {5, VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
    };
    int row = 0;
    for (const Coercion& c : cases) {
        QVariant out(QStringLiteral("untouched"));
        const HRESULT hr = CAutoVariant::ChangeType(c.in, c.vt, &out);
        EXPECT_EQ(hr, c.hr) << "row " << row;
        if (hr == S_OK) {
            EXPECT_EQ(out, c.out) << "row " << row;
            if (c.in.isValid() && c.vt != VT_VARIANT) {
                EXPECT_EQ(CAutoVariant::VarTypeOf(out), c.vt) << "row " << row;
            }
        } else {
            EXPECT_EQ(out, QVariant(QStringLiteral("untouched"))) << "row " << row;
        }
        ++row;
    }
    QVariant s;
    ASSERT_EQ(CAutoVariant::ChangeType(QVariant(), VT_BSTR, &s), S_OK);
    EXPECT_TRUE(s.toString().isNull());
}

TEST(AutoVariant, ArrayCoercion)
{
    QVariant out;
    // Element by element, into the declared element type.
    ASSERT_EQ(CAutoVariant::ChangeType(QVariantList{1, QStringLiteral("2.5"), true}, VT_ARRAY | VT_R8, &out), S_OK);
    EXPECT_EQ(out.value<QList<double>>(), (QList<double>{1.0, 2.5, -1.0}));
    ASSERT_EQ(CAutoVariant::ChangeType(QVariant::fromValue(QList<double>{1.5, 2.5}), VT_ARRAY | VT_I4, &out), S_OK);
    EXPECT_EQ(out.value<QList<int>>(), (QList<int>{2, 2}));
    ASSERT_EQ(CAutoVariant::ChangeType(QVariant::fromValue(QList<int>{1, 2}), VT_ARRAY | VT_BSTR, &out), S_OK);
    EXPECT_EQ(out.toStringList(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(CAutoVariant::ChangeType(QVariantList{1, QStringLiteral("x")}, VT_ARRAY | VT_R8, &out),
              DISP_E_TYPEMISMATCH);

    // Two dimensions from rows of any array form; ragged rows are kept as they are.
    const QVariantList rows{QVariant::fromValue(QList<int>{1, 2}), QVariantList{3.5}};
    ASSERT_EQ(CAutoVariant::ChangeType(rows, VT_ARRAY2D | VT_R8, &out), S_OK);
    EXPECT_EQ(out.value<QDoubleMatrix>(), (QDoubleMatrix{{1.0, 2.0}, {3.5}}));
    EXPECT_EQ(CAutoVariant::VarTypeOf(out), VT_ARRAY2D | VT_R8);
    EXPECT_EQ(CAutoVariant::ChangeType(QVariantList{1.0, 2.0}, VT_ARRAY2D | VT_R8, &out), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(CAutoVariant::ChangeType(3.0, VT_ARRAY | VT_R8, &out), DISP_E_TYPEMISMATCH);

    // Empty is an empty array.
    ASSERT_EQ(CAutoVariant::ChangeType(QVariant(), VT_ARRAY | VT_BSTR, &out), S_OK);
    EXPECT_EQ(CAutoVariant::VarTypeOf(out), VT_ARRAY | VT_BSTR);
    EXPECT_TRUE(out.toStringList().isEmpty());
}

} // namespace

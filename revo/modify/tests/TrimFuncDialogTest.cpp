// The function-trim dialog's rules and the value tables it and the layer dialog open: each
// function checked over its own points, the area density checked, the symmetric copy given all
// four functions; typed table values refused with the point's name; a layer's frequency-
// dependent modulus edited on the copy only, and refused for a locked layer.
#include "modify/CDlgModifyLayer.h"
#include "modify/CDlgModifyTrimFunc.h"
#include "modify/CFuncTableEdit.h"
#include "modify/RevoModifyStringIds.h"

#include "element/CZoFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimPartsList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

CZoFunc* Func(const char* name, std::vector<double> freqs, std::vector<double> values)
{
    auto* f = new CZoFunc(QString::fromLatin1(name), int(freqs.size()));
    for (size_t i = 0; i < freqs.size(); ++i) {
        f->DataIndex(int(i)) = freqs[i];
        f->DataValue(int(i)) = values[i];
    }
    return f;
}

/// A trim defined by functions; the absorption has fewer points than the insertion loss.
std::unique_ptr<CZoTrim> FunctionTrim()
{
    auto t = std::make_unique<CZoTrim>();
    t->SetKind(0);
    t->SetAreaDensity(2.5);
    t->SetFunc(CZoTrim::funcIL, Func("IL", {500, 1000, 2000}, {10, 20, 30}));
    t->SetFunc(CZoTrim::funcUser, Func("User", {500, 1000, 2000}, {1, 1, 1}));
    t->SetFunc(CZoTrim::funcAbsorption, Func("Alpha", {500, 1000}, {0.2, 0.4}));
    t->SetFunc(CZoTrim::funcILResonant, Func("ILr", {500, 1000, 2000}, {5, 6, 7}));
    return t;
}

} // namespace

TEST(TrimFuncDialog, OkChecksEachFunctionAndTheAreaDensity)
{
    struct Case {
        const char* what;
        std::function<void(CZoTrim&)> change;
        QString scalar;
        QString message; ///< empty: accepted
    };
    const Case cases[] = {
        {"accepted", [](CZoTrim&) {}, "3.5", QString()},
        {"negative absorption", [](CZoTrim& t) { t.GetFunc(CZoTrim::funcAbsorption)->DataValue(1) = -0.1; }, "3.5",
         RevoModifyText(RevoModifyStr::MsgFuncValueNegative, {CDlgModifyTrimFunc::FunctionName(2)})},
        {"user function 0", [](CZoTrim& t) { t.GetFunc(CZoTrim::funcUser)->DataValue(2) = 0.0; }, "3.5",
         RevoModifyText(RevoModifyStr::MsgFuncValueNotPositive, {CDlgModifyTrimFunc::FunctionName(1)})},
        {"density 0", [](CZoTrim&) {}, "0", RevoModifyText(RevoModifyStr::MsgFuncScalarNotPositive)},
        {"density not a number", [](CZoTrim&) {}, "2,5kg",
         RevoModifyText(RevoModifyStr::MsgNotANumber, {QStringLiteral("Area density")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = FunctionTrim();
        auto partner = std::make_unique<CZoTrim>();
        partner->SetKind(0);
        partner->SetFunc(CZoTrim::funcILResonant, Func("old", {500}, {99}));
        c.change(*copy);
        CDlgModifyTrimFunc dlg(copy.get(), partner.get());
        EXPECT_EQ(dlg.m_scalarText, QStringLiteral("2.5"));
        dlg.m_scalarText = c.scalar;
        QString error;
        const bool ok = dlg.OnOK(error);
        EXPECT_EQ(ok, c.message.isEmpty());
        EXPECT_EQ(error, c.message);
        if (!ok) {
            EXPECT_EQ(copy->GetAreaDensity(), 2.5);
            EXPECT_EQ(partner->GetFunc(CZoTrim::funcIL), nullptr);
            continue;
        }
        EXPECT_EQ(copy->GetAreaDensity(), 3.5);
        EXPECT_EQ(partner->GetAreaDensity(), 3.5);
        // All four functions, the resonant one too: the symmetric shell keeps no stale one.
        for (int slot : {CZoTrim::funcIL, CZoTrim::funcUser, CZoTrim::funcAbsorption, CZoTrim::funcILResonant}) {
            ASSERT_NE(partner->GetFunc(slot), nullptr) << slot;
            EXPECT_TRUE(*partner->GetFunc(slot) == *copy->GetFunc(slot)) << slot;
            EXPECT_NE(partner->GetFunc(slot), copy->GetFunc(slot)) << slot;
        }
    }
}

TEST(TrimFuncDialog, TablesTakeTypedValuesOnlyWhenAllAreAccepted)
{
    auto copy = FunctionTrim();
    CDlgModifyTrimFunc dlg(copy.get(), nullptr);
    EXPECT_FALSE(dlg.IsOkEnabled());
    CFuncTableEdit table;
    ASSERT_TRUE(dlg.MakeTable(2, table)); // the absorption, two points
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetText(1), QStringLiteral("0.4"));
    struct Case {
        std::vector<QString> texts;
        QString error;
    };
    const QString at1000 = CDlgModifyTrimFunc::FunctionName(2) + QStringLiteral(" at 1000 Hz");
    const Case cases[] = {
        {{"0.3", "x"}, RevoModifyText(RevoModifyStr::MsgNotANumber, {at1000})},
        {{"0.3", "-0.5"}, RevoModifyText(RevoModifyStr::MsgNegativeValue, {at1000})},
        {{"0.3", "nan"}, RevoModifyText(RevoModifyStr::MsgNotANumber, {at1000})},
        {{"0.3"}, RevoModifyText(RevoModifyStr::MsgNotANumber, {CDlgModifyTrimFunc::FunctionName(2)})},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(table.Read(c.texts, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(table.GetValues(), (std::vector<double>{0.2, 0.4})); // nothing taken
    }
    QString error;
    ASSERT_TRUE(table.Read({" 0.3 ", "0"}, error)) << qPrintable(error);
    dlg.ApplyTable(2, table);
    EXPECT_EQ(copy->GetAbsorption()->DataValue(0), 0.3);
    EXPECT_EQ(copy->GetAbsorption()->DataValue(1), 0.0);
    EXPECT_TRUE(dlg.IsOkEnabled());
    // A function the trim does not have has no table.
    copy->SetFunc(CZoTrim::funcUser, nullptr);
    EXPECT_FALSE(dlg.MakeTable(1, table));
}

TEST(TrimFuncDialog, LayerModulusTablesEditTheCopyAndRespectLocks)
{
    CZoTrim trim;
    auto* foam = new CZoTrimLayer(CZoTrimLayer::foam);
    foam->m_dThickness = 0.01;
    foam->m_dDensity = 30.0;
    foam->SetEDependsOnFreq(true);
    foam->SetEFreqCount(2);
    foam->EFreq(0) = 500.0;
    foam->EFreq(1) = 1000.0;
    foam->Ef(0) = 1e5;
    foam->Ef(1) = 2e5;
    trim.AddLayer(foam);
    CZoTrimDatabase db;
    CDlgModifyLayer layers(nullptr, &db, QStringLiteral("Cavity"), QStringLiteral("Shell"), &trim, nullptr);

    EXPECT_TRUE(layers.HasModulusTable(0, true));
    EXPECT_FALSE(layers.HasModulusTable(0, false)); // its loss factor does not depend on frequency
    CFuncTableEdit table;
    ASSERT_TRUE(layers.MakeModulusTable(0, true, table));
    QString error;
    EXPECT_FALSE(table.Read({"3e5", "0"}, error)); // a modulus must stay above 0
    EXPECT_EQ(error, RevoModifyText(RevoModifyStr::MsgNotPositive, {QStringLiteral("Young's Modulus [Pa] at 1000 Hz")}));
    ASSERT_TRUE(table.Read({"3e5", "4e5"}, error));
    ASSERT_TRUE(layers.ApplyModulusTable(0, true, table));
    EXPECT_EQ(layers.GetCopy().GetLayer(0)->Ef(1), 4e5);
    EXPECT_EQ(trim.GetLayer(0)->Ef(1), 2e5); // the trim itself waits for OK
    EXPECT_TRUE(layers.IsOkEnabled());

    // A locked layer's table is neither read out nor written.
    trim.GetLayer(0)->SetNameLine(0, QStringLiteral("902"));
    trim.GetLayer(0)->SetNameLine(1, QStringLiteral("Locked foam"));
    CZoTrimPartsList& parts = db.GetTrimPartsList();
    parts.GetTrimPart(parts.AddPart(902, QStringLiteral("Locked foam")))->SetLockNum(3);
    CDlgModifyLayer locked(nullptr, &db, QStringLiteral("Cavity"), QStringLiteral("Shell"), &trim, nullptr);
    EXPECT_FALSE(locked.HasModulusTable(0, true));
    EXPECT_FALSE(locked.MakeModulusTable(0, true, table));
    EXPECT_FALSE(locked.ApplyModulusTable(0, true, table));
    EXPECT_EQ(locked.GetCopy().GetLayer(0)->Ef(0), 1e5);
}

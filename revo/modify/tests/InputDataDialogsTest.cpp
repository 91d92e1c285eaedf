// The input data dialogs' logic on the sample car: data sets kept by identity where names repeat,
// the one-watt dialog's single source, the picker offering only the subsystems a data set lacks,
// and the conversion of target values into input powers.
#include "ModifyTestSupport.h"

#include "modify/CDlg1WInputPowerData.h"
#include "modify/CDlgAddInputSubsystem.h"
#include "modify/CDlgInputPowerData.h"
#include "modify/RevoModifyStringIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/RevoStringIds.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

using namespace modify_test;

namespace {

class InputDataDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_base, nullptr);
    }
    QStringList SetNames() const
    {
        QStringList out;
        CMElementList found;
        m_base->Find(ElementType::InputPowerData, found, true);
        for (CMElement* e : found)
            out << e->GetName();
        return out;
    }

    TestDocument m_doc;
    CHSEAProject* m_base = nullptr;
};

TEST_F(InputDataDialogsTest, OneWattDialogActsOnTheChosenSetNotTheFirstOfItsName)
{
    CDlg1WInputPowerData dlg(m_base);
    C1WInputPowerData* first = dlg.NewDataSet();
    C1WInputPowerData* second = dlg.NewDataSet();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetName(), second->GetName()); // "1W Input Power Data" twice
    EXPECT_EQ(dlg.GetChosen(), second);
    EXPECT_EQ(m_doc.added.back().index, 0);

    ASSERT_TRUE(dlg.RenameDataSet(QStringLiteral("Second")));
    EXPECT_EQ(first->GetName(), QStringLiteral("1W Input Power Data"));
    EXPECT_EQ(second->GetName(), QStringLiteral("Second"));
    EXPECT_EQ(dlg.GetChosen(), second);

    ASSERT_TRUE(dlg.ChooseDataSet(1));
    ASSERT_EQ(dlg.GetChosen(), second);
    ASSERT_TRUE(dlg.DeleteDataSet());
    EXPECT_EQ(SetNames(), QStringList{"1W Input Power Data"});
    ASSERT_FALSE(m_doc.removed.empty());
    EXPECT_EQ(m_doc.removed.back().element, static_cast<CMElement*>(second));
    EXPECT_EQ(dlg.GetChosen(), nullptr);

    // Add source without a chosen set: a new set named after the subsystem with its source.
    bool created = false;
    C1WInputPowerData* set = dlg.BeginAddSource(created);
    ASSERT_TRUE(created);
    ASSERT_TRUE(dlg.FinishAddSource(set, created, QStringLiteral("Engine bay")));
    EXPECT_EQ(set->GetName(), QStringLiteral("1W Engine bay"));
    EXPECT_EQ(set->GetSourceName(), QStringLiteral("Engine bay-"));
    ASSERT_EQ(dlg.GetRows().size(), 1u);
    EXPECT_EQ(dlg.GetRows()[0].subsystem, QStringLiteral("Engine bay-"));
    EXPECT_TRUE(dlg.GetRows()[0].checked);
    // A cancelled subsystem choice leaves a new set under its first name, without functions.
    dlg.ChooseDataSet(-1);
    C1WInputPowerData* bare = dlg.BeginAddSource(created);
    ASSERT_TRUE(created);
    EXPECT_EQ(bare->GetName(), QStringLiteral("1W Input Power Data"));
    EXPECT_EQ(bare->GetChildCount(), 0);
}

// A set made with "New" has no source yet: its first added subsystem is ticked as the source, and
// OK passes without asking for one.
TEST_F(InputDataDialogsTest, FirstSourceOfANewOneWattSetStartsTicked)
{
    CDlg1WInputPowerData dlg(m_base);
    C1WInputPowerData* set = dlg.NewDataSet();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(dlg.FinishAddSource(set, false, QStringLiteral("Engine bay")));
    ASSERT_TRUE(dlg.FinishAddSource(set, false, QStringLiteral("Hood")));
    ASSERT_EQ(dlg.GetRows().size(), 2u);
    EXPECT_TRUE(dlg.GetRows()[0].checked);
    EXPECT_FALSE(dlg.GetRows()[1].checked);
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_TRUE(m_doc.ui.messages.isEmpty());
    EXPECT_EQ(set->GetSourceName(), QStringLiteral("Engine bay-"));
}

TEST_F(InputDataDialogsTest, OneWattSetsNeedExactlyOneCheckedSource)
{
    CDlg1WInputPowerData dlg(m_base);
    bool created = false;
    C1WInputPowerData* set = dlg.BeginAddSource(created);
    ASSERT_TRUE(dlg.FinishAddSource(set, created, QStringLiteral("Engine bay")));
    ASSERT_TRUE(dlg.FinishAddSource(set, false, QStringLiteral("Hood")));
    ASSERT_EQ(dlg.GetRows().size(), 2u);
    EXPECT_EQ(set->GetSourceName(), QStringLiteral("Engine bay-")); // an added source keeps the first

    struct Case {
        bool first;
        bool second;
        bool passes;
        QString source;
    };
    const Case cases[] = {
        {false, false, false, QStringLiteral("Engine bay-")},
        {true, true, false, QStringLiteral("Engine bay-")},
        {false, true, true, QStringLiteral("Hood-F")},
        {true, false, true, QStringLiteral("Engine bay-")},
    };
    for (const Case& c : cases) {
        m_doc.ui.messages.clear();
        dlg.SetRowChecked(0, c.first);
        dlg.SetRowChecked(1, c.second);
        EXPECT_EQ(dlg.CanClose(), c.passes);
        EXPECT_EQ(m_doc.ui.messages.size(), c.passes ? 0 : 1);
        if (!c.passes)
            EXPECT_EQ(m_doc.ui.messages[0], RevoModifyStringText(RevoModifyStr::MsgOneSourceNeeded));
        EXPECT_EQ(set->GetSourceName(), c.source);
    }
    // OK stores the source and keeps the chosen set and its rows; without a choice it may close.
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.GetChosen(), set);
    ASSERT_EQ(dlg.GetRows().size(), 2u);
    EXPECT_TRUE(dlg.GetRows()[0].checked);
    dlg.ChooseDataSet(-1);
    EXPECT_TRUE(dlg.CanClose());
    // Deleting the function of a row deletes that subsystem's function only.
    dlg.ChooseDataSet(0);
    ASSERT_TRUE(dlg.DeleteFunction(1));
    ASSERT_EQ(dlg.GetRows().size(), 1u);
    EXPECT_EQ(dlg.GetRows()[0].subsystem, QStringLiteral("Engine bay-"));
}

TEST_F(InputDataDialogsTest, PickerOffersOnlyMissingSubsystemsAndStaysOpen)
{
    for (const char* name : {"Engine bay", "Hood", "Roof front"})
        m_doc.inputs.Add(QString::fromLatin1(name));
    CDlgInputPowerData power(0);
    CHSEAGeneralData* set = power.NewDataSet();
    ASSERT_NE(set, nullptr);
    set->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower);

    CDlgAddInputSubsystem picker(0, m_base);
    picker.SetTarget(set, power.PickerAsksKind());
    EXPECT_EQ(picker.GetCandidates(), (QStringList{"Engine bay", "Roof front"})); // "Hood" has one, with its mark
    picker.ChooseSubsystem(QStringLiteral("Roof front"));
    CZoPowerFunc* added = picker.OnOK();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSubsystem(), QStringLiteral("Roof front-F"));
    EXPECT_EQ(added->GetID(), ElementType::InputPowerFunc);
    EXPECT_EQ(picker.GetCandidates(), QStringList{"Engine bay"}); // still open, one fewer
    EXPECT_EQ(m_doc.added.back().element, static_cast<CMElement*>(added));
    EXPECT_EQ(picker.OnOK(), nullptr); // nothing chosen now: nothing happens
    power.FillFunctionList();
    EXPECT_EQ(power.GetFunctions().size(), 2u);

    // The energy dialog's set: the kind decides the function, and fits the subsystem's waves.
    CDlgInputEnergyData energy(0);
    CHSEAGeneralData* targets = energy.NewDataSet();
    picker.SetTarget(targets, energy.PickerAsksKind());
    EXPECT_EQ(picker.GetCandidates().size(), 3);
    picker.ChooseSubsystem(QStringLiteral("Hood")); // a shell: no pressure
    EXPECT_FALSE(picker.IsKindEnabled(CDlgAddInputSubsystem::kPressureKind));
    EXPECT_TRUE(picker.IsKindEnabled(CDlgAddInputSubsystem::kVelocityKind));
    EXPECT_EQ(picker.OnOK(), nullptr); // no kind: nothing, no message
    EXPECT_TRUE(m_doc.ui.messages.isEmpty());
    picker.SetKind(CDlgAddInputSubsystem::kVelocityKind);
    picker.ChooseSubsystem(QStringLiteral("Engine bay")); // a cavity: velocity goes
    EXPECT_EQ(picker.GetKind(), CDlgAddInputSubsystem::kNoKind);
    EXPECT_TRUE(picker.IsKindEnabled(CDlgAddInputSubsystem::kPressureKind));
    picker.SetKind(CDlgAddInputSubsystem::kPressureKind);
    CZoPowerFunc* pressure = picker.OnOK();
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->GetID(), ElementType::InputFuncKind2);
    EXPECT_EQ(pressure->GetSubsystem(), QStringLiteral("Engine bay-"));
    energy.ChooseDataSet(energy.GetChosenIndex());
    ASSERT_EQ(energy.GetFunctions().size(), 1u); // the energy dialog lists the target kinds only
    power.FillDataSetBox();
    EXPECT_EQ(power.GetDataSets().size(), 2u);
}

TEST_F(InputDataDialogsTest, PowerDialogKeepsDataSetsOfOneNameApart)
{
    CDlgInputPowerData dlg(0);
    CHSEAGeneralData* a = dlg.NewDataSet();
    CHSEAGeneralData* b = dlg.NewDataSet();
    ASSERT_EQ(a->GetName(), b->GetName());
    // A one-watt set is not listed by the ordinary dialogs.
    CDlg1WInputPowerData(m_base).NewDataSet();
    dlg.FillDataSetBox();
    ASSERT_EQ(dlg.GetDataSets().size(), 2u);
    EXPECT_FALSE(dlg.HasChosen());
    ASSERT_TRUE(dlg.ChooseDataSet(0));
    EXPECT_EQ(dlg.GetChosen(), a);
    ASSERT_TRUE(dlg.DeleteDataSet());
    ASSERT_EQ(dlg.GetDataSets().size(), 1u);
    EXPECT_EQ(dlg.GetDataSets()[0].dataSet, b);
    // A set deleted elsewhere is no longer acted on.
    ASSERT_TRUE(dlg.ChooseDataSet(0));
    m_base->DeleteChild(b, true);
    EXPECT_EQ(dlg.GetChosen(), nullptr);
    EXPECT_FALSE(dlg.DeleteDataSet());
    EXPECT_FALSE(dlg.RenameDataSet(QStringLiteral("x")));
}

TEST_F(InputDataDialogsTest, ConversionAsksFirstAndMakesInputPowersFromTargets)
{
    CDlgInputEnergyData dlg(0);
    EXPECT_EQ(dlg.ApplyToModel(), CDlgInputEnergyData::EConvert::NothingChosen);
    CHSEAGeneralData* set = dlg.NewDataSet();
    CZoPowerFunc* target = set->CreateInputPowerFunc(QStringLiteral("Cabin front-"), CHSEAGeneralData::kTargetPressure);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < target->GetDataCount(); ++i)
        target->DataValue(i) = 0.02; // 60 dB

    // Hybrid data is missing: 7755 and nothing else.
    EXPECT_EQ(dlg.ApplyToModel(), CDlgInputEnergyData::EConvert::NoModelData);
    EXPECT_EQ(m_doc.ui.messages, QStringList{RevoStringText(RevoStr::MsgNoHybridData)});
    dlg.m_modelDataChoice = CDlgInputEnergyData::kAnalyticalData;
    m_doc.ui.messages.clear();
    m_doc.ui.answer = IRevoUserInteraction::kIdCancel;
    auto inputPower = [set]() -> CZoPowerFunc* {
        for (CMElement* child : set->GetChildren())
            if (child->GetID() == ElementType::InputPowerFunc)
                return dynamic_cast<CZoPowerFunc*>(child);
        return nullptr;
    };
    EXPECT_EQ(dlg.ApplyToModel(), CDlgInputEnergyData::EConvert::Refused);
    EXPECT_EQ(inputPower(), nullptr);
    m_doc.ui.answer = IRevoUserInteraction::kIdOk;
    m_doc.ui.messages.clear();
    ASSERT_EQ(dlg.ApplyToModel(), CDlgInputEnergyData::EConvert::Converted);
    EXPECT_EQ(m_doc.ui.messages.back(), RevoModifyText(RevoModifyStr::MsgDone));
    CZoPowerFunc* power = inputPower();
    ASSERT_NE(power, nullptr);
    EXPECT_GT(power->DataValue(0), 0.0);
}

} // namespace

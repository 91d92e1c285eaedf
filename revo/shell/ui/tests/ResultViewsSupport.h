// What the result-view window tests share: the sample document open in the model program with a
// result solved on its base model (1 mW into the hood), and a folder in the build tree where
// the tests leave pictures of the windows for people to look at.
#pragma once

#include "RevoWinTestSupport.h"

#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoStartupPlan.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace result_views_test {

inline CRevoStartupPlan PlanFor(const QString& file)
{
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), file}, 0, false);
    plan.registerActive = false;
    return plan;
}

/// Where the pictures go: beside the test programs in the build folder.
inline QString PicturePath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/result-view-pictures");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class SampleResultFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.Start(PlanFor(m_env.CopySample()))) << m_env.messages.join('\n').toStdString();
        m_frame = m_app.GetMainFrame();
        m_base = m_app.GetModelProject(0);
        ASSERT_NE(m_base, nullptr);
        m_result = MakeHoodResult(m_base->GetASEAData(), QStringLiteral("Inputs"), QStringLiteral("Hood 1 mW"), 1e-3);
        ASSERT_NE(m_result, nullptr);
    }

    /// A result of `solved` (a data set of the base model) driven by `watts` into Hood-F in every
    /// band from an input-power set of its own, as a solve makes it, not yet listed; null when it fails.
    CHSEAResultData* MakeHoodResult(CSEAModelData* solved, const QString& inputsName, const QString& name, double watts)
    {
        const CASEAModelData* data = m_base->GetASEAData();
        if (!solved || !data)
            return nullptr;
        auto* inputs = new CHSEAGeneralData(inputsName, m_base, ElementType::InputPowerData, data->GetFreqDomainType(),
                                            data->GetStartFreq(), data->GetEndFreq());
        CZoPowerFunc* f = inputs->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower);
        if (!f)
            return nullptr;
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b) = watts;
        auto* result = new CHSEAResultData(solved, name, m_base, nullptr);
        if (!result->SetInputPower(inputs, 0) || result->Update(solved, 0, 0, 0) != 1)
            return nullptr;
        return result;
    }

    revo_win_test::WinTestEnvironment m_env;
    CRevoWinApp m_app;
    CMainFrame* m_frame = nullptr;
    CHSEAProject* m_base = nullptr;
    CHSEAResultData* m_result = nullptr;
};

} // namespace result_views_test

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
        CASEAModelData* data = m_base->GetASEAData();
        auto* inputs = new CHSEAGeneralData(QStringLiteral("Inputs"), m_base, ElementType::InputPowerData,
                                            data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        CZoPowerFunc* f = inputs->CreateInputPowerFunc(QStringLiteral("Hood-F"), CHSEAGeneralData::kInputPower);
        ASSERT_NE(f, nullptr);
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b) = 1e-3;
        m_result = new CHSEAResultData(data, QStringLiteral("Hood 1 mW"), m_base, nullptr);
        ASSERT_TRUE(m_result->SetInputPower(inputs, 0));
        ASSERT_EQ(m_result->Update(data, 0, 0, 0), 1);
    }

    revo_win_test::WinTestEnvironment m_env;
    CRevoWinApp m_app;
    CMainFrame* m_frame = nullptr;
    CHSEAProject* m_base = nullptr;
    CHSEAResultData* m_result = nullptr;
};

} // namespace result_views_test

// The sample document opened and one of its modified models solved with a watt into the engine
// bay: the result the contribution viewers are tested on.
#pragma once

#include "RevoDocTestSupport.h"

#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"

#include <gtest/gtest.h>

class CavViewSampleFixture : public ::testing::Test {
protected:
    static inline const QString kCabin = QStringLiteral("Cabin front-");

    void SetUp() override
    {
        const QString source = revo_doc_test::SourceDir() + QStringLiteral("/examples/sample-car.revo");
        const QString path = m_env.Path(QStringLiteral("sample-car.revo"));
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(m_doc.OnOpenDocument(path)) << m_doc.GetLastError().toStdString();
        ASSERT_EQ(m_doc.GetProject().GetModelProjectCount(), 3);
        m_result = Solve(1);
        ASSERT_NE(m_result, nullptr);
    }

    /// A result of model project `model` with one watt into the engine bay.
    CHSEAResultData* Solve(int model)
    {
        CHSEAProject* project = m_doc.GetProject().GetModelProject(model);
        CHSEAModelData* hybrid = project->GetHSEAData();
        if (!hybrid)
            return nullptr;
        auto* result = new CHSEAResultData(hybrid, QStringLiteral("1W Engine bay %1").arg(model), project, nullptr);
        if (!result->SetUnitInputPower(QStringLiteral("Engine bay-")) || result->Update(hybrid, 0, 0, -1) != 1)
            return nullptr;
        return result;
    }

    revo_doc_test::DocTestEnvironment m_env{20000};
    revo_doc_test::TestHost m_host;
    CRevoDoc m_doc{&m_host};
    CHSEAResultData* m_result = nullptr;
};

#pragma once
// A generated grid of rooms imported as the base model and recalculated on a chosen number of
// threads, for the tests that hold the analytical update to the same bits on any number of them.
#include "ModelGenerator.h"

#include "element/CWorkerPool.h"
#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "modeldb/CModelData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

/// The same elements under the same names and classes, every function's values bit-equal.
inline void ExpectIdenticalTree(const CMElement& a, const CMElement& b, const QString& path)
{
    ASSERT_EQ(a.GetName(), b.GetName()) << path.toStdString();
    ASSERT_STREQ(a.GetRuntimeClass()->m_lpszClassName, b.GetRuntimeClass()->m_lpszClassName) << path.toStdString();
    if (const auto* ma = DynamicDowncast<CZoMatFunc>(&a)) {
        ASSERT_EQ(ma->GetValues(), static_cast<const CZoMatFunc&>(b).GetValues()) << path.toStdString();
    } else if (const auto* fa = DynamicDowncast<CZoFuncElement>(&a)) {
        ASSERT_EQ(fa->GetValues(), static_cast<const CZoFuncElement&>(b).GetValues()) << path.toStdString();
    }
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount()) << path.toStdString();
    for (int i = 0; i < a.GetChildCount(); ++i)
        ExpectIdenticalTree(*a.GetChild(i), *b.GetChild(i), path + QLatin1Char('/') + a.GetChild(i)->GetName());
}

/// `Context` is the test folder's element context (it lists the projects the elements see).
template <class Context>
class GridBuildFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CModelData model;
        // Some 40 plates each facing two rooms, with trim sets and junctions between them: many
        // more pairs, sets and junctions than threads.
        ASSERT_GT(ModelGenerator::BuildGridModel(model, 60), 50);
        m_file = m_dir.filePath(QStringLiteral("grid.xml"));
        ASSERT_TRUE(model.ExportFor206(m_file, QStringLiteral("test"), true));
        ASSERT_TRUE(ModelGenerator::WriteAseaText(model, m_dir.filePath(QStringLiteral("grid.dat")),
                                                  QStringLiteral("test"), QStringLiteral("01/01/2024 00:00"), nullptr));
    }
    void TearDown() override { CWorkerPool::SetMaxWorkers(0); }

    /// The base model imported and recalculated with at most `threads` threads (0: every core).
    std::unique_ptr<CHSEAProject> Build(int threads)
    {
        CWorkerPool::SetMaxWorkers(threads);
        auto project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {project.get()};
        CASEAModelData* data = project->ImportASEAData(m_file, nullptr, false, 1, 0, 0);
        EXPECT_NE(data, nullptr);
        if (!data)
            return nullptr;
        data->CreateCavityFaceFuncs();
        EXPECT_TRUE(data->Recalculate(true));
        return project;
    }

    Context m_context;
    QTemporaryDir m_dir;
    QString m_file;
};

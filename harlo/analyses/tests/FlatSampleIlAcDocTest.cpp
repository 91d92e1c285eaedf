// The flat-sample IL/Alpha document without windows: the case names of both models listed once
// (first model's order, then names only the second has), the chosen case's IL and Alpha as each
// model's curves (zeros where a model lacks the case), the layer rows of the copy text following
// whichever model has the longer stack, and nothing at all without flat samples.
#include "analyses/CFlatSampleIlAcDoc.h"
#include "analyses/CMakeL6Results.h"

#include "core/CFlatSampleData.h"

#include "L6Fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace L6Fixture;

namespace {

class FlatSampleIlAcDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Build(doc.project);
        dash[0] = Dash(doc.project, 1);
        dash[1] = Dash(doc.project, 2);
        bands = doc.project.GetFreqBands()->GetFreqCount();
    }
    /// A flat sample of "Felt" on the given side of the model's SYSTEM, with layers M1, M2, M3.
    CFlatSampleData* Sample(int slot, int group)
    {
        CMirelData* part = Part(dash[slot], group, QStringLiteral("12"), QStringLiteral("Felt"), 0.4);
        part->SetFlatSample(std::make_unique<CFlatSampleData>(QStringLiteral("12"), QStringLiteral("Felt"),
                                                              QStringLiteral("Dash"), QStringLiteral("M"),
                                                              QStringLiteral("Dash")));
        CFlatSampleData* data = part->GetFlatSample();
        for (const char* m : {"M1", "M2", "M3"}) {
            CFlatSampleData::CLayer layer;
            layer.materialNo = QLatin1String(m);
            layer.type = QStringLiteral("Fiber");
            layer.materialName1 = QStringLiteral("Felt ") + layer.materialNo;
            data->AddLayer(layer);
        }
        return data;
    }
    /// A case with these layers (2 mm each) whose IL is `il` in every band and Alpha a tenth of it.
    static void AddCase(CFlatSampleData& data, std::vector<int> layers, double il, int count)
    {
        CFlatSampleData::CCase* c = data.GetCase(data.AddCase(layers, std::vector<double>(layers.size(), 2.0)));
        c->il.assign(size_t(count), il);
        c->alpha.assign(size_t(count), il / 10.0);
    }

    QTemporaryDir m_dir;
    L6TestDocument doc{m_dir.filePath(QStringLiteral("design.hlo"))};
    CHarloSystem* dash[2] = {nullptr, nullptr};
    int bands = 0;
};

TEST_F(FlatSampleIlAcDocTest, CasesOfBothModelsFillTheCurvesAndTheCopyText)
{
    // Default: FS02 only (FS01 deleted); Mod, on the source side: FS01, FS02 and FS03.
    CFlatSampleData* first = Sample(0, CMakeL6Results::kTrimsTarget);
    AddCase(*first, {0}, 1.0, bands);
    AddCase(*first, {0, 2}, 5.0, bands);
    first->DeleteCase(0);
    CFlatSampleData* second = Sample(1, CMakeL6Results::kTrimsSource);
    for (double il : {2.0, 7.0, 9.0})
        AddCase(*second, {1, 0, 2}, il, bands);

    CFlatSampleIlAcDoc graph(&doc.project);
    graph.SetData(1, dash[0], 2, dash[1], 1);
    graph.OnDataStored();
    EXPECT_EQ(graph.GetCaseNames(), (QStringList{"FS02", "FS01", "FS03"}));
    EXPECT_EQ(graph.GetCaseName(), "FS02");
    graph.UpdateData();
    ASSERT_EQ(graph.GetIl(0).size(), bands);
    EXPECT_DOUBLE_EQ(graph.GetIl(0).front(), 5.0);
    EXPECT_DOUBLE_EQ(graph.GetIl(1).front(), 7.0);
    EXPECT_DOUBLE_EQ(graph.GetAlpha(1).back(), 0.7);
    EXPECT_EQ(graph.GetCurveNames(), (QStringList{"Default", "Mod"}));

    // A case the first model lacks: its curves are zeros, its layer cells empty, and the rows
    // follow the second model's stack.
    graph.SetCaseName(QStringLiteral("FS01"));
    graph.UpdateData();
    EXPECT_EQ(graph.GetIl(0), QList<double>(bands, 0.0));
    EXPECT_DOUBLE_EQ(graph.GetIl(1).front(), 2.0);
    const QStringList lines = graph.WriteText().split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"Dash", "Felt", "Flat Sample\tFS01",
                                            "\tDefault Materials\tType\tt [mm]\t\tMod Materials\tType\tt [mm]\t",
                                            "1\t\t\t\t\tFelt M2\tFiber\t2.00\t", "2\t\t\t\t\tFelt M1\tFiber\t2.00\t",
                                            "3\t\t\t\t\tFelt M3\tFiber\t2.00\t"}));
    EXPECT_EQ(lines[7], "IL[dB]\t\t\t\t\tAlpha");
    // The first band: no value of the first model, so no difference either.
    EXPECT_EQ(lines[9], "100\t\t2\t\t\t100\t\t0.2\t");

    // The longer stack decides the rows: FS02 has two layers in Default, three in Mod.
    graph.SetCaseName(QStringLiteral("FS02"));
    graph.UpdateData();
    EXPECT_EQ(graph.WriteText().split(QLatin1Char('\n')).mid(4, 3),
              (QStringList{"1\tFelt M1\tFiber\t2.00\t\tFelt M2\tFiber\t2.00\t",
                           "2\tFelt M3\tFiber\t2.00\t\tFelt M1\tFiber\t2.00\t", "3\t\t\t\t\tFelt M3\tFiber\t2.00\t"}));
}

TEST_F(FlatSampleIlAcDocTest, NoFlatSampleMeansNoCasesAndZeroCurves)
{
    Part(dash[0], CMakeL6Results::kTrimsTarget, QStringLiteral("12"), QStringLiteral("Felt"), 0.4);
    CFlatSampleIlAcDoc graph(&doc.project);
    graph.SetData(1, dash[0], 2, dash[1], 1);
    graph.OnDataStored();
    graph.UpdateData();
    EXPECT_TRUE(graph.GetCaseNames().isEmpty());
    EXPECT_TRUE(graph.GetCaseName().isEmpty());
    EXPECT_EQ(graph.GetIl(0), QList<double>(bands, 0.0));
    EXPECT_EQ(graph.GetAlpha(1), QList<double>(bands, 0.0));
    EXPECT_TRUE(graph.WriteText().contains(QStringLiteral("Flat Sample\t\n\tDefault Materials")));

    // A case whose layer index the sample lacks (a damaged file) names no material.
    CFlatSampleData* data = Sample(1, CMakeL6Results::kTrimsTarget);
    AddCase(*data, {7}, 3.0, 2);
    graph.OnDataStored();
    graph.UpdateData();
    EXPECT_EQ(graph.GetIl(1), (QList<double>{3.0, 3.0})) << "a case's values keep their count";
    EXPECT_TRUE(graph.WriteText().contains(QStringLiteral("\n1\t\t\t\t\t\t\t2.00\t\n")));
}

} // namespace

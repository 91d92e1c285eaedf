// The sample document kept in examples/ holds its matrices in the older every-entry layout. Read,
// its matrices are stored by coupling; saved and read again, every stored quantity is the same as
// the dense form read from the old file, the file is smaller, and one-watt solves of every model
// project and data set give the energies of dense solves of the same matrices.
#include "RevoDocTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"

#include "element/CMatrixSolver.h"
#include "element/CZoFuncElement.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>
#include <functional>

using namespace revo_doc_test;

namespace {

/// A function as plain numbers: its frequencies and, for a matrix, every entry of every point.
struct DenseForm {
    QString where;
    std::vector<double> freqs;
    std::vector<double> values;
};

DenseForm Dense(const CZoFuncElement& f, const QString& where)
{
    DenseForm d{where, {}, {}};
    for (int p = 0; p < f.GetDataCount(); ++p)
        d.freqs.push_back(f.DataIndex(p));
    if (const auto* m = DynamicDowncast<const CZoMatFunc>(&f)) {
        const size_t block = size_t(m->GetRowSubsystemCount()) * size_t(m->GetColSubsystemCount());
        d.values.resize(block * size_t(m->GetDataCount()));
        for (int p = 0; p < m->GetDataCount(); ++p)
            m->FillBand(p, d.values.data() + block * size_t(p));
    } else {
        d.values = f.GetValues();
    }
    return d;
}

/// Every function under the model projects, in tree order, named by its path.
std::vector<DenseForm> DenseForms(const CRevoProject& project)
{
    std::vector<DenseForm> forms;
    std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
        const QString here = path + QLatin1Char('/') + e->GetName();
        if (const auto* f = DynamicDowncast<const CZoFuncElement>(e))
            forms.push_back(Dense(*f, here));
        for (const CMElement* c : e->GetChildren())
            walk(c, here);
    };
    for (int i = 0; i < project.GetModelProjectCount(); ++i)
        walk(project.GetModelProject(i), QString());
    return forms;
}

/// Energies of one watt at `source` in every band, from dense blocks of the data set's matrix.
std::vector<double> DenseOneWatt(CSEAModelData* data, const QString& source)
{
    const CZoMatFunc* M = data->GetSourceEtaMatrix(source);
    const int n = M->GetRowSubsystemCount();
    const int bands = std::min(M->GetDataCount(), data->GetFreqCount());
    std::vector<double> blocks(size_t(bands) * size_t(n) * size_t(n));
    std::vector<double> freqs(static_cast<size_t>(bands));
    std::vector<double> rhs(size_t(bands) * size_t(n), 0.0);
    for (int b = 0; b < bands; ++b) {
        M->FillBand(b, blocks.data() + size_t(b) * size_t(n) * size_t(n));
        freqs[size_t(b)] = M->DataIndex(b) > 0.0 ? M->DataIndex(b) : data->GetFreq(b);
        rhs[size_t(b) * size_t(n) + size_t(M->GetColIndex(source))] = 1.0;
    }
    std::vector<double> x(rhs.size());
    CMatrixSolver solver;
    EXPECT_TRUE(solver.Solve(n, bands, 1, freqs.data(), blocks.data(), rhs.data(), x.data())) << solver.GetErrorText();
    return x;
}

} // namespace

TEST(CouplingStorageSampleTest, OlderDenseDocumentReadsSavesByCouplingAndSolvesAsTheDenseForm)
{
    DocTestEnvironment env(20000);
    const QString old = env.Path(QStringLiteral("old.revo"));
    // The sample car as documents were written before loss factors were stored by coupling.
    ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/revo/shell/tests/data/older-dense-sample-car.revo"), old));
    const QString saved = env.Path(QStringLiteral("saved.revo"));

    std::vector<DenseForm> before;
    {
        TestHost host;
        CRevoDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(old)) << doc.GetLastError().toStdString();
        before = DenseForms(doc.GetProject());
        ASSERT_TRUE(doc.DoSave(saved)) << doc.GetLastError().toStdString();
    }
    EXPECT_GE(before.size(), 10u);
    EXPECT_LT(QFileInfo(saved).size(), QFileInfo(old).size());

    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(saved)) << doc.GetLastError().toStdString();
    const std::vector<DenseForm> after = DenseForms(doc.GetProject());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].where, before[i].where);
        EXPECT_EQ(after[i].freqs, before[i].freqs) << before[i].where.toStdString();
        EXPECT_EQ(after[i].values, before[i].values) << before[i].where.toStdString();
    }

    // One watt at a plate, a cavity and the exterior, on the analytical and the hybrid data of
    // every model project, against dense solves of the very matrices the solver took.
    const QString sources[] = {QStringLiteral("Dash upper-F"), QStringLiteral("Engine bay-"),
                               QStringLiteral("Exterior front-")};
    int compared = 0;
    for (int i = 0; i < doc.GetProject().GetModelProjectCount(); ++i) {
        CHSEAProject* project = doc.GetProject().GetModelProject(i);
        for (CSEAModelData* data : {static_cast<CSEAModelData*>(project->GetASEAData()),
                                    static_cast<CSEAModelData*>(project->GetHSEAData())}) {
            ASSERT_NE(data, nullptr);
            for (const QString& source : sources) {
                ASSERT_GE(data->GetSubsystemTable().GetIndex(source), 0) << source.toStdString();
                auto* result = new CHSEAResultData(data, QStringLiteral("1W"), project, nullptr);
                ASSERT_TRUE(result->SetUnitInputPower(source));
                ASSERT_EQ(result->Update(data, 0, 0, -1), 1) << host.ui.messages.join(u'\n').toStdString();
                const std::vector<double> dense = DenseOneWatt(data, source);
                const CZoMatFunc* M = data->GetSourceEtaMatrix(source);
                const int n = M->GetRowSubsystemCount();
                for (int b = 0; b < result->GetFreqCount() && size_t(b + 1) * size_t(n) <= dense.size(); ++b) {
                    for (int s = 0; s < n; ++s) {
                        const double expected = dense[size_t(b) * size_t(n) + size_t(s)];
                        const double got = result->GetModalEnergyValue(M->GetColSubsystem(s), b);
                        ASSERT_NEAR(got, expected, 1e-12 * std::fabs(expected))
                            << i << " " << source.toStdString() << " band " << b << " " << s;
                        ++compared;
                    }
                }
                project->DeleteChild(result);
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

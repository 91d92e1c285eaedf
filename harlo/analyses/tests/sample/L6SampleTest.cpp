// The L6 results of the sample design project against real model-program processes: a SYSTEM's
// TL/IL/absorption analysis runs (one process per panel), and the L6 builder then lists its
// trim parts, whose IL/absorption curves, thickness classes and part figures the L6 documents
// show. Both slots take the same model, so the two curves agree and their difference is 0.
#include "analyses/CL6IlAcGraphDoc.h"
#include "analyses/CL6PartsInfoDoc.h"
#include "analyses/CL6TDistGraphDoc.h"
#include "analyses/CMakeL6Results.h"
#include "analyses/CMirelCalc.h"
#include "automation/CProjectManager.h"
#include "etl/CEtlCalcCommand.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "settings/CSettingsStore.h"

#include "AnalysesSampleProject.h"
#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {

class L6Sample : public AnalysesSampleProject {};

} // namespace

TEST_F(L6Sample, PartResultsOfOneSystemOnRealProcesses)
{
    CEtlCalcCommand::InstallHooks();
    CProjectManager(m_project.get(), this).ImportModelParts(1, true);
    CHarloModelData* model = m_project->GetModel(1);
    // The SYSTEM with the fewest trim parts that has any: the shortest run that makes L6 results.
    CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
    CHarloSystem* system = nullptr;
    for (int s = 0; s < group->GetSystemCount(); ++s) {
        CHarloSystem* candidate = group->GetSystem(s);
        const int n = candidate->GetEtlPartsList(0).GetSize();
        if (n > 0 && (!system || n < system->GetEtlPartsList(0).GetSize()))
            system = candidate;
    }
    ASSERT_TRUE(system);
    CMirelCalc calc(m_project.get());
    ASSERT_TRUE(calc.Setup(system, model));
    ASSERT_TRUE(calc.Run(1)) << m_shown.join(QLatin1Char('\n')).toStdString();

    // The part names the name mapping keeps (list 2): the results' parts must be in it.
    CMakeL6Results builder(m_project.get());
    builder.SetModel(0, 1, system);
    builder.SetModel(1, 1, system);
    QStringList a[2], b[2];
    builder.AddPartEtlFuncs(a, b, true);
    ASSERT_FALSE(a[0].isEmpty());
    CZoStringList* names = model->GetNameList(CMakeL6Results::kPartNames);
    for (const QString& n : a[0] + b[0])
        if (names->GetIndex(n) < 0)
            names->Add(n);
    const int n = builder.MakeOutputParts();
    ASSERT_GT(n, 0);
    const TAG_OUTPUTPART part = builder.GetOutputParts().front();
    EXPECT_EQ(part.index[0], part.index[1]);

    CL6IlAcGraphDoc il(m_project.get());
    il.SetData(1, system, 1, system, part.row);
    il.UpdateData();
    ASSERT_EQ(il.GetFreqs().size(), model->GetFreqCount());
    EXPECT_EQ(il.GetIl(0), il.GetIl(1));
    bool any = false;
    for (int j = 0; j < il.GetFreqs().size(); ++j) {
        any = any || il.GetIl(0)[j] != 0.0;
        EXPECT_GE(il.GetAlpha(0)[j], 0.0);
        EXPECT_LE(il.GetAlpha(0)[j], 1.0);
    }
    EXPECT_TRUE(any) << part.name.toStdString();

    // The thickness classes hold the part's area; the parts information its figures.
    CL6TDistGraphDoc tdist(m_project.get());
    tdist.SetData(1, system, 1, system, part.row);
    tdist.UpdateData();
    CMirelData* result = builder.GetPartResult(0, part.row);
    ASSERT_TRUE(result) << part.name.toStdString();
    double sum = 0.0;
    for (const TAG_TDISTVALUE& v : tdist.GetClasses(0))
        sum += v.area;
    double expected = 0.0;
    for (const TAG_TDISTVALUE& v : result->m_thickness)
        expected += v.thickness >= 0.0 ? v.area : 0.0;
    EXPECT_NEAR(sum, expected, 1e-9 * (1.0 + expected));

    CL6PartsInfoDoc info(m_project.get());
    info.SetData(1, system, 1, system, part.row);
    info.UpdateData();
    EXPECT_TRUE(info.GetPartValues(0).found);
    EXPECT_DOUBLE_EQ(info.GetPartValues(0).area, result->m_area);
    EXPECT_GT(info.GetPartValues(0).coverRatio, 0.0);
}

// Everything the commands, windows and imports of the program add to the sample document saves
// and opens again as it was: imported data sets, solved results with their tables, comparisons
// (of one result, of all results, of models), copies of model projects and the trim
// optimisation's results and limit models. A file that puts under a model project what the
// program never writes there is still refused.
#include "RevoDocTestSupport.h"

#include "shell/CComparisonBuilder.h"
#include "shell/CDlgShowData.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CTrimOptDocument.h"

#include "modify/CDlgSolve.h"
#include "modify/CTrimOpt.h"
#include "modify/ModifyStringIds.h"

#include "model/CDBFunc.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/RevoStringIds.h"

#include "element/CZoFunc.h"
#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace revo_doc_test;

namespace added_elements_test {

const QString kCabin = QStringLiteral("Cabin front-");

/// Every element below `e` by its path of names: class, type and, for band functions, the bands
/// and values. The work folder is a cache the data set remakes when it needs it.
void Describe(const CMElement* e, const QString& path, QMap<QString, QString>& out)
{
    QString text = QString::fromLatin1(e->GetRuntimeClass()->m_lpszClassName) + QStringLiteral(" [%1]").arg(e->GetID());
    if (const auto* f = dynamic_cast<const CZoFuncElement*>(e)) {
        text += QStringLiteral(" %1x%2:").arg(f->GetDataCount()).arg(f->GetValuesPerPoint());
        for (int b = 0; b < f->GetDataCount(); ++b)
            text += QStringLiteral(" %1").arg(f->DataIndex(b), 0, 'g', 17);
        for (double v : f->GetValues())
            text += QStringLiteral(" %1").arg(v, 0, 'g', 17);
    }
    out.insert(path, text);
    int n = 0;
    for (const CMElement* c : e->GetChildren())
        if (c->GetName() != RevoContext().LoadString(RevoStr::WorkFolder))
            Describe(c, path + QStringLiteral("/%1:%2").arg(n++).arg(c->GetName()), out);
}

QMap<QString, QString> DescribeDocument(CRevoDoc& doc)
{
    QMap<QString, QString> out;
    for (int i = 0; i < doc.GetProject().GetModelProjectCount(); ++i) {
        const CHSEAProject* p = doc.GetProject().GetModelProject(i);
        Describe(p, QStringLiteral("%1:%2").arg(i).arg(p->GetName()), out);
    }
    return out;
}

/// The element of class `cls` somewhere below `root`, null when none.
bool HoldsClass(const CMElement* root, const char* cls)
{
    if (QByteArray(root->GetRuntimeClass()->m_lpszClassName) == cls)
        return true;
    for (const CMElement* c : root->GetChildren())
        if (HoldsClass(c, cls))
            return true;
    return false;
}


TEST(RevoDocAddedElementsTest, EveryKindOfElementTheProgramAddsSavesAndOpensAgain)
{
    DocTestEnvironment env(20000);
    const QString path = env.Path(QStringLiteral("sample-car.revo"));
    ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/sample-car.revo"), path));
    const QString saved = env.Path(QStringLiteral("everything.revo"));

    QMap<QString, QString> before;
    {
        CRevoApp app;
        CRevoDoc* doc = app.OpenDocumentFile(path);
        ASSERT_TRUE(doc);
        CRevoProject& project = doc->GetProject();
        CHSEAProject* base = project.GetModelProject(0);
        ASSERT_TRUE(base && base->GetHSEAData());

        // Imported data: a data text and a data archive exported by the program.
        auto* imported = DynamicDowncast<CZoData>(
            base->ImportDataFile(SourceDir() + QStringLiteral("/examples/sample-car-input.txt"), false));
        ASSERT_NE(imported, nullptr);
        const QString archive = env.Path(QStringLiteral("input.dat"));
        ASSERT_EQ(base->ExportDataFile(archive, imported, true), 1);
        ASSERT_NE(base->ImportDataFile(archive, true), nullptr);

        // A solve with its SPL tables, as the Solve command makes them.
        CDlgSolve solve(0, true);
        solve.FillDataSetList();
        ASSERT_FALSE(solve.GetRows().empty());
        for (int r = 0; r < int(solve.GetRows().size()); ++r)
            solve.SetRowChecked(r, r == 0);
        solve.m_energyCheck = false;
        solve.m_spl = solve.m_splByPlate = solve.m_splBySource = true;
        solve.m_cavity = kCabin.chopped(1);
        ASSERT_TRUE(solve.SolveChecked());
        CMElementList results;
        base->Find(ElementType::ResultData, results, true);
        ASSERT_GT(results.GetSize(), 0);
        auto* result = DynamicDowncast<CHSEAResultData>(results[0]);
        ASSERT_NE(result, nullptr);

        // The result menu's tables.
        const QString plate = QStringLiteral("Dash upper-F");
        ASSERT_NE(result->GetVelocityLevelData(plate, 1), nullptr);
        ASSERT_NE(result->GetEnergyData(kCabin), nullptr);
        ASSERT_NE(result->GetEnergyRatioData(plate, kCabin), nullptr);
        ASSERT_NE(result->MakePowerContribution(kCabin, 1), nullptr);
        ASSERT_NE(result->MakeCavityPowerContribution(kCabin, 1), nullptr);
        ASSERT_NE(result->MakeInputContribution(kCabin, 1, -1), nullptr);
        ASSERT_NE(result->MakeDominantPaths(kCabin, 1, -1), nullptr);
        ASSERT_NE(base->MakeCavityACData(base->GetHSEAData(), kCabin.chopped(1), nullptr, false), nullptr);

        // "This result only" of a cavity, and its comparison with a result ("Compare with result").
        CDlgShowData own(&project, CDlgShowData::kSpl, result, kCabin);
        ASSERT_TRUE(own.OnOK(2, result->GetName()));
        ASSERT_NE(own.ResultFunction(), nullptr);

        // "All Results" of the SPL and of the energy: one comparison under the model project each,
        // made as the project window makes them.
        for (int command : {9300, 9000}) {
            CComparisonBuilder builder;
            CMultiDBFunc* all = builder.Build(base, command, kCabin, QString(), 0, [&](CMElement* e) -> CZoFuncElement* {
                auto* r = DynamicDowncast<CHSEAResultData>(e);
                if (!r)
                    return nullptr;
                if (command == 9000)
                    return r->GetEnergyData(kCabin);
                CDlgShowData dialog(&project, command, r, kCabin);
                return dialog.OnOK(0, QString()) ? DynamicDowncast<CZoFuncElement>(dialog.ResultFunction()) : nullptr;
            });
            ASSERT_NE(all, nullptr) << command;
            EXPECT_EQ(all->GetParent(), base) << command;
        }

        // A comparison of the models' total DLFs, kept in the modified model's hybrid data.
        ASSERT_NE(project.CompareTDlf(1, kCabin), nullptr);

        // The trim optimisation: its results and its two limit models.
        CASEAModelData* data = base->GetASEAData();
        auto* load = new CHSEAGeneralData(QStringLiteral("Engine 1W"), base, ElementType::InputPowerData,
                                          data->GetFreqDomainType(), data->GetStartFreq(), data->GetEndFreq());
        ASSERT_TRUE(load->CreateInputPowerFunc(QStringLiteral("Engine bay-"), 0));
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptSingleShell), QStringLiteral("1"));
        CRevoAppSettings::WriteText(ModifyText(ModifyStr::RegTrimOptShellName), plate);
        {
            CTrimOptDocument host(*doc);
            CTrimOpt opt(&host);
            CMElementList inputs;
            inputs.Add(load);
            opt.SetModelList(inputs);
            CZoSubsystemTable targets;
            targets.Add(kCabin);
            opt.SetTargetCavities(targets);
            opt.GetBandFlags()[size_t(data->GetOctaveManager().GetIndex(1000.0))] = 1;
            ASSERT_TRUE(opt.Run()) << qPrintable(opt.GetLastError());
        }

        // A copy of the base model with everything above.
        ASSERT_NE(doc->CopyModelProject(0, QStringLiteral("Copy of everything"), false), nullptr);

        // What the test means to cover is there.
        for (const char* cls : {"CMultiDBFunc", "CDBFunc", "CCavityDBFunc", "CHSEAPowerContribution",
                                "CCavPowerCont", "CInputContribution", "CHSEADominantPathData", "CTrimOptFunc",
                                "CZoUnfixVecFunc", "CZoFunc"})
            EXPECT_TRUE(HoldsClass(base, cls) || HoldsClass(project.GetModelProject(1), cls)) << cls;

        ASSERT_TRUE(doc->DoSave(saved)) << doc->GetLastError().toStdString();
        before = DescribeDocument(*doc);
        ASSERT_GT(before.size(), 100) << "the document holds what the test made";
    }

    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(saved)) << doc.GetLastError().toStdString();
    const QMap<QString, QString> after = DescribeDocument(doc);
    QStringList differences;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            differences << QStringLiteral("%1: %2").arg(it.key(), after.contains(it.key()) ? QStringLiteral("changed")
                                                                                        : QStringLiteral("missing"));
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            differences << QStringLiteral("%1: added").arg(it.key());
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    EXPECT_EQ(after.size(), before.size());
}

// A band function put straight under a model project is nothing the program writes there: the
// file is refused with the reason, and the document keeps nothing of it.
TEST(RevoDocAddedElementsTest, AFunctionPlantedUnderAModelProjectIsRefused)
{
    DocTestEnvironment env(20000);
    const QString path = env.Path(QStringLiteral("planted.revo"));
    {
        TestHost host;
        CRevoDoc doc(&host);
        CHSEAProject* base = doc.GetProject().AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
        ASSERT_NE(base, nullptr);
        new CZoFunc(QStringLiteral("Stray"), 3, base, ElementType::EnergyFunc);
        ASSERT_TRUE(doc.DoSave(path)) << doc.GetLastError().toStdString();
    }
    TestHost host;
    CRevoDoc doc(&host);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.GetLastError().contains(QStringLiteral("CZoFunc"))) << doc.GetLastError().toStdString();
    EXPECT_EQ(doc.GetProject().GetModelProjectCount(), 0);
}

} // namespace added_elements_test

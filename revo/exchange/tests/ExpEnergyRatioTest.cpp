// The experimental energy-ratio wizard against the SEA modeller's stand-in, on the two-cavity
// fixture with hybrid data: both CLFs of every pair of a subsystem with the chosen cavity are
// scaled by new / old energy ratio; a pair whose old ratio is 0 in some band is left alone and
// listed; a sibling without measured data fails the update and changes nothing.
#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CImportTexts.h"
#include "exchange/CPSheetSelectCavExpRes.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoVecFunc.h"

#include "FakeSiblings.h"
#include "ExchangeTestSupport.h"
#include "SeaTestPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the wizard sheet from choosing a cavity to updating the model, and compares the CLFs read
// before and after. The fixture loads and recalculates a model and puts it in the open document;
// Script then decides what the sibling process answers. A test reads its CLFs first, because the
// update writes into the same model, then calls OnWizardNext, CollectLpFlags and UpdateBaseModel
// in that order. What the user would have been shown is collected in m_context.ui, and the calls
// the sibling received in m_fakes.
const QString kCorvel = CDlgImportHSEAModel::kClassName;

using Context = COneProjectContext;

// Wraps the numbers as a one-key object, the form in which the script hands over an array of
// doubles: {1, 0} becomes {"R8": [1, 0]}.
QJsonObject Typed(const std::vector<double>& values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return QJsonObject{{QStringLiteral("R8"), a}};
}

class ExpEnergyRatioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.project = m_project.get();
        CASEAModelData* data = m_project->ImportASEAData(
            SeaSourceDir() + QStringLiteral("/revo/exchange/tests/data/two-cavity-vaone.xml"), nullptr, false, 0, 0, 1);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->Recalculate(true));
        data->UpdateConnectionInfo(); // as a document holds it
        // Built after the recalculation and the connection update, since the CLFs the tests
        // compare are read through this object.
        m_hybrid = new CHSEAModelData(data, m_project.get());
        m_bands = m_hybrid->GetFreqCount();
        // Script zeroes index 2 of a vector of this length, so a shorter frequency range must stop
        // the test here.
        ASSERT_GT(m_bands, 3);
    }

    /// Old ratios 1 (Parcel: 0 in band 2), new ratios 2 (Seat back: 1.05) after the recalculation.
    /// `recalc`, when given, is how the sibling answers the recalculation instead.
    void Script(bool withMeasuredData, const QJsonObject& recalc = QJsonObject())
    {
        // One value per band. Despite its name, threes holds 1.05, the new ratio of Seat back.
        std::vector<double> ones(size_t(m_bands), 1.0), twos(size_t(m_bands), 2.0), threes(size_t(m_bands), 1.05);
        std::vector<double> gap = ones;
        // A single zero band is enough: the first test expects Parcel to keep its CLFs in the
        // other bands as well.
        gap[2] = 0.0;
        // The two keys spell out a call's arguments joined by commas. A GetEnergyRatio call that
        // matches one gets that entry, any other call the general result.
        const QString parcel = QStringLiteral("Parcel,Cabin,-1,false,true");
        const QString seat = QStringLiteral("Seat back,Cabin,-1,false,true");
        // A string starting with @ names another object of this table, which gives the path app,
        // file, project, exp, before. A successful RecalcDaqData switches exp.Item from before to
        // after, so the same GetEnergyRatio call answers with old ratios until then and with new
        // ones from then on. Without measured data, ExpSEAData answers with an empty value.
        QJsonObject objects{
            {QStringLiteral("app"), QJsonObject{{QStringLiteral("OpenProjectFile"), QStringLiteral("@file")},
                                                {QStringLiteral("ProjectFile"), QStringLiteral("@file")}}},
            {QStringLiteral("file"), QJsonObject{{QStringLiteral("Project"), QStringLiteral("@project")},
                                                 {QStringLiteral("Close"), QJsonValue()}}},
            {QStringLiteral("project"),
             QJsonObject{{QStringLiteral("GetLocalPointCount"), 2},
                         {QStringLiteral("ExpSEAData"), withMeasuredData ? QJsonValue(QStringLiteral("@exp")) : QJsonValue()},
                         {QStringLiteral("RecalcDaqData"),
                          !recalc.isEmpty()
                              ? recalc
                              : QJsonObject{{QStringLiteral("result"), true},
                                            {QStringLiteral("set"), QJsonObject{{QStringLiteral("exp.Item"), QStringLiteral("@after")}}}}}}},
            {QStringLiteral("exp"), QJsonObject{{QStringLiteral("Count"), 1}, {QStringLiteral("Item"), QStringLiteral("@before")}}},
            {QStringLiteral("before"),
             QJsonObject{{QStringLiteral("GetEnergyRatio"),
                          QJsonObject{{QStringLiteral("result"), Typed(ones)},
                                      {QStringLiteral("byArgs"), QJsonObject{{parcel, Typed(gap)}}}}}}},
            {QStringLiteral("after"),
             QJsonObject{{QStringLiteral("GetEnergyRatio"),
                          QJsonObject{{QStringLiteral("result"), Typed(twos)},
                                      {QStringLiteral("byArgs"), QJsonObject{{seat, Typed(threes)}}}}}}},
        };
        m_fakes.Script(kCorvel, QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson());
        // Drops what was logged so far, so that a test's look at the calls covers only its own
        // script.
        m_fakes.ClearLog(kCorvel);
    }

    // Returns a copy of the CLF spectrum in one direction, which a later update cannot alter. A
    // pair that cannot be read is reported and the test goes on, so its values then mean nothing.
    std::vector<double> Clf(const QString& from, const QString& to)
    {
        std::vector<double> out(size_t(m_bands), 0.0);
        EXPECT_TRUE(m_hybrid->ExtractClf(from, to, out.data(), m_bands)) << from.toStdString() << "->" << to.toStdString();
        return out;
    }

    CFakeSiblings m_fakes;
    // Members are destroyed in reverse order, so the project goes while this context and the fakes
    // still exist.
    Context m_context;
    std::unique_ptr<CHSEAProject> m_project;
    CHSEAModelData* m_hybrid = nullptr;
    int m_bands = 0;
};

TEST_F(ExpEnergyRatioTest, BothClfsOfEveryPairTakeTheRatioOfNewToOldEnergyRatio)
{
    Script(true);
    const QString seatF = QStringLiteral("Seat back-F"), parcelF = QStringLiteral("Parcel-F"), cabin = QStringLiteral("Cabin-");
    // Both directions are read for each pair, since the update has to scale the two alike.
    const std::vector<double> seatIn = Clf(seatF, cabin), seatOut = Clf(cabin, seatF);
    const std::vector<double> parcelIn = Clf(parcelF, cabin), parcelOut = Clf(cabin, parcelF);
    {
        // The inner block ends the sheet's life before the processes are checked at the end of the
        // test.
        CPSheetSelectCavExpRes sheet(m_project.get());
        EXPECT_TRUE(sheet.FillCavityList().contains(QStringLiteral("Cabin")));
        // The project page stays until a cavity and a project are chosen.
        EXPECT_FALSE(sheet.OnWizardNext());
        sheet.m_cavityName = QStringLiteral("Cabin");
        EXPECT_FALSE(sheet.OnWizardNext());
        // One message for each refused step: first no cavity, then a cavity but no project path.
        ASSERT_EQ(m_context.ui.messages.size(), 2);
        m_context.ui.messages.clear();
        sheet.m_path = QStringLiteral("/data/car.cvl");
        ASSERT_TRUE(sheet.OnWizardNext());
        ASSERT_TRUE(sheet.HasProject());
        EXPECT_EQ(sheet.FillLocalPoints(), (QStringList{QStringLiteral("LP #1"), QStringLiteral("LP #2")}));
        // Keeps the first local point and drops the second, which is the VAR[1,0] expected in the
        // call log below.
        sheet.CollectLpFlags({true, false});

        ASSERT_TRUE(sheet.UpdateBaseModel()) << qPrintable(m_context.ui.messages.join(QLatin1Char('\n')));
        // Parcel is in the update table although its CLFs stay; that it was skipped shows only in
        // the not-updated list.
        EXPECT_TRUE(sheet.GetUpdateTable().GetIndex(QStringLiteral("Parcel")) >= 0);
        ASSERT_TRUE(sheet.GetUpdateTable().GetIndex(QStringLiteral("Seat back")) >= 0);
        EXPECT_EQ(sheet.GetNotUpdated(), QStringLiteral("Parcel-F<->Cabin-\n"));
        ASSERT_FALSE(m_context.ui.messages.isEmpty());
        EXPECT_EQ(m_context.ui.messages.last(), QStringLiteral("[Not Updated]\nParcel-F<->Cabin-\n"));
    }
    const std::vector<double> seatIn2 = Clf(seatF, cabin), seatOut2 = Clf(cabin, seatF);
    const std::vector<double> parcelIn2 = Clf(parcelF, cabin), parcelOut2 = Clf(cabin, parcelF);
    // Seat back goes from ratio 1 to 1.05, so a CLF of 0.002 must become 0.0021. The tolerance is
    // relative to the old value, and for an old value of 0 it demands an exact 0.
    for (int b = 0; b < m_bands; ++b) {
        SCOPED_TRACE(b);
        EXPECT_NEAR(seatIn2[size_t(b)], 1.05 * seatIn[size_t(b)], 1e-12 * seatIn[size_t(b)]);
        EXPECT_NEAR(seatOut2[size_t(b)], 1.05 * seatOut[size_t(b)], 1e-12 * seatOut[size_t(b)]);
        EXPECT_DOUBLE_EQ(parcelIn2[size_t(b)], parcelIn[size_t(b)]);
        EXPECT_DOUBLE_EQ(parcelOut2[size_t(b)], parcelOut[size_t(b)]);
    }
    // The kept local points travel as an array of flags, once per subsystem.
    EXPECT_TRUE(m_fakes.Calls(kCorvel).contains(
        QStringLiteral("project.RecalcDaqData(BSTR:Cabin,VAR[1,0],BSTR:Seat back,BSTR:Cabin)")))
        << qPrintable(m_fakes.Calls(kCorvel).join(QLatin1Char('\n')));
    for (pid_t pid : m_fakes.Pids(kCorvel))
        EXPECT_TRUE(CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); }, 10000));
}

TEST_F(ExpEnergyRatioTest, WithoutMeasuredDataTheUpdateFailsAndChangesNothing)
{
    // With ExpSEAData empty the project still opens, so OnWizardNext succeeds and the failure
    // falls to UpdateBaseModel.
    Script(false);
    const std::vector<double> before = Clf(QStringLiteral("Seat back-F"), QStringLiteral("Cabin-"));
    CPSheetSelectCavExpRes sheet(m_project.get());
    sheet.m_cavityName = QStringLiteral("Cabin");
    sheet.m_path = QStringLiteral("/data/car.cvl");
    ASSERT_TRUE(sheet.OnWizardNext());
    sheet.CollectLpFlags({true, true});
    EXPECT_FALSE(sheet.UpdateBaseModel());
    ASSERT_FALSE(m_context.ui.messages.isEmpty());
    EXPECT_EQ(m_context.ui.messages.last(), QStringLiteral("Failed to update the base HSEA model."));
    // Compares the whole spectrum exactly, without a tolerance, because nothing may have been
    // written.
    EXPECT_EQ(Clf(QStringLiteral("Seat back-F"), QStringLiteral("Cabin-")), before);
    // The failure has to come before the sibling is asked to recalculate.
    for (const QString& call : m_fakes.Calls(kCorvel))
        EXPECT_FALSE(call.startsWith(QLatin1String("project.RecalcDaqData")));
}

TEST_F(ExpEnergyRatioTest, AFailedRecalculationShowsTheSiblingsOwnErrorText)
{
    // The sibling's error comes back in its sixth argument, by reference; without one our text stands.
    struct Case {
        QJsonValue error;
        QString shown;
    } cases[] = {{QStringLiteral("DAQ channel 3 holds no data"), QStringLiteral("DAQ channel 3 holds no data")},
                 {QJsonValue(), ImportText(ImportStr::MsgRecalcFailed)}};
    // Read once for both rounds, as neither of them may change the model.
    const std::vector<double> before = Clf(QStringLiteral("Seat back-F"), QStringLiteral("Cabin-"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QJsonObject recalc{{QStringLiteral("result"), false}};
        // The keys count the arguments from zero, so "5" is the sixth. The text under "4" is a
        // decoy that must not be shown. With a null error the reply has no out entry.
        if (!c.error.isNull())
            recalc.insert(QStringLiteral("out"), QJsonObject{{QStringLiteral("4"), QStringLiteral("note")},
                                                             {QStringLiteral("5"), c.error}});
        Script(true, recalc);
        m_context.ui.messages.clear();
        CPSheetSelectCavExpRes sheet(m_project.get());
        sheet.m_cavityName = QStringLiteral("Cabin");
        sheet.m_path = QStringLiteral("/data/car.cvl");
        ASSERT_TRUE(sheet.OnWizardNext());
        sheet.CollectLpFlags({true, true});
        EXPECT_FALSE(sheet.UpdateBaseModel());
        // The reason comes first and the general failure second, so exactly two messages are
        // expected.
        ASSERT_EQ(m_context.ui.messages.size(), 2) << qPrintable(m_context.ui.messages.join(QLatin1Char('\n')));
        EXPECT_EQ(m_context.ui.messages[0], c.shown);
        EXPECT_EQ(m_context.ui.messages[1], QStringLiteral("Failed to update the base HSEA model."));
        EXPECT_EQ(Clf(QStringLiteral("Seat back-F"), QStringLiteral("Cabin-")), before);
    }
}

} // namespace

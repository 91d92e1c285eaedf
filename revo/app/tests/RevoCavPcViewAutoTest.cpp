// The cavity power-contribution viewer inside this process: its views' shares, and a whole
// solve-open-read-close sequence that must leave no viewer, no exported object and (under the
// leak checker) no memory behind.
#include "RevoInProcessFixture.h"

#include "automation/AppProxy.h"
#include "views/CCavPcView.h"
#include "shell/CRevoApp.h"
#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "views/CBandContView.h"
#include "views/CCavIcView.h"
#include "views/CCavPcPartView.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "automation/CRevoViewerRegistry.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "automation/COleException.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include <QCoreApplication>
#include <functional>
#include <QTemporaryDir>

#include "model/CModelProtection.h"

#include <gtest/gtest.h>

namespace {

const QString kCavPcCabin = QStringLiteral("Cabin front");

class RevoCavPcViewAutoTest : public RevoInProcessFixture {
protected:
    void SetUp() override
    {
        RevoInProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_result = Path(Call(m_model, "Solve", DISPATCH_METHOD, {QStringLiteral("P1"), 1}));
        ASSERT_FALSE(m_result.isEmpty());
    }

    CHSEAResultData* ResultElement()
    {
        return dynamic_cast<CHSEAResultData*>(Base()->FindOne(QStringLiteral("ASEA Result [P1]")));
    }

    QString m_result;
};

TEST_F(RevoCavPcViewAutoTest, PercentViewsShareOutAHundredAndTheGetMembersIgnoreTheView)
{
    CHSEAResultData* result = ResultElement();
    ASSERT_TRUE(result);
    CCavPcView view(result, kCavPcCabin + QLatin1Char('-'));
    ASSERT_TRUE(view.GetCavPowerCont());
    ASSERT_GT(view.GetRowTable().GetCount(), 0);
    const std::unique_ptr<CZoVecFunc> before = view.MakeTransmissionPowerData();
    ASSERT_TRUE(before);

    for (int v : {CCavPcView::kContribution, CCavPcView::kEachPart, CCavPcView::kTrimAbsorption}) {
        view.SetView(v);
        const CZoVecFunc* data = view.GetCurrentData();
        ASSERT_TRUE(data) << v;
        ASSERT_EQ(data->GetSubsystemCount(), view.GetRowTable().GetCount());
        for (int b = 0; b < data->GetDataCount(); ++b) {
            double sum = 0.0;
            for (int r = 0; r < data->GetSubsystemCount(); ++r)
                sum += data->DataValue(b, r);
            // A band with nothing to share shows nothing.
            if (sum != 0.0)
                EXPECT_NEAR(sum, 100.0, 1e-9) << "view " << v << " band " << b;
        }
    }
    // The clipboard text of the absorbed-power view: a header, the column line, a line per band.
    const QStringList lines = view.WriteCurrentData().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), view.GetCurrentData()->GetDataCount() + 2);
    EXPECT_EQ(lines[0], QStringLiteral("Absorbed Power [Cabin front-] [%]"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Freq.[Hz]\t")));
    EXPECT_EQ(lines[2].count(QLatin1Char('\t')), lines[1].count(QLatin1Char('\t')));

    view.SetWeighting(1);
    view.SetView(CCavPcView::kSpl);
    ASSERT_TRUE(view.GetCurrentOAData());
    const std::unique_ptr<CZoVecFunc> after = view.MakeTransmissionPowerData();
    EXPECT_EQ(after->GetValues(), before->GetValues());
}

TEST_F(RevoCavPcViewAutoTest, SolveShowReadAndCloseLeaveNothingBehind)
{
    const int exported = m_server.ExportedObjectCount();
    const QString viewer = Path(Call(m_result, "ShowOutputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(0)}));
    ASSERT_FALSE(viewer.isEmpty());
    // A second opening for the same result closes the first.
    const QString second = Path(Call(m_result, "ShowOutputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(0)}));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_THROW(Call(viewer, "SwitchToFlatView", DISPATCH_METHOD), COleException);

    Call(second, "SwitchToEachPartContributionView", DISPATCH_METHOD);
    const QString transmission = Path(Call(second, "GetTransmissionPowerData", DISPATCH_METHOD));
    Call(second, "SwitchToTrimAbsorptionView", DISPATCH_METHOD);
    const QString absorption = Path(Call(second, "GetAbsorptionPowerData", DISPATCH_METHOD));
    const QString coefficients = Path(Call(second, "GetAbsorptionCoefficientData", DISPATCH_METHOD));
    const QString current = Path(Call(second, "CurrentData", DISPATCH_PROPERTYGET));
    for (const QString& f : {transmission, absorption, coefficients, current})
        ASSERT_FALSE(f.isEmpty());
    EXPECT_GT(Call(transmission, "GetSubsystemCount", DISPATCH_METHOD).toInt(), 0);
    // Without windows there is no clipboard: the copy raises "not available", never a quiet false.
    EXPECT_THROW(Call(second, "CopyCurrentData", DISPATCH_METHOD), COleDispatchException);
    // With the windows' clipboard the text of the current view goes to it; a refused copy is false.
    QString copied;
    CRevoViewerRegistry::SetClipboardWriter([&copied](const QString& text) {
        copied = text;
        return true;
    });
    EXPECT_TRUE(Call(second, "CopyCurrentData", DISPATCH_METHOD).toBool());
    EXPECT_EQ(copied, CRevoCavPcViewAuto::Find(ResultElement())->View().WriteCurrentData());
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Absorbed Power [")));
    CRevoViewerRegistry::SetClipboardWriter([](const QString&) { return false; });
    EXPECT_FALSE(Call(second, "CopyCurrentData", DISPATCH_METHOD).toBool());
    // A locked model's results stay in the program: the copy raises the locked model's error.
    copied.clear();
    CRevoViewerRegistry::SetClipboardWriter([&copied](const QString& text) {
        copied = text;
        return true;
    });
    ASSERT_EQ(Base()->GetPanelProtection()->SetLock(1, QStringLiteral("pw")), 0);
    EXPECT_THROW(Call(second, "CopyCurrentData", DISPATCH_METHOD), COleDispatchException);
    EXPECT_TRUE(copied.isEmpty());
    Base()->GetPanelProtection()->Unlock(0);
    CRevoViewerRegistry::SetClipboardWriter({});

    Call(second, "CloseWindow", DISPATCH_METHOD);
    // The close is posted: the viewer still answers until the event is handled.
    EXPECT_TRUE(CRevoCavPcViewAuto::Find(ResultElement()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(CRevoCavPcViewAuto::Find(ResultElement()));
    EXPECT_THROW(Call(second, "SwitchToFlatView", DISPATCH_METHOD), COleException);
    // The functions belong to the client and outlive the viewer until released.
    EXPECT_GT(Call(absorption, "GetDataCount", DISPATCH_METHOD).toInt(), 0);
    for (const QString& f : {transmission, absorption, coefficients, current})
        m_server.Release(f, kClient);
    EXPECT_EQ(m_server.ExportedObjectCount(), exported);

    // Through the model project: the result's viewer again. One open when its result is
    // deleted goes with it.
    const QString third = Path(Call(m_model, "ShowOutputContributionWindow", DISPATCH_METHOD,
                                    {QStringLiteral("P1"), kCavPcCabin, short(0), short(1)}));
    ASSERT_FALSE(third.isEmpty());
    EXPECT_EQ(CRevoCavPcViewAuto::Find(ResultElement()), m_server.ObjectAt(third));
    EXPECT_TRUE(Call(m_model, "DeleteItems", DISPATCH_METHOD, {QStringLiteral("ASEA Result [P1]")}).toBool());
    EXPECT_THROW(Call(third, "SwitchToFlatView", DISPATCH_METHOD), COleException);
}

TEST_F(RevoCavPcViewAutoTest, ViewerOfAResultOutsideTheProjectShowsItsTablesAndGoesWithIt)
{
    // A one-watt result stands in no model project; it finds the data set it was solved on, so
    // its cavity tables are made as for any result.
    const QString oneWatt = Path(Call(m_model, "SolveBy1W", DISPATCH_METHOD, {QStringLiteral("Engine bay"), short(1)}));
    ASSERT_FALSE(oneWatt.isEmpty());
    const QString viewer = Path(Call(oneWatt, "ShowOutputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(0)}));
    ASSERT_FALSE(viewer.isEmpty());
    Call(viewer, "SwitchToTrimAbsorptionView", DISPATCH_METHOD);
    for (const char* member : {"GetTransmissionPowerData", "GetAbsorptionPowerData"})
        EXPECT_FALSE(Path(Call(viewer, member, DISPATCH_METHOD)).isEmpty()) << member;
    EXPECT_FALSE(Path(Call(viewer, "CurrentData", DISPATCH_PROPERTYGET)).isEmpty());
    // The result belongs to the client: letting it go closes its viewer.
    m_server.Release(oneWatt, kClient);
    EXPECT_THROW(Call(viewer, "SwitchToFlatView", DISPATCH_METHOD), COleException);
}

} // namespace

/// The code of the dispatch error a call raises; 0 when it raised none.
int ErrorCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return e.m_wCode;
    }
    return 0;
}

TEST_F(RevoCavPcViewAutoTest, EveryViewerKindIsALiveObjectOverTheViewersData)
{
    CHSEAResultData* result = ResultElement();
    ASSERT_TRUE(result);
    const QString pc = Path(Call(m_result, "ShowOutputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(1)}));
    const QString part = Path(Call(m_model, "ShowOutputContributionWindow", DISPATCH_METHOD,
                                   {QStringLiteral("P1"), kCavPcCabin, short(2), short(1)}));
    const QString cavIc = Path(Call(m_result, "ShowInputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(0)}));
    const QString ic = Path(Call(m_result, "ShowInputContributionWindow", DISPATCH_METHOD, {kCavPcCabin, short(1)}));
    for (const QString& v : {pc, part, cavIc, ic})
        ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(m_server.ObjectAt(pc), CRevoPcViewAuto::Find(result));
    EXPECT_EQ(m_server.ObjectAt(part), CRevoCavPcPartViewAuto::Find(result));
    EXPECT_EQ(m_server.ObjectAt(cavIc), CRevoCavIcViewAuto::Find(result));
    EXPECT_EQ(m_server.ObjectAt(ic), CRevoIcViewAuto::Find(result));

    // At one band: the band index is checked, and the values are the viewer's in the mode set.
    const int bands = Call(pc, "FreqCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_GT(bands, 2);
    EXPECT_EQ(ErrorCode([&] { Call(pc, "SetFreqIndex", DISPATCH_METHOD, {bands}); }), 3);
    Call(pc, "SetFreqIndex", DISPATCH_METHOD, {2});
    Call(pc, "SwitchToEachPartContributionView", DISPATCH_METHOD);
    Call(pc, "SwitchToDecibelView", DISPATCH_METHOD);
    const CBandContView& band = CRevoPcViewAuto::Find(result)->View();
    EXPECT_EQ(band.GetBand(), 2);
    const int n = Call(pc, "SubsystemCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_EQ(n, int(band.GetValues().size()));
    ASSERT_GT(n, 0);
    EXPECT_EQ(Call(pc, "CurrentValue", DISPATCH_PROPERTYGET, {0}).toDouble(), band.GetValues()[0]);
    EXPECT_EQ(Call(pc, "Subsystem", DISPATCH_PROPERTYGET, {0}).toString(), band.GetNames()[0]);
    EXPECT_EQ(ErrorCode([&] { Call(pc, "Subsystem", DISPATCH_PROPERTYGET, {n}); }), 3);
    EXPECT_GT(Call(ic, "SubsystemCount", DISPATCH_PROPERTYGET).toInt(), 0);

    // The cavity viewers: the current data copied out equal what the viewer shows.
    Call(part, "SwitchToTrimAbsorptionView", DISPATCH_METHOD);
    EXPECT_EQ(CRevoCavPcPartViewAuto::Find(result)->View().GetView(), CCavPcPartView::kAbsorption);
    Call(cavIc, "SwitchToContributionView", DISPATCH_METHOD);
    Call(cavIc, "SwitchToAWeightView", DISPATCH_METHOD);
    const CCavIcView& icView = CRevoCavIcViewAuto::Find(result)->View();
    EXPECT_EQ(icView.GetWeighting(), 1);
    const QString current = Path(Call(cavIc, "CurrentData", DISPATCH_PROPERTYGET));
    ASSERT_FALSE(current.isEmpty());
    const auto* copy = dynamic_cast<CRevoElementAuto*>(m_server.ObjectAt(current));
    ASSERT_TRUE(copy);
    const auto* data = dynamic_cast<const CZoVecFunc*>(copy->Element());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetValues(), icView.GetCurrentData()->GetValues());
    EXPECT_THROW(Call(part, "CurrentOAData", DISPATCH_PROPERTYGET), COleException);
    m_server.Release(current, kClient);

    // Deleting the result closes every kind.
    EXPECT_TRUE(Call(m_model, "DeleteItems", DISPATCH_METHOD, {QStringLiteral("ASEA Result [P1]")}).toBool());
    EXPECT_THROW(Call(pc, "SwitchToPercentView", DISPATCH_METHOD), COleException);
    EXPECT_THROW(Call(ic, "SwitchToPercentView", DISPATCH_METHOD), COleException);
    EXPECT_THROW(Call(cavIc, "SwitchToFlatView", DISPATCH_METHOD), COleException);
    EXPECT_THROW(Call(part, "CloseWindow", DISPATCH_METHOD), COleException);
}

// The calculators behind the model projects' and hybrid data's automation members, called the way
// the wire calls them on the sample document: plate and leak TLs from the hybrid model and in
// the two-room template, the absorption of a plate, and the loss-factor matrix check with its
// report.
#include "automation/AppProxy.h"
#include "RevoTestDocument.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "automation/COleException.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kCalcClient = QStringLiteral("c1");
const QString kDash = QStringLiteral("Dash upper");
const QString kCalcCabin = QStringLiteral("Cabin front");
const QString kEngineBay = QStringLiteral("Engine bay");
constexpr double kNoValue = -307.0;

class RevoCalculatorsAutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RevoTestDocument::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        const QString source = qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT))
            + QStringLiteral("/examples/sample-car.revo");
        m_path = m_dir.filePath(QStringLiteral("sample-car.revo"));
        ASSERT_TRUE(QFile::copy(source, m_path));
        m_appPath = m_server.Export(&m_proxy, QString());
        ASSERT_TRUE(Call(m_appPath, "OpenProjectFile", DISPATCH_METHOD, {m_path}).toBool());
        m_docPath = m_server.Export(GetDocumentAuto(m_app), kCalcClient);
        m_model = Path(Call(m_docPath, "ModelProject", DISPATCH_PROPERTYGET, {0}));
        ASSERT_FALSE(m_model.isEmpty());
    }

    QVariant Call(const QString& path, const char* member, int flags, const QVariantList& args = {})
    {
        return m_server.Invoke(path, kCalcClient, QString::fromLatin1(member), flags, args);
    }
    QVariant Method(const QString& path, const char* member, const QVariantList& args = {})
    {
        return Call(path, member, DISPATCH_METHOD, args);
    }
    static QString Path(const QVariant& v) { return v.value<CAutoObjectRef>().path; }
    CHSEAProject* Base() { return GetDocumentAuto(m_app)->GetDocument()->GetProject().GetModelProject(0); }
    /// The band values of a returned function object.
    QList<double> Values(const QVariant& object)
    {
        const QString path = Path(object);
        EXPECT_FALSE(path.isEmpty());
        return path.isEmpty() ? QList<double>() : Call(path, "GetValueArray", DISPATCH_METHOD).value<QList<double>>();
    }

    QTemporaryDir m_dir;
    QString m_path;
    CRevoApp m_app;
    AppProxy m_proxy{&m_app};
    CAutoServer m_server;
    QString m_appPath;
    QString m_docPath;
    QString m_model;
};

/// Every band holds a TL: finite, above 0 dB and below 120 dB.
void ExpectSpectrum(const QList<double>& tl, const char* what)
{
    ASSERT_FALSE(tl.isEmpty()) << what;
    for (int b = 0; b < tl.size(); ++b) {
        EXPECT_TRUE(std::isfinite(tl[b])) << what << " band " << b;
        EXPECT_GT(tl[b], 0.0) << what << " band " << b;
        EXPECT_LT(tl[b], 120.0) << what << " band " << b;
    }
}

} // namespace

TEST_F(RevoCalculatorsAutoTest, PlateAndLeakTransmissionLossesAreComputed)
{
    // From the hybrid model (kind 0) and in the two-room template (kind 1); the whole panel
    // (tlKind 0) transmits at least as much as the plate without its leak (1).
    for (short kind : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const QList<double> plate = Values(Method(m_model, "GetPlateTLData", {kDash, kCalcCabin, kind, short(1)}));
        ExpectSpectrum(plate, "plate");
        const QList<double> whole = Values(Method(m_model, "GetPlateTLData", {kDash, kCalcCabin, kind, short(0)}));
        ExpectSpectrum(whole, "whole panel");
        const QList<double> leak = Values(Method(m_model, "GetPlateTLData", {kDash, kCalcCabin, kind, short(2)}));
        ExpectSpectrum(leak, "leaks only");
        ASSERT_EQ(whole.size(), plate.size());
        for (int b = 0; b < plate.size(); ++b) {
            EXPECT_LE(whole[b], plate[b] + 1e-9) << b;
            EXPECT_NEAR(std::pow(10.0, -whole[b] / 10.0),
                        std::pow(10.0, -plate[b] / 10.0) + std::pow(10.0, -leak[b] / 10.0),
                        1e-9 * std::pow(10.0, -whole[b] / 10.0)) << b;
        }
        const QList<double> one = Values(Method(m_model, "GetLeakTLData",
                                                {kDash, kCalcCabin, QStringLiteral("Steering column pass-through"), kind}));
        ExpectSpectrum(one, "one leak");
        // The plate's TL rises with frequency below coincidence, as a mass law does.
        EXPECT_GT(plate[plate.size() / 2], plate[0] + 6.0);
    }
    // Looking from the other side gives a TL too.
    ExpectSpectrum(Values(Method(m_model, "GetPlateTLData", {kDash, kEngineBay, short(1), short(1)})), "engine bay");
    // Kinds other than 0 and 1 are not supported; a plate that does not face the cavity gives
    // nothing.
    EXPECT_THROW(Method(m_model, "GetPlateTLData", {kDash, kCalcCabin, short(2), short(1)}), COleException);
    EXPECT_THROW(Method(m_model, "GetLeakTLData", {kDash, kCalcCabin, QStringLiteral("x"), short(3)}), COleException);
    EXPECT_TRUE(Path(Method(m_model, "GetPlateTLData", {QStringLiteral("Roof front"), kEngineBay, short(1), short(1)})).isEmpty());
}

TEST_F(RevoCalculatorsAutoTest, BarePlatesFollowTheFieldMassLawBelowHalfTheirCriticalFrequency)
{
    // The hood faces the small, reverberant engine bay; the TL is still the plate's own.
    auto fieldMassLaw = [](double m, double f) {
        // Field incidence up to 78 degrees, integrated here.
        const double thMax = 78.0 * M_PI / 180.0;
        double num = 0.0, den = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const double th = (i + 0.5) * thMax / 20000;
            const double x = 2.0 * M_PI * f * m * std::cos(th) / (2.0 * 1.21 * 343.0);
            num += std::sin(th) * std::cos(th) / (1.0 + x * x);
            den += std::sin(th) * std::cos(th);
        }
        return -10.0 * std::log10(num / den);
    };
    struct Plate {
        const char* name;
        const QString& cavity;
        double mass;     ///< kg/m2
        double critical; ///< Hz: c^2 / (2 pi) sqrt(m / D)
    };
    const auto critical = [](double rho, double E, double nu, double h) {
        const double D = E * h * h * h / (12.0 * (1.0 - nu * nu));
        return 343.0 * 343.0 / (2.0 * M_PI) * std::sqrt(rho * h / D);
    };
    const Plate plates[] = {{"Hood", kEngineBay, 2700 * 0.001, critical(2700, 7e10, 0.33, 0.001)},
                            {"Undertray", kEngineBay, 7850 * 0.0008, critical(7850, 2.1e11, 0.3, 0.0008)}};
    const double centres[] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
                              2500, 3150, 4000, 5000, 6300, 8000};
    for (const Plate& p : plates) {
        SCOPED_TRACE(p.name);
        const QList<double> tl =
            Values(Method(m_model, "GetPlateTLData", {QString::fromLatin1(p.name), p.cavity, short(0), short(1)}));
        ASSERT_EQ(tl.size(), int(std::size(centres)));
        for (int b = 0; b < tl.size() && centres[b] <= p.critical / 2.0; ++b)
            EXPECT_NEAR(tl[b], fieldMassLaw(p.mass, centres[b]), 0.3) << centres[b] << " Hz";
    }
}

TEST_F(RevoCalculatorsAutoTest, PlateAbsorptionIsComputed)
{
    // The tunnel's carpet (felt on top) absorbs at high frequencies; its bare underside hardly.
    const QString tunnel = QStringLiteral("Tunnel");
    const QList<double> alpha = Values(Method(m_model, "GetPlateACData", {tunnel, kCalcCabin, short(1)}));
    ASSERT_FALSE(alpha.isEmpty());
    for (double a : alpha) {
        EXPECT_GE(a, 0.0);
        EXPECT_LE(a, 1.0);
    }
    EXPECT_GT(alpha.back(), 0.3);
    const QList<double> bare = Values(Method(m_model, "GetPlateACData", {tunnel, QStringLiteral("Underbody"), short(1)}));
    ASSERT_EQ(bare.size(), alpha.size());
    EXPECT_LT(bare.back(), 0.1 * alpha.back());
    EXPECT_THROW(Method(m_model, "GetPlateACData", {kDash, kCalcCabin, short(0)}), COleException);
}

// The check of the hybrid loss-factor matrix: a sound matrix is left as it was and reports
// nothing; a pair whose one CLF was made far too large (reciprocity broken, the source's CLFs now
// above its total DLF) is corrected and reported.
TEST_F(RevoCalculatorsAutoTest, CorrectEtaMatrix2CorrectsABrokenPairAndLeavesASoundMatrix)
{
    CHSEAModelData* hybrid = Base()->GetHSEAData();
    ASSERT_TRUE(hybrid);
    const QString data = Path(Call(m_model, "HSEAData", DISPATCH_PROPERTYGET));
    ASSERT_FALSE(data.isEmpty());
    CZoMatFunc* M = hybrid->GetEtaMatrix();
    auto snapshot = [M] { return M->GetValues(); };
    const std::vector<double> sound = snapshot();
    const QString report = m_dir.filePath(QStringLiteral("check.txt"));
    EXPECT_FALSE(Method(data, "CorrectEtaMatrix2", {report}).toBool());
    EXPECT_EQ(snapshot(), sound);
    EXPECT_FALSE(QFile::exists(report));

    // Break the pair: the dash's CLF into the cabin becomes twice its total DLF in one band.
    const int dash = M->GetColIndex(kDash + QStringLiteral("-F"));
    const int cabin = M->GetRowIndex(kCalcCabin + QStringLiteral("-"));
    ASSERT_GE(dash, 0);
    ASSERT_GE(cabin, 0);
    const int band = 5;
    M->DataValue(band, cabin, dash) = -2.0 * M->DataValue(band, dash, dash);
    const std::vector<double> broken = snapshot();
    EXPECT_TRUE(Method(data, "CorrectEtaMatrix2", {report}).toBool());
    double sum = 0.0;
    for (int r = 0; r < M->GetRowSubsystemCount(); ++r)
        if (r != dash)
            sum -= M->DataValue(band, r, dash);
    EXPECT_NEAR(sum, 0.99 * M->DataValue(band, dash, dash), 1e-9 * sum);
    // Only that column of that band changed.
    const std::vector<double> corrected = snapshot();
    int changed = 0;
    for (size_t i = 0; i < corrected.size(); ++i)
        changed += corrected[i] != broken[i];
    EXPECT_GT(changed, 0);
    EXPECT_LE(changed, M->GetRowSubsystemCount() - 1);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(kDash + QStringLiteral("-F\t")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("100Hz\tTDLF/CLFs\n")));
    // A report that cannot be written is an automation error (code 10).
    M->DataValue(band, cabin, dash) = -2.0 * M->DataValue(band, dash, dash);
    try {
        Method(data, "CorrectEtaMatrix2", {m_dir.filePath(QStringLiteral("no/such/folder/check.txt"))});
        ADD_FAILURE() << "no automation error";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 10);
    }
}

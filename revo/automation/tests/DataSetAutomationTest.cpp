// The automation objects of the data sets, called through their member tables the way the
// server calls them: dispatch ids, subsystem arguments, the loss-factor matrix members and
// their errors, on the sample car's analytical data.
#include "RevoDocTestSupport.h"

#include "automation/CASEAModelDataAuto.h"
#include "automation/CGClfDataAuto.h"
#include "automation/CHSEAGeneralDataAuto.h"
#include "automation/CHSEAModelDataAuto.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoModelProjectAuto.h"

#include "automation/CAutoClass.h"
#include "automation/COleException.h"
#include "archive/CArchive.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CHSEAModelData.h"
#include "model/CModelProjectRefs.h"
#include "model/CProjectHistory.h"
#include "element/CZoClfFunc.h"
#include "gfx/CGfxUtil.h"
#include "shell/CRevoProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace revo_doc_test;

namespace {

QVariant Call(CAutoObject& obj, const char* member, const QVariantList& args = {})
{
    const CAutoClass* cls = obj.GetAutoClass();
    const CAutoMember* m = cls->MemberOf(cls->GetIDOfName(QString::fromLatin1(member)));
    if (!m)
        throw COleException(DISP_E_UNKNOWNNAME);
    return m->call(obj, args);
}

struct Raised {
    int code = 0;
    QString text;
};

Raised Fails(CAutoObject& obj, const char* member, const QVariantList& args)
{
    try {
        Call(obj, member, args);
    } catch (const COleDispatchException& e) {
        return {e.m_wCode, e.m_strDescription};
    }
    return {};
}

class DataSetAutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* ext : {"ntf", "dat"})
            ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext,
                                    m_env.Path(QStringLiteral("sample-car.") + ext)));
        m_base = m_doc.GetProject().CreateBaseModelProject(m_env.Path(QStringLiteral("sample-car.ntf")), 1, 0, 0);
        ASSERT_NE(m_base, nullptr);
        m_data = m_base->GetASEAData();
        ASSERT_NE(m_data, nullptr);
        ASSERT_NE(m_data->GetEtaMatrix(), nullptr);
        ASSERT_GE(m_data->GetSubsystemCount(), 2);
        m_object = dynamic_cast<CASEAModelDataAuto*>(m_auto.ElementObject(m_data));
        ASSERT_NE(m_object, nullptr);
        m_bands = m_data->GetEtaMatrix()->GetDataCount();
        ASSERT_GT(m_bands, 1);
        // A pair with a coupling in band 0, so that stores and reads have something to show.
        for (int s = 0; s < m_data->GetSubsystemCount() && m_source < 0; ++s)
            for (int r = 0; r < m_data->GetSubsystemCount(); ++r)
                if (r != s && CZoData::GetClfValue(m_data->GetEtaMatrix(), m_data->GetModalDensity(), s, r, 0) > 0) {
                    m_source = s;
                    m_receiver = r;
                    break;
                }
        ASSERT_GE(m_source, 0);
    }
    void TearDown() override { delete m_object; }

    double Clf(int band) { return Call(*m_object, "GetClf", {m_source, m_receiver, band}).toDouble(); }
    double TDlf(int band) { return Call(*m_object, "GetTDlf", {m_source, band}).toDouble(); }
    double IDlf(int band) { return Call(*m_object, "GetIDlf", {m_source, band}).toDouble(); }

    DocTestEnvironment m_env{20000};
    TestHost m_host;
    CRevoDoc m_doc{&m_host};
    CRevoDocAuto m_auto{&m_doc};
    CHSEAProject* m_base = nullptr;
    CASEAModelData* m_data = nullptr;
    CASEAModelDataAuto* m_object = nullptr;
    int m_bands = 0;
    int m_source = -1;
    int m_receiver = -1;
};

TEST_F(DataSetAutomationTest, DispatchIdsFollowTheTablesAndTheirLevels)
{
    const CAutoClass& asea = CASEAModelDataAuto::AutoClass();
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("allownegativeseaparams")), CAutoClass::MakeDispID(0, 1));
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("AddTrim")), CAutoClass::MakeDispID(0, 24));
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("GetClf")), CAutoClass::MakeDispID(1, 6));
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("SetWaveNumberArray")), CAutoClass::MakeDispID(1, 25));
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("GetFreqInfo")), CAutoClass::MakeDispID(2, 3));
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("Name")), CAutoClass::MakeDispID(3, 1));
    // The analytical table's name hides nothing: GetPlateMass is its own row 5.
    EXPECT_EQ(asea.GetIDOfName(QStringLiteral("GetPlateMass")), CAutoClass::MakeDispID(0, 5));
    const CAutoClass& hsea = CHSEAModelDataAuto::AutoClass();
    EXPECT_EQ(hsea.GetIDOfName(QStringLiteral("AddQeltLeakClfData")), CAutoClass::MakeDispID(0, 15));
    EXPECT_EQ(hsea.GetIDOfName(QStringLiteral("GetExpTDlfArrays")), CAutoClass::MakeDispID(0, 16));
    EXPECT_EQ(hsea.GetIDOfName(QStringLiteral("Disconnect")), CAutoClass::MakeDispID(1, 4));
    EXPECT_EQ(CGClfDataAuto::AutoClass().GetIDOfName(QStringLiteral("Disconnect")), CAutoClass::MakeDispID(0, 6));
    EXPECT_EQ(CHSEAGeneralDataAuto::AutoClass().GetIDOfName(QStringLiteral("CalcInputPower")),
              CAutoClass::MakeDispID(0, 8));
}

TEST_F(DataSetAutomationTest, SubsystemArgumentsResolveOrRaiseWithTheirPosition)
{
    const int count = m_data->GetSubsystemCount();
    const QString sourceName = m_data->GetSubsystem(m_source);
    const double expected = Clf(0);
    EXPECT_DOUBLE_EQ(Call(*m_object, "GetClf", {QVariant::fromValue(short(m_source)), m_receiver, 0}).toDouble(), expected);
    EXPECT_DOUBLE_EQ(Call(*m_object, "GetClf", {sourceName, m_receiver, 0}).toDouble(), expected);

    struct Case {
        QVariant s1, s2;
        int band;
        int code;
        int stringId;
        QString insert;
    };
    const Case cases[] = {
        {count, m_receiver, 0, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("1")},
        {m_source, count, 0, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("2")},
        {-1, m_receiver, 0, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("1")},
        {QStringLiteral("NoSuchPlate-F"), m_receiver, 0, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("1")},
        {m_source, 1.5, 0, 5, RevoAutoStr::ArgBadType, QStringLiteral("2")},
        {QVariant(), m_receiver, 0, 11, RevoAutoStr::ArgMissing, QStringLiteral("1")},
        {m_source, m_receiver, m_bands, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("3")},
        {m_source, m_receiver, -1, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        const Raised r = Fails(*m_object, "GetClf", {c.s1, c.s2, c.band});
        EXPECT_EQ(r.code, c.code) << c.s1.toString().toStdString() << " " << c.s2.toString().toStdString();
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(c.stringId, c.insert));
    }
}

TEST_F(DataSetAutomationTest, ClfStoresFloorAtTinyAndMoveTheTotalDlf)
{
    const double oldClf = Clf(1);
    const double oldTDlf = TDlf(1);
    const double oldIDlf = IDlf(1);
    Call(*m_object, "SetClf", {m_source, m_receiver, 1, 0.0});
    EXPECT_DOUBLE_EQ(Clf(1), 1e-20);
    EXPECT_NEAR(TDlf(1), oldTDlf + 1e-20 - oldClf, 1e-12 * std::abs(oldTDlf));
    EXPECT_NEAR(IDlf(1), oldIDlf, 1e-12 * std::abs(oldTDlf));

    // SetTDlf and SetModalDensity ignore values that are not positive.
    Call(*m_object, "SetTDlf", {m_source, 1, -2.0});
    Call(*m_object, "SetModalDensity", {m_source, 1, 0.0});
    EXPECT_NEAR(TDlf(1), oldTDlf + 1e-20 - oldClf, 1e-12 * std::abs(oldTDlf));
}

TEST_F(DataSetAutomationTest, ModalDensityRescaleKeepsTheLossFactors)
{
    const double clf = Clf(0), idlf = IDlf(0), tdlf = TDlf(0);
    const double n = Call(*m_object, "GetModalDensity", {m_source, 0}).toDouble();
    Call(*m_object, "SetModalDensity", {m_source, 0, n * 3.0});
    EXPECT_DOUBLE_EQ(Call(*m_object, "GetModalDensity", {m_source, 0}).toDouble(), n * 3.0);
    EXPECT_NEAR(Clf(0), clf, 1e-12 * clf);
    EXPECT_NEAR(IDlf(0), idlf, 1e-9 * std::abs(tdlf));
    EXPECT_NEAR(TDlf(0), tdlf, 1e-12 * tdlf);
}

TEST_F(DataSetAutomationTest, ArraySettersCoverOnlyTheBandsGiven)
{
    const QList<double> before = Call(*m_object, "GetClfArray", {m_source, m_receiver}).value<QList<double>>();
    ASSERT_EQ(before.size(), m_bands);
    Call(*m_object, "SetClfArray", {m_source, m_receiver, QVariant::fromValue(QList<double>(5, 0.25))});
    QList<double> after = Call(*m_object, "GetClfArray", {m_source, m_receiver}).value<QList<double>>();
    for (int b = 0; b < m_bands; ++b)
        EXPECT_DOUBLE_EQ(after[b], b < 5 ? 0.25 : before[b]) << b;
    Call(*m_object, "SetClfArray", {m_source, m_receiver, QVariant::fromValue(QList<double>(m_bands + 9, 0.5))});
    after = Call(*m_object, "GetClfArray", {m_source, m_receiver}).value<QList<double>>();
    EXPECT_EQ(after, QList<double>(m_bands, 0.5));

    const Raised missing = Fails(*m_object, "SetTDlfArray", {m_source, QVariant()});
    EXPECT_EQ(missing.code, 4);
    const Raised ints = Fails(*m_object, "SetTDlfArray", {m_source, QVariant::fromValue(QList<int>{1, 2})});
    EXPECT_EQ(ints.code, 5);
    EXPECT_EQ(ints.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgBadType, QStringLiteral("2")));
}

TEST_F(DataSetAutomationTest, StaleDataSetRaisesInsteadOfCrashing)
{
    m_doc.GetProject().GetModelProject(0)->DeleteChild(m_data, true);
    const Raised r = Fails(*m_object, "GetClf", {0, 1, 0});
    EXPECT_EQ(r.code, 4);
}

// A CLF magnification answers as a band function: a script reads and sets its factors band by
// band or whole, and reads its pair; the data set's calculations see what it set.
TEST_F(DataSetAutomationTest, ClfMagnificationIsReadAndSetByBandAndNamesItsPair)
{
    const CZoSubsystemTable& plain = m_data->GetConnectionTable();
    ASSERT_GE(plain.GetCount(), 2);
    const QString a = plain.GetAt(0);
    const QString b = plain.GetAt(1);
    std::unique_ptr<CAutoObject> added(m_object->AddClfMagData(a, b));
    ASSERT_TRUE(added);
    const int bands = Call(*added, "GetDataCount").toInt();
    ASSERT_GT(bands, 4);
    EXPECT_EQ(Call(*added, "GetValuesPerPoint").toInt(), 1);
    const QList<double> centres = Call(*added, "GetDataIndexArray").value<QList<double>>();
    ASSERT_EQ(centres.size(), bands);
    EXPECT_DOUBLE_EQ(Call(*added, "DataIndex", {2}).toDouble(), centres[2]);
    EXPECT_DOUBLE_EQ(Call(*added, "GetValue", {0}).toDouble(), 1.0);

    EXPECT_TRUE(Call(*added, "SetValue", {3, 2.5}).isNull());
    EXPECT_DOUBLE_EQ(m_data->GetClfMagData().GetFactor(b, a, 3), 2.5);
    // The pair found the other way round is the same function.
    std::unique_ptr<CAutoObject> found(m_object->GetClfMagData(b, a));
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(Call(*found, "GetValue", {3}).toDouble(), 2.5);
    EXPECT_EQ(Call(*found, "GetSubsystem", {0}).toString(), a);
    EXPECT_EQ(Call(*found, "GetSubsystem", {1}).toString(), b);

    // A whole array: its bands, the rest kept.
    Call(*found, "SetValueArray", {QVariant::fromValue(QList<double>{0.5, 0.0})});
    const QList<double> values = Call(*added, "GetValueArray").value<QList<double>>();
    ASSERT_EQ(values.size(), bands);
    EXPECT_DOUBLE_EQ(values[0], 0.5);
    EXPECT_DOUBLE_EQ(values[1], 0.0);
    EXPECT_DOUBLE_EQ(values[2], 1.0);
    EXPECT_DOUBLE_EQ(values[3], 2.5);

    // Bands outside, a factor no exchange file may hold, a third subsystem: refused, nothing stored.
    struct Case {
        const char* member;
        QVariantList args;
        int code;
        int position;
    };
    const Case cases[] = {
        {"GetValue", {bands}, 3, 1},
        {"GetValue", {-1}, 3, 1},
        {"SetValue", {bands, 1.0}, 3, 1},
        {"SetValue", {1, -0.5}, 2, 2},
        {"SetValue", {1, std::nan("")}, 2, 2},
        {"SetValueArray", {QVariant::fromValue(QList<double>{2.0, -1.0})}, 2, 1},
        {"GetSubsystem", {2}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Raised r = Fails(*found, c.member, c.args);
        EXPECT_EQ(r.code, c.code);
        const int stringId = c.code == 3 ? RevoAutoStr::ArgOutOfRange : RevoAutoStr::ArgInvalid;
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(stringId, QString::number(c.position)));
    }
    EXPECT_DOUBLE_EQ(m_data->GetClfMagData().GetFactor(a, b, 0), 0.5);
    EXPECT_DOUBLE_EQ(m_data->GetClfMagData().GetFactor(a, b, 1), 0.0);

    // Gone with its pair.
    m_object->ClearClfMagData();
    EXPECT_EQ(Fails(*found, "GetValue", {0}).code, 4);
}

TEST(UserDataAutomationTest, NewObjectHasNoKindAndChecksThePowerType)
{
    CHSEAGeneralDataAuto data;
    EXPECT_EQ(Call(data, "DataType").toInt(), 0);
    for (const QVariant& type : {QVariant(5), QVariant(-1)}) {
        const Raised r = Fails(data, "AddInputPowerFunc", {QStringLiteral("Roof-F"), type});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgInvalid, QStringLiteral("2")));
    }
    // Any object that is not an SEA data set is refused.
    CHSEAGeneralDataAuto other;
    const Raised r = Fails(data, "CalcInputPower", {QVariant::fromValue(static_cast<CAutoObject*>(&other))});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgBadType, QStringLiteral("2")));
}

} // namespace

TEST_F(DataSetAutomationTest, LossFactorMatrixElementsAreReadAndWrittenInPlace)
{
    // The matrix object: element (band, row, column); the coupling from s to r sits in row r.
    CAutoObject* eta = m_auto.ElementObject(m_data->GetEtaMatrix());
    ASSERT_NE(eta, nullptr);
    EXPECT_EQ(eta->GetAutoClass()->Name(), QStringLiteral("CZoMatFunc"));
    EXPECT_EQ(Call(*eta, "GetRowSubsystemCount").toInt(), m_data->GetSubsystemCount());
    const double n = Call(*m_object, "GetModalDensity", {m_source, 1}).toDouble();
    const double element = Call(*eta, "GetValue", {1, m_receiver, m_source}).toDouble();
    EXPECT_NEAR(-element / n, Clf(1), 1e-12 * Clf(1));
    const double tdlf = TDlf(1);
    // Doubling the element doubles the CLF; the diagonal, so the total DLF, stays.
    Call(*eta, "SetValue", {1, m_receiver, m_source, element * 2.0});
    EXPECT_NEAR(Clf(1), -2.0 * element / n, 1e-12 * std::abs(element / n));
    EXPECT_DOUBLE_EQ(TDlf(1), tdlf);
    // The whole matrix in one call: rows x columns values per point, block after block, as the
    // entries read one by one (zeros where there is no coupling).
    const CZoMatFunc* matrix = m_data->GetEtaMatrix();
    const int R = matrix->GetRowSubsystemCount(), C = matrix->GetColSubsystemCount();
    EXPECT_EQ(Call(*eta, "GetValuesPerPoint").toInt(), R * C);
    const QList<double> all = Call(*eta, "GetValueArray").value<QList<double>>();
    ASSERT_EQ(all.size(), qsizetype(R) * C * matrix->GetDataCount());
    EXPECT_EQ(std::vector<double>(all.begin(), all.end()), matrix->GetValues());
    EXPECT_EQ(all[(qsizetype(1) * R + m_receiver) * C + m_source], element * 2.0);
    EXPECT_EQ(Fails(*eta, "GetValue", {m_bands, 0, 0}).code, 3) << "a band outside";
    EXPECT_EQ(Fails(*eta, "SetValue", {0, 0, m_data->GetSubsystemCount(), 1.0}).code, 3) << "a column outside";
    EXPECT_EQ(Fails(*eta, "SetValue", {0, 0, 0, std::nan("")}).code, 2) << "no number";
    delete eta;
}

TEST_F(DataSetAutomationTest, LossFactorMatrixReadsLeaveUnstoredEntriesAloneAndWritesStoreThem)
{
    // The matrix keeps only its couplings: reading an entry outside them over automation must not
    // add one, writing a value there must.
    CZoMatFunc* matrix = m_data->GetEtaMatrix();
    int row = -1, col = -1;
    for (int r = 0; r < matrix->GetRowSubsystemCount() && row < 0; ++r)
        for (int c = 0; c < matrix->GetColSubsystemCount(); ++c)
            if (r != c && matrix->FindCoupling(r, c) < 0) {
                row = r;
                col = c;
                break;
            }
    ASSERT_GE(row, 0) << "the sample has a pair without a coupling";
    CAutoObject* eta = m_auto.ElementObject(matrix);
    ASSERT_NE(eta, nullptr);
    const int couplings = matrix->GetCouplingCount();
    for (int band : {0, m_bands - 1})
        EXPECT_EQ(Call(*eta, "GetValue", {band, row, col}).toDouble(), 0.0);
    EXPECT_EQ(matrix->GetCouplingCount(), couplings);
    EXPECT_LT(matrix->FindCoupling(row, col), 0);

    Call(*eta, "SetValue", {1, row, col, -2.5e-4});
    EXPECT_EQ(matrix->GetCouplingCount(), couplings + 1);
    ASSERT_GE(matrix->FindCoupling(row, col), 0);
    EXPECT_EQ(Call(*eta, "GetValue", {1, row, col}).toDouble(), -2.5e-4);
    EXPECT_EQ(Call(*eta, "GetValue", {0, row, col}).toDouble(), 0.0) << "other bands of the new coupling";
    EXPECT_EQ(matrix->GetBandData(1)[size_t(row) * size_t(matrix->GetColSubsystemCount()) + size_t(col)], -2.5e-4);
    delete eta;
}

// AllowNegativeSEAParams belongs to the analytical data set and decides what the CLF
// recalculation does with a computed CLF that is not positive (here a magnification of 0): kept,
// and said so, while clear; stored at the floor while set. A junction pair and a plate-cavity
// pair, each against its own recalculation without a magnification.
TEST_F(DataSetAutomationTest, AllowNegativeSEAParamsDecidesWhetherAZeroedClfIsStoredOrKeptAndNamed)
{
    struct Pair {
        const char* a;
        const char* b;
    };
    const Pair pairs[] = {{"Dash upper", "Windscreen"}, {"Hood", "Engine bay"}};
    const auto marked = [](const char* name) {
        const QString n = QString::fromLatin1(name);
        return n.contains(QLatin1String("bay")) ? n + "-" : n + "-F";
    };
    const auto spectrum = [&](const Pair& p) {
        std::vector<double> clf(static_cast<size_t>(m_bands));
        for (int b = 0; b < m_bands; ++b)
            clf[size_t(b)] = m_data->ExtractClf(marked(p.a), marked(p.b), b);
        return clf;
    };
    m_data->UpdateClfs(0);
    std::vector<std::vector<double>> plain;
    for (const Pair& p : pairs) {
        plain.push_back(spectrum(p));
        for (double v : plain.back())
            ASSERT_GT(v, 1e-8) << p.a;
    }

    struct Case {
        bool allow;
        double factor;
        double ratio;  // of the recalculated CLF to the one without magnification; -1: floor
        bool named;    // the message names the pair
    } cases[] = {
        {false, 0.5, 0.5, false},
        {true, 0.5, 0.5, false},
        {false, 0.0, 1.0, true},
        {true, 0.0, -1.0, false},
        {false, 2.0, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("allow %1, factor %2").arg(c.allow).arg(c.factor).toStdString());
        m_object->SetAllowNegativeSEAParams(false);
        m_object->ClearClfMagData();
        m_data->UpdateClfs(0); // back to the CLFs without magnification
        for (const Pair& p : pairs) {
            std::unique_ptr<CAutoObject> mag(m_object->AddClfMagData(p.a, p.b));
            ASSERT_TRUE(mag);
            Call(*mag, "SetValueArray", {QVariant::fromValue(QList<double>(m_bands, c.factor))});
        }
        // Set by the client, held by the data set that the recalculation reads.
        m_object->SetAllowNegativeSEAParams(c.allow);
        EXPECT_EQ(Call(*m_object, "AllowNegativeSEAParams").toBool(), c.allow);
        EXPECT_EQ(m_data->GetAllowNegativeSEAParams(), c.allow);

        m_host.ui.messages.clear();
        m_data->UpdateClfs(0);
        for (size_t k = 0; k < std::size(pairs); ++k) {
            const Pair& p = pairs[k];
            const std::vector<double> now = spectrum(p);
            for (int b = 0; b < m_bands; ++b) {
                const double expected = c.ratio < 0 ? CZoData::kMinClf : c.ratio * plain[k][size_t(b)];
                EXPECT_NEAR(now[size_t(b)], expected, 1e-9 * expected) << p.a << " band " << b;
            }
            const QString line = QStringLiteral("[%1] -> [%2]: %3 band(s)").arg(marked(p.a), marked(p.b)).arg(m_bands);
            const QString joined = m_host.ui.messages.join('\n');
            EXPECT_EQ(joined.contains(line), c.named) << qPrintable(joined);
            EXPECT_EQ(m_data->GetKeptClfs().contains(line), c.named);
        }
        EXPECT_EQ(m_host.ui.messages.size(), c.named ? 1 : 0);
    }

    // Not stored with the document: a loaded copy starts clear, as a new data set does.
    m_data->SetAllowNegativeSEAParams(true);
    std::unique_ptr<CObject> copy(DuplicateSerializable(*m_data));
    auto* loaded = dynamic_cast<CASEAModelData*>(copy.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetAllowNegativeSEAParams());
    EXPECT_FALSE(CASEAModelData().GetAllowNegativeSEAParams());
}

// A global CLF's band comes from the client: one outside the pair's function is refused with its
// position before anything is read, the bands inside answer the source's direction.
TEST_F(DataSetAutomationTest, GlobalClfBandOutsideThePairsFunctionIsRefusedWithItsPosition)
{
    auto* hybrid = new CHSEAModelData(m_base->GetASEADataBase(), m_base);
    CGClfData* global = hybrid->FindGlobalClfData();
    if (!global)
        global = new CGClfData(hybrid);
    const QString source = m_data->GetSubsystem(m_source);
    const QString receiver = m_data->GetSubsystem(m_receiver);
    auto* f = new CZoClfFunc(QStringLiteral("g"), source, receiver, m_bands, global, 82);
    for (int b = 0; b < m_bands; ++b) {
        f->DataValue(b, f->GetIndex(source)) = 1e-3 * (b + 1);
        f->DataValue(b, f->GetIndex(receiver)) = 5.0;
    }
    std::unique_ptr<CAutoObject> object(m_auto.ElementObject(global));
    ASSERT_TRUE(object);

    struct Case {
        int band;
        double value; // 0: refused as argument 3 out of range
    } cases[] = {
        {0, 1e-3},
        {m_bands - 1, 1e-3 * m_bands},
        {m_bands, 0.0},
        {m_bands + 1000, 0.0},
        {-1, 0.0},
        {std::numeric_limits<int>::min(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        if (c.value > 0.0) {
            EXPECT_DOUBLE_EQ(Call(*object, "GetClf", {source, receiver, c.band}).toDouble(), c.value);
            continue;
        }
        const Raised r = Fails(*object, "GetClf", {source, receiver, c.band});
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.text, CRevoAutoArgs::FormatText(RevoAutoStr::ArgOutOfRange, QStringLiteral("3")));
    }
    // A pair without a function answers the no-function value whatever the band.
    EXPECT_EQ(Call(*object, "GetClf", {source, source, m_bands}).toDouble(), CGClfDataAuto::kNoFunction);
}

TEST_F(DataSetAutomationTest, DocumentGivesACopyTheGlobalClfGroupsOfItsSource)
{
    // A copy of the base model that names the base model as its source.
    CHSEAProject* copy = m_doc.GetProject().CopyModelProject(0, false);
    ASSERT_NE(copy, nullptr);
    m_base->SetCopyIndex(41);
    copy->ResetProjectHistory();
    (new CProjectHistory(QStringLiteral("Revo"), CProjectHistory::kRevo, copy->GetProjectHistory()))->SetCopyIndex(41);
    ASSERT_EQ(CModelProjectRefs::FindCopySource(copy), m_base);

    // A subsystem of wave type 1 and one of wave type 6 (the groups the two kinds replace), and
    // one of neither.
    QString plate, cavity, other;
    for (int i = 0; i < m_data->GetSubsystemTable().GetCount(); ++i) {
        QString name = m_data->GetSubsystemTable().GetAt(i);
        CGfxUtil::RemoveWaveSign(name);
        const int type = m_base->GetWaveType(name);
        QString& slot = type == 1 ? plate : type == 6 ? cavity : other;
        if (slot.isEmpty())
            slot = name;
    }
    ASSERT_FALSE(plate.isEmpty());
    ASSERT_FALSE(cavity.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const auto groups = [&](CHSEAProject* p, const char* mark) {
        auto* hybrid = new CHSEAModelData(p->GetASEADataBase(), p);
        auto* gclf = hybrid->FindGlobalClfData();
        if (!gclf)
            gclf = new CGClfData(hybrid);
        for (const QString& name : {plate, cavity, other})
            new CZoClfFunc(QString::fromLatin1(mark), plate + "-F", cavity + "-", 2, gclf->CreateGroup(name), 82);
        return gclf;
    };
    groups(m_base, "from base");
    CGClfData* own = groups(copy, "own");
    const auto marks = [&] {
        QStringList out;
        for (CMElement* g : own->GetChildren())
            out << (g->GetChildCount() ? g->GetChild(0)->GetName() : QString());
        return out;
    };

    // Kinds other than 1 and 2, and a model project that does not exist, change nothing.
    Call(m_auto, "ReplaceHSEASrcGClfs", {1, 3});
    Call(m_auto, "ReplaceHSEASrcGClfs", {7, 1});
    EXPECT_EQ(marks(), (QStringList{"own", "own", "own"}));
    Call(m_auto, "ReplaceHSEASrcGClfs", {1, 1});
    EXPECT_EQ(marks(), (QStringList{"from base", "own", "own"}));
    Call(m_auto, "ReplaceHSEASrcGClfs", {1, 2});
    EXPECT_EQ(marks(), (QStringList{"from base", "from base", "own"}));
}

namespace {

/// A matrix's couplings in their stored order with every value's bits.
std::vector<std::pair<std::pair<int, int>, std::vector<double>>> BulkCouplings(const CZoMatFunc& M)
{
    std::vector<std::pair<std::pair<int, int>, std::vector<double>>> out;
    for (int k = 0; k < M.GetCouplingCount(); ++k)
        out.push_back({{M.GetCouplingRow(k), M.GetCouplingCol(k)},
                       std::vector<double>(M.GetCouplingValues(k), M.GetCouplingValues(k) + M.GetDataCount())});
    return out;
}

bool BulkSameBits(const std::vector<std::pair<std::pair<int, int>, std::vector<double>>>& a,
              const std::vector<std::pair<std::pair<int, int>, std::vector<double>>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].first != b[k].first || a[k].second.size() != b[k].second.size()
            || std::memcmp(a[k].second.data(), b[k].second.data(), a[k].second.size() * sizeof(double)) != 0)
            return false;
    return true;
}

} // namespace

TEST_F(DataSetAutomationTest, BulkWritesLeaveTheMatrixAsOneCallPerWriteDoes)
{
    // The design program's internal fast path sends the writes of many SetClfArray and
    // SetTDlfArray calls in one call each; the matrix, the order of its couplings included, must
    // end bit for bit where the single calls leave it. Cuts of uncoupled pairs add couplings, and
    // a column's total DLF is written after its CLFs, as an isolation does.
    CZoMatFunc* M = m_data->GetEtaMatrix();
    CZoMatFunc saved;
    saved = *M;
    const int count = m_data->GetSubsystemCount();
    QStringList sources, receivers, totals;
    for (int s : {0, 1, count - 1})
        for (int r = 0; r < count; r += 3)
            if (r != s) {
                sources << m_data->GetSubsystem(s);
                receivers << m_data->GetSubsystem(r);
            }
    const QList<double> cut(m_bands, 1e-20);
    QList<double> kept;
    for (int s : {0, 1, count - 1}) {
        totals << m_data->GetSubsystem(s);
        for (int b = 0; b < m_bands; ++b)
            kept << 0.01 * (s + 1) + 1e-4 * b;
    }

    for (qsizetype i = 0; i < sources.size(); ++i)
        Call(*m_object, "SetClfArray", {sources[i], receivers[i], QVariant::fromValue(cut)});
    for (qsizetype i = 0; i < totals.size(); ++i)
        Call(*m_object, "SetTDlfArray", {totals[i], QVariant::fromValue(kept.mid(i * m_bands, m_bands))});
    const auto single = BulkCouplings(*M);
    ASSERT_GT(single.size(), size_t(saved.GetCouplingCount())) << "the cuts added no coupling";

    *M = saved;
    ASSERT_TRUE(BulkSameBits(BulkCouplings(*M), BulkCouplings(saved)));
    Call(*m_object, "SetClfArrays",
         {QVariant::fromValue(sources), QVariant::fromValue(receivers), QVariant::fromValue(cut)});
    Call(*m_object, "SetTDlfArrays", {QVariant::fromValue(totals), QVariant::fromValue(kept)});
    EXPECT_TRUE(BulkSameBits(BulkCouplings(*M), single));

    // Every argument is checked before the first write: a bad one leaves the matrix alone.
    *M = saved;
    const auto untouched = BulkCouplings(*M);
    struct Case {
        const char* member;
        QVariantList args;
        int code;
        int stringId;
        QString insert;
    };
    const QStringList oneName{sources[0]};
    const QStringList badLast = QStringList(sources) << QStringLiteral("NoSuchPlate-F");
    const QStringList longerReceivers = QStringList(receivers) << receivers[0];
    const Case cases[] = {
        {"SetClfArrays", {QVariant::fromValue(sources), QVariant::fromValue(oneName), QVariant::fromValue(cut)}, 3,
         RevoAutoStr::ArgOutOfRange, QStringLiteral("2")},
        {"SetClfArrays", {QVariant::fromValue(badLast), QVariant::fromValue(longerReceivers), QVariant::fromValue(cut)},
         3, RevoAutoStr::ArgOutOfRange, QStringLiteral("1")},
        {"SetTDlfArrays", {QVariant::fromValue(totals), QVariant::fromValue(kept.mid(1))}, 3,
         RevoAutoStr::ArgOutOfRange, QStringLiteral("2")},
        {"SetTDlfArrays", {QVariant::fromValue(QStringList(totals) << QStringLiteral("NoSuchPlate-F")),
                           QVariant::fromValue(kept + kept.mid(0, m_bands))},
         3, RevoAutoStr::ArgOutOfRange, QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        const Raised raised = Fails(*m_object, c.member, c.args);
        EXPECT_EQ(raised.code, c.code) << c.member;
        EXPECT_EQ(raised.text, CRevoAutoArgs::FormatText(c.stringId, c.insert)) << c.member;
        EXPECT_TRUE(BulkSameBits(BulkCouplings(*M), untouched)) << c.member;
    }

    // Both change the document: while something runs they are refused like the single writes.
    const CAutoClass& cls = CSEAModelDataAuto::AutoClass();
    EXPECT_EQ(cls.GetIDOfName(QStringLiteral("SetClfArrays")), CAutoClass::MakeDispID(0, 26));
    EXPECT_EQ(cls.GetIDOfName(QStringLiteral("SetTDlfArrays")), CAutoClass::MakeDispID(0, 27));
    for (const char* member : {"SetClfArrays", "SetTDlfArrays"})
        EXPECT_FALSE(cls.MemberOf(cls.GetIDOfName(QString::fromLatin1(member)))->reads) << member;
}

namespace {

/// The values of every CLF function below `element` (both directions), in tree order.
std::vector<std::vector<double>> IsolationClfValues(const CMElement* element)
{
    std::vector<std::vector<double>> out;
    for (const CMElement* child : element->GetChildren()) {
        if (const auto* f = dynamic_cast<const CZoClfFunc*>(child)) {
            std::vector<double> values;
            for (int b = 0; b < f->GetDataCount(); ++b)
                for (int side : {0, 1})
                    values.push_back(f->DataValue(b, side));
            out.push_back(values);
        }
        const auto below = IsolationClfValues(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

/// Gives every CLF function below `element` the same nonzero values each time.
void FillIsolationClfs(CMElement* element)
{
    double value = 0.25;
    std::function<void(CMElement*)> fill = [&](CMElement* e) {
        for (CMElement* child : e->GetChildren()) {
            if (auto* f = dynamic_cast<CZoClfFunc*>(child))
                for (int b = 0; b < f->GetDataCount(); ++b)
                    for (int side : {0, 1})
                        f->DataValue(b, side) = (value += 0.5);
            fill(child);
        }
    };
    fill(element);
}

QList<int> IsolationChildIds(const CMElement* element)
{
    QList<int> ids;
    for (const CMElement* child : element->GetChildren())
        ids << child->GetID();
    return ids;
}

} // namespace

TEST_F(DataSetAutomationTest, IsolationInOneCallLeavesTheProjectAsTheSingleCallsDo)
{
    // The design program's internal fast path isolates a SYSTEM in one call: children removed,
    // CLFs cut keeping their sources' total DLFs, global CLFs disconnected. The project must end
    // as the documented members called one by one leave it, bit for bit.
    // The objects a client would hold, released with the test.
    std::vector<std::unique_ptr<CAutoObject>> held;
    CRevoElementAuto* project = m_auto.ElementObject(m_base);
    ASSERT_NE(project, nullptr);
    held.emplace_back(project);
    const QList<int> kept{1, 48, 60};
    const auto isolate = [&](const QStringList& sources, const QStringList& receivers, const QStringList& firsts,
                             const QStringList& seconds) {
        return Call(*project, "IsolatePairs",
                    {QVariant::fromValue(kept), QVariant::fromValue(sources), QVariant::fromValue(receivers), 1e-20,
                     QVariant::fromValue(firsts), QVariant::fromValue(seconds)});
    };
    // Without hybrid data there is nothing to isolate.
    EXPECT_FALSE(isolate({}, {}, {}, {}).toBool());
    auto* hybrid = new CHSEAModelData(m_base->GetASEADataBase(), m_base);
    CGClfData* global = hybrid->FindGlobalClfData();
    if (!global)
        global = new CGClfData(hybrid);
    CZoMatFunc* M = hybrid->GetEtaMatrix();
    ASSERT_NE(M, nullptr);
    ASSERT_NE(hybrid->GetModalDensity(), nullptr);
    ASSERT_GE(hybrid->GetSubsystemCount(), 8);
    const auto name = [&](int i) { return hybrid->GetSubsystemTable().GetAt(i); };

    // Functions of three pairs: one in the data, one in a group, one that is not disconnected.
    new CZoClfFunc(QStringLiteral("direct"), name(0), name(1), 3, global, 82);
    new CZoClfFunc(QStringLiteral("grouped"), name(2), name(3), 3, global->CreateGroup(name(2)), 82);
    new CZoClfFunc(QStringLiteral("untouched"), name(4), name(5), 3, global, 82);
    FillIsolationClfs(global);
    const auto clfsBefore = IsolationClfValues(global);
    // Children to remove (a result) and to keep (an input power).
    const auto addChildren = [&] {
        new CZoClfFunc(QStringLiteral("old result"), name(0), name(1), 1, m_base, 51);
        new CZoClfFunc(QStringLiteral("input"), name(0), name(1), 1, m_base, 60);
    };
    addChildren();
    const QList<int> idsBefore = IsolationChildIds(m_base);

    // Cuts grouped by source as the design program sends them, one source cut twice towards the
    // same receiver and uncoupled pairs among them; the disconnects name the first pair the other
    // way round and one pair has no function.
    const QStringList sources{name(0), name(0), name(0), name(1), name(6), name(6)};
    const QStringList receivers{name(1), name(7), name(7), name(0), name(2), name(3)};
    const QStringList firsts{name(1), name(2), name(6)};
    const QStringList seconds{name(0), name(3), name(7)};
    const int bands = hybrid->GetFreqCount();
    const QList<double> cut(bands, 1e-20);

    CZoMatFunc saved;
    saved = *M;
    CAutoObject* data = m_auto.ElementObject(hybrid);
    CAutoObject* clfs = m_auto.ElementObject(global);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(clfs, nullptr);
    held.emplace_back(data);
    held.emplace_back(clfs);
    for (int n = m_base->GetChildCount() - 1; n >= 0; --n)
        if (!kept.contains(m_base->GetChild(n)->GetID()))
            Call(*project, "Remove", {n, true});
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QVariant total = Call(*data, "GetTDlfArray", {sources[i]});
        Call(*data, "SetClfArray", {sources[i], receivers[i], QVariant::fromValue(cut)});
        Call(*data, "SetTDlfArray", {sources[i], total});
    }
    // Disconnect changes nothing for a pair without a function: every pair is sent here.
    for (qsizetype i = 0; i < firsts.size(); ++i) {
        Call(*clfs, "Disconnect", {firsts[i], seconds[i], -1});
        Call(*clfs, "Disconnect", {seconds[i], firsts[i], -1});
    }
    const auto single = BulkCouplings(*M);
    const auto clfsSingle = IsolationClfValues(global);
    const QList<int> idsSingle = IsolationChildIds(m_base);
    ASSERT_FALSE(BulkSameBits(single, BulkCouplings(saved))) << "the cuts changed nothing";
    ASSERT_NE(clfsSingle, clfsBefore) << "the disconnects changed nothing";
    ASSERT_NE(idsSingle, idsBefore) << "no child was removed";

    // The same start again, then the one call.
    *M = saved;
    FillIsolationClfs(global);
    for (int n = m_base->GetChildCount() - 1; n >= 0; --n)
        if (m_base->GetChild(n)->GetID() == 60)
            Call(*project, "Remove", {n, true});
    addChildren();
    ASSERT_EQ(IsolationClfValues(global), clfsBefore);
    ASSERT_EQ(IsolationChildIds(m_base), idsBefore);
    EXPECT_TRUE(isolate(sources, receivers, firsts, seconds).toBool());
    EXPECT_TRUE(BulkSameBits(BulkCouplings(*M), single));
    EXPECT_EQ(IsolationClfValues(global), clfsSingle);
    EXPECT_EQ(IsolationChildIds(m_base), idsSingle);

    // Every argument is checked before the first change: a bad one leaves the project alone.
    *M = saved;
    FillIsolationClfs(global);
    addChildren();
    const QList<int> idsUntouched = IsolationChildIds(m_base);
    struct Case {
        QStringList sources, receivers, firsts, seconds;
        int code;
        int stringId;
        QString insert;
    };
    const QStringList shorter = receivers.mid(1);
    const QStringList badSource = QStringList(sources) << QStringLiteral("NoSuchPlate-F");
    const QStringList oneMore = QStringList(receivers) << name(1);
    const Case cases[] = {
        {sources, shorter, firsts, seconds, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("3")},
        {sources, receivers, firsts, seconds.mid(1), 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("6")},
        {badSource, oneMore, firsts, seconds, 3, RevoAutoStr::ArgOutOfRange, QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        Raised raised;
        try {
            isolate(c.sources, c.receivers, c.firsts, c.seconds);
        } catch (const COleDispatchException& e) {
            raised = {e.m_wCode, e.m_strDescription};
        }
        EXPECT_EQ(raised.code, c.code) << qPrintable(c.insert);
        EXPECT_EQ(raised.text, CRevoAutoArgs::FormatText(c.stringId, c.insert)) << qPrintable(c.insert);
        EXPECT_TRUE(BulkSameBits(BulkCouplings(*M), BulkCouplings(saved))) << qPrintable(c.insert);
        EXPECT_EQ(IsolationClfValues(global), clfsBefore) << qPrintable(c.insert);
        EXPECT_EQ(IsolationChildIds(m_base), idsUntouched) << qPrintable(c.insert);
    }

    // It changes the document: while something runs it is refused like the single writes.
    const CAutoClass& cls = CRevoModelProjectAuto::AutoClass();
    EXPECT_EQ(cls.GetIDOfName(QStringLiteral("IsolatePairs")), CAutoClass::MakeDispID(0, 46));
    EXPECT_FALSE(cls.MemberOf(cls.GetIDOfName(QStringLiteral("IsolatePairs")))->reads);
}

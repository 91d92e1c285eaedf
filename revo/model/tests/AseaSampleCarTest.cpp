// The sample vehicle of examples/ imported with its model text into a model project: what the
// text gives, the project's stored form, and the text written back reading to the same matrix.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "model/CClfMagData.h"
#include "model/CHSEAProject.h"

#include "archive/CArchive.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace asea_test;

namespace {

class AseaSampleCarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr) << (m_context.ui.messages.isEmpty() ? "" : m_context.ui.messages[0].toStdString());
    }

    static void ExpectSameMatrix(const CZoMatFunc& a, const CZoMatFunc& b, double relative)
    {
        ASSERT_EQ(a.GetRowTable(), b.GetRowTable());
        // A matrix makes its dense values for each call: once per matrix here.
        const std::vector<double> va = a.GetValues();
        const std::vector<double> vb = b.GetValues();
        ASSERT_EQ(va.size(), vb.size());
        for (size_t i = 0; i < va.size(); ++i) {
            const double x = va[i];
            ASSERT_NEAR(vb[i], x, relative * std::abs(x)) << i;
        }
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
};

} // namespace

TEST_F(AseaSampleCarTest, ImportsWithItsTextIntoASymmetricCoupledMatrix)
{
    EXPECT_TRUE(m_context.ui.messages.isEmpty());
    const CModelData* model = m_data->GetModelData();
    ASSERT_NE(model, nullptr);
    const int shells = model->GetSubsystemSet()->GetShellsList().GetSize();
    const int cavities = model->GetSubsystemSet()->GetSubsystemsList(6).GetSize();
    EXPECT_EQ(m_data->GetSubsystemCount(), shells + cavities); // single-wave base model
    EXPECT_EQ(m_data->GetFreqCount(), 20);                     // third octaves 100 .. 8000 Hz
    EXPECT_EQ(m_project->GetSubsystemTable().GetCount(), shells + cavities);
    EXPECT_NEAR(model->GetShell("Hood")->GetMass(), 4.05, 1e-12);
    EXPECT_NEAR(m_data->ExtractModalDensity("Hood-F", 0), 0.0766599, 1e-12);

    const CZoMatFunc* M = m_data->GetEtaMatrix();
    int coupled = 0;
    for (int b = 0; b < M->GetDataCount(); ++b)
        for (int r = 0; r < M->GetRowSubsystemCount(); ++r) {
            EXPECT_GT(M->DataValue(b, r, r), 0.0) << M->GetRowSubsystem(r).toStdString();
            for (int c = 0; c < r; ++c) {
                EXPECT_EQ(M->DataValue(b, r, c), M->DataValue(b, c, r));
                coupled += M->DataValue(b, r, c) < 0.0;
            }
        }
    EXPECT_GT(coupled, 0);
    EXPECT_NEAR(m_data->ExtractClf("Hood-F", "Wheelhouse front-L-F", 0), 0.00300041, 1e-12);
    EXPECT_TRUE(m_project->AreConnected("Hood", "Engine bay"));
    EXPECT_TRUE(m_data->IsSymmetricModel());
    ASSERT_NE(m_data->GetTrimDatabase(), nullptr);
    EXPECT_EQ(m_data->GetTrimDatabase()->GetTrimSetCount(), shells);
}

// A shell weighs its plate and the trims on it as the model file gives them; the headliner's
// 20 mm air gap is no part of its mass (it made the roof 0.39 % heavier).
TEST_F(AseaSampleCarTest, ShellMassesCarryTheTrimsButNotTheirAirGaps)
{
    CModelData* model = m_data->GetModelData();
    ASSERT_NE(model, nullptr);
    // As the document does after every trim change: the shells take their trim sets' masses,
    // which GetPlateMass reads.
    m_data->CopyTrimMassToShells(model);
    // Steel 0.7 mm (7850 kg/m^3) under a headliner of 8 mm felt (60 kg/m^3) on 95 % of the roof.
    const double roof = 7850.0 * 0.0007 + 0.95 * 60.0 * 0.008;
    struct Case {
        const char* shell;
        double area;
    };
    for (const Case& c : {Case{"Roof front", 0.95}, Case{"Roof rear", 0.85}}) {
        SCOPED_TRACE(c.shell);
        EXPECT_NEAR(model->GetShell(c.shell)->GetMass(), c.area * roof, 1e-9);
        EXPECT_NEAR(m_data->GetTrimDatabase()->GetTrimSet(QString::fromLatin1(c.shell))->GetMass(), c.area * roof, 1e-9);
    }
}

TEST_F(AseaSampleCarTest, TheBandsComeFromTheModelFileWhenTheTextOrTheLastReaderOptionAsksForThem)
{
    // There is no frequency dialog here: a read that would need one reads nothing.
    const struct {
        const char* what;
        int readText, keep, modelBands;
        bool read;
    } cases[] = {
        {"the analytical text", 1, 0, 0, true},
        {"the model file's bands", 0, 0, 1, true},
        {"keep alone", 0, 1, 0, false},
        {"no option", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHSEAProject project(QStringLiteral("Base Model"));
        m_context.projects = {&project};
        const CASEAModelData* data =
            project.ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, c.readText, c.keep, c.modelBands);
        ASSERT_EQ(data != nullptr, c.read);
        if (data) {
            EXPECT_EQ(data->GetFreqCount(), 20); // the model file's third octaves 100 .. 8000 Hz
            EXPECT_EQ(data->GetStartFreq(), 100.0);
            EXPECT_EQ(data->GetEndFreq(), 8000.0);
        } else {
            EXPECT_EQ(project.GetChildCount(), 0);
        }
    }
    m_context.projects = {m_project.get()};
}

TEST_F(AseaSampleCarTest, ProjectStoresAndLoadsBackEqual)
{
    std::unique_ptr<CObject> copy(DuplicateSerializable(*m_project));
    auto* loaded = dynamic_cast<CHSEAProject*>(copy.get());
    ASSERT_NE(loaded, nullptr);
    const CASEAModelData* data = loaded->GetASEAData(false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data->GetEtaMatrix(), *m_data->GetEtaMatrix());
    EXPECT_EQ(*data->GetModalDensity(), *m_data->GetModalDensity());
    EXPECT_EQ(*data->GetWaveNumber(), *m_data->GetWaveNumber());
    EXPECT_EQ(*data->GetTrimDatabase(), *m_data->GetTrimDatabase());
    EXPECT_TRUE(data->GetModelData()->IsEqualContent(*m_data->GetModelData()));
    EXPECT_EQ(data->GetClfMagData().GetCount(), m_data->GetClfMagData().GetCount());
    EXPECT_EQ(data->GetSubsystemTable(), m_data->GetSubsystemTable());
    EXPECT_EQ(data->GetBandFlags(), m_data->GetBandFlags());
}

TEST_F(AseaSampleCarTest, WrittenTextReadsBackToTheSameSymmetricMatrix)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString path = out.filePath("export.ntf");
    ASSERT_TRUE(m_data->ExportDatFile(path, false)) << m_data->GetLastError().toStdString();

    CHSEAProject again(QStringLiteral("Base Model"));
    m_context.projects = {&again};
    CASEAModelData* back = again.ImportASEAData(path, nullptr, false, 1, 0, 0);
    ASSERT_NE(back, nullptr) << (m_context.ui.messages.isEmpty() ? "" : m_context.ui.messages[0].toStdString());
    // Six significant digits in the text.
    ExpectSameMatrix(*m_data->GetEtaMatrix(), *back->GetEtaMatrix(), 2e-5);
    ExpectSameMatrix(*back->GetEtaMatrix(), *back->GetEtaMatrix(), 0.0);
    const CZoMatFunc* M = back->GetEtaMatrix();
    for (int b = 0; b < M->GetDataCount(); ++b)
        for (int r = 0; r < M->GetRowSubsystemCount(); ++r)
            for (int c = 0; c < r; ++c)
                ASSERT_EQ(M->DataValue(b, r, c), M->DataValue(b, c, r));
}

// The model text decides which junction pairs couple. A junction the text does not know (a new
// one, or a plate added to an old one) is imported uncoupled on purpose, and the import says so,
// naming the text, each junction and its pair; an update keeps those pairs at 0.
TEST_F(AseaSampleCarTest, JunctionPairsTheTextLeavesOutAreNamedAtImportAndStayUncoupled)
{
    QFile ntf(m_dir.filePath("car.ntf"));
    ASSERT_TRUE(ntf.open(QIODevice::ReadOnly));
    QByteArray model = ntf.readAll();
    ntf.close();
    const QByteArray anchor = "LINEJUNCTION \"Line 056\"";
    const int at = model.indexOf('\n', model.indexOf(anchor)) + 1;
    ASSERT_GT(at, 0);
    model.insert(at, "LINEJUNCTION \"Line 057\" length=1.2 subsystems=(\"Windscreen\",\"Hood\")\n"
                     "LINEJUNCTION \"Line 058\" length=1.3 subsystems=(\"Dash upper\",\"Windscreen\",\"Hood\")\n");
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("car.") + ext), m_dir.filePath(QStringLiteral("joined.") + ext)));
    QFile joined(m_dir.filePath("joined.ntf"));
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(joined.write(model), model.size());
    joined.close();

    CHSEAProject project(QStringLiteral("Base Model"));
    m_context.projects = {&project};
    m_context.ui.messages.clear();
    CASEAModelData* data = project.ImportASEAData(m_dir.filePath("joined.ntf"), nullptr, false, 1, 0, 0);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(m_context.ui.messages.size(), 1) << qPrintable(m_context.ui.messages.join('\n'));
    const QString message = m_context.ui.messages[0];
    EXPECT_TRUE(message.contains(m_dir.filePath("joined.dat"))) << qPrintable(message);
    // Dash upper and Windscreen are coupled by the text: not named.
    const QStringList pairs = message.section('\n', 1).split('\n');
    EXPECT_EQ(pairs, (QStringList{"Line 057: [Windscreen] - [Hood]", "Line 058: [Dash upper] - [Hood]"}))
        << qPrintable(message);

    const CClfMagData& mag = data->GetClfMagData();
    for (const auto& [a, b] : {std::pair{"Windscreen", "Hood"}, std::pair{"Hood", "Dash upper"}}) {
        SCOPED_TRACE(std::string(a) + " - " + b);
        ASSERT_GE(mag.FindPair(a, b), 0);
        for (int band = 0; band < data->GetFreqCount(); ++band)
            EXPECT_EQ(mag.GetFactor(a, b, band), 0.0);
    }
    EXPECT_LT(mag.FindPair("Dash upper", "Windscreen"), 0);

    // An update leaves them uncoupled without a further word; the text's pair keeps a coupling.
    m_context.ui.messages.clear();
    ASSERT_TRUE(data->Recalculate(false));
    EXPECT_TRUE(m_context.ui.messages.isEmpty()) << qPrintable(m_context.ui.messages.join('\n'));
    for (int band = 0; band < data->GetFreqCount(); ++band) {
        EXPECT_LT(data->ExtractClf("Windscreen-F", "Hood-F", band), CASEAModelData::kPresentClf) << band;
        EXPECT_LT(data->ExtractClf("Hood-F", "Dash upper-F", band), CASEAModelData::kPresentClf) << band;
        EXPECT_GT(data->ExtractClf("Dash upper-F", "Windscreen-F", band), 1e-4) << band;
    }
    m_context.projects = {m_project.get()};
}

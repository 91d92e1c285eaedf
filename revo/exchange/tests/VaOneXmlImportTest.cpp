// The VA One XML import on a two-cavity fixture of our own (tests/data/two-cavity-vaone.xml): the
// model project is made from the same file, the importer turns the treatments of its two shells
// into trims, and the model then solves. A damaged or inconsistent file fails with a message and
// leaves the trim database as it was. The face-piece rules are checked on models built in memory.
#include "exchange/CVAOneXmlImporter.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include "ExchangeTestSupport.h"
#include "SeaTestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Piece = CVAOneXmlImporter::LyrArea;

QString Fixture()
{
    return SeaSourceDir() + QStringLiteral("/revo/exchange/tests/data/two-cavity-vaone.xml");
}

QByteArray FixtureText()
{
    QFile f(Fixture());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Questions are answered No unless a test says otherwise.
class VaOneContext : public COneProjectContext {
public:
    VaOneContext() { ui.answer = IRevoUserInteraction::kIdNo; }
};

class VaOneXmlImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.project = m_project.get();
        // The model project comes from the same model's geometry, with its bands.
        m_data = m_project->ImportASEAData(Fixture(), nullptr, false, 0, 0, 1);
        ASSERT_NE(m_data, nullptr);
        ASSERT_NE(m_data->GetTrimDatabase(), nullptr);
        CVAOneXmlImporter::s_airGapAnswer = CVAOneXmlImporter::s_septumAnswer = -1;
    }

    QString Write(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("model.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    /// The trim map of `shell` that looks into `cavity`.
    CZoTrimMap* MapTowards(const QString& shell, const QString& cavity)
    {
        CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet(shell);
        const int face = set ? set->GetFace(cavity) : -1;
        return face < 0 ? nullptr : set->GetTrimMap(face);
    }

    QTemporaryDir m_dir;
    VaOneContext m_context;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;
};

TEST_F(VaOneXmlImportTest, TwoCavityModelImportsItsTreatmentsAsTrimsAndSolves)
{
    m_data->GetModelData()->SetXmlVersion(QString());
    CVAOneXmlImporter importer;
    ASSERT_TRUE(importer.ImportFromXml(Fixture(), m_data, true, true)) << importer.GetLastError().toStdString();
    EXPECT_EQ(importer.GetImportedShells(), (std::vector<QString>{QStringLiteral("Parcel"), QStringLiteral("Seat back")}));
    EXPECT_TRUE(m_context.ui.messages.isEmpty()) << m_context.ui.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_data->GetModelData()->GetXmlVersion(), QStringLiteral("VA One 2019.1"));

    // Parcel: positive side (towards Trunk) a multiple treatment of half Carpet, half Mat; the
    // negative side (towards Cabin) Carpet on 60 %. Pieces (0.5, Carpet, Carpet), (0.1, Mat,
    // Carpet), (0.4, Mat, none); the damping layer of the cross-section on every trim.
    CZoTrimMap* trunk = MapTowards(QStringLiteral("Parcel"), QStringLiteral("Trunk"));
    CZoTrimMap* cabin = MapTowards(QStringLiteral("Parcel"), QStringLiteral("Cabin"));
    ASSERT_TRUE(trunk && cabin);
    EXPECT_EQ(trunk->GetName(), QStringLiteral("Mix"));
    EXPECT_EQ(cabin->GetName(), QStringLiteral("Carpet"));
    ASSERT_EQ(trunk->GetTrimCount(), 3);
    ASSERT_EQ(cabin->GetTrimCount(), 3);
    const double areas[] = {0.5, 0.1, 0.4};
    const int trunkKinds[] = {1, 0, 0};   // layered Carpet, then Mat's spectra twice
    const int cabinLayers[] = {2, 2, 0};  // Carpet's foam and felt, then a bare piece
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(trunk->GetTrim(k)->GetAppliedArea(), areas[k], 1e-12);
        EXPECT_NEAR(cabin->GetTrim(k)->GetAppliedArea(), areas[k], 1e-12);
        EXPECT_EQ(trunk->GetTrim(k)->GetKind(), trunkKinds[k]);
        EXPECT_EQ(cabin->GetTrim(k)->GetLayerCount(), cabinLayers[k]);
        for (CZoTrimMap* map : {trunk, cabin}) {
            ASSERT_EQ(map->GetTrim(k)->GetBaseLayerCount(), 2);
            const CZoTrimLayer* damping = map->GetTrim(k)->GetBaseLayer(1);
            EXPECT_DOUBLE_EQ(damping->m_dThickness, 0.002);
            EXPECT_NEAR(damping->m_dPoisson, 1e9 * 0.5 / 3.5e8 - 1.0, 1e-12);
        }
    }
    const CZoTrimLayer* foam = cabin->GetTrim(0)->GetLayer(0);
    EXPECT_EQ(foam->GetType(), CZoTrimLayer::foam);
    EXPECT_DOUBLE_EQ(foam->m_dFlowRes, 20000.0);
    EXPECT_DOUBLE_EQ(foam->m_dPoisson, 0.3);
    EXPECT_EQ(cabin->GetTrim(0)->GetLayer(1)->GetType(), CZoTrimLayer::fibre);

    // Mat's spectra: absorption as given, IL from the transmission factors.
    const CZoTrim* mat = trunk->GetTrim(1);
    EXPECT_DOUBLE_EQ(mat->GetAreaDensity(), 1.5);
    const int b500 = mat->GetAbsorption()->GetDataIndex(500.0);
    ASSERT_GE(b500, 0);
    EXPECT_DOUBLE_EQ(mat->GetAbsorption()->DataValue(b500), 0.5);
    EXPECT_NEAR(mat->GetIL()->DataValue(b500), 20.0, 1e-9);

    // Seat back: Mat on the whole negative side (towards Cabin), nothing towards Trunk.
    CZoTrimMap* seatCabin = MapTowards(QStringLiteral("Seat back"), QStringLiteral("Cabin"));
    ASSERT_TRUE(seatCabin);
    ASSERT_EQ(seatCabin->GetTrimCount(), 1);
    EXPECT_EQ(seatCabin->GetTrim(0)->GetKind(), 0);
    EXPECT_DOUBLE_EQ(seatCabin->GetTrim(0)->GetAppliedArea(), 1.0);

    // The model with its new trims recalculates and solves: power put into the cabin reaches
    // the trunk through the shells and the junction.
    ASSERT_TRUE(m_data->Recalculate(true));
    auto* inputs = new CHSEAGeneralData(QStringLiteral("Inputs"), m_project.get(), ElementType::InputPowerData,
                                        m_data->GetFreqDomainType(), m_data->GetStartFreq(), m_data->GetEndFreq());
    CZoPowerFunc* power = inputs->CreateInputPowerFunc(QStringLiteral("Cabin-"), CHSEAGeneralData::kInputPower);
    ASSERT_NE(power, nullptr);
    for (int b = 0; b < power->GetDataCount(); ++b)
        power->DataValue(b) = 1e-3;
    auto* result = new CHSEAResultData(m_data, QStringLiteral("Result"), m_project.get(), nullptr);
    ASSERT_TRUE(result->SetInputPower(inputs, 0));
    ASSERT_EQ(result->Update(m_data, 1, 0, 0), 1);
    for (int b = 0; b < m_data->GetFreqCount(); ++b) {
        const double cabinE = result->GetEnergyValue(QStringLiteral("Cabin-"), b, 0);
        const double trunkE = result->GetEnergyValue(QStringLiteral("Trunk-"), b, 0);
        EXPECT_TRUE(std::isfinite(cabinE) && std::isfinite(trunkE));
        EXPECT_GT(trunkE, 0.0);
        EXPECT_GT(cabinE, trunkE);
    }
}

TEST_F(VaOneXmlImportTest, DamagedOrInconsistentFileFailsWithItsReasonAndChangesNothing)
{
    const QByteArray good = FixtureText();
    ASSERT_FALSE(good.isEmpty());
    struct Case {
        const char* what;
        QByteArray text;
        const char* expected; ///< part of the message shown
    };
    QByteArray fourLayers = good;
    fourLayers.replace("<Layer material=\"Bitumen\" thickness=\"0.002\" />",
                       "<Layer material=\"Bitumen\" thickness=\"0.002\" /><Layer material=\"Steel\" thickness=\"0.001\" />"
                       "<Layer material=\"Bitumen\" thickness=\"0.002\" />");
    QByteArray shortFunction = good;
    shortFunction.replace("freqs=\"100 125 160 200 250 315 400 500 630 800 1000\" values=\"0.1 0.12 0.15 0.2 0.25 "
                          "0.3 0.4 0.5 0.6 0.7 0.8\"",
                          "freqs=\"100 125\" values=\"0.1 0.12\"");
    QByteArray otherCavity = good;
    otherCavity.replace("\"Trunk\"", "\"Boot\"");
    QByteArray foamNu0 = good;
    foamNu0.replace("nu=\"0.3\"", "nu=\"0\"");
    QByteArray missingShell = good;
    missingShell.replace("\"Seat back\"", "\"Backrest\"");
    // Insertion losses come as transmission factors: one not above 0 has no level.
    auto withTransmission = [&](const char* at500) {
        QByteArray text = good;
        text.replace("values=\"1 0.8 0.5 0.1 0.1 0.01 0.01 0.01 0.001", QByteArray("values=\"1 0.8 0.5 0.1 0.1 0.01 0.01 ") + at500 + " 0.001");
        return text;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2), "model.xml:"},
        {"not XML", QByteArray("<SeaModel format=\"1\"><Bands"), "model.xml:"},
        {"four cross-section layers", fourLayers, "more than two layers"},
        {"function shorter than the bands", shortFunction, "Mat absorption"},
        {"other cavities", otherCavity, "Shell Parcel lies between"},
        {"foam without Poisson's ratio", foamNu0, "PU foam"},
        {"shell missing", missingShell, "no shell Seat back"},
        {"zero transmission factor", withTransmission("0"), "Function Mat IL holds 0 at 500 Hz"},
        {"negative transmission factor", withTransmission("-0.01"), "Function Mat IL holds -0.01 at 500 Hz"},
    };

    CZoTrimDatabase before;
    before = *m_data->GetTrimDatabase();
    m_data->GetModelData()->SetXmlVersion(QStringLiteral("before"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_context.ui.messages.clear();
        CVAOneXmlImporter importer;
        const QString path = Write(c.text);
        EXPECT_FALSE(importer.ImportFromXml(path, m_data, true, true));
        ASSERT_EQ(m_context.ui.messages.size(), 1);
        EXPECT_TRUE(m_context.ui.messages[0].contains(QLatin1String(c.expected)))
            << m_context.ui.messages[0].toStdString();
        // Whatever is refused, the message names the file that holds it.
        EXPECT_TRUE(m_context.ui.messages[0].contains(path)) << m_context.ui.messages[0].toStdString();
        EXPECT_EQ(importer.GetLastError(), m_context.ui.messages[0]);
        if (QByteArray(c.expected).endsWith(':')) { // a reader's error names the line
            EXPECT_TRUE(m_context.ui.messages[0].contains(QRegularExpression(QStringLiteral("model\\.xml:[0-9]+"))))
                << m_context.ui.messages[0].toStdString();
        }
        EXPECT_TRUE(*m_data->GetTrimDatabase() == before);
        EXPECT_EQ(m_data->GetModelData()->GetXmlVersion(), QStringLiteral("before"));
    }
}

TEST_F(VaOneXmlImportTest, DefaultLayerQuestionsAreAskedOnceOrAnsweredByThePreset)
{
    auto gap = [](double density) {
        CZoTrimLayer l(CZoTrimLayer::gap);
        l.m_dDensity = density;
        return l;
    };
    // Air as it should be: nothing to ask.
    CZoTrimLayer air = gap(1.21);
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Air"), air);
    EXPECT_TRUE(m_context.ui.messages.isEmpty());

    // Asked once; the answer holds for later layers.
    m_context.ui.answer = IRevoUserInteraction::kIdYes;
    CZoTrimLayer thin = gap(1.0), heavy = gap(2.0);
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Air"), thin);
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Air"), heavy);
    EXPECT_EQ(m_context.ui.messages.size(), 1);
    EXPECT_DOUBLE_EQ(thin.m_dDensity, 1.21);
    EXPECT_DOUBLE_EQ(heavy.m_dDensity, 1.21);

    // A septum with a Yes takes the default stiffness and damping.
    CZoTrimLayer septum(CZoTrimLayer::plate);
    septum.m_dE = 2e6;
    septum.m_dEta = 0.02;
    septum.m_dPoisson = 0.25;
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Septum_X"), septum);
    EXPECT_EQ(m_context.ui.messages.size(), 2);
    EXPECT_DOUBLE_EQ(septum.m_dE, 1e6);
    EXPECT_DOUBLE_EQ(septum.m_dEta, 0.01);
    EXPECT_DOUBLE_EQ(septum.m_dG, 400000.0);

    // A client's preset answers without a question.
    CVAOneXmlImporter::s_airGapAnswer = -1;
    CVAOneXmlImporter::s_airGapPreset = 0;
    CZoTrimLayer kept = gap(1.0);
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Air"), kept);
    CVAOneXmlImporter::s_airGapPreset = -1;
    EXPECT_EQ(m_context.ui.messages.size(), 2);
    EXPECT_DOUBLE_EQ(kept.m_dDensity, 1.0);
}

TEST_F(VaOneXmlImportTest, DefaultLayerAnswersAreSharedWithThePostProcessorImports)
{
    // A No given in a post-processor import holds for the VA One import: one question a run.
    m_context.ui.answer = IRevoUserInteraction::kIdNo;
    CImportQuillDatabase workbookImport;
    CZoTrimLayer first(CZoTrimLayer::gap);
    first.m_dDensity = 2.0;
    workbookImport.CheckLayerDefaults(QStringLiteral("GapDB"), first);
    ASSERT_EQ(m_context.ui.messages.size(), 1);

    m_context.ui.answer = IRevoUserInteraction::kIdYes;
    CZoTrimLayer second(CZoTrimLayer::gap);
    second.m_dDensity = 3.0;
    CVAOneXmlImporter::CheckLayerDefaults(QStringLiteral("Air"), second);
    EXPECT_EQ(m_context.ui.messages.size(), 1);
    EXPECT_DOUBLE_EQ(second.m_dDensity, 3.0);

    // Forgetting the answers on a VA One import asks again.
    CImportQuillDatabase::SetAirGapAnswer(0);
    CVAOneXmlImporter importer;
    importer.ImportFromXml(m_dir.filePath(QStringLiteral("missing.xml")), m_data, false, true);
    EXPECT_EQ(CImportQuillDatabase::GetAirGapAnswer(), -1);
}

TEST(VaOneFacePieces, SidesMergeIntoPiecesOfOneTrimPerSide)
{
    CVAOneXmlImporter importer;
    CModelData& model = importer.VaOneModel();
    CNoiseControlTreatmentSet* set = model.GetNoiseControlTreatmentSet(1);
    for (const char* name : {"A", "B", "C", "D"})
        set->AddTreatment(new CLayeredNoiseControlTreatment(QLatin1String(name)));
    auto* mix = new CMultipleNoiseControlTreatment(QStringLiteral("BC"));
    for (const char* ref : {"B", "C"}) {
        auto* part = new CTreatment();
        part->SetRatio(0.5);
        part->SetTrimRef(QLatin1String(ref));
        mix->AddTreatment(part);
    }
    set->AddTreatment(mix);

    struct Case {
        const char* pos;
        double coverPos;
        const char* neg;
        double coverNeg;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"A", 0.6, "BC", 1.0, {{0.5, {}, "A", "B"}, {0.1, {}, "A", "C"}, {0.4, {}, {}, "C"}}},
        {"A", 0.7, "D", 0.7, {{0.7, {}, "A", "D"}}},  // equal areas end both pieces at once
        {"A", 1.0, "", 1.0, {{1.0, {}, "A", {}}}},
        {"", 1.0, "D", 0.3, {{0.3, {}, {}, "D"}}},
        {"Undefined", 1.0, "D", 1.0, {{1.0, {}, {}, "D"}}}, // an unknown treatment gives no pieces
        {"", 1.0, "", 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pos) + "/" + c.neg);
        CModelFace face;
        face.SetTrimPositive(QLatin1String(c.pos));
        face.SetTrimNegative(QLatin1String(c.neg));
        face.SetCoveragePositive(c.coverPos);
        face.SetCoverageNegative(c.coverNeg);
        std::vector<Piece> pieces;
        importer.BuildFacePieces(face, pieces);
        ASSERT_EQ(pieces.size(), c.expected.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].area, c.expected[i].area, 1e-12);
            EXPECT_EQ(pieces[i].positive, c.expected[i].positive);
            EXPECT_EQ(pieces[i].negative, c.expected[i].negative);
        }
    }
}

TEST(VaOneFacePieces, ExtraCrossSectionLayersCoverTheRestOfTheFace)
{
    struct Case {
        int extra;
        std::vector<double> areas;
        std::vector<double> expected; ///< areas afterwards; every piece then carries the cross-section
    };
    const Case cases[] = {
        {0, {0.3}, {0.3}},
        {1, {}, {1.0}},
        {2, {0.3, 0.2}, {0.3, 0.2, 0.5}},
        {1, {0.6, 0.4}, {0.6, 0.4}},
    };
    for (const Case& c : cases) {
        std::vector<Piece> pieces;
        for (double a : c.areas)
            pieces.push_back({a, {}, QStringLiteral("P"), {}});
        CVAOneXmlImporter::AddRemainderPiece(QStringLiteral("X"), c.extra, pieces);
        ASSERT_EQ(pieces.size(), c.expected.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].area, c.expected[i], 1e-12);
            EXPECT_EQ(pieces[i].xsection, c.extra ? QStringLiteral("X") : QString());
        }
    }
}

} // namespace

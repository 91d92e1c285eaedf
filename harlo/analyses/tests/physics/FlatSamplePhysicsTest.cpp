// The flat-sample calculation checked against physics, end to end: the case file made through the
// post-processor stand-in, each case calculated by a real model-program process on the rig's base
// document (examples/jolt/Jolt_BASE.revo: a bare 0.8 mm steel "Plate" of 1 m^2 between the rooms
// "Cav Upr" and "Cav Lwr"), whose live import reads the case's layer from the stand-in onto the
// plate's upper face. The values the design program stores must follow closed forms written
// here, not the code that made them:
// - a limp heavy layer of 2 kg/m^2 lying on the plate: the mass-law insertion loss of the added
//   mass, within 1 dB from 250 Hz to 4 kHz;
// - a 25 mm fibre layer on the plate: absorption that rises with frequency and equals the
//   absorption of that layer as the trim library's porous model describes it.
#include "analyses/CFlatSampleCalc.h"

#include "automation/CDispatch.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CJoltWrapper.h"
#include "framework/CQuillWrapper.h"
#include "gfx/COctaveManager.h"
#include "settings/CSettingsStore.h"
#include "trim/CZoAcousticConst.h"
#include "trim/CZoPorousModel.h"

#include "FakeSiblings.h"
#include "SeaChildProcesses.h"
#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <mutex>

#include <unistd.h>

namespace {

int g_argc = 1;
char g_arg0[] = "sea_harlo_analyses_physics_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);

using namespace ZoAcoustic;
using cd = std::complex<double>;

// The rig (examples/generator/FlatSample.cpp): 0.8 mm steel, and its bands.
constexpr double kPlateMass = 7850.0 * 0.0008; // kg/m^2
const COctaveManager& Bands()
{
    static const COctaveManager bands(0, 100.0, 8000.0);
    return bands;
}
// The field-incidence limit of the rig's trim database (the trim library's default).
constexpr double kMaxFieldAngleDeg = 78.0;
const QString kAccessCode = QStringLiteral("20481024");

/// The averaging every field-incidence quantity of a reverberant room uses: `g(theta)` weighted
/// by the intensity a diffuse field brings onto a plane, sin(theta) cos(theta), from normal
/// incidence to the limit. A fine midpoint rule, independent of the library's own integration.
double FieldAverage(const std::function<double(double)>& g)
{
    const int n = 4000;
    const double h = kMaxFieldAngleDeg * kPi / 180.0 / n;
    double sum = 0.0, weights = 0.0;
    for (int i = 0; i < n; ++i) {
        const double theta = (i + 0.5) * h;
        const double w = std::sin(2.0 * theta);
        sum += w * g(theta);
        weights += w;
    }
    return sum / weights;
}

/// Field-incidence transmission of a limp panel of surface mass m, in closed form. At angle
/// theta the panel's impedance jwm meets the air's rho c / cos(theta) on both sides, so
///   tau(theta) = 1 / (1 + a^2 cos^2(theta)),  a = w m / (2 rho c)       (Fahy, ch. 6).
/// With u = cos^2(theta), du = -sin(2 theta) d(theta), the weighted average up to theta_max is
///   tau_f = int_{cos^2 theta_max}^{1} du / (1 + a^2 u) / sin^2(theta_max)
///         = ln((1 + a^2) / (1 + a^2 cos^2 theta_max)) / (a^2 sin^2 theta_max).
double LimpFieldTau(double m, double f)
{
    const double a = kTwoPi * f * m / (2.0 * kRho0 * kC0);
    const double c2 = std::pow(std::cos(kMaxFieldAngleDeg * kPi / 180.0), 2);
    return std::log((1.0 + a * a) / (1.0 + a * a * c2)) / (a * a * (1.0 - c2));
}

/// Absorption (energy neither reflected nor sent on through the plate) of a fibre layer of
/// thickness d lying on the rig's plate, at angle theta, for the layer's equivalent fluid.
/// In the layer a wave of normal wave number kz = sqrt(k^2 - kx^2), kx = k0 sin(theta), has the
/// normal impedance Zn = Zc k / kz and carries (p, v) across the layer by
///   p_front = cos(kz d) p_back + j Zn sin(kz d) v_back
///   v_front = j sin(kz d) / Zn p_back + cos(kz d) v_back.
/// Behind the layer the limp plate moves with the air, its load p_back = (jwm + Z0) v_back,
/// Z0 = rho c / cos(theta) being the room below. With Zs = p_front / v_front the reflection is
/// R = (Zs - Z0) / (Zs + Z0); the incident pressure is p_front / (1 + R) and the power sent
/// into the room below, per incident power, tau = |v_back / p_i|^2 Z0^2.
double FibreOnPlateAbsorption(const CZoEquivalentFluid& fluid, double f, double d, double theta)
{
    const cd j(0.0, 1.0);
    const double w = kTwoPi * f;
    const cd k = fluid.WaveNumber(w);
    const double kx = w / kC0 * std::sin(theta);
    cd kz = std::sqrt(k * k - kx * kx);
    if (kz.imag() > 0.0)
        kz = -kz; // the wave decays into the layer (time dependence e^{jwt})
    const cd Zn = fluid.Impedance() * k / kz;
    const double Z0 = kRho0 * kC0 / std::cos(theta);
    const cd Zb = j * w * kPlateMass + Z0;
    const cd pFront = std::cos(kz * d) * Zb + j * Zn * std::sin(kz * d); // per unit v_back
    const cd vFront = j * std::sin(kz * d) / Zn * Zb + std::cos(kz * d);
    const cd R = (pFront / vFront - Z0) / (pFront / vFront + Z0);
    const cd pIncident = pFront / (1.0 + R);
    const double tau = std::norm(1.0 / pIncident) * Z0 * Z0;
    return 1.0 - std::norm(R) - tau;
}

/// One layer record of the stand-in: a trim layer of the post-processor's scan (items by
/// number, as the live import reads them) and the same layer as the design program's
/// worksheet lists it.
struct SampleLayer {
    const char* partNo;
    const char* partName;
    const char* materialNo;
    const char* type;        ///< the material type, also the layer database's name
    double thicknessMm;
    QString items;           ///< "n": "value" pairs of the scan record
};

/// The stand-in's script: the project the case file is made in (worksheet 0 takes the layer,
/// the damping types are configured) and, once imported, a worksheet of the rig's plate whose
/// scan has one area covering the upper face completely with `layer`.
QByteArray QuillScript(const SampleLayer& layer)
{
    return QStringLiteral(R"js({"objects": {
  "app": {"ProjectFile": null, "SetVisible": null, "CloseWindows": {"quit": true}, "CloseProjectFile": null,
          "Version": "4.2.0 build(4420)",
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "/rig/rig.quill", "Save": true, "WorksheetSelectPartNo": null,
              "ExportDatabase": true, "ImportDatabase": true,
              "WorksheetCount": 1, "WorksheetPartNo": "900", "WorksheetPartName": "Sample rig",
              "WorksheetIndex": null, "DoScanSubsystem": true, "ScanSubsystemCount": 1,
              "GetScanSubsystem": {"byArgs": {"0,%5": "@scan"}}, "ReleaseScanSubsystem": null,
              "GetWorksheet": "@sheet", "GetLayerDatabase": "@ldb", "FaceConnectCavity": "Cav Upr",
              "ConfigCount": 3, "GetConfig": {"byArgs": {"0": "@c0", "1": "@c1", "2": "@c2"}},
              "ConfigValue": {"byArgs": {"SCAN_GRID_SIZE": "20", "AUTO_CUTOFF_PEAK_FLAG": "0"}},
              "ProjectHistory": "@history"},
  "c0": {"Keyword": "LDB_DEFAULT_PLATE", "Value": "Heavy layer"},
  "c1": {"Keyword": "LDB_DEFAULT_FIBER", "Value": "Fibre"},
  "c2": {"Keyword": "LDB_DEFAULT_DAMPING", "Value": "Damping"},
  "ldb": {"PartName": "Sample rig", "GetMaterial": null},
  "scan": {"Shell": "Plate", "Cavity": "Cav Upr", "GridSize": 20, "GapArea": 0, "Orientation_x": 1.0,
           "Orientation_y": 2.9, "AreasCount": 1, "GetAreas": "@area", "GridCount": 1, "GetGrid": "@grid",
           "TrimGapCount": 0},
  "grid": {"Org_x": 0, "Org_y": 0, "Count": 1},
  "area": {"AreaNo": 0, "MethodType": 0, "AreaPercent": 100, "FDampings": 0, "FTrims": 1, "BDampings": 0,
           "BTrims": 0, "FProps1Count": 1, "BProps1Count": 0, "FProps2Count": 0, "BProps2Count": 0,
           "GetFProps1": "@layer"},
  "layer": {"Type": 0, "LayerNo": 1, "LockNumber": 0, "LockPassword": "",
            "Item": {"result": "", "byArgs": {%1, "16": "%2", "17": "%3", "18": "%4"}}},
  "sheet": {"AddSubsystemLayer": true,
            "SubsystemCount": 1, "SubsystemName": "Plate", "SubsystemCavityCount": 1, "SubsystemCavity": "Cav Upr",
            "SubsystemSufaceCavity": "", "SubsystemPartNo": "", "SubsystemMaterialNo": "", "SubsystemThickness": "",
            "LeakCount": 0},
  "history": {"ID": 0, "AppName": "Quill", "AppVersion": "4.2.0", "PathName": "/rig/rig.quill",
              "RevoModelName": "Flat sample", "ChildCount": 0}}})js")
        .arg(layer.items, QLatin1String(layer.partNo), QLatin1String(layer.partName), QLatin1String(layer.materialNo),
             kAccessCode)
        .toUtf8();
}

class FlatSamplePhysics : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        // The model program reads its settings where its environment says: the same file as
        // this test, so that it starts the stand-in for the post-processor and knows its code.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString config = QDir(m_fakes.Dir()).filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        CSettingsStore::SetRootPath(config + QStringLiteral("/Vornhal Works"));
        CSettingsStore programs(CDispatch::kProgramsKey);
        for (const QString& c : CFakeSiblings::Classes())
            programs.WriteString(c, QStringLiteral(SEA_FAKE_SIBLING));
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        CSettingsStore(CQuillWrapper::kSettingsKey).WriteString(CQuillWrapper::kScanAccessCodeValue, kAccessCode);

        // The Jolt sibling's folder with the rig's base files.
        const QString jolt = QDir(m_fakes.Dir()).filePath(QStringLiteral("jolt"));
        ASSERT_TRUE(QDir().mkpath(jolt));
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/jolt/Jolt_BASE.revo"),
                                jolt + QStringLiteral("/Jolt_BASE.revo")));
        QFile quillBase(jolt + QStringLiteral("/Jolt_BASE.quill"));
        ASSERT_TRUE(quillBase.open(QIODevice::WriteOnly));
        quillBase.write("the post-processor's own file: the stand-in never reads it");
        quillBase.close();
        m_fakes.Script(CJoltWrapper::kClassName,
                       QStringLiteral(R"({"objects": {"app": {"ModuleFileName": "%1/Jolt.exe", "Quit": {"quit": true}}}})")
                           .arg(jolt)
                           .toUtf8());
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
        CSettingsStore::SetRootPath(QString());
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&m_project); }
    QString GetPathName() const override { return QDir(m_fakes.Dir()).filePath(QStringLiteral("design.hlo")); }
    void ShowMessage(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_shown << text;
    }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    /// Makes a sample of the one layer, its case file and its IL and Alpha: the calculated case.
    CFlatSampleData::CCase Calculate(const SampleLayer& layer)
    {
        m_fakes.Script(CQuillWrapper::kClassName, QuillScript(layer));
        CFlatSampleData data(QLatin1String(layer.partNo), QLatin1String(layer.partName), QStringLiteral("Sample rig"),
                             QStringLiteral("Flat sample"), QStringLiteral("Rig"));
        data.SetQuillProject(QStringLiteral("/rig/rig.quill"));
        CFlatSampleData::CLayer l;
        l.partNo = QLatin1String(layer.partNo);
        l.materialNo = QLatin1String(layer.materialNo);
        l.type = QLatin1String(layer.type);
        l.materialName1 = QLatin1String(layer.partName);
        l.thickness = layer.thicknessMm;
        l.worksheetPart = QStringLiteral("Sample rig");
        l.groupNo = QStringLiteral("1");
        data.AddLayer(l);
        const int index = data.AddCase({0}, {layer.thicknessMm});
        CFlatSampleCalc calc(&data);
        EXPECT_TRUE(calc.MakeCaseFile(index)) << m_shown.join(QLatin1Char('\n')).toStdString();
        const bool ok = calc.Run();
        EXPECT_TRUE(ok) << m_shown.join(QLatin1Char('\n')).toStdString()
                        << calc.Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(LiveChildren(::getpid(), "revo").size(), 0u) << "every model program of the run ended";
        return *data.GetCase(index);
    }

    CFakeSiblings m_fakes;
    CHarloProject m_project{true};
    std::mutex m_mutex;
    QStringList m_shown;

private:
    QByteArray m_oldConfig;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

} // namespace

TEST_F(FlatSamplePhysics, LimpHeavyLayerFollowsTheMassLawOfItsAddedMass)
{
    // EPDM of 1600 kg/m^3, 1.25 mm: 2 kg/m^2. Its bending stiffness puts its coincidence in the
    // megahertz: in the audio range it is a limp mass.
    constexpr double kLayerMass = 1600.0 * 0.00125;
    const SampleLayer heavy{"510", "Heavy layer", "HL2", "Heavy layer", 1.25,
                            QStringLiteral(R"("0": "1.25", "1": "Heavy layer", "2": "1600", "3": "3e6", "4": "0.45",
                                              "7": "0.3")")};
    const CFlatSampleData::CCase c = Calculate(heavy);
    ASSERT_EQ(int(c.il.size()), Bands().GetFreqCount());
    ASSERT_EQ(c.alpha.size(), c.il.size());

    // Lying on the plate the layer moves with it: the sample is one limp panel of the two
    // masses, and its insertion loss is what the added mass takes off the bare plate's field
    // transmission, IL = 10 lg(tau_f(m_plate) / tau_f(m_plate + m_layer)). Above the mass-law
    // knee (w m >> 2 rho c, below 100 Hz here) this tends to 20 lg((m_plate + m_layer) / m_plate),
    // 2.4 dB, the same at every frequency. The closed form is exact for limp masses; what the
    // model program adds (the layer's bending stiffness, its numerical field average) stays
    // below 0.01 dB, so the check is held to 0.1 dB, well inside the 1 dB asked of the sample:
    // a sample short of 15 % of its area would be off by 0.5 dB, one of half the mass by 1.1 dB.
    int checked = 0;
    for (int b = 0; b < Bands().GetFreqCount(); ++b) {
        const double f = Bands().GetFreq(b);
        if (f < 250.0 * 0.99 || f > 4000.0 * 1.01)
            continue;
        const double massLaw = 10.0 * std::log10(LimpFieldTau(kPlateMass, f) / LimpFieldTau(kPlateMass + kLayerMass, f));
        EXPECT_NEAR(c.il[size_t(b)], massLaw, 0.1) << f << " Hz";
        ++checked;
    }
    EXPECT_EQ(checked, 13) << "the one-third octaves from 250 Hz to 4 kHz";
    EXPECT_NEAR(20.0 * std::log10((kPlateMass + kLayerMass) / kPlateMass), 2.4, 0.05);
}

TEST_F(FlatSamplePhysics, FibreAbsorptionRisesAndMatchesThePorousModel)
{
    // A glass-wool-like fibre: 30 kg/m^3, flow resistivity 20000 N s/m^4, 25 mm.
    constexpr double kSigma = 20000.0, kDensity = 30.0, kThickness = 0.025;
    const SampleLayer fibre{"520", "Fibre mat", "FB25", "Fibre", 25.0,
                            QStringLiteral(R"("0": "25", "1": "Fibre", "2": "30", "5": "0.98", "6": "1.0",
                                              "7": "0.05", "12": "20000")")};
    const CFlatSampleData::CCase c = Calculate(fibre);
    ASSERT_EQ(int(c.alpha.size()), Bands().GetFreqCount());

    double previous = 0.0;
    for (int b = 0; b < Bands().GetFreqCount(); ++b) {
        const double f = Bands().GetFreq(b);
        if (f < 250.0 * 0.99 || f > 4000.0 * 1.01)
            continue;
        // The trim library's model of this layer: Delany-Bazley-Miki for the air in the fibres,
        // the frame limp (it has no stiffness the library knows of) and moving with the air.
        const CZoEquivalentFluid fluid =
            CZoPorousModel::Limp(CZoPorousModel::MikiFluid(f, kSigma), kDensity, 1.0);
        const double model = FieldAverage([&](double theta) { return FibreOnPlateAbsorption(fluid, f, kThickness, theta); });
        // What differs from the closed form is the plate's bending stiffness, which the model
        // program keeps and the closed form leaves out: 0.8 mm steel is coincident at about
        // 15 kHz, so at 4 kHz the stiffness changes the plate's impedance by under 7 % at the
        // grazing limit, and it acts only on the share sent through the plate (below 0.02):
        // far below 0.001 in the absorption, as is the numerical field average. The tolerance
        // 0.002 still tells the model apart from its near neighbours: the same fibre with a
        // rigid frame departs by about 0.003 to 0.008, a rigid wall in place of the plate by 0.02 at
        // 250 Hz, and a sample covering 85 % of the plate by 0.015 to 0.14.
        EXPECT_NEAR(c.alpha[size_t(b)], model, 0.002) << f << " Hz";
        EXPECT_GT(c.alpha[size_t(b)], previous) << f << " Hz: the absorption rises with frequency";
        previous = c.alpha[size_t(b)];
    }
    EXPECT_GT(previous, 0.9) << "a 25 mm fibre absorbs nearly all at 4 kHz";
}

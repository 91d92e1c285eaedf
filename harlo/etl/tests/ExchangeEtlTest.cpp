// The ETL replacement's scalings on the small car of EtlFixture, with the loss-factor matrix,
// global CLFs and hybrid CLFs of a small in-memory model behind the engine: which elements each
// level-2 item scales, by how much, how often, and what it records. Also the new model the
// replacement makes and the negative intrinsic DLF report.
#include "EtlFixture.h"

#include "etl/CExchangeEtlAc.h"
#include "etl/CExchangeEtlSt.h"
#include "etl/CIDlfReport.h"
#include "etl/EtlFuncTypes.h"
#include "etl/IExchangeEtlModel.h"

#include "core/HarloSharedFunctions.h"

#include <QFile>

#include <cmath>
#include <map>

using namespace EtlFixture;

namespace {

// Matrix indexes: cavities first, then plates.
constexpr int kRows = 9;
int CavityRow(int c) { return c; }
int PlateRow(int p) { return 4 + p; }

/// The copied model project in memory. Every element starts at a distinct value, so that a
/// test sees exactly which ones changed and by what factor.
class MemoryModel : public IExchangeEtlModel {
public:
    explicit MemoryModel(int bands) : m_bands(bands)
    {
        for (int k = 0; k < bands; ++k)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kRows; ++c)
                    eta[{k, r, c}] = Initial(k, r, c);
    }
    static double Initial(int k, int r, int c) { return 1.0 + r + 10.0 * c + 100.0 * k; }
    /// The factor element (k, r, c) was scaled by.
    double Factor(int k, int r, int c) const { return eta.at({k, r, c}) / Initial(k, r, c); }

    struct Clf {
        QStringList names;
        std::vector<std::array<double, 2>> values;
    };
    int AddClf(const QStringList& names, double value)
    {
        clfs.push_back({names, std::vector<std::array<double, 2>>(size_t(m_bands), {value, value})});
        return int(clfs.size()) - 1;
    }

    int GetEtaRowCount() override { return kRows; }
    double GetEta(int band, int row, int col) override { return eta.at({band, row, col}); }
    void SetEta(int band, int row, int col, double value) override { eta.at({band, row, col}) = value; }
    QList<int> GetGlobalClfs() override { return global; }
    QList<int> GetSrcGroupClfs(const QString& name) override { return groups.value(name); }
    int GetClfPosition(int clf, const QString& name) override { return int(clfs.at(size_t(clf)).names.indexOf(name)); }
    int GetClfBandCount(int) override { return m_bands; }
    double GetClfValue(int clf, int band, int position) override
    {
        return clfs.at(size_t(clf)).values.at(size_t(band))[size_t(position)];
    }
    void SetClfValue(int clf, int band, int position, double value) override
    {
        clfs.at(size_t(clf)).values.at(size_t(band))[size_t(position)] = value;
    }
    double GetClf(const QString& s, const QString& r, int band) override
    {
        auto it = hybrid.find({s, r, band});
        return it == hybrid.end() ? 0.01 : it->second;
    }
    void SetClfKeepTDlf(const QString& s, const QString& r, int band, double value) override { hybrid[{s, r, band}] = value; }
    double GetExpEr(const QString& s, const QString& r, int band) override
    {
        auto it = expEr.find({s, r, band});
        return it == expEr.end() ? 0.0 : it->second;
    }
    bool IsCancelled() override { return cancelAfter >= 0 && ++calls > cancelAfter; }

    std::map<std::tuple<int, int, int>, double> eta;
    std::vector<Clf> clfs;
    QList<int> global;
    QMap<QString, QList<int>> groups;
    std::map<std::tuple<QString, QString, int>, double> hybrid;
    std::map<std::tuple<QString, QString, int>, double> expEr;
    int cancelAfter = -1;
    int calls = 0;

private:
    int m_bands;
};

/// A level-2 function of the SYSTEM's ETL with one value per band.
CZoFunc* SetLevel2(CHarloModelData* model, CHarloSystem* system, int type, const std::vector<double>& values)
{
    CZoFunc* etl = system->GetOrAddSystemEtl(false, model->GetOctaveManager());
    auto* f = DynamicDowncast<CZoFunc>(etl->FindOneChild(type));
    if (!f) {
        f = new CZoFunc(QStringLiteral("L2 %1").arg(type), model->GetFreqCount(), etl, type);
        for (int k = 0; k < model->GetFreqCount(); ++k)
            f->DataIndex(k) = model->GetOctaveManager()->GetFreq(k);
    }
    for (int k = 0; k < f->GetDataCount(); ++k)
        f->DataValue(k) = values.at(size_t(k));
    return f;
}

std::vector<double> Values(const CZoFunc* f) { return f ? f->GetValues() : std::vector<double>{}; }

} // namespace

class ExchangeEtlTest : public EtlTest {
protected:
    void SetUp() override
    {
        EtlTest::SetUp();
        // The source model is "Mod" (index 2), the new model a copy of the default model (3).
        CHarloProject& project = Project();
        target = project.GetModel(project.AddModel(static_cast<CHarloModelData*>(base->Duplicate(nullptr))));
        target->EnsureSystemGroups();
        target->SetTargetCavity(kCab);
        bands = base->GetFreqCount();
        for (CHarloModelData* m : {base, mod, target}) {
            for (int c = 0; c < kCavities.size(); ++c)
                m->GetSubsystemList(2).GetAt(c)->nTableIndex = CavityRow(c);
            for (int p = 0; p < kPlates.size(); ++p)
                m->GetSubsystemList(1).GetAt(p)->nTableIndex = PlateRow(p);
        }
        // Every model knows every SYSTEM under its own name.
        for (int i = 1; i < project.GetModelCount(); ++i) {
            for (int kind : {0, 5})
                for (const char* name : {"Dash", "Path", "Side", "Body", "Body2"})
                    project.GetNameList(kind, i)->Add(QLatin1String(name));
        }
    }

    /// Source and new level-2 values of a type for a SYSTEM: the source `delta` dB above.
    void Level2(const QString& system, int type, double delta, int kind = kHarloKindAcoustic)
    {
        std::vector<double> b(static_cast<size_t>(bands)), a(static_cast<size_t>(bands));
        for (int k = 0; k < bands; ++k) {
            b[size_t(k)] = 20.0 + k;
            a[size_t(k)] = b[size_t(k)] + delta;
        }
        SetLevel2(mod, SystemOf(mod, system, kind), type, a);
        SetLevel2(target, SystemOf(target, system, kind), type, b);
    }

    template <class Engine>
    void Prepare(Engine& engine)
    {
        engine.SetModels(2, 3);
        engine.SetTargetIndex(CavityRow(kCab));
    }

    CHarloModelData* target = nullptr;
    int bands = 0;
};

TEST_F(ExchangeEtlTest, SourceAbsorptionScalesTheInputCavitiesOnceHoweverOftenListed)
{
    // "Path" lists its panels' cavities: Eng-C (an input) once; with the Dash panel added it
    // is listed twice, and still moves by the difference once.
    for (CHarloModelData* m : {mod, target})
        SystemOf(m, QStringLiteral("Path"))->AddPanel(0);
    Level2(QStringLiteral("Path"), EtlType::AbsorptionSource, 3.0);
    // Band 2 has no value on the source side: it stays as it is.
    static_cast<CZoFunc*>(SystemOf(mod, QStringLiteral("Path"))->GetSystemEtl(false)->FindOneChild(EtlType::AbsorptionSource))
        ->DataValue(2) = 0.0;

    CExchangeEtlAc engine(true);
    Prepare(engine);
    engine.GetOptions()[CExchangeEtlAc::kInsulation] = 0;
    MemoryModel data(bands);
    ASSERT_TRUE(engine.ReplaceSystem(QStringLiteral("Path"), data));

    const double f = std::pow(10.0, 0.3);
    for (int k = 0; k < bands; ++k) {
        const double expected = k == 2 ? 1.0 : f;
        EXPECT_NEAR(data.Factor(k, CavityRow(kEng), CavityRow(kEng)), expected, 1e-9) << k;
        // Foot-C and Cab-C are no inputs; no coupling moves.
        EXPECT_DOUBLE_EQ(data.Factor(k, CavityRow(kFoot), CavityRow(kFoot)), 1.0);
        EXPECT_DOUBLE_EQ(data.Factor(k, CavityRow(kCab), CavityRow(kCab)), 1.0);
        EXPECT_DOUBLE_EQ(data.Factor(k, CavityRow(kCab), CavityRow(kEng)), 1.0);
    }
    // The new model records the source's values where they were taken over.
    const std::vector<double> recorded = Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Path")), 3));
    EXPECT_DOUBLE_EQ(recorded[0], 23.0);
    EXPECT_DOUBLE_EQ(recorded[2], 22.0);
    // ... and so does the replacing group.
    const CHarloSystem* kept = target->GetReplacingSystemGroup()->FindSystem(QStringLiteral("Path"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(Values(CExchangeEtl::GetLevel2Func(kept, 3)), recorded);
}

TEST_F(ExchangeEtlTest, InsulationScalesThePlateCouplingsBySideKind)
{
    // Flagged plates: Dash (Eng-C | Cab-C, two cavities), Sill (Out | Cab-C, one cavity side)
    // and Floor (Foot-C | Cab-C). Toe is not flagged.
    for (int p : {kDash, kSill, kFloor})
        target->GetSubsystemList(1).GetAt(p)->nReserved = 1;
    TagPartsGroupList& parts = target->GetPartsGroupList(2);
    parts.Add(Group(QStringLiteral("Side"), {kSill, kDash}, {kOut}, {kCab}));
    for (CHarloModelData* m : {mod, target}) {
        auto* side = static_cast<CHarloSystem*>(m->GetSystemGroup(kHarloKindAcoustic)->AddSystem(QStringLiteral("Side"), kHarloKindAcoustic));
        side->AddPanel(2);
        side->SetEnabled(1);
    }
    Level2(QStringLiteral("Side"), EtlType::Insulation, -4.0);
    // Band 1: no difference, so nothing changes there.
    static_cast<CZoFunc*>(CExchangeEtl::GetLevel2Func(SystemOf(mod, QStringLiteral("Side")), 4))->DataValue(1) = 21.0;

    CExchangeEtlAc engine(true);
    Prepare(engine);
    MemoryModel data(bands);
    ASSERT_TRUE(engine.ReplaceSystem(QStringLiteral("Side"), data));

    const double d = std::pow(10.0, 0.4), h = std::pow(10.0, 0.2);
    struct Case {
        const char* what;
        int from, to;
        double factor;
    };
    const Case cases[] = {
        {"Dash to Eng-C, two cavity sides: half the change", PlateRow(kDash), CavityRow(kEng), h},
        {"Eng-C to Dash", CavityRow(kEng), PlateRow(kDash), h},
        {"Dash to Cab-C", PlateRow(kDash), CavityRow(kCab), h},
        {"Cab-C to Dash: out of the target, never", CavityRow(kCab), PlateRow(kDash), 1.0},
        {"Eng-C to Cab-C through the face", CavityRow(kEng), CavityRow(kCab), d},
        {"Cab-C to Eng-C: out of the target", CavityRow(kCab), CavityRow(kEng), 1.0},
        {"Sill to Cab-C, one cavity side: the whole change", PlateRow(kSill), CavityRow(kCab), d},
        {"Sill to Out: not a cavity", PlateRow(kSill), CavityRow(kOut), 1.0},
        {"Out to Sill", CavityRow(kOut), PlateRow(kSill), 1.0},
        {"Out to Cab-C: the face's pair", CavityRow(kOut), CavityRow(kCab), d},
        {"Floor: not a plate of the SYSTEM", PlateRow(kFloor), CavityRow(kCab), 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(data.Factor(0, c.to, c.from), c.factor, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(data.Factor(1, c.to, c.from), 1.0) << c.what << " (no difference)";
    }
    // Without flanking nothing else moves: the outgoing couplings of Out stay.
    EXPECT_DOUBLE_EQ(data.Factor(0, CavityRow(kEng), CavityRow(kOut)), 1.0);
    EXPECT_EQ(Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Side")), 4))[0], 16.0);
}

TEST_F(ExchangeEtlTest, ACavityPairAndAPlateListedAgainAreScaledOnce)
{
    // Toe (Eng-C | Foot-C) listed twice by one panel and once by a second panel.
    target->GetSubsystemList(1).GetAt(kToe)->nReserved = 1;
    target->GetPartsGroupList(2).Add(Group(QStringLiteral("Twice"), {kToe, kToe}, {}, {}));
    target->GetPartsGroupList(2).Add(Group(QStringLiteral("Once"), {kToe}, {}, {}));
    for (CHarloModelData* m : {mod, target}) {
        auto* s = static_cast<CHarloSystem*>(m->GetSystemGroup(kHarloKindAcoustic)->AddSystem(QStringLiteral("Side"), kHarloKindAcoustic));
        s->AddPanel(2);
        s->AddPanel(3);
        s->SetEnabled(1);
    }
    Level2(QStringLiteral("Side"), EtlType::Insulation, -2.0);
    CExchangeEtlAc engine(true);
    Prepare(engine);
    engine.GetOptions()[CExchangeEtlAc::kAbsorptionSource] = 0;
    MemoryModel data(bands);
    ASSERT_TRUE(engine.ReplaceSystem(QStringLiteral("Side"), data));
    const double d = std::pow(10.0, 0.2), h = std::pow(10.0, 0.1);
    // Two panels and three listings of one plate move its couplings by the difference once.
    EXPECT_NEAR(data.Factor(0, CavityRow(kFoot), CavityRow(kEng)), d, 1e-9);
    EXPECT_NEAR(data.Factor(0, CavityRow(kEng), PlateRow(kToe)), h, 1e-9);
}

TEST_F(ExchangeEtlTest, SystemsReplacedTogetherScaleEachLossFactorOnce)
{
    // "Dash" (the Dash plate) and "Path" (Toe and Floor, and the Dash panel too) replaced in one
    // run: the Dash plate's couplings and Eng-C's loss factor, reached by both, move by the
    // first SYSTEM's difference alone; Toe's and Floor's by Path's, as when Path runs alone.
    for (int p : {kDash, kToe, kFloor})
        target->GetSubsystemList(1).GetAt(p)->nReserved = 1;
    for (CHarloModelData* m : {mod, target})
        SystemOf(m, QStringLiteral("Path"))->AddPanel(0);
    const auto prepareLevels = [&] {
        Level2(QStringLiteral("Dash"), EtlType::Insulation, -2.0);
        Level2(QStringLiteral("Dash"), EtlType::AbsorptionSource, 1.0);
        Level2(QStringLiteral("Path"), EtlType::Insulation, -5.0);
        Level2(QStringLiteral("Path"), EtlType::AbsorptionSource, 4.0);
    };
    const auto run = [&](const QStringList& systems, MemoryModel& data) {
        prepareLevels();
        CExchangeEtlAc engine(true);
        Prepare(engine);
        for (const QString& name : systems)
            ASSERT_TRUE(engine.ReplaceSystem(name, data)) << name.toStdString();
    };
    MemoryModel both(bands), pathAlone(bands);
    run({QStringLiteral("Dash"), QStringLiteral("Path")}, both);
    // Each SYSTEM records its source's values.
    EXPECT_EQ(Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Dash")), EtlType::Insulation))[0], 18.0);
    EXPECT_EQ(Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Path")), EtlType::Insulation))[0], 15.0);
    run({QStringLiteral("Path")}, pathAlone);

    const double dashD = std::pow(10.0, 0.2), dashH = std::pow(10.0, 0.1);
    const double pathD = std::pow(10.0, 0.5), pathH = std::pow(10.0, 0.25);
    const struct {
        const char* what;
        int from, to;
        double factor;
    } cases[] = {
        {"Eng-C's own loss: Dash's absorption difference", CavityRow(kEng), CavityRow(kEng), std::pow(10.0, 0.1)},
        {"Eng-C to Cab-C across the Dash plate", CavityRow(kEng), CavityRow(kCab), dashD},
        {"Dash plate to Eng-C", PlateRow(kDash), CavityRow(kEng), dashH},
        {"Eng-C to Dash plate", CavityRow(kEng), PlateRow(kDash), dashH},
        {"Dash plate to Cab-C", PlateRow(kDash), CavityRow(kCab), dashH},
        {"Eng-C to Foot-C across Toe", CavityRow(kEng), CavityRow(kFoot), pathD},
        {"Foot-C to Eng-C across Toe", CavityRow(kFoot), CavityRow(kEng), pathD},
        {"Toe to Foot-C", PlateRow(kToe), CavityRow(kFoot), pathH},
        {"Foot-C to Cab-C across Floor", CavityRow(kFoot), CavityRow(kCab), pathD},
        {"Floor to Cab-C", PlateRow(kFloor), CavityRow(kCab), pathH},
        {"Cab-C to Foot-C: out of the target", CavityRow(kCab), CavityRow(kFoot), 1.0},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < bands; ++k)
            EXPECT_NEAR(both.Factor(k, c.to, c.from), c.factor, 1e-9) << c.what << ", band " << k;
    }
    // Where Dash reaches nothing of Path's, Path gets in the joint run what it gets alone.
    for (int plate : {kToe, kFloor})
        for (int side : {0, 1}) {
            const int cavity = CavityRow(kFaces[plate][side]);
            EXPECT_DOUBLE_EQ(both.Factor(0, cavity, PlateRow(plate)), pathAlone.Factor(0, cavity, PlateRow(plate)));
            EXPECT_DOUBLE_EQ(both.Factor(0, PlateRow(plate), cavity), pathAlone.Factor(0, PlateRow(plate), cavity));
        }
}

TEST_F(ExchangeEtlTest, OutgoingCouplingsAndGlobalClfsMoveOnlyWithFlanking)
{
    target->GetPartsGroupList(2).Add(Group(QStringLiteral("Side"), {kSill}, {kOut}, {kCab}));
    for (CHarloModelData* m : {mod, target}) {
        auto* s = static_cast<CHarloSystem*>(m->GetSystemGroup(kHarloKindAcoustic)->AddSystem(QStringLiteral("Side"), kHarloKindAcoustic));
        s->AddPanel(2);
        s->SetEnabled(1);
    }
    for (bool withoutFlanking : {true, false}) {
        // A run takes the source's values over: each run starts from the difference again.
        Level2(QStringLiteral("Side"), EtlType::Insulation, 5.0);
        CExchangeEtlAc engine(withoutFlanking);
        Prepare(engine);
        MemoryModel data(bands);
        const int out = data.AddClf({QStringLiteral("Eng-"), QStringLiteral("Out-")}, 0.003);
        const int tiny = data.AddClf({QStringLiteral("Out-"), QStringLiteral("Roof-F")}, 1e-21);
        const int other = data.AddClf({QStringLiteral("Eng-"), QStringLiteral("Foot-")}, 0.003);
        data.global = {out, tiny, other};
        ASSERT_TRUE(engine.ReplaceSystem(QStringLiteral("Side"), data));
        const double f = withoutFlanking ? 1.0 : std::pow(10.0, -0.5);
        // Out is the SYSTEM's one non-cavity subsystem: its couplings to everything outside
        // the SYSTEM scale; those to the SYSTEM's own subsystems stay.
        EXPECT_NEAR(data.Factor(0, CavityRow(kEng), CavityRow(kOut)), f, 1e-9) << withoutFlanking;
        EXPECT_NEAR(data.Factor(0, PlateRow(kRoof), CavityRow(kOut)), f, 1e-9);
        EXPECT_DOUBLE_EQ(data.Factor(0, PlateRow(kSill), CavityRow(kOut)), 1.0);
        EXPECT_DOUBLE_EQ(data.Factor(0, CavityRow(kCab), CavityRow(kOut)), 1.0);
        EXPECT_DOUBLE_EQ(data.Factor(0, CavityRow(kOut), CavityRow(kOut)), 1.0);
        // The global CLF that knows "Out-" scales at Out's position; values at the cut level
        // and functions without Out stay.
        EXPECT_NEAR(data.GetClfValue(out, 0, 1), 0.003 * f, 1e-12);
        EXPECT_DOUBLE_EQ(data.GetClfValue(out, 0, 0), 0.003);
        EXPECT_DOUBLE_EQ(data.GetClfValue(tiny, 0, 0), 1e-21);
        EXPECT_DOUBLE_EQ(data.GetClfValue(other, 0, 0), 0.003);
        EXPECT_DOUBLE_EQ(data.GetClfValue(other, 0, 1), 0.003);
    }
}

TEST_F(ExchangeEtlTest, MissingLevel2FunctionsAndCancelChangeNothing)
{
    CExchangeEtlAc engine(false);
    Prepare(engine);
    MemoryModel data(bands);
    const auto before = data.eta;
    // No level-2 functions on either side: every option is a no-op.
    ASSERT_TRUE(engine.ReplaceSystem(QStringLiteral("Dash"), data));
    EXPECT_EQ(data.eta, before);
    // An unmapped SYSTEM name fails with the message.
    EXPECT_FALSE(engine.ReplaceSystem(QStringLiteral("Nowhere"), data));
    EXPECT_TRUE(m_doc->shown.contains(QStringLiteral("SYSTEM [Nowhere] Data of [Mod] is not found.")));
    // A cancel at the first poll stops before anything is scaled.
    Level2(QStringLiteral("Dash"), EtlType::AbsorptionSource, 3.0);
    data.cancelAfter = 0;
    EXPECT_FALSE(engine.ReplaceSystem(QStringLiteral("Dash"), data));
    EXPECT_EQ(data.eta, before);
}

TEST_F(ExchangeEtlTest, StructuralDampingOncePerPlateWithTheFirstSystemsFactor)
{
    // "Body" (Sill input, Floor) and "Body2" (Floor, Roof) share Floor.
    target->GetPartsGroupList(1).Add(Group(QStringLiteral("Body2"), {kFloor, kRoof}, {}, {kCab}));
    for (CHarloModelData* m : {mod, target}) {
        auto* s = static_cast<CHarloSystem*>(m->GetSystemGroup(kHarloKindStructural)->AddSystem(QStringLiteral("Body2"), kHarloKindStructural));
        s->AddPanel(1);
        s->SetEnabled(1);
    }
    Level2(QStringLiteral("Body"), EtlType::DissipationPanel, 2.0, kHarloKindStructural);
    Level2(QStringLiteral("Body2"), EtlType::DissipationPanel, 6.0, kHarloKindStructural);
    Level2(QStringLiteral("Body"), EtlType::DissipationSource, 1.0, kHarloKindStructural);
    CExchangeEtlSt engine;
    Prepare(engine);
    MemoryModel data(bands);
    CZoArray<int> systems;
    systems.Add(0); // Body
    systems.Add(1); // Body2
    // The default model's structural group holds both, in that order.
    auto* body2 = static_cast<CHarloSystem*>(base->GetSystemGroup(kHarloKindStructural)->AddSystem(QStringLiteral("Body2"), kHarloKindStructural));
    body2->SetEnabled(1);
    ASSERT_TRUE(engine.ReplaceSystems(systems, data));
    const double f2 = std::pow(10.0, 0.2), f6 = std::pow(10.0, 0.6), f1 = std::pow(10.0, 0.1);
    EXPECT_NEAR(data.Factor(0, PlateRow(kFloor), PlateRow(kFloor)), f2, 1e-9) << "Body's factor, once";
    EXPECT_NEAR(data.Factor(0, PlateRow(kRoof), PlateRow(kRoof)), f6, 1e-9);
    EXPECT_NEAR(data.Factor(0, PlateRow(kSill), PlateRow(kSill)), f1, 1e-9) << "the input plate by the source dissipation";
    EXPECT_DOUBLE_EQ(data.Factor(0, CavityRow(kCab), PlateRow(kFloor)), 1.0);
}

TEST_F(ExchangeEtlTest, RadiationScalesThePlatesClfAndKeepsThePartnerPositive)
{
    // Floor (Foot-C | Cab-C) flagged for replacement under "Body"; Roof's face has no cavity
    // side when its sides are made non-cavities.
    TAG_CAVITYFACE* floor = FindCavityFace(kFloor, target->GetCavityFaceList());
    floor->nFlag = 1;
    Level2(QStringLiteral("Body"), EtlType::Radiation, -10.0, kHarloKindStructural);
    // Band 1: a zero on the source side makes the averages decide (no factor there).
    static_cast<CZoFunc*>(CExchangeEtl::GetLevel2Func(SystemOf(mod, QStringLiteral("Body"), kHarloKindStructural), 28))
        ->DataValue(1) = 0.0;
    CExchangeEtlSt engine;
    Prepare(engine);
    for (int i = 1; i < 4; ++i)
        engine.GetOptions()[i] = 0;
    MemoryModel data(bands);
    data.hybrid[{QStringLiteral("Floor"), QStringLiteral("Cab-C"), 0}] = 0.01;
    data.hybrid[{QStringLiteral("Foot-C"), QStringLiteral("Cab-C"), 0}] = 0.002;
    data.expEr[{QStringLiteral("Foot-C"), QStringLiteral("Floor"), 0}] = 0.5;
    data.hybrid[{QStringLiteral("Floor"), QStringLiteral("Cab-C"), 2}] = 1e-4;
    data.hybrid[{QStringLiteral("Foot-C"), QStringLiteral("Cab-C"), 2}] = 0.002;
    data.expEr[{QStringLiteral("Foot-C"), QStringLiteral("Floor"), 2}] = 0.5;
    CZoArray<int> systems;
    systems.Add(0);
    const std::vector<double> radiation =
        Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Body"), kHarloKindStructural), 28));
    ASSERT_TRUE(engine.ReplaceSystems(systems, data));

    const double g = 10.0; // source 10 dB below: ten times the CLF
    EXPECT_NEAR(data.GetClf(QStringLiteral("Floor"), QStringLiteral("Cab-C"), 0), 0.1, 1e-12);
    // The partner loses what the plate gains, weighted by the measured ratio; here that would
    // go below zero, so it stops at the cut value.
    EXPECT_DOUBLE_EQ(data.GetClf(QStringLiteral("Foot-C"), QStringLiteral("Cab-C"), 0), CExchangeEtl::kMinClf);
    EXPECT_NEAR(data.GetClf(QStringLiteral("Foot-C"), QStringLiteral("Cab-C"), 2), 0.002 - 0.5 * (1e-4 * g - 1e-4), 1e-12);
    EXPECT_EQ(data.hybrid.count({QStringLiteral("Floor"), QStringLiteral("Cab-C"), 1}), 0u) << "band without a factor";
    // The radiation functions themselves keep their values.
    EXPECT_EQ(Values(CExchangeEtl::GetLevel2Func(SystemOf(target, QStringLiteral("Body"), kHarloKindStructural), 28)),
              radiation);

    // A face without a cavity side is left alone.
    MemoryModel other(bands);
    floor->nCavity1 = kOut;
    floor->nCavity2 = -1;
    CExchangeEtlSt again;
    Prepare(again);
    ASSERT_TRUE(again.ReplaceSystems(systems, other));
    EXPECT_TRUE(other.hybrid.empty());
}

TEST_F(ExchangeEtlTest, TransmissionDecayChangesOnlyFunctionsFromTheInputPlateFirst)
{
    Level2(QStringLiteral("Body"), EtlType::TransmissionDecay, -3.0, kHarloKindStructural);
    CExchangeEtlSt engine;
    Prepare(engine);
    for (int i : {0, 1, 3})
        engine.GetOptions()[i] = 0;
    MemoryModel data(bands);
    const int first = data.AddClf({QStringLiteral("Sill-F"), QStringLiteral("Floor-F")}, 0.004);
    const int second = data.AddClf({QStringLiteral("Floor-F"), QStringLiteral("Sill-F")}, 0.004);
    const int noPanel = data.AddClf({QStringLiteral("Sill-F"), QStringLiteral("Roof-F")}, 0.004);
    data.groups[QStringLiteral("Sill")] = {first, second, noPanel};
    CZoArray<int> systems;
    systems.Add(0);
    ASSERT_TRUE(engine.ReplaceSystems(systems, data));
    EXPECT_NEAR(data.GetClfValue(first, 0, 0), 0.004 * std::pow(10.0, 0.3), 1e-12);
    EXPECT_DOUBLE_EQ(data.GetClfValue(first, 0, 1), 0.004);
    EXPECT_DOUBLE_EQ(data.GetClfValue(second, 0, 0), 0.004);
    EXPECT_DOUBLE_EQ(data.GetClfValue(noPanel, 0, 0), 0.004);
}

TEST_F(ExchangeEtlTest, TheNewModelCarriesWhereItCameFrom)
{
    mod->SetMiddleTargetLevel(2);
    target->SetDisplayOrder(7);
    struct Case {
        bool withoutFlanking;
        bool userSource;
        int type;
        const char* comment;
    };
    const Case cases[] = {
        {true, false, HarloType::ReplacedModelAc, "Replace ETLs from [Mod] to [Mod] (without Flanking) "},
        {false, true, HarloType::ReplacedModelSt, "Replace ETLs from [Mod] to [Mod] (with Flanking)"},
    };
    for (const Case& c : cases) {
        if (c.userSource)
            mod->SetID(HarloType::UserDefinitionModel);
        CExchangeEtlAc engine(c.withoutFlanking);
        engine.GetOptions()[CExchangeEtlAc::kInsulation] = 0;
        const int count = Project().GetModelCount();
        const int index = engine.MakeReplacedModel(2, 2, CZoArray<int>());
        ASSERT_EQ(index, count);
        const CHarloModelData* made = Project().GetModel(index);
        EXPECT_EQ(made->GetID(), c.type);
        EXPECT_EQ(made->GetName(), QStringLiteral("Model ID#%1").arg(made->GetModelId()));
        EXPECT_EQ(made->GetComment(), QLatin1String(c.comment));
        EXPECT_EQ(made->GetCalcLevelLimit(), 2);
        EXPECT_EQ(made->GetMiddleTargetLevel(), 1);
        EXPECT_EQ(made->GetDisplayOrder(), 8 + (c.userSource ? 1 : 0));
        EXPECT_EQ(made->GetEtlSourceModelId(), mod->GetModelId());
        EXPECT_EQ(made->GetReplacedBaseModelId(), mod->GetModelId());
        EXPECT_EQ(made->GetTargetCavity(), mod->GetTargetCavity());
        const bool written = made->GetZoStdDataList().Find(HarloKey::ReplaceOption2) >= 0;
        // User-defined values: every option applies and none is written.
        EXPECT_EQ(written, !c.userSource);
        EXPECT_EQ(engine.GetOptions()[CExchangeEtlAc::kInsulation], c.userSource ? 1 : 0);
        if (written) {
            EXPECT_EQ(GetStdIntData(made, HarloKey::ReplaceOption2, -1), 0);
        }
    }
    // Two runs, two consecutive model IDs.
    const int n = Project().GetModelCount();
    EXPECT_EQ(Project().GetModel(n - 1)->GetModelId(), Project().GetModel(n - 2)->GetModelId() + 1);
}

TEST(IDlfReportTest, ReadsBandsWithTheirErrorSubsystems)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m_NegIDlf.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("100Hz\tTDLF/CLFs\r\nDash\t-0.125\r\nFloor\t 1.500\r\n\r\n"
               "125Hz\tTDLF/CLFs\n\n"
               "160Hz\tTDLF/CLFs\nRoof\t-2.000\n");
    file.close();
    CIDlfReport report;
    ASSERT_TRUE(report.Load(path));
    ASSERT_EQ(report.GetRows().size(), 3);
    EXPECT_EQ(report.GetRows()[1].band, QStringLiteral("100Hz"));
    EXPECT_EQ(report.GetRows()[1].subsystem, QStringLiteral("Floor"));
    EXPECT_EQ(report.GetRows()[1].value, QStringLiteral(" 1.500"));
    ASSERT_EQ(report.GetBands().size(), 2) << "a band without errors adds no rows";
    EXPECT_EQ(report.GetBands()[1].band, QStringLiteral("160Hz"));
    EXPECT_EQ(report.GetBands()[1].first, 2);
    EXPECT_EQ(report.GetBands()[1].count, 1);
    // A missing file keeps what was read and says why.
    QString error;
    EXPECT_FALSE(report.Load(dir.filePath(QStringLiteral("none.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(report.GetRows().size(), 3);
}

// Queries on the sample car: subsystem lookup, lists, connected cavities, face directions,
// panels between cavities, masses.

#include "TestSupport.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"

#include <gtest/gtest.h>

namespace {

// Loads the sample car for each test. GoogleTest builds a new fixture object every time, so tests
// that rename, add or delete subsystems work on a model of their own.
class SampleTopology : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a model that was not read.
    void SetUp() override { ASSERT_TRUE(m_model.ReadModelInfo(SamplePath("ntf"))) << m_model.GetLastError().toStdString(); }
    CModelData m_model;
};

} // namespace

TEST_F(SampleTopology, SubsystemLookupAcceptsWaveMarks)
{
    EXPECT_TRUE(DynamicDowncast<CModelShell>(m_model.GetSubsystem(QStringLiteral("Door front-L"), 1, 0)));
    // The "-F" is a wave mark and is dropped, while "-L" belongs to the name. Comparing pointers
    // shows that both spellings reach the same object.
    EXPECT_EQ(m_model.GetSubsystem(QStringLiteral("Door front-L-F")), m_model.GetSubsystem(QStringLiteral("Door front-L")));
    EXPECT_TRUE(DynamicDowncast<CModelCavity>(m_model.GetSubsystem(QStringLiteral("Trunk-"))));
    // A name without its side suffix finds nothing: there is no match on the beginning of a name.
    EXPECT_EQ(m_model.GetSubsystem(QStringLiteral("Door front")), nullptr);
    EXPECT_EQ(m_model.GetSubsystem(QStringLiteral("Carpet")), nullptr); // a treatment, not a subsystem
    // Trunk exists but is a cavity, and the typed lookup returns null for another kind.
    EXPECT_EQ(m_model.GetShell(QStringLiteral("Trunk")), nullptr);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_model.GetCenter(QStringLiteral("Exterior side-R"), x, y, z));
    // The right side of the car lies at negative y.
    EXPECT_LT(y, 0.0);
}

TEST_F(SampleTopology, ListsKeepModelOrder)
{
    const CModelSubsystemSet* set = m_model.GetSubsystemSet();
    // The second argument is the order: 0 keeps that of the model, 1 sorts by name, as checked
    // below.
    const QStringList cavities = CModelSubsystemSet::Names(set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0));
    ASSERT_GE(cavities.size(), 10);
    EXPECT_EQ(cavities.first(), QStringLiteral("Engine bay"));
    EXPECT_EQ(cavities.last(), QStringLiteral("Underbody"));
    QStringList sorted = cavities;
    sorted.sort();
    EXPECT_EQ(CModelSubsystemSet::Names(set->GetSubsystemsList(ModelSubsystemKind::Cavity, 1)), sorted);

    const QStringList shells = CModelSubsystemSet::Names(set->GetShellsList());
    const QStringList all = CModelSubsystemSet::Names(set->GetAllSubsystemsList());
    // The full list is the shells followed by the cavities, each part in model order.
    EXPECT_EQ(all, shells + cavities);
    EXPECT_EQ(set->GetSubsystemsList(ModelSubsystemKind::All).GetSize(), all.size());
    // Curved shells and flat plates together must give the number of shells, so neither kind may
    // miss one or count it twice.
    EXPECT_EQ(set->GetSubsystemsList(ModelSubsystemKind::CurvedShell).GetSize()
                  + set->GetSubsystemsList(ModelSubsystemKind::FlatPlate).GetSize(),
              shells.size());
    // Every left part has its right partner.
    for (const QString& name : all)
        if (name.endsWith(QLatin1String("-L")))
            EXPECT_TRUE(all.contains(name.left(name.size() - 2) + QStringLiteral("-R"))) << name.toStdString();
}

TEST_F(SampleTopology, ConnectedCavitiesOfAShell)
{
    // Filled with other text first, so the names found below must have been written by the call.
    QString c1 = QStringLiteral("x"), c2 = QStringLiteral("y");
    ASSERT_TRUE(m_model.FindConnectedCavities(QStringLiteral("Windscreen"), c1, c2));
    EXPECT_EQ(c1, QStringLiteral("Exterior front")); // the normal's side first
    EXPECT_EQ(c2, QStringLiteral("Cabin front"));
    EXPECT_FALSE(m_model.FindConnectedCavities(QStringLiteral("Trunk"), c1, c2));
    // The names from the windscreen were still in both strings, so this shows that a failed search
    // clears its outputs.
    EXPECT_TRUE(c1.isEmpty() && c2.isEmpty());
    EXPECT_FALSE(m_model.FindConnectedCavities(QStringLiteral("No such panel"), c1, c2));
}

// The result is 0 for a cavity on the side the panel's normal points to, 1 for the other side and
// -1 for an unknown cavity. The distance has a sign, positive on the normal's side.
TEST_F(SampleTopology, FaceToCavity)
{
    double d = 0.0;
    // Adjacent cavities answer from the faces; the distance still comes from the geometry.
    EXPECT_EQ(m_model.GetFaceToCavity(QStringLiteral("Roof front"), QStringLiteral("Exterior roof"), d), 0);
    EXPECT_GT(d, 0.0);
    EXPECT_EQ(m_model.GetFaceToCavity(QStringLiteral("Roof front"), QStringLiteral("Cabin front"), d), 1);
    EXPECT_LT(d, 0.0);
    // A cavity the panel does not bound: by the side its centre lies on.
    EXPECT_EQ(m_model.GetFaceToCavity(QStringLiteral("Roof front"), QStringLiteral("Trunk"), d), 1);
    // The distance is -0.63; being below zero, it puts the trunk on side 1.
    EXPECT_NEAR(d, 0.75 - 1.38, 1e-12);
    EXPECT_EQ(m_model.GetFaceToCavity(QStringLiteral("Roof front"), QStringLiteral("Nowhere"), d), -1);
    // The distance still held -0.63 from the call before, so an unknown cavity must reset it.
    EXPECT_EQ(d, 0.0);
    // The face sides of every panel agree with its geometry in the sample.
    for (CMElement* e : m_model.GetSubsystemSet()->GetShellsList()) {
        QString a, b;
        // The first name is the cavity on the normal's side, hence side 0 and a positive distance
        // for it below, and side 1 with a negative one for the second.
        ASSERT_TRUE(m_model.FindConnectedCavities(e->GetName(), a, b)) << e->GetName().toStdString();
        double da = 0, db = 0;
        EXPECT_EQ(m_model.GetFaceToCavity(e->GetName(), a, da), 0);
        EXPECT_EQ(m_model.GetFaceToCavity(e->GetName(), b, db), 1);
        EXPECT_GT(da, 0.0) << e->GetName().toStdString();
        EXPECT_LT(db, 0.0) << e->GetName().toStdString();
    }
    double c[3], n[3];
    ASSERT_TRUE(m_model.GetNormalVec(QStringLiteral("Windscreen"), c, n));
    // The squared components add up to 1, so the normal has unit length.
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
    // The windscreen's normal points towards lower x, the side of "Exterior front".
    EXPECT_LT(n[0], 0.0);
    // A cavity has no normal, so the call reports failure.
    EXPECT_FALSE(m_model.GetNormalVec(QStringLiteral("Trunk"), c, n));
}

TEST_F(SampleTopology, PlatesBetweenCavities)
{
    // Comparing string lists checks the order of the names as well as the names.
    EXPECT_EQ(m_model.GetPlatesBetweenCavities(QStringLiteral("Cabin front"), QStringLiteral("Exterior side-L")),
              (QStringList{QStringLiteral("Door front-L"), QStringLiteral("Door glass front-L"), QStringLiteral("Pillar A-L")}));
    // Either order, marked names too.
    EXPECT_EQ(m_model.GetPlatesBetweenCavities(QStringLiteral("Exterior side-L-"), QStringLiteral("Cabin front-")),
              m_model.GetPlatesBetweenCavities(QStringLiteral("Cabin front"), QStringLiteral("Exterior side-L")));
    // The panel, then the user-defined junction.
    EXPECT_EQ(m_model.GetPlatesBetweenCavities(QStringLiteral("Engine bay"), QStringLiteral("Cabin front")),
              (QStringList{QStringLiteral("Dash upper"), QStringLiteral("UD-Steering column")}));
    // An opening appears by its face number.
    const QStringList open = m_model.GetPlatesBetweenCavities(QStringLiteral("Cabin front"), QStringLiteral("Cabin rear"));
    ASSERT_EQ(open.size(), 1);
    ASSERT_TRUE(open[0].startsWith(QLatin1String("Face ")));
    // The text given for an opening can be passed back to GetFace to reach the face itself.
    const CModelFace* face = m_model.GetSubsystemSet()->GetFace(open[0]);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->IsOpening());
    EXPECT_DOUBLE_EQ(face->GetArea(), 1.1);
    // No panel, junction or opening joins these two, and a cavity has nothing between it and
    // itself; both give an empty list.
    EXPECT_TRUE(m_model.GetPlatesBetweenCavities(QStringLiteral("Trunk"), QStringLiteral("Engine bay")).isEmpty());
    EXPECT_TRUE(m_model.GetPlatesBetweenCavities(QStringLiteral("Trunk"), QStringLiteral("Trunk")).isEmpty());
}

TEST_F(SampleTopology, FacesOfACavityInNumberOrder)
{
    const std::vector<CModelFace*> faces = m_model.GetFacesOfCavity(QStringLiteral("Cabin front"));
    ASSERT_GE(faces.size(), 8u);
    // The comparison is strict, so it also rules out a face listed twice.
    for (size_t i = 1; i < faces.size(); ++i)
        EXPECT_LT(faces[i - 1]->GetNumber(), faces[i]->GetNumber());
    int openings = 0;
    for (const CModelFace* f : faces)
        openings += f->IsOpening();
    EXPECT_EQ(openings, 3); // to both front footwells and to the rear cabin
    const CModelShell* dash = m_model.GetShell(QStringLiteral("Dash upper"));
    ASSERT_TRUE(dash && dash->GetFirstFace());
    EXPECT_EQ(dash->GetFirstFace()->GetTrimPositive(), QStringLiteral("Dash insulator"));
    EXPECT_DOUBLE_EQ(dash->GetFirstFace()->GetArea(), dash->GetArea());
}

// Follows a panel's mass through its states: computed from the cross-section, set by hand, reset,
// and with a cross-section that does not exist.
TEST_F(SampleTopology, MassFromCrossSectionUnlessSet)
{
    CModelShell* hood = m_model.GetShell(QStringLiteral("Hood")); // aluminium 1 mm, 1.5 m^2
    ASSERT_TRUE(hood);
    // 1.5 m^2 x 2700 kg/m^3 x 0.001 m = 4.05 kg.
    EXPECT_NEAR(hood->GetMass(), 1.5 * 2700.0 * 0.001, 1e-9);
    CModelShell* floor = m_model.GetShell(QStringLiteral("Floor front-L")); // steel 0.8 + bitumen 2.5
    // The layers add up: steel gives 6.28 and bitumen 4.0, together 10.28 kg/m^2.
    EXPECT_NEAR(floor->GetSurfaceDensity(), 7850.0 * 0.0008 + 1600.0 * 0.0025, 1e-9);
    EXPECT_NEAR(m_model.GetXSection(floor->GetXSection())->GetThickness(), 0.0033, 1e-12);
    hood->SetMass(9.0);
    EXPECT_DOUBLE_EQ(hood->GetMass(), 9.0);
    // Needed before the section is changed below, since a mass set by hand would still be returned
    // and hide the effect.
    hood->ResetMass();
    EXPECT_NEAR(hood->GetMass(), 4.05, 1e-9);
    // The setter takes a name that leads nowhere. The mass then falls to 0 and Validate names the
    // section.
    hood->SetXSection(QStringLiteral("No such section"));
    EXPECT_EQ(hood->GetMass(), 0.0);
    EXPECT_TRUE(m_model.Validate().contains(QStringLiteral("No such section")));
}

TEST_F(SampleTopology, JunctionsAndLeaks)
{
    const CModelJunctionSet* js = m_model.GetJunctionSet();
    ASSERT_TRUE(js);
    int lines = 0;
    for (int i = 0; i < js->GetJunctionCount(); ++i) {
        const CModelJunction* j = js->GetJunction(i);
        EXPECT_EQ(j->GetID(), ElementType::Junction);
        EXPECT_GE(j->GetSubsystemTable().GetCount(), 2);
        // Null for the other kinds of junction, so only line junctions are counted and asked for a
        // length.
        if (const auto* l = DynamicDowncast<CModelLineJunction>(j)) {
            ++lines;
            EXPECT_GT(l->GetLength(), 0.0);
        }
    }
    EXPECT_GT(lines, 30);
    // An index one past the end gives null.
    EXPECT_EQ(js->GetJunction(js->GetJunctionCount()), nullptr);
    EXPECT_EQ(m_model.FindOne(ElementType::Junction), js->GetJunction(0));
}

// Asks the same questions without and within an index scope and compares the answers. Then it adds
// a cavity while the scope is open, which must not leave the lookups with an outdated index.
TEST_F(SampleTopology, IndexScopeAnswersAsTheScans)
{
    const CModelSubsystemSet* set = m_model.GetSubsystemSet();
    ASSERT_NE(set, nullptr);
    // Every subsystem, face and face number of the model, names of nothing, a wave-marked name.
    QStringList names = CModelSubsystemSet::Names(set->GetSubsystemsList(ModelSubsystemKind::All));
    names << QStringLiteral("Door front") << QStringLiteral("Carpet") << QStringLiteral("Trunk-") << QString();
    // Starts with numbers outside the usual range, so that the fallback answers are compared too;
    // the real face numbers follow.
    std::vector<int> numbers = {-1, 0, 100000};
    for (const CModelFace* f : set->GetFacesList())
        numbers.push_back(f->GetNumber());
    // Holds the answers as plain pointers, so results of different types fit one list and are
    // compared by identity.
    struct Answers {
        std::vector<const void*> lookups;
        std::vector<std::vector<CModelFace*>> faceLists;
    };
    // Asks in a fixed order, so two runs can be compared entry by entry.
    auto ask = [&]() {
        Answers a;
        for (const QString& name : names) {
            a.lookups.insert(a.lookups.end(), {set->GetSubsystem(name), set->GetShell(name), set->GetCavity(name),
                                               m_model.GetSubsystem(name), m_model.GetCavity(name)});
            a.faceLists.push_back(set->GetFacesOf(name));
            a.faceLists.push_back(m_model.GetFacesOfCavity(name));
        }
        for (int n : numbers)
            a.lookups.push_back(set->GetFaceByNumber(n));
        a.faceLists.push_back(set->GetFacesList());
        return a;
    };
    // Must be taken before the scope below opens, or the index would be compared with itself.
    const Answers scanned = ask();
    {
        CModelSubsystemSet::CIndexScope scope(set);
        {
            // Opened and closed at once: the end of an inner scope must not take the index away
            // from the outer one.
            CModelSubsystemSet::CIndexScope nested(set);
        }
        const Answers indexed = ask(); // still indexed after the nested scope ended
        EXPECT_EQ(indexed.lookups, scanned.lookups);
        EXPECT_EQ(indexed.faceLists, scanned.faceLists);
        // An add through the set drops the index: the new cavity is found.
        auto* cavity = m_model.GetSubsystemSet()->AddCavity(new CModelCavity(QStringLiteral("Added room")));
        // The index had been in use before the cavity was added, so an index kept as it was would
        // not know the name.
        EXPECT_EQ(set->GetCavity(QStringLiteral("Added room")), cavity);
    }
    // The lookup must also hold once the scope has ended.
    EXPECT_NE(set->GetCavity(QStringLiteral("Added room")), nullptr);
}

TEST_F(SampleTopology, LookupsByNameFollowRenamesAddsAndDeletes)
{
    // Without an index scope the set's lookups by name come from an index of its own, which must
    // answer as a scan of the children does after every change.
    CModelSubsystemSet* set = m_model.GetSubsystemSet();
    ASSERT_NE(set, nullptr);
    // Collected before the changes, so the door's old name goes on being asked for after the
    // rename.
    QStringList names = CModelSubsystemSet::Names(set->GetSubsystemsList(ModelSubsystemKind::All));
    names << QStringLiteral("Renamed") << QStringLiteral("Added") << QStringLiteral("Face 1");
    // The reference answer: the first child, in order, that is a subsystem with exactly this name.
    // Faces are skipped by the downcast, and wave marks are not handled.
    auto scan = [&](const QString& name) -> CModelSubsystem* {
        for (CMElement* child : set->GetChildren())
            if (auto* s = DynamicDowncast<CModelSubsystem>(child); s && s->GetName() == name)
                return s;
        return nullptr;
    };
    // Compares all names after each step, not just the changed one, so a change that disturbs
    // another entry shows up too.
    auto check = [&](const char* step) {
        for (const QString& name : names)
            EXPECT_EQ(set->GetSubsystem(name), scan(name)) << step << ": " << name.toStdString();
    };
    check("as read");
    CModelSubsystem* door = set->GetSubsystem(QStringLiteral("Door front-L"));
    ASSERT_TRUE(door);
    // The rename goes through the subsystem and not through the set, yet the set's lookups must
    // follow it.
    door->SetName(QStringLiteral("Renamed"));
    check("renamed");
    set->AddShell(new CModelShell(QStringLiteral("Added")));
    check("shell added");
    set->AddFace(new CModelFace(QStringLiteral("Door front-L"))); // a face of a subsystem's name is none
    check("face added");
    // Takes the name the door gave up, so the lookup must now lead to the cavity and no longer to
    // the door.
    set->AddCavity(new CModelCavity(QStringLiteral("Door front-L")));
    check("cavity of the old name added");
    // The pointer to the door is not used after this.
    ASSERT_TRUE(set->DeleteChild(door));
    check("deleted");
    // "Renamed" became free with the deletion, so it must now lead to the added shell, and "Added"
    // to nothing.
    set->ReplaceName(QStringLiteral("Added"), QStringLiteral("Renamed"));
    check("renamed through the set");
}

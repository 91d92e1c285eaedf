// Which face of a panel looks into which cavity: from the model's faces, and by the distances
// when both cavities come out on one side; the undecided panels are listed once, sorted.
#include "CalculatorTestSupport.h"

#include "modify/CCalcFaceDirToCavity.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"

#include "SeaTestPaths.h"

#include <gtest/gtest.h>

#include <map>

using namespace ModifyTest;

namespace {

/// The model's panels with answers of the test's choosing for the distance query.
class StubbedFaces : public CCalcFaceDirToCavity {
public:
    using CCalcFaceDirToCavity::CCalcFaceDirToCavity;
    struct Answer { int face; double distance; };
    std::map<QString, Answer> answers; ///< by cavity

protected:
    int FaceToCavity(const QString& panel, const QString& cavity, double& distance) const override
    {
        const auto it = answers.find(cavity);
        if (it == answers.end())
            return CCalcFaceDirToCavity::FaceToCavity(panel, cavity, distance);
        distance = it->second.distance;
        return it->second.face;
    }
};

QByteArray TwoPanels()
{
    return "SEAMODEL format=1\n"
           "BANDS domain=0 first=100 last=1000\n"
           "FLUID \"Air\" density=1.21 c=343\n"
           "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077\n"
           "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
           "CAVITY \"R1\" volume=2 center=(-1,0,0)\n"
           "CAVITY \"R2\" volume=2 center=(1,0,0)\n"
           "CAVITY \"R3\" volume=2 center=(0,3,0)\n"
           "SHELL \"W\" area=1 perimeter=4 xsection=\"S1\" normal=(1,0,0)\n"
           "SHELL \"Z\" area=1 perimeter=4 xsection=\"S1\" normal=(0,1,0)\n"
           "SHELL \"Lone\" area=1 perimeter=4 xsection=\"S1\" normal=(0,1,0)\n"
           "FACE 1 shell=\"W\" pos=\"R2\" neg=\"R1\"\n"
           "FACE 2 shell=\"Z\" pos=\"R3\" neg=\"R1\"\n"
           "FACE 3 shell=\"Lone\" pos=\"R3\"\n"
           "END\n";
}

} // namespace

TEST(FaceDirection, FacesFromTheModelAndFromDistances)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(WriteModel(dir, QStringLiteral("p.ntf"), TwoPanels()))) << qPrintable(model.GetLastError());

    CCalcFaceDirToCavity calc(&model);
    EXPECT_EQ(calc.SetShell(QStringLiteral("W")), 1);
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R2")), 0); // the normal's side
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R1")), 1);
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R3")), -1);
    // A name that is no shell selects nothing and keeps the faces.
    EXPECT_EQ(calc.SetShell(QStringLiteral("R1")), 0);
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R2")), 0);
    // A panel without two cavities is undecided; the previous panel's faces do not answer for it.
    EXPECT_EQ(calc.SetShell(QStringLiteral("Lone")), 0);
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R2")), -1);
    EXPECT_EQ(calc.GetUndecidedCount(), 1);

    // Both cavities on one side: the farther one takes it; a ratio of 3 or less is undecided.
    struct Case { double d1, d2; int result; int faceOfR3; };
    const Case cases[] = {{1.0, 2.5, 0, 1}, {1.0, 3.5, 1, 1}, {3.5, 1.0, 1, 0}, {-2.0, 0.5, 1, 0}, {2.0, 2.0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d1 << " " << c.d2);
        StubbedFaces stub(&model);
        stub.answers[QStringLiteral("R3")] = {0, c.d1};
        stub.answers[QStringLiteral("R1")] = {0, c.d2};
        EXPECT_EQ(stub.SetShell(QStringLiteral("Z")), c.result);
        EXPECT_EQ(stub.GetFaceOfCavity(QStringLiteral("R3")), c.faceOfR3);
        EXPECT_EQ(stub.GetFaceOfCavity(QStringLiteral("R1")), 1 - c.faceOfR3);
        EXPECT_EQ(stub.GetUndecidedCount(), c.result ? 0 : 1);
    }
    // No face for the first cavity: undecided. A panel failing twice is listed once, the list
    // sorted.
    StubbedFaces stub(&model);
    stub.answers[QStringLiteral("R3")] = {-1, 0.0};
    EXPECT_EQ(stub.SetShell(QStringLiteral("Z")), 0);
    EXPECT_EQ(stub.SetShell(QStringLiteral("Z")), 0);
    EXPECT_EQ(stub.SetShell(QStringLiteral("Lone")), 0);
    ASSERT_EQ(stub.GetUndecidedCount(), 2);
    EXPECT_EQ(stub.GetUndecidedName(0), QStringLiteral("Lone"));
    EXPECT_EQ(stub.GetUndecidedName(1), QStringLiteral("Z"));
    EXPECT_TRUE(stub.GetUndecidedName(-1).isEmpty());
    EXPECT_TRUE(stub.GetUndecidedName(2).isEmpty());
}

namespace {

/// Two unit boxes side by side (R1 at x -1..0, R2 at x 0..1) with their drawn faces, the wall W
/// between them drawn with its normal towards R1 although the model file says R2; a panel Out
/// between R2 and R3 drawn outside R2, which leaves R2's drawn boundary open; and a panel Bare
/// between R3 and R4, which are not drawn at all.
QByteArray TwoBoxes()
{
    QByteArray t = "SEAMODEL format=1\n"
                   "BANDS domain=0 first=100 last=1000\n"
                   "FLUID \"Air\" density=1.21 c=343\n"
                   "SOLID \"Steel\" density=7850 E=2.1e+11 G=80769230769.23077\n"
                   "UNIFORM \"S1\" material=\"Steel\" thickness=0.001\n"
                   "CAVITY \"R1\" volume=1 center=(-0.5,0.5,0.5)\n"
                   "CAVITY \"R2\" volume=1 center=(0.5,0.5,0.5)\n"
                   "CAVITY \"R3\" volume=1 center=(5,0,0)\n"
                   "CAVITY \"R4\" volume=1 center=(7,0,0)\n";
    struct Face { const char* shell; const char* pos; const char* neg; const char* normal; int v[4]; };
    // Vertex numbers: 1 + (x + 1) * 4 + y * 2 + z for the box corners, 13..16 a small square in
    // the plane x = -1.5, out of the way of W's ray.
    const Face faces[] = {
        {"W", "R2", "R1", "(1,0,0)", {5, 6, 8, 7}},      // drawn towards -x
        {"R2 x1", "", "R2", "(1,0,0)", {9, 11, 12, 10}},
        {"R2 y0", "R2", "", "(0,1,0)", {5, 6, 10, 9}},
        {"R2 y1", "", "R2", "(0,1,0)", {7, 11, 12, 8}},
        {"R2 z0", "R2", "", "(0,0,1)", {5, 9, 11, 7}},
        {"R2 z1", "", "R2", "(0,0,1)", {6, 8, 12, 10}},
        {"R1 x0", "R1", "", "(1,0,0)", {1, 3, 4, 2}},
        {"R1 y0", "R1", "", "(0,1,0)", {1, 2, 6, 5}},
        {"R1 y1", "", "R1", "(0,1,0)", {3, 7, 8, 4}},
        {"R1 z0", "R1", "", "(0,0,1)", {1, 5, 7, 3}},
        {"R1 z1", "", "R1", "(0,0,1)", {2, 4, 8, 6}},
        {"Out", "R2", "R3", "(1,0,0)", {13, 15, 16, 14}}, // drawn towards +x, through R2
        {"Bare", "R3", "R4", "(1,0,0)", {0, 0, 0, 0}},
    };
    int number = 1;
    for (const Face& f : faces) {
        t += "SHELL \"" + QByteArray(f.shell) + "\" area=1 perimeter=4 xsection=\"S1\" normal=" + f.normal + "\n";
        t += "FACE " + QByteArray::number(number++) + " shell=\"" + f.shell + "\"";
        if (*f.pos)
            t += " pos=\"" + QByteArray(f.pos) + "\"";
        if (*f.neg)
            t += " neg=\"" + QByteArray(f.neg) + "\"";
        t += "\n";
    }
    int v = 1;
    for (int x = -1; x <= 1; ++x)
        for (int y = 0; y <= 1; ++y)
            for (int z = 0; z <= 1; ++z)
                t += "VERTEX \"" + QByteArray::number(v++) + "\" at=(" + QByteArray::number(x) + "," + QByteArray::number(y)
                     + "," + QByteArray::number(z) + ")\n";
    for (const char* y : {"0.5", "1"})
        for (const char* z : {"0", "0.5"})
            t += "VERTEX \"" + QByteArray::number(v++) + "\" at=(-1.5," + y + "," + z + ")\n";
    number = 1;
    for (const Face& f : faces) {
        if (f.v[0])
            t += "FACET \"" + QByteArray::number(number) + "\" face=" + QByteArray::number(number) + " vertices=("
                 + QByteArray::number(f.v[0]) + "," + QByteArray::number(f.v[1]) + "," + QByteArray::number(f.v[2]) + ","
                 + QByteArray::number(f.v[3]) + ")\n";
        ++number;
    }
    return t + "END\n";
}

} // namespace

TEST(FaceDirection, AModelFromAnXmlFileIsDecidedByItsDrawnNormals)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(WriteModel(dir, QStringLiteral("boxes.ntf"), TwoBoxes())))
        << qPrintable(model.GetLastError());

    // Without the scene the model file's normals decide.
    {
        CCalcFaceDirToCavity calc(&model);
        EXPECT_FALSE(calc.HasScene());
        EXPECT_EQ(calc.SetShell(QStringLiteral("W")), 1);
        EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R2")), 0);
    }

    model.SetFileType(1);
    CCalcFaceDirToCavity calc(&model);
    ASSERT_TRUE(calc.HasScene());
    struct Case { const char* panel; const char* cavity; int face; int rayToCavity; };
    const Case cases[] = {
        // The drawn normal of W looks into R1: the ray leaves through R1's far wall once. R2's
        // drawn boundary is open (Out's patch hangs outside it): no ray counts there.
        {"W", "R1", 0, 0},
        // Out's cavities are open or not drawn: the model file's normal decides.
        {"Out", "R2", 0, -1},
        {"Bare", "R3", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(calc.SetShell(QString::fromLatin1(c.panel)), 1);
        EXPECT_EQ(calc.GetFaceOfCavity(QString::fromLatin1(c.cavity)), c.face);
        EXPECT_EQ(calc.CastRayToCavity(QString::fromLatin1(c.cavity)), c.rayToCavity);
    }
    EXPECT_EQ(calc.SetShell(QStringLiteral("W")), 1);
    EXPECT_EQ(calc.GetFaceOfCavity(QStringLiteral("R2")), 1);
    EXPECT_EQ(calc.CastRayToCavity(QString()), -1);
    // A panel decided by the distances after a failed ray is no undecided panel.
    EXPECT_EQ(calc.GetUndecidedCount(), 0);
}

TEST(FaceDirection, ClosedBoxesGiveTheParityAndASchematicPictureLeavesTheModelFileToDecide)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    // With Out between the undrawn cavities, R2 is a closed box too: the ray from W towards it
    // crosses nothing (even).
    QByteArray text = TwoBoxes();
    text.replace("FACE 12 shell=\"Out\" pos=\"R2\" neg=\"R3\"", "FACE 12 shell=\"Out\" pos=\"R4\" neg=\"R3\"");
    CModelData boxes;
    ASSERT_TRUE(boxes.ReadModelInfo(WriteModel(dir, QStringLiteral("closed.ntf"), text))) << qPrintable(boxes.GetLastError());
    boxes.SetFileType(1);
    CCalcFaceDirToCavity closed(&boxes);
    EXPECT_EQ(closed.SetShell(QStringLiteral("W")), 1);
    EXPECT_EQ(closed.CastRayToCavity(QStringLiteral("R2")), 1);
    EXPECT_EQ(closed.CastRayToCavity(QStringLiteral("R1")), 0);

    // The sample car draws one patch per face: every panel gets the faces its model file gives.
    CModelData xml, ntf;
    ASSERT_TRUE(xml.ReadModelInfo(SeaSourceDir() + QStringLiteral("/examples/sample-car.xml")));
    ASSERT_TRUE(ntf.ReadModelInfo(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf")));
    ASSERT_TRUE(xml.IsXmlModel());
    CCalcFaceDirToCavity byScene(&xml);
    CCalcFaceDirToCavity byDistance(&ntf);
    ASSERT_TRUE(byScene.HasScene());
    for (CMElement* shell : xml.GetSubsystemSet()->GetShellsList()) {
        QString c1, c2;
        xml.FindConnectedCavities(shell->GetName(), c1, c2);
        SCOPED_TRACE(qPrintable(shell->GetName()));
        EXPECT_EQ(byScene.SetShell(shell->GetName()), byDistance.SetShell(shell->GetName()));
        EXPECT_EQ(byScene.GetFaceOfCavity(c1), byDistance.GetFaceOfCavity(c1));
        EXPECT_EQ(byScene.GetFaceOfCavity(c2), byDistance.GetFaceOfCavity(c2));
    }
}

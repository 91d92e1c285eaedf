// Which face of a panel looks into which cavity: from the model's faces, and by the distances
// when both cavities come out on one side; the undecided panels are listed once, sorted.
#include "CalculatorTestSupport.h"

#include "modify/CCalcFaceDirToCavity.h"

#include "modeldb/CModelData.h"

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

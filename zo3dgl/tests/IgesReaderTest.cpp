// The IGES reader: a file of every curve entity it draws (placed by a transformation entity, in
// millimetres) and the ones it passes over, counted for the import's report, declared delimiters and "D" exponents, a rational
// circle drawn true, and broken files refused with their line.
#include "zo3dgl/CIGESCurveSet.h"
#include "zo3dgl/CIGESEntity.h"
#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CZo3DCAD.h"

#include "opvex/csCamera.h"
#include "opvex/csGeometry.h"
#include "opvex/csShape.h"
#include "opvex/opPCurve3d.h"

#include "CadFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

using CadFixtures::IgesEntity;

namespace {

constexpr double kPi = std::numbers::pi;

csRef<CIGESRoot> Read(const std::string& text, const char* name = "part.igs")
{
    csRef<CIGESRoot> root = new CIGESRoot(QString::fromLatin1(name));
    root->ReadBuffer(QByteArray(text.data(), qsizetype(text.size())), QString::fromLatin1(name));
    return root;
}

/// The curves drawn, in order, each with the entity node made again from its record.
struct Drawn {
    csRef<CIGESEntity> entity;
    const opCurve3d* curve;
};
std::vector<Drawn> Curves(const CIGESRoot& root)
{
    std::vector<Drawn> out;
    const CIGESCurveSet* set = root.GetCurves();
    for (int i = 0; i < set->GetCurveCount(); ++i) {
        csRef<CIGESEntity> entity = set->MakeEntity(i);
        for (int j = 0; j < entity->getChildCount(); ++j)
            out.push_back({entity, static_cast<const opCurve3d*>(entity->getChild(j))});
    }
    return out;
}

/// The rational quadratic full circle of radius 2 about (1, 1) with nine control points.
std::string CircleRecord(const char* sep = ",", const char* exp = "E")
{
    const double w = std::sqrt(0.5);
    std::string s = "8,2,0,1,0,0,0,0,0,.25,.25,.5,.5,.75,.75,1,1,1,";
    for (int i = 0; i < 9; ++i) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g%s", i % 2 ? w : 1.0, sep);
        s += buf;
    }
    const double hull[9][2] = {{3, 1}, {3, 3}, {1, 3}, {-1, 3}, {-1, 1}, {-1, -1}, {1, -1}, {3, -1}, {3, 1}};
    for (auto& p : hull) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g%s%g%s0.0%s0%s", p[0], sep, p[1], sep, exp, sep);
        s += buf;
    }
    return s + "0." + sep + "1.;";
}

} // namespace

TEST(IgesReaderTest, EveryCurveEntityIsDrawnWhereItsTransformPutsIt)
{
    std::vector<IgesEntity> entities = {
        {124, 0, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;"},                      // D1: moves 10 mm along x
        {100, 0, "0.,0.,0.,1.,0.,0.,1.;", 1},                                   // D3: quarter arc
        {104, 1, "1.,0.,4.,0.,0.,-4.,0.,2.,0.,0.,1.;"},                         // D5: ellipse 2 x 1
        {104, 2, "1.,0.,-1.,0.,0.,-1.,0.,1.4142135623731,-1.,1.4142135623731,1.;"}, // D7: hyperbola
        {104, 3, "1.,0.,0.,0.,-1.,0.,0.,2.,4.,-1.,1.;"},                        // D9: parabola y = x^2
        {106, 12, "2,3,0.,0.,0.,1.,0.,0.,1.,1.,0.;"},                           // D11: two lines
        {110, 0, "0.,0.,0.,3.,4.,0.;"},                                         // D13
        {112, 0, "3,1,3,1,0.,1.,1.,2.,0.,0.,0.,1.,0.,0.,5.,0.,0.,0.,0.;"},      // D15: x = 1 + 2s, y = s, z = 5
        {126, 0, CircleRecord()},                                               // D17
        {110, 0, "0.,0.,0.,1.,1.,1.;", 0, 1, "00000100"},                      // D19: annotation, passed over
        {110, 0, "0.,0.,0.,1.,1.,1.;", 0, 2},                                   // D21: dashed, passed over
        {106, 1, "1,2,0.,0.,0.,1.,1.;"},                                        // D23: form 1, passed over
        {116, 0, "0.,0.,0.;"},                                                  // D25: a point: not a curve
        {128, 0, "1,1,1,1,0,0,1,0,0;"},                                         // D27: a B-spline surface
    };
    csRef<CIGESRoot> root = Read(CadFixtures::MakeIges(entities));
    EXPECT_EQ(root->GetFileName(), QStringLiteral("part.igs"));
    EXPECT_EQ(root->GetUnitsID(), 2);
    EXPECT_EQ(root->GetUnits(), QStringLiteral("MM"));
    EXPECT_EQ(root->GetAuthor(), QStringLiteral("AUTHOR"));
    EXPECT_EQ(root->GetVersionFlag(), 11);
    EXPECT_EQ(root->GetMaxCoordinate(), 100.0);

    const std::vector<Drawn> curves = Curves(*root);
    ASSERT_EQ(curves.size(), 9u); // 100, three 104, two lines of 106, 110, 112, 126
    struct Expect {
        const char* name;
        double t0, t1;
        double at;           // a parameter to evaluate at
        opVec3 point;        // the curve's own point there
    };
    const Expect expected[] = {
        {"part.igs (IGES100)", 0.0, kPi / 2, kPi / 2, {0, 1, 0}},
        {"part.igs (IGES104-1)", 0.0, kPi / 2, kPi / 2, {0, 1, 0}},
        {"part.igs (IGES104-2)", -kPi / 4, kPi / 4, kPi / 4, {std::sqrt(2.0), 1, 0}},
        {"part.igs (IGES104-3)", -2.0, 1.0, -2.0, {2, 4, 0}},
        {"part.igs (IGES106)", 0.0, 1.0, 1.0, {1, 0, 0}},
        {"part.igs (IGES106)", 0.0, 1.0, 1.0, {1, 1, 0}},
        {"part.igs (IGES110)", 0.0, 1.0, 0.5, {1.5, 2, 0}},
        {"part.igs (IGES112)", 0.0, 1.0, 1.0, {3, 1, 5}},
        {"part.igs (IGES126)", 0.0, 1.0, 0.25, {1, 3, 0}},
    };
    for (size_t i = 0; i < curves.size(); ++i) {
        const Expect& e = expected[i];
        const opCurve3d& c = *curves[i].curve;
        EXPECT_EQ(c.getName(), QString::fromLatin1(e.name));
        EXPECT_NEAR(c.getBeginT(), e.t0, 1e-12) << e.name;
        EXPECT_NEAR(c.getEndT(), e.t1, 1e-12) << e.name;
        opVec3 p;
        c.evalPt(e.at, p);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], e.point[k], 1e-12) << e.name;
        EXPECT_EQ(c.getGeometryCount(), 1) << "tessellated: " << e.name;
        // Every entity in millimetres.
        EXPECT_FLOAT_EQ(curves[i].entity->getScale()[0], 0.001f);
    }
    EXPECT_EQ(static_cast<const opHyperbola*>(curves[2].curve)->orientation, 1);
    EXPECT_EQ(static_cast<const opParabola*>(curves[3].curve)->orientation, 2);
    // The arc is moved by its transformation: 10 mm is 0.01 m along x.
    EXPECT_TRUE(curves[0].entity->getTranslation().almostEqual(csVec3f(0.01f, 0, 0), 1e-7f));
    EXPECT_TRUE(curves[1].entity->getTranslation().almostEqual(csVec3f(0, 0, 0), 0.0f));
    EXPECT_EQ(curves[0].entity->GetForm(), 0);
    EXPECT_EQ(curves[0].entity->GetLabel(), QStringLiteral("LABEL   "));

    // What the import reports: every directory entry once, by what became of it.
    const CIGESReadSummary& summary = root->GetReadSummary();
    EXPECT_EQ(summary.entities, 14);
    EXPECT_EQ(summary.curvesDrawn, 8);
    EXPECT_EQ(summary.curvesNotDrawn, 3); // annotation, dashed, 106 form 1
    EXPECT_EQ(summary.transformations, 1);
    EXPECT_EQ(summary.surfaces, 1);
    EXPECT_EQ(summary.others, 1);

    // Through the container: the root takes the file's name and the IGES id.
    QTemporaryDir dir;
    QFile f(dir.filePath("wing.iges"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CadFixtures::MakeIges(entities).c_str());
    f.close();
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    CZo3DCADRoot* imported = cad->Import(f.fileName(), CZo3DCAD::IGES, 0, 1.0f, 0);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->GetName(), QStringLiteral("wing.iges"));
    EXPECT_EQ(imported->GetID(), ZoId::Make(0, ZoId::kIgesRoot));
    EXPECT_EQ(cad->GetCADCount(), 1);
}

TEST(IgesReaderTest, RationalCircleTessellatesOntoTheTrueCircle)
{
    csRef<CIGESRoot> root = Read(CadFixtures::MakeIges({{126, 0, CircleRecord()}}));
    const std::vector<Drawn> curves = Curves(*root);
    ASSERT_EQ(curves.size(), 1u);
    float tolerance = 0;
    int segments = 0;
    root->GetTessellation(tolerance, segments);
    const std::vector<opVec3> points = opTessCurve3dAction(tolerance, 0, segments).points(*curves[0].curve);
    ASSERT_EQ(int(points.size()), segments + 1);
    for (const opVec3& p : points)
        EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 1.0), 2.0, 1e-9);
    // The drawn strip holds the same points in single precision.
    const auto* strip = static_cast<const csLineStripSet*>(curves[0].curve->getGeometry(0));
    ASSERT_EQ(strip->getCoordSet()->getCount(), segments + 1);
    // A new tessellation setting draws every curve again.
    root->SetTessellation(0.5f, 8);
    EXPECT_EQ(root->GetCurves()->GetPoints(0).size(), 9u);
    EXPECT_EQ(static_cast<const csLineStripSet*>(Curves(*root)[0].curve->getGeometry(0))->getCoordSet()->getCount(), 9);
}

TEST(IgesReaderTest, DeclaredDelimitersHoldForTheirFileOnlyAndDExponentsCount)
{
    // A file that declares "/" and "#" and writes its numbers with D exponents.
    const std::string global = "1H/,1H#/4HTEST/9Hslash.igs/3HSYS/3H1.0/32/38/6/308/15/4HRECV/1.0D0/2/2HMM/1/0./"
                               "13H240101.120000/1.D-6/1.0D2/1HA/1HB/11/0#";
    std::vector<IgesEntity> slash = {{110, 0, "0./0./0./1.5D1/2.5d-1/-3.0D+2#"}};
    csRef<CIGESRoot> first = Read(CadFixtures::MakeIges(slash, global), "slash.igs");
    EXPECT_EQ(first->GetDelimiters().param, '/');
    EXPECT_EQ(first->GetDelimiters().record, '#');
    EXPECT_EQ(first->GetMaxCoordinate(), 100.0);
    EXPECT_EQ(first->GetFileName(), QStringLiteral("slash.igs"));
    const std::vector<Drawn> lines = Curves(*first);
    ASSERT_EQ(lines.size(), 1u);
    const auto* line = static_cast<const opLine3d*>(lines[0].curve);
    EXPECT_EQ(line->getPoint2(), opVec3(15.0, 0.25, -300.0));

    // The next file declares nothing: the standard's comma and semicolon hold again.
    csRef<CIGESRoot> second = Read(CadFixtures::MakeIges({{110, 0, "0.,0.,0.,1.,2.,3.;"}}, ",,4HTEST,9Hcomma.igs;"));
    EXPECT_EQ(second->GetDelimiters().param, ',');
    EXPECT_EQ(second->GetDelimiters().record, ';');
    EXPECT_EQ(second->GetFileName(), QStringLiteral("comma.igs"));
    EXPECT_EQ(second->GetModelScale(), 1.0); // an empty model scale counts as 1
    ASSERT_EQ(Curves(*second).size(), 1u);
    EXPECT_EQ(static_cast<const opLine3d*>(Curves(*second)[0].curve)->getPoint2(), opVec3(1, 2, 3));
}

TEST(IgesReaderTest, BrokenFilesAreRefusedWithTheirLine)
{
    auto file = [](std::vector<IgesEntity> e) { return CadFixtures::MakeIges(e); };
    const std::vector<IgesEntity> line = {{110, 0, "0.,0.,0.,1.,1.,1.;"}};
    std::string oddDirectory = file(line);
    oddDirectory.erase(oddDirectory.find("     110       0       0       1"), 81); // the entry's second line
    std::string mixedTypes = file({{110, 0, "0.,0.,0.,1.,1.,1.;"}, {100, 0, "0.,0.,0.,1.,0.,0.,1.;"}});
    mixedTypes.replace(mixedTypes.find("     100       0       0"), 8, "     110");
    // Delimiters that numbers are written with: the file cannot be split as its writer meant.
    auto declaring = [&](const std::string& param, const std::string& record) {
        return CadFixtures::MakeIges(line, "1H" + param + ",1H" + record + ",4HTEST,8Hpart.igs;");
    };
    struct Case {
        std::string text;
        const char* line; // the sequence of the line named, "" for none
        const char* says;
    };
    const Case cases[] = {
        {"", "", "no IGES file"},
        {"just a text file\n", "", "no IGES file"},
        {file(line).substr(0, 81 * 4), "D0000001", "terminate"},
        {oddDirectory, "D0000001", "second line"},
        {mixedTypes, "D0000004", "different entity types"},
        {declaring("1", ";"), "G0000001", "declares \"1\" as the parameter delimiter"},
        {declaring(".", ";"), "G0000001", "declares \".\" as the parameter delimiter"},
        {declaring("-", ";"), "G0000001", "declares \"-\" as the parameter delimiter"},
        {declaring("+", ";"), "G0000001", "declares \"+\" as the parameter delimiter"},
        {declaring("D", ";"), "G0000001", "declares \"D\" as the parameter delimiter"},
        {declaring("e", ";"), "G0000001", "declares \"e\" as the parameter delimiter"},
        {declaring(" ", ";"), "G0000001", "declares \" \" as the parameter delimiter"},
        {declaring(",", "0"), "G0000001", "declares \"0\" as the record delimiter"},
        {declaring(",", "E"), "G0000001", "declares \"E\" as the record delimiter"},
        {declaring("/", "/"), "G0000001", "as both the parameter and the record delimiter"},
    };
    for (const Case& c : cases) {
        csRef<CIGESRoot> root = new CIGESRoot(QStringLiteral("bad.igs"));
        try {
            root->ReadBuffer(QByteArray(c.text.data(), qsizetype(c.text.size())), QStringLiteral("/data/bad.igs"));
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const CZoFileException& e) {
            EXPECT_EQ(e.GetLine(), CadFixtures::LineOf(c.text, c.line)) << e.GetMessageA().toStdString();
            EXPECT_TRUE(e.GetMessageA().contains(QLatin1String(c.says))) << e.GetMessageA().toStdString();
            EXPECT_TRUE(e.GetMessageA().startsWith(QLatin1String("/data/bad.igs"))) << e.GetMessageA().toStdString();
        }
    }
}

TEST(IgesReaderTest, ABrokenCurveIsPassedOverAndListedWithItsLine)
{
    // Each broken curve between two good lines: the lines are drawn, the broken one is listed
    // with its directory line and what is wrong with it.
    std::string longField = "1"; // 64 characters with a sign after each point
    for (int i = 0; i < 31; ++i)
        longField += "-.";
    longField += "-";
    const IgesEntity good = {110, 0, "0.,0.,0.,1.,1.,1.;"};
    struct Case {
        std::vector<IgesEntity> broken; // the curve first, then what it points to
        const char* says;
    };
    const Case cases[] = {
        {{{110, 0, "0.,0.,0.,1.,1.;"}}, "ends before parameter 6"}, // Z2, the sixth after the type
        {{{110, 0, "0.,0.,x,1.,1.,1.;"}}, "parameter 3 (\"x\") is not a number"}, // Z1
        {{{110, 0, "0.,0.," + longField + ",1.,1.,1.;"}}, "is not a number"},
        {{{110, 0, "0.,0.,1.5+-3,1.,1.,1.;"}}, "(\"1.5+-3\") is not a number"},
        {{{110, 0, "0.,0.,0.,1.,1.,1.;", 1}}, "names no transformation"}, // the first good line
        {{{100, 0, "0.,0.,0.,1.,0.,0.,1.;", 2}}, "transformation"}, // an even pointer
        {{{100, 0, "0.,0.,0.,1.,0.,0.,1.;", 99}}, "transformation"}, // past the directory
        {{{106, 12, "2,1000000000,0.,0.,0.;"}}, "too short"},
        {{{106, 12, "2,-4;"}}, "negative"},
        {{{112, 0, "3,1,3,2000000000,0.,1.;"}}, "too short"},
        {{{126, 0, "1000000,2,0,0,0,0,0.,0.,0.;"}}, "too short"},
        {{{126, 0, "1,5,0,0,0,0;"}}, "make no curve"},
        {{{126, 0, "1,1,0,0,0,0,0.,1.,0.5,0.2,1.,1.,0.,0.,0.,1.,1.,1.,0.,1.;"}}, "make no curve"}, // knots fall back
        {{{126, 0, "1,1,0,0,0,0,0.,0.,1.,1.,1.,-1.,0.,0.,0.,1.,1.,1.,0.,1.;"}}, "make no curve"}, // a negative weight
        {{{126, 0, "1,1,0,0,0,0,0.,0.,1.,1.,1.,0.,0.,0.,0.,1.,1.,1.,0.,1.;"}}, "make no curve"},  // a zero weight
    };
    for (const Case& c : cases) {
        std::vector<IgesEntity> entities = {good};
        entities.insert(entities.end(), c.broken.begin(), c.broken.end());
        entities.push_back(good);
        const std::string text = CadFixtures::MakeIges(entities);
        csRef<CIGESRoot> root;
        try {
            root = Read(text);
        } catch (const CZoFileException& e) {
            ADD_FAILURE() << c.says << ": the file was refused: " << e.GetMessageA().toStdString();
            continue;
        }
        const CIGESReadSummary& s = root->GetReadSummary();
        EXPECT_EQ(s.curvesDrawn, 2) << c.says;
        EXPECT_EQ(root->GetCurves()->GetCurveCount(), 2) << c.says;
        EXPECT_EQ(s.curvesMalformed, 1) << c.says;
        ASSERT_EQ(s.malformed.size(), 1u) << c.says;
        EXPECT_EQ(s.malformed[0].line, CadFixtures::LineOf(text, "D0000003")) << c.says;
        EXPECT_TRUE(s.malformed[0].reason.contains(QLatin1String(c.says))) << s.malformed[0].reason.toStdString();
        EXPECT_TRUE(s.malformed[0].reason.startsWith(QStringLiteral("entity %1: ").arg(c.broken[0].type)))
            << s.malformed[0].reason.toStdString();
    }

    // Many broken curves: the first ten are listed, all are counted.
    std::vector<IgesEntity> many(12, IgesEntity{110, 0, "0.,0.,0.,1.,y,1.;"});
    many.push_back(good);
    const std::string text = CadFixtures::MakeIges(many);
    csRef<CIGESRoot> root = Read(text);
    const CIGESReadSummary& s = root->GetReadSummary();
    EXPECT_EQ(s.curvesDrawn, 1);
    EXPECT_EQ(s.curvesMalformed, 12);
    ASSERT_EQ(s.malformed.size(), CIGESReadSummary::kListedMalformed);
    for (size_t i = 0; i < s.malformed.size(); ++i) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "D%07d", int(2 * i + 1));
        EXPECT_EQ(s.malformed[i].line, CadFixtures::LineOf(text, sequence));
    }

    // Rejections that are the file's right: not drawn, and no error.
    const std::vector<IgesEntity> quiet = {
        {100, 0, "0.,1.,1.,1.,1.,2.,2.;"},          // zero radius
        {104, 4, "1.,0.,1.,0.,0.,-1.,0.,1.,0.,0.,1.;"}, // no such conic form
        {104, 1, "1.,0.,1.,0.,0.,1.,0.,1.,0.,0.,1.;"},  // no real ellipse
        {126, 0, "1,1,0,0,0,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,1.,1.,-0.5,1.;"}, // range before the knots
    };
    csRef<CIGESRoot> quietRoot = Read(CadFixtures::MakeIges(quiet));
    EXPECT_EQ(quietRoot->GetCurves()->GetCurveCount(), 0);
    EXPECT_EQ(quietRoot->GetReadSummary().curvesNotDrawn, 4);
    EXPECT_EQ(quietRoot->GetReadSummary().curvesMalformed, 0);
}

TEST(IgesReaderTest, KnotsAndRangeAWriterRoundedAreDrawn)
{
    // A straight B-spline from (0, 0, 0) to (2, 2, 2): its knots or its range written with the
    // last digit of a computed double off.
    struct Case {
        const char* knots;
        const char* range;
    };
    const Case cases[] = {
        {"0.,0.,1.0000000000000002,1.", "0.,1."},
        {"1.0E-17,0.,1.,1.", "0.,1."},
        {"-3.,-3.0000000000000004,5.,5.", "-3.,5."},
        {"0.,0.,1.,1.", "-1.0E-17,1.0000000000000002"},
    };
    for (const Case& c : cases) {
        const std::string record = std::string("1,1,0,0,1,0,") + c.knots + ",1.,1.,0.,0.,0.,2.,2.,2.," + c.range + ";";
        csRef<CIGESRoot> root = Read(CadFixtures::MakeIges({{126, 0, record}}));
        const std::vector<Drawn> curves = Curves(*root);
        ASSERT_EQ(curves.size(), 1u) << record;
        opVec3 end;
        curves[0].curve->evalPt(curves[0].curve->getEndT(), end);
        EXPECT_NEAR(end[0], 2.0, 1e-12) << record;
        EXPECT_NEAR(end[2], 2.0, 1e-12) << record;
    }
}

TEST(IgesReaderTest, EveryTruncationReadsOrFailsCleanly)
{
    const std::string text = CadFixtures::MakeIges({
        {124, 0, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;"},
        {100, 0, "0.,0.,0.,1.,0.,0.,1.;", 1},
        {126, 0, CircleRecord()},
        {112, 0, "3,1,3,1,0.,1.,1.,2.,0.,0.,0.,1.,0.,0.,5.,0.,0.,0.,0.;"},
    });
    for (size_t cut = 0; cut < text.size(); cut += 9) {
        csRef<CIGESRoot> root = new CIGESRoot(QStringLiteral("cut.igs"));
        EXPECT_THROW(root->ReadBuffer(QByteArray(text.data(), qsizetype(cut)), QStringLiteral("cut.igs")), CZoFileException);
    }
    csRef<CIGESRoot> whole = new CIGESRoot(QStringLiteral("cut.igs"));
    EXPECT_EQ(whole->ReadBuffer(QByteArray(text.data(), qsizetype(text.size())), QStringLiteral("cut.igs")), 1);
}

TEST(IgesReaderTest, OneLineSetDrawsEveryCurveWhereItsEntityNodeWould)
{
    // A line, a path of one point (an entity drawn with no line), an arc moved 10 mm by its
    // transformation, and last a path of three points (two lines, each its own strip).
    const std::string text = CadFixtures::MakeIges({
        {110, 0, "0.,0.,0.,3.,4.,0.;"},
        {106, 12, "2,1,5.,5.,5.;"},
        {124, 0, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;"},
        {100, 0, "0.,0.,0.,1.,0.,0.,1.;", 5},
        {106, 11, "1,3,0.,0.,0.,1.,0.,1.,1.;"},
    });
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    QTemporaryDir dir;
    QFile f(dir.filePath("set.igs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.c_str());
    f.close();
    auto* root = static_cast<CIGESRoot*>(cad->Import(f.fileName(), CZo3DCAD::IGES, 0, 1.0f, 0));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetGeometryGroup()->getChildCount(), 1);
    const CIGESCurveSet* set = root->GetCurves();
    ASSERT_EQ(set->GetCurveCount(), 4);
    EXPECT_EQ(root->GetReadSummary().curvesDrawn, 4);
    int segments = 0;
    float tolerance = 0;
    root->GetTessellation(tolerance, segments);

    // The empty path draws nothing and has no lines as a node either.
    EXPECT_TRUE(set->GetPoints(1).empty());
    EXPECT_EQ(set->MakeEntity(1)->getChildCount(), 0);
    EXPECT_EQ(set->GetLines()->getPrimLengths(), (csLengthArray{2, segments + 1, 2, 2}));
    EXPECT_EQ(set->GetLines()->getPrimCount(), 4);
    EXPECT_EQ(set->GetLines()->getCoordSet()->getCount(), 2 + segments + 1 + 4);

    // Each curve's drawn points are what its entity node drew, carried through the node's
    // scale and transformation.
    for (int i = 0; i < set->GetCurveCount(); ++i) {
        csRef<CIGESEntity> entity = set->MakeEntity(i);
        std::vector<csVec3f> expected;
        for (int j = 0; j < entity->getChildCount(); ++j) {
            const auto* strip = static_cast<const csLineStripSet*>(static_cast<csShape*>(entity->getChild(j))->getGeometry(0));
            for (const csVec3f& p : strip->getCoordSet()->points())
                expected.push_back(entity->getMatrix().transformPoint(p));
        }
        const std::span<const csVec3f> drawn = set->GetPoints(i);
        ASSERT_EQ(drawn.size(), expected.size()) << i;
        for (size_t k = 0; k < drawn.size(); ++k)
            EXPECT_TRUE(drawn[k].almostEqual(expected[k], 1e-6f)) << i << " point " << k;
    }
    const std::span<const csVec3f> arc = set->GetPoints(2);
    EXPECT_TRUE(arc.front().almostEqual(csVec3f(0.011f, 0, 0), 1e-7f));
    EXPECT_TRUE(arc.back().almostEqual(csVec3f(0.01f, 0.001f, 0), 1e-7f));

    // A point of the line set belongs to the curve that draws it, the last one's last point too.
    const int last = set->GetLines()->getCoordSet()->getCount() - 1;
    EXPECT_EQ(set->CurveAt(0), 0);
    EXPECT_EQ(set->CurveAt(2), 2);
    EXPECT_EQ(set->CurveAt(last), 3);
    EXPECT_EQ(set->CurveAt(last + 1), -1);
    EXPECT_EQ(set->CurveAt(-1), -1);

    // A pick on the last strip snaps to that line's nearest end, not to the first line's end
    // that lies nearer the ray.
    csHit hit;
    hit.shape = set->GetShape();
    hit.geometry = set->GetLines();
    hit.coordIndex = last - 1;
    hit.seg.pos = csVec3f(0.0028f, 0.0038f, 1.0f);
    hit.seg.dir = csVec3f(0, 0, -2);
    csVec3f point;
    ASSERT_TRUE(CZo3DCAD::HitTest(hit, point));
    EXPECT_TRUE(point.almostEqual(csVec3f(0.001f, 0.001f, 0), 1e-7f)) << point[0] << " " << point[1];

    // Drawn again with fewer segments: the arc's strip shrinks, the lines stay.
    root->SetTessellation(0.5f, 4);
    EXPECT_EQ(set->GetLines()->getPrimLengths(), (csLengthArray{2, 5, 2, 2}));
    EXPECT_EQ(set->GetPoints(3).size(), 4u);
    EXPECT_TRUE(set->GetPoints(2).back().almostEqual(csVec3f(0.01f, 0.001f, 0), 1e-7f));
}

TEST(IgesReaderTest, AFileReadInPartsReadsAsFromMemory)
{
    // More than a part of the file's reading (half a megabyte), so that lines run across the
    // parts' ends; with Windows line ends too.
    std::vector<IgesEntity> entities;
    for (int i = 0; i < 3000; ++i) {
        char record[96];
        std::snprintf(record, sizeof record, "%d.,0.,0.,%d.,1.,0.;", i, i + 1);
        entities.push_back({110, 0, record});
    }
    entities.push_back({100, 0, "0.,0.,0.,1.,0.,0.,1.;"});
    const std::string text = CadFixtures::MakeIges(entities);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_GT(text.size(), size_t(1) << 19);

    csRef<CIGESRoot> memory = Read(text);
    const CIGESCurveSet* expected = memory->GetCurves();
    ASSERT_EQ(expected->GetCurveCount(), 3001);
    QTemporaryDir dir;
    for (const std::string* content : {&text, static_cast<const std::string*>(&crlf)}) {
        QFile f(dir.filePath("parts.igs"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content->data(), qint64(content->size()));
        f.close();
        csRef<CIGESRoot> root = new CIGESRoot(QStringLiteral("parts.igs"));
        ASSERT_EQ(root->Read(f.fileName()), 1);
        const CIGESCurveSet* set = root->GetCurves();
        ASSERT_EQ(set->GetCurveCount(), expected->GetCurveCount());
        EXPECT_EQ(root->GetReadSummary().entities, 3001);
        for (int i = 0; i < set->GetCurveCount(); ++i) {
            EXPECT_EQ(set->GetCurve(i).dirLine, expected->GetCurve(i).dirLine);
            const std::span<const csVec3f> a = set->GetPoints(i), b = expected->GetPoints(i);
            ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "curve " << i;
        }
    }
}

TEST(IgesReaderTest, EveryFormOfANumberReadsAsTheSameLiteralInCode)
{
    // Each parameter against the compiler's reading of the same number: the short decimals read
    // where they stand and the rest (many digits, large exponents, shorthand) must agree to the bit.
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.", 1.0},           {".5", 0.5},          {"5", 5.0},
        {"-0.", -0.0},         {"+3.25", 3.25},      {" 12.5 ", 12.5},
        {"1.5D1", 15.0},       {"-2.5d-1", -0.25},   {"7.E+2", 700.0},
        {"0.000123", 0.000123}, {"-123456.789012", -123456.789012},
        {"0.70710678118654757", 0.70710678118654757}, {"3.14159265358979323846", 3.14159265358979323846},
        {"1.0E-300", 1.0E-300}, {"2.5E23", 2.5E23},  {"9007199254740993.", 9007199254740993.},
        {"0.1234567890123456789", 0.1234567890123456789}, {"000000000000000000000000000001.5", 1.5},
        {"", 0.0},
    };
    std::vector<IgesEntity> entities;
    for (const Case& c : cases)
        entities.push_back({110, 0, std::string(c.text) + ",0.,0.,1.,1.,1.;"});
    csRef<CIGESRoot> root = Read(CadFixtures::MakeIges(entities));
    const std::vector<Drawn> lines = Curves(*root);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        const double x = static_cast<const opLine3d*>(lines[i].curve)->getPoint1()[0];
        EXPECT_EQ(std::memcmp(&x, &cases[i].value, sizeof x), 0) << "\"" << cases[i].text << "\" read as " << x;
    }
}

TEST(IgesReaderTest, AFileLaidOutUnevenlyReadsAsTheEvenFileAndNamesItsTrueLines)
{
    const std::vector<IgesEntity> entities = {
        {124, 0, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;"},
        {100, 0, "0.,0.,0.,1.,0.,0.,1.;", 1},
        {126, 0, CircleRecord()},
        {110, 0, "0.,0.,0.,1.,1.,1.;"},
        {110, 0, "2.,0.,0.,3.,1.,1.;"},
    };
    const std::string even = CadFixtures::MakeIges(entities);
    csRef<CIGESRoot> expected = Read(even);
    ASSERT_EQ(expected->GetCurves()->GetCurveCount(), 4);
    // Insert after the line of the given sequence: a short line (not the file's), or columns past
    // 80, or a Windows line end on that line alone.
    auto change = [&](const std::string& text, const char* sequence, const char* how) {
        std::string out = text;
        const size_t at = out.find(sequence) + 8;
        if (std::string(how) == "short")
            out.insert(at + 1, "a remark\n");
        else if (std::string(how) == "long")
            out.insert(at, "   ");
        else
            out.insert(at, "\r");
        return out;
    };
    for (const char* sequence : {"D0000002", "D0000005", "P0000001", "P0000004"}) {
        for (const char* how : {"short", "long", "crlf"}) {
            const std::string text = change(even, sequence, how);
            csRef<CIGESRoot> root = Read(text);
            const CIGESCurveSet* set = root->GetCurves();
            ASSERT_EQ(set->GetCurveCount(), 4) << sequence << " " << how;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(set->GetCurve(i).dirLine, CadFixtures::LineOf(text, "D000000" + std::to_string(2 * i + 3)))
                    << sequence << " " << how;
                const std::span<const csVec3f> a = set->GetPoints(i), b = expected->GetCurves()->GetPoints(i);
                EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << sequence << " " << how << " curve " << i;
            }
            // The last entry broken: listed at its line wherever the pattern broke.
            std::string broken = text;
            broken.replace(broken.rfind("2.,0.,0.,3.,1.,1.;"), 18, "2.,0.,0.,3.,x.,1.;");
            csRef<CIGESRoot> brokenRoot = Read(broken);
            EXPECT_EQ(brokenRoot->GetCurves()->GetCurveCount(), 3) << sequence << " " << how;
            const std::vector<CIGESMalformed>& malformed = brokenRoot->GetReadSummary().malformed;
            ASSERT_EQ(malformed.size(), 1u) << sequence << " " << how;
            EXPECT_EQ(malformed[0].line, CadFixtures::LineOf(broken, "D0000009")) << sequence << " " << how;
            EXPECT_TRUE(malformed[0].reason.contains(QLatin1String("(\"x.\") is not a number"))) << malformed[0].reason.toStdString();
        }
    }
}

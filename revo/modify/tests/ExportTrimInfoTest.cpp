// The trim-info text: the block of each set, face and trim, the layer rows with the columns
// each layer type fills, the damping rows of the middle base layers, and CR LF line ends.
#include "modify/CExportTrimInfo.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets only what every row prints. The other fields keep the constructor's values, which is why
// the damping rows below show 0.000e+00 for both moduli.
CZoTrimLayer* Layer(int type, double thickness, double density)
{
    auto* l = new CZoTrimLayer(type);
    l->m_dThickness = thickness;
    l->m_dDensity = density;
    return l;
}

// Every LF must belong to a CR LF pair, so the two counts have to agree. The text ends with a line
// end, so the split leaves an empty last entry, which the expected list has too. EXPECT is used
// because gtest's ASSERT cannot stand in a function that returns a value.
QStringList Lines(const QByteArray& bytes)
{
    EXPECT_FALSE(bytes.contains("\n") && bytes.count("\n") != bytes.count("\r\n")) << "bare LF";
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
}

} // namespace

// Face 0 carries both trims and face 1 none; the empty face still gets its cavity line and an area
// line with zeros.
TEST(ExportTrimInfo, BlocksLayerRowsAndDampingRows)
{
    CZoTrimDatabase db;
    auto* set = db.AddTrimSet(new CZoTrimMapSet(QStringLiteral("Floor")));
    CZoTrimMap* face0 = set->GetTrimMap(0);
    face0->SetCavity(QStringLiteral("Cabin"));
    set->GetTrimMap(1)->SetCavity(QStringLiteral("Underbody"));

    // A bare trim with one base layer, and one with four base layers and a layer of each type.
    auto* bare = new CZoTrim;
    bare->AddBaseLayer(Layer(CZoTrimLayer::plate, 0.0008, 7850));
    bare->SetAppliedArea(0.25);
    face0->AddTrim(bare);
    auto* full = new CZoTrim;
    // Thicknesses of 1 to 4 mm and densities of 1000 to 1003 show which layer a row came from.
    // DF#0 has 2.00 and 1.001e+03, DF#1 has 3.00 and 1.002e+03, so the first and the last base
    // layer get no row.
    for (int i = 0; i < 4; ++i)
        full->AddBaseLayer(Layer(CZoTrimLayer::plate, 0.001 * (i + 1), 1000.0 + i));
    CZoTrimLayer* plate = full->AddLayer(Layer(CZoTrimLayer::plate, 0.002, 1800));
    plate->m_dE = 5e7;
    plate->m_dG = 1.7e7;
    plate->m_dEta = 0.3;
    plate->m_dEtaMass = 0.05;
    plate->m_dFlowRes = 99; // not written for a plate
    // Blank lines in the name are dropped, and the five remaining lines fill the columns PartNo to
    // MatName2 in order.
    plate->SetName(QStringLiteral("P-1\n\nHeavy\nM-7\nBlack\nextra\n"));
    CZoTrimLayer* gap = full->AddLayer(Layer(CZoTrimLayer::gap, 0.01, 1.21));
    // A zero resistance is still written for a gap, as 0.000e+00, while its modulus columns stay
    // blank.
    gap->m_dFlowRes = 0.0;
    CZoTrimLayer* foam = full->AddLayer(Layer(CZoTrimLayer::foam, 0.02, 30));
    foam->m_dE = 2e5;
    foam->m_dG = 7.7e4;
    foam->m_dFlowRes = 20000;
    foam->m_dPorosity = 0.97;
    foam->m_dTortuosity = 1.3;
    foam->m_dEta = 0.1;
    foam->m_dVCL = 8e-5;
    foam->m_dTCL = 2e-4;
    // The only layer with a 1 in the DR column; the others print 0.
    foam->m_bDR = true;
    CZoTrimLayer* fibre = full->AddLayer(Layer(CZoTrimLayer::fibre, 0.015, 60));
    fibre->m_dFlowRes = 25000;
    fibre->m_dVCL = 6e-5;
    fibre->m_dTCL = 1.5e-4;
    // The AREAS line gives the number of trims and the sum of their areas, 0.25 + 0.5 = 0.75.
    full->SetAppliedArea(0.5);
    face0->AddTrim(full);

    const QStringList lines = Lines(CExportTrimInfo::Text(db));
    // Written once for each trim, even for the bare one that has no rows to follow.
    const QString header = QStringLiteral("PROPERTIES\tTYPE\tTHICKNESS\tDENSITY\tYOUNGS\tSHEAR\tRESISTANCE\tPOROSITY\t"
                                          "STRUCTUAL\tLOSS\tDR\tOptMass\tPartNo\tPartName\tMatNo\tMatName1\tMatName2\t"
                                          "VCL\tTCL\tLOSS FOR MASS");
    const QStringList expected{
        QStringLiteral("SHELL\tFloor"),
        QStringLiteral("CAVITY1\tCabin"),
        QStringLiteral("AREAS\t2\t0.75"),
        QStringLiteral("AREA#\t0"),
        QStringLiteral("AREA%\t0.25"),
        QStringLiteral("DAMPING1\t0"),
        QStringLiteral("TRIM1\t0"),
        header,
        QStringLiteral("AREA#\t1"),
        QStringLiteral("AREA%\t0.5"),
        QStringLiteral("DAMPING1\t3"),
        QStringLiteral("TRIM1\t4"),
        header,
        QStringLiteral("DF#0\t\tPlate\t2.00\t1.001e+03\t0.000e+00\t0.000e+00\t\t\t\t0.00\t0\t\t\t\t\t\t\t\t\t\t\t0.00"),
        QStringLiteral("DF#1\t\tPlate\t3.00\t1.002e+03\t0.000e+00\t0.000e+00\t\t\t\t0.00\t0\t\t\t\t\t\t\t\t\t\t\t0.00"),
        QStringLiteral("T#0\tPlate\t2.00\t1.800e+03\t5.000e+07\t1.700e+07\t\t\t\t0.30\t0\t\tP-1\tHeavy\tM-7\tBlack\textra"
                       "\t\t\t\t\t0.05"),
        QStringLiteral("T#1\tGap\t10.00\t1.210e+00\t\t\t0.000e+00\t\t\t\t0\t\t\t\t\t\t\t\t\t\t\t"),
        QStringLiteral("T#2\tFoam\t20.00\t3.000e+01\t2.000e+05\t7.700e+04\t2.000e+04\t0.97\t1.30\t0.10\t1\t\t\t\t\t\t"
                       "\t\t8.000e-05\t2.000e-04\t\t0.00"),
        QStringLiteral("T#3\tFiber\t15.00\t6.000e+01\t\t\t2.500e+04\t\t\t\t0\t\t\t\t\t\t\t\t6.000e-05\t1.500e-04\t\t"),
        QStringLiteral("CAVITY2\tUnderbody"),
        QStringLiteral("AREAS\t0\t0"),
        QString(),
    };
    // The sizes must match before the loop indexes both lists; on a mismatch the whole text is
    // printed.
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(lines.join(QStringLiteral("\n")));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;

    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(CExportTrimInfo::Export(db, dir.filePath(QStringLiteral("trims.txt")), &error));
    // The export does not create missing folders: it fails and fills `error`, which is checked
    // next.
    EXPECT_FALSE(CExportTrimInfo::Export(db, dir.filePath(QStringLiteral("no/folder/trims.txt")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to export the trim info.\n[")));
}

// Malformed model files: each fault gives an error naming the file, the line and the fault;
// a cut file never loads.

#include "TestSupport.h"

#include "modeldb/CModelFile.h"

#include <gtest/gtest.h>

namespace {

// A small sound model; each case changes one line of it.
const char* const kBase =
    "# test model\n"
    "SEAMODEL format=1\n"                                                              // 2
    "BANDS domain=0 first=100 last=1000\n"                                             // 3
    "FLUID \"Air\" density=1.21 c=343\n"                                               // 4
    "SOLID \"Steel\" density=7850 E=2.1e11 G=8.1e10 eta=0.001\n"                       // 5
    "UNIFORM \"Steel 1\" material=\"Steel\" thickness=0.001\n"                         // 6
    "CAVITY \"C1\" volume=10 surface=30\n"                                             // 7
    "CAVITY \"C2\" volume=12\n"                                                        // 8
    "SHELL \"P3\" area=1.5 perimeter=5 xsection=\"Steel 1\" normal=(1,0,0)\n"          // 9
    "FACE 1 shell=\"P3\" pos=\"C2\" neg=\"C1\"\n"                                      // 10
    "LINEJUNCTION \"J\" length=1 subsystems=(\"P3\",\"C1\")\n"                         // 11
    "VERTEX 1 at=(0,0,0)\n"                                                            // 12
    "VERTEX 2 at=(0,1,0)\n"                                                            // 13
    "VERTEX 3 at=(0,1,1.5)\n"                                                          // 14
    "FACET 1 face=1 vertices=(1,2,3)\n"                                                // 15
    "END\n";                                                                           // 16

struct Case {
    const char* what;
    // Valid values are 1 to 17, since WithLine uses it as an index without checking it. The
    // numbers at the right of kBase give the count.
    int line;          ///< the line to replace (1-based)
    const char* text;  ///< its new text
    // Compared together with the colon that follows it in the message, so it must match exactly.
    int errorLine;     ///< the line the message must name
    // Looked up as a case-sensitive substring, so rewording an error message in the reader means
    // changing the row here.
    const char* fault; ///< a part of the message
};

const Case kCases[] = {
    {"unknown keyword", 7, "CAVERN \"C1\" volume=10", 7, "unknown record"},
    {"missing field", 9, "SHELL \"P3\" perimeter=5 xsection=\"Steel 1\"", 9, "missing field \"area\""},
    {"bad number", 7, "CAVITY \"C1\" volume=1O", 7, "\"1O\" is not a number"},
    {"number with a decimal comma", 7, "CAVITY \"C1\" volume=1,5", 7, "not a number"},
    {"negative thickness", 6, "UNIFORM \"Steel 1\" material=\"Steel\" thickness=-0.001", 6, "thickness must be above 0"},
    {"negative density", 5, "SOLID \"Steel\" density=-7850 E=2.1e11 G=8.1e10", 5, "density must be above 0"},
    {"negative volume", 8, "CAVITY \"C2\" volume=-12", 8, "volume must be above 0"},
    {"zero area", 9, "SHELL \"P3\" area=0 perimeter=5", 9, "area must be above 0"},
    {"unknown material", 6, "UNIFORM \"Steel 1\" material=\"Stele\" thickness=0.001", 6, "\"Stele\" is no material"},
    {"unknown cross-section", 9, "SHELL \"P3\" area=1 perimeter=5 xsection=\"Steel 2\"", 9, "\"Steel 2\" is no cross-section"},
    {"unknown cavity", 10, "FACE 1 shell=\"P3\" pos=\"C3\" neg=\"C1\"", 10, "\"C3\" is no cavity"},
    {"unknown junction subsystem", 11, "LINEJUNCTION \"J\" length=1 subsystems=(\"P3\",\"P4\")", 11, "\"P4\" is no subsystem"},
    {"duplicate subsystem name", 8, "CAVITY \"C1\" volume=12", 8, "a second subsystem named \"C1\""},
    {"shell named like a cavity", 9, "SHELL \"C2\" area=1 perimeter=5", 9, "a second subsystem named \"C2\""},
    {"duplicate material", 5, "FLUID \"Air\" density=1.2 c=340", 5, "a second material named \"Air\""},
    {"duplicate cross-section", 7, "UNIFORM \"Steel 1\" material=\"Steel\" thickness=0.002", 7, "a second cross-section named \"Steel 1\""},
    {"duplicate junction", 12, "LINEJUNCTION \"J\" length=2 subsystems=(\"P3\",\"C2\")", 12, "a second junction named \"J\""},
    {"unknown field", 7, "CAVITY \"C1\" volume=10 colour=\"red\"", 7, "unknown field \"colour\""},
    {"field given twice", 7, "CAVITY \"C1\" volume=10 volume=11", 7, "given twice"},
    {"missing name", 7, "CAVITY volume=10", 7, "missing name"},
    {"unclosed quote", 7, "CAVITY \"C1 volume=10", 7, "not closed"},
    {"fluid as plate material", 6, "UNIFORM \"Steel 1\" material=\"Air\" thickness=0.001", 6, "is a fluid"},
    {"impossible Poisson ratio", 5, "SOLID \"Steel\" density=7850 E=2.1e11 G=1e10", 5, "Poisson"},
    {"same cavity on both sides", 10, "FACE 1 shell=\"P3\" pos=\"C1\" neg=\"C1\"", 10, "same cavity"},
    {"bad face number", 10, "FACE one shell=\"P3\" pos=\"C2\"", 10, "face number"},
    {"list of the wrong length", 9, "SHELL \"P3\" area=1 perimeter=5 normal=(1,0)", 9, "needs 3 numbers"},
    {"newer format", 2, "SEAMODEL format=2", 2, "newer"},
    {"header not first", 2, "BANDS domain=0 first=100 last=1000", 2, "starts with SEAMODEL"},
    {"no bands between", 3, "BANDS domain=0 first=1000 last=100", 3, "below the first"},
    {"record after END", 16, "END\nCAVITY \"C9\" volume=1", 17, "after END"},
    {"missing END", 16, "", 15, "without an END record"},
    {"facet on an unknown vertex", 15, "FACET 1 face=1 vertices=(1,2,9)", 15, "vertex 9 is no vertex"},
    {"facet of an unknown face", 15, "FACET 1 face=4 vertices=(1,2,3)", 15, "face 4 is no face"},
    {"facet of two vertices", 15, "FACET 1 face=1 vertices=(1,2)", 15, "at least 3 vertices"},
    {"facet listing a vertex twice", 15, "FACET 1 face=1 vertices=(1,2,1)", 15, "listed twice"},
    {"duplicate vertex number", 13, "VERTEX 1 at=(0,1,0)", 13, "a second vertex numbered 1"},
    {"vertex without a position", 13, "VERTEX 2", 13, "missing field \"at\""},
    {"infinite value", 7, "CAVITY \"C1\" volume=inf", 7, "not a number"},
    {"stray carriage return", 7, "CAVITY \"C1\"\r volume=10", 7, "control character"},
    // Values no material or room can have.
    {"air denser than any material", 4, "FLUID \"Air\" density=1e308 c=343", 4, "density must be at most"},
    {"plate thicker than any wall", 6, "UNIFORM \"Steel 1\" material=\"Steel\" thickness=2.1e9", 6,
     "thickness must be at most"},
    {"cavity without surface", 7, "CAVITY \"C1\" volume=10 surface=0", 7, "surface must be at least"},
    {"cavity surface below a sphere's", 7, "CAVITY \"C1\" volume=10 surface=22", 7, "surface must be at least"},
};

// Gives the base model with one line exchanged. The other lines keep their content, and those
// before the exchanged one keep their numbers too.
QByteArray WithLine(int line, const char* text)
{
    // kBase ends with a line break, so the split gives 17 pieces, the last one empty.
    QList<QByteArray> lines = QByteArray(kBase).split('\n');
    // The text may hold a line break of its own, which adds a line: "END\nCAVITY ..." put at 16
    // places the cavity on 17. An empty text leaves a blank line, so nothing moves up.
    lines[line - 1] = text;
    // The empty last piece brings back the final line break.
    return lines.join('\n');
}

} // namespace

// The control for the table: if the unchanged model did not load, the rows below could fail for a
// reason other than their own fault.
TEST(MalformedFiles, BaseModelIsSound)
{
    CModelData model;
    QString error;
    // The name is a label for the messages; the content comes from the buffer.
    ASSERT_TRUE(CModelFile::ReadBuffer(kBase, QStringLiteral("base.ntf"), model, &error)) << error.toStdString();
    ASSERT_TRUE(model.GetShell(QStringLiteral("P3")));
    QString c1, c2;
    EXPECT_TRUE(model.FindConnectedCavities(QStringLiteral("P3"), c1, c2));
    // FACE 1 has pos="C2" and neg="C1", and the cavity on the positive side is returned first.
    EXPECT_EQ(c1, QStringLiteral("C2"));
}

// Runs each row through three checks: the load fails, the message starts with name and line, and
// it contains the fault. They are EXPECTs, so one bad row does not hide those after it.
TEST(MalformedFiles, EachFaultNamesFileLineAndFault)
{
    for (const Case& c : kCases) {
        // A new model and error text for each row, so that nothing left by one case can satisfy
        // the next.
        CModelData model;
        QString error;
        const QByteArray text = WithLine(c.line, c.text);
        EXPECT_FALSE(CModelFile::ReadBuffer(text, QStringLiteral("case.ntf"), model, &error)) << c.what;
        const QString prefix = QStringLiteral("case.ntf:%1:").arg(c.errorLine);
        EXPECT_TRUE(error.startsWith(prefix)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << c.what << ": " << error.toStdString();
    }
}

// The same three checks for the XML form. Each case is a small document of its own instead of an
// edit of a shared base.
TEST(MalformedFiles, XmlFaultsNameLineAndElement)
{
    struct XmlCase {
        const char* what;
        const char* xml;
        int line;
        const char* fault;
    };
    const XmlCase cases[] = {
        {"not well-formed", "<SeaModel format=\"1\">\n<Bands domain=\"0\" first=\"100\" last=\"1000\">\n</SeaModel>\n", 3,
         "not a well-formed"},
        {"unknown element",
         "<SeaModel format=\"1\">\n<Bands domain=\"0\" first=\"100\" last=\"1000\"/>\n<Rooms/>\n</SeaModel>\n", 3,
         "element <Rooms>: unknown element"},
        {"bad number",
         "<SeaModel format=\"1\">\n<Bands domain=\"0\" first=\"100\" last=\"1000\"/>\n<Subsystems>\n"
         "  <Cavity name=\"C1\" volume=\"ten\"/>\n</Subsystems>\n</SeaModel>\n",
         4, "element <Cavity> \"C1\": field \"volume\": \"ten\" is not a number"},
        {"missing name",
         "<SeaModel format=\"1\">\n<Bands domain=\"0\" first=\"100\" last=\"1000\"/>\n<Subsystems>\n"
         "  <Cavity volume=\"1\"/>\n</Subsystems>\n</SeaModel>\n",
         4, "missing attribute \"name\""},
        {"layer outside its owner",
         "<SeaModel format=\"1\">\n<Bands domain=\"0\" first=\"100\" last=\"1000\"/>\n<CrossSections>\n"
         "  <Layer material=\"Steel\" thickness=\"1\"/>\n</CrossSections>\n</SeaModel>\n",
         4, "unknown element in <CrossSections>"},
        {"wrong root", "<Model/>\n", 1, "root element"},
    };
    for (const XmlCase& c : cases) {
        CModelData model;
        QString error;
        EXPECT_FALSE(CModelFile::ReadBuffer(c.xml, QStringLiteral("case.xml"), model, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("case.xml:%1:").arg(c.line))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << c.what << ": " << error.toStdString();
    }
}

// Cuts the sample text after its line ends and also a few bytes before them, then cuts the XML
// sample at regular steps. Every such prefix must be refused.
TEST(MalformedFiles, TruncationAtEveryLineFails)
{
    // The END record makes a cut file incomplete, whatever the line it was cut at.
    const QByteArray full = ReadAll(SamplePath("ntf"));
    // ReadAll returns an empty array when the file can't be opened, and the loop below would then
    // have nothing to cut.
    ASSERT_FALSE(full.isEmpty());
    qsizetype pos = 0;
    int cuts = 0;
    // The second condition leaves out a line break that is the last byte, as cutting after it
    // would give the whole, sound file.
    while ((pos = full.indexOf('\n', pos)) >= 0 && pos + 1 < full.size()) {
        // Moves past the line break. The cut then includes it, and the next search does not find
        // the same one again.
        ++pos;
        // One cut between lines and one within the text before it: for a line break at index 99
        // the buffers are 100 and 95 bytes long.
        for (const qsizetype cut : {pos, pos - 5}) {
            if (cut <= 0)
                continue;
            CModelData model;
            QString error;
            EXPECT_FALSE(CModelFile::ReadBuffer(full.left(cut), QStringLiteral("cut.ntf"), model, &error)) << cut;
            EXPECT_TRUE(error.startsWith(QLatin1String("cut.ntf:"))) << error.toStdString();
        }
        ++cuts;
    }
    // Shows that the loop really ran over a sample of some length.
    EXPECT_GT(cuts, 100);

    // XML cut anywhere is not well-formed.
    const QByteArray xml = ReadAll(SamplePath("xml"));
    // Lengths 0, 61, 122 and so on. The first is an empty buffer, which must fail too, and the
    // full length is not reached.
    for (qsizetype cut = 0; cut < xml.size(); cut += 61) {
        CModelData model;
        QString error;
        EXPECT_FALSE(CModelFile::ReadBuffer(xml.left(cut), QStringLiteral("cut.xml"), model, &error)) << cut;
    }
}

// Writes the seeds of the CAD fuzz targets into <folder>/nastran, <folder>/iges and
// <folder>/number_fields: the test fixtures of both readers, so the fuzzers start from every card
// and entity they know, and the forms of their number fields.
#include "CadFixtures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
// Binary mode keeps each \n one byte on Windows too.
void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    // An ofstream makes no folders, so these must exist before the first Write.
    std::filesystem::create_directories(root / "nastran");
    std::filesystem::create_directories(root / "iges");
    Write(root / "nastran" / "plate.bdf", CadFixtures::MakePlate(2, 2));
    Write(root / "nastran" / "box.bdf", CadFixtures::MakeBox());
    // Mixes 16-column fields (GRID* and its continuation), comma-separated fields and 8-column
    // ones. Exponents may lack their E: 1.5+3 is 1500, -2.5-2 is -0.025.
    Write(root / "nastran" / "cards.bdf",
          "GRID*                  5                              5.              0.\n*                    0.\n"
          "GRID,2,,1.5+3,-2.5-2,3.\nCTRIA6        13       7       1       2       3       5       6       7\n"
          "CTRIA3        11       2       1       2       3\nCQUADR  1       1       1       2       3       5\n"
          "PSHELL,9,4,2.5,4\nMAT1,4,7.0+4,,0.33,2.7-9\nENDDATA\n");
    using CadFixtures::IgesEntity;
    // A full circle as a rational B-spline: upper index 8 and degree 2 need 8 + 2 + 2 = 12 knots
    // and 9 weights.
    std::string circle = "8,2,0,1,0,0,0,0,0,.25,.25,.5,.5,.75,.75,1,1,1,";
    for (int i = 0; i < 9; ++i)
        circle += i % 2 ? "0.70710678118654757," : "1.,";
    // Nine control points around centre (1, 1), radius 2, the last repeating the first to close
    // the curve; then the parameter range 0 to 1.
    circle += "3.,1.,0.,3.,3.,0.,1.,3.,0.,-1.,3.,0.,-1.,1.,0.,-1.,-1.,0.,1.,-1.,0.,3.,-1.,0.,3.,1.,0.,0.,1.;";
    // Each conic's end points satisfy its equation: x² + 4y² = 4 runs from (2, 0) to (0, 1), and
    // x² = y from (2, 4) to (-1, 1).
    Write(root / "iges" / "curves.igs",
          CadFixtures::MakeIges({
              {124, 0, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;"},
              {100, 0, "0.,0.,0.,1.,0.,0.,1.;", 1},
              {104, 1, "1.,0.,4.,0.,0.,-4.,0.,2.,0.,0.,1.;"},
              {104, 2, "1.,0.,-1.,0.,0.,-1.,0.,1.4142135623731,-1.,1.4142135623731,1.;"},
              {104, 3, "1.,0.,0.,0.,-1.,0.,0.,2.,4.,-1.,1.;"},
              {106, 12, "2,3,0.,0.,0.,1.,0.,0.,1.,1.,0.;"},
              {110, 0, "0.,0.,0.,3.,4.,0.;"},
              {112, 0, "3,1,3,1,0.,1.,1.,2.,0.,0.,0.,1.,0.,0.,5.,0.,0.,0.,0.;"},
              {126, 0, circle},
          }));
    // Number fields: the forms of both readers, and a field of 64 characters whose every sign
    // follows a point.
    std::filesystem::create_directories(root / "number_fields");
    // 1 + 31 × 2 = 63 characters; the "-" added below makes 64.
    std::string signs = "1";
    for (int i = 0; i < 31; ++i)
        signs += "-.";
    // Includes the next double above 1, an integer beyond signed 64 bits and one just past the
    // signed 32-bit maximum.
    const std::string fields[] = {"1.5-3", "-2.5D+2", " 7.E3 ", ".5", "+12", "-0.", "1.0000000000000002", "12345678901234567890",
                                  "2147483648", signs + "-"};
    int n = 0;
    for (const std::string& field : fields)
        Write(root / "number_fields" / ("field" + std::to_string(++n)), field);
    // The global section declares / and # as delimiters in place of comma and semicolon. The D
    // exponents put the line's end at (15, 0.25, -300).
    Write(root / "iges" / "delimiters.igs",
          CadFixtures::MakeIges({{110, 0, "0./0./0./1.5D1/2.5d-1/-3.0D+2#"}},
                                "1H/,1H#/4HTEST/9Hslash.igs/3HSYS/3H1.0/32/38/6/308/15/4HRECV/1.0D0/2/2HMM#"));
    return 0;
}

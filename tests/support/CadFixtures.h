// Small CAD files made in code for the tests, the benchmarks and the fuzz seeds: an IGES file
// built from entity records (the writer numbers the directory and parameter lines and works out
// the pointers, which are tedious by hand) and Nastran bulk data of a plate and a box; and a
// grid numbering crafted against a fixed hash.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace CadFixtures {

/// One entity of an IGES file: its type and form, its parameter record after the type (with
/// the file's delimiters, ending in the record delimiter), and directory fields.
struct IgesEntity {
    int type = 110;
    int form = 0;
    std::string params;
    int transform = 0;       // directory line of a 124 entity (1-based, odd), 0 for none
    int lineFont = 1;
    std::string status = "00000000";
};

/// The line number (1-based) of the line whose columns 73-80 hold the section letter and
/// number given ("D0000003"); 0 when none.
inline int LineOf(const std::string& text, const std::string& sequence)
{
    int line = 1;
    for (size_t at = 0; at < text.size(); ++line) {
        const size_t nl = text.find('\n', at);
        const std::string l = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (l.size() >= 80 && l.compare(72, 8, sequence) == 0)
            return line;
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return 0;
}

/// An IGES file of the entities. `global` is the global section's text (after which the writer
/// cuts it into 72-column lines); the default declares millimetres.
inline std::string MakeIges(const std::vector<IgesEntity>& entities,
                            std::string global = "1H,,1H;,4HTEST,8Hpart.igs,3HSYS,3H1.0,32,38,6,308,15,4HRECV,1.,2,2HMM,"
                                                 "1,0.,13H240101.120000,1.E-6,100.,6HAUTHOR,3HORG,11,0;")
{
    auto field = [](long long v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%8lld", v);
        return std::string(buf);
    };
    auto seq = [](char section, int n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%07d", section, n);
        return std::string(buf);
    };
    auto pad = [](std::string s, size_t width) {
        s.resize(width, ' ');
        return s;
    };
    std::string out;
    out += pad("A file made by the tests.", 72) + seq('S', 1) + "\n";
    int g = 0;
    for (size_t i = 0; i < global.size(); i += 72)
        out += pad(global.substr(i, 72), 72) + seq('G', ++g) + "\n";
    std::string directory, parameters;
    const char delimiter = global.rfind("1H", 0) == 0 && global.size() > 2 ? global[2] : ',';
    int p = 0;
    for (size_t e = 0; e < entities.size(); ++e) {
        const IgesEntity& ent = entities[e];
        const int dLine = int(e) * 2 + 1;
        const std::string record = std::to_string(ent.type) + delimiter + ent.params;
        const int first = p + 1;
        // Parameter lines of 64 columns, broken after a delimiter.
        size_t at = 0;
        while (at < record.size()) {
            size_t take = std::min<size_t>(64, record.size() - at);
            if (at + take < record.size()) {
                const size_t cut = record.find_last_of(std::string(",;/#") + delimiter, at + take - 1);
                if (cut != std::string::npos && cut >= at)
                    take = cut - at + 1;
            }
            char back[16];
            std::snprintf(back, sizeof back, "%7d", dLine);
            parameters += pad(record.substr(at, take), 64) + " " + back + seq('P', ++p) + "\n";
            at += take;
        }
        const int count = p - first + 1;
        directory += field(ent.type) + field(first) + field(0) + field(ent.lineFont) + field(0) + field(0)
            + field(ent.transform) + field(0) + pad(ent.status, 8) + seq('D', dLine) + "\n";
        directory += field(ent.type) + field(0) + field(0) + field(count) + field(ent.form) + pad("", 16)
            + pad("LABEL", 8) + field(0) + seq('D', dLine + 1) + "\n";
    }
    out += directory + parameters;
    char term[80];
    std::snprintf(term, sizeof term, "S%07dG%07dD%07dP%07d", 1, g, int(entities.size()) * 2, p);
    out += pad(term, 72) + seq('T', 1) + "\n";
    return out;
}

/// A 8-column field of a bulk-data card.
inline std::string Field8(const std::string& s)
{
    return s.size() >= 8 ? s.substr(0, 8) : std::string(8 - s.size(), ' ') + s;
}

/// A flat plate of nx by ny CQUAD4 elements of 10 by 10 in the xy plane, on property 1 with
/// material 1; grid ids from 1, element ids from 1.
inline std::string MakePlate(int nx, int ny)
{
    std::string out = "$ a plate\nBEGIN BULK\n";
    auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            out += "GRID    " + Field8(std::to_string(id(i, j))) + "        " + Field8(std::to_string(i * 10) + ".")
                + Field8(std::to_string(j * 10) + ".") + Field8("0.") + "\n";
    int eid = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            out += "CQUAD4  " + Field8(std::to_string(++eid)) + Field8("1") + Field8(std::to_string(id(i, j)))
                + Field8(std::to_string(id(i + 1, j))) + Field8(std::to_string(id(i + 1, j + 1)))
                + Field8(std::to_string(id(i, j + 1))) + "\n";
    out += "PSHELL         1       1     1.5       1       1\n";
    out += "MAT1           1  2.1+5             0.3  7.85-9\n";
    out += "ENDDATA\n";
    return out;
}

/// A closed box of 100 by 200 by 300 with a CQUAD4 for each face: bottom and top on property 1,
/// the faces across x on 2, those across y on 3. Every corner is shared by faces of all three
/// properties.
inline std::string MakeBox()
{
    std::string out = "$ a box\nBEGIN BULK\n";
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                out += "GRID    " + Field8(std::to_string(1 + i + 2 * j + 4 * k)) + "        "
                    + Field8(std::to_string(100 * i) + ".") + Field8(std::to_string(200 * j) + ".")
                    + Field8(std::to_string(300 * k) + ".") + "\n";
    const int faces[6][5] = {{1, 1, 3, 4, 2}, {1, 5, 6, 8, 7}, {2, 1, 5, 7, 3},
                             {2, 2, 4, 8, 6}, {3, 1, 2, 6, 5}, {3, 3, 7, 8, 4}};
    int eid = 100;
    for (const auto& f : faces) {
        out += "CQUAD4  " + Field8(std::to_string(++eid)) + Field8(std::to_string(f[0]));
        for (int n = 1; n < 5; ++n)
            out += Field8(std::to_string(f[n]));
        out += "\n";
    }
    out += "PSHELL         1       1     2.0       1\n";
    out += "PSHELL         2       1     1.5       1\n";
    out += "PSHELL         3       2    .75        2\n";
    out += "MAT1           1  2.1+5             0.3  7.85-9\n";
    out += "MAT1           2  7.0+4            0.33   2.7-9\n";
    out += "ENDDATA\n";
    return out;
}

/// `count` grid ids (rounded down to a multiple of 8), ascending, all below 10^8: 8g to 8g + 7
/// for the groups g whose products with the golden-ratio multiplier (mod 2^64) are the smallest.
/// An index placing groups of eight ids by that product puts them all in its first slots at
/// every table size.
inline std::vector<unsigned> CraftedGridIds(size_t count)
{
    constexpr uint64_t kGroups = 100'000'000 / 8, kGolden = 0x9E3779B97F4A7C15ull;
    const size_t wanted = count / 8;
    // The products are spread evenly: a bound a little above the wanted share keeps enough.
    const double share = std::min(1.0, 1.2 * double(wanted) / double(kGroups) + 1e-4);
    const uint64_t bound = share >= 1.0 ? UINT64_MAX : uint64_t(share * 18446744073709551615.0);
    std::vector<std::pair<uint64_t, unsigned>> smallest;
    for (uint64_t g = 1; g < kGroups; ++g)
        if (const uint64_t product = g * kGolden; product <= bound)
            smallest.emplace_back(product, unsigned(g));
    std::sort(smallest.begin(), smallest.end());
    smallest.resize(std::min(smallest.size(), wanted));
    std::vector<unsigned> ids;
    for (const auto& group : smallest)
        for (unsigned i = 0; i < 8; ++i)
            ids.push_back(group.second * 8 + i);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace CadFixtures

// The tables of a written .pptx read back from its slide XML (libzip, pugixml) and measured the
// way a renderer lays them out: a row is never shorter than the height it asks for, nor than
// its tallest cell, whose paragraphs each take a line of 1.2 times their largest font size (18
// points where a paragraph gives none) between the cell's top and bottom margins (0.05 inch
// each where the cell gives none). Link libzip and pugixml to use it.
#pragma once

#include <QFile>
#include <QString>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace SeaPptx {

struct Table {
    int slide = 0;             ///< 1-based slide number
    std::string title;         ///< the slide's first text
    long long top = 0;         ///< EMU from the slide's top edge
    long long height = 0;      ///< EMU as laid out
    std::vector<std::vector<std::string>> rows;
};

struct Deck {
    long long width = 0;  ///< slide size, EMU
    long long height = 0;
    int slides = 0;
    std::vector<Table> tables;
};

inline std::map<std::string, std::string> ReadZipParts(const QString& path)
{
    std::map<std::string, std::string> parts;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        std::string bytes;
        char buffer[4096];
        for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, size_t(n));
        zip_fclose(f);
        parts[zip_get_name(z, zip_uint64_t(i), 0)] = bytes;
    }
    zip_discard(z);
    return parts;
}

/// The laid-out height of a table row (EMU).
inline long long RowHeight(const pugi::xml_node& tr)
{
    long long tallest = tr.attribute("h").as_llong();
    for (pugi::xml_node tc : tr.children("a:tc")) {
        const pugi::xml_node props = tc.child("a:tcPr");
        long long cell = props.attribute("marT").as_llong(45720) + props.attribute("marB").as_llong(45720);
        for (pugi::xml_node p : tc.child("a:txBody").children("a:p")) {
            int size = 0;
            for (pugi::xml_node r : p.children("a:r"))
                size = std::max(size, r.child("a:rPr").attribute("sz").as_int(1800));
            if (pugi::xml_node end = p.child("a:endParaRPr"))
                size = std::max(size, end.attribute("sz").as_int(1800));
            if (size == 0)
                size = 1800;
            cell += (size * 12LL * 127 + 9) / 10;
        }
        tallest = std::max(tallest, cell);
    }
    return tallest;
}

inline Deck ReadDeck(const QString& path)
{
    Deck deck;
    const std::map<std::string, std::string> parts = ReadZipParts(path);
    const auto presentation = parts.find("ppt/presentation.xml");
    if (presentation == parts.end())
        return deck;
    pugi::xml_document doc;
    doc.load_string(presentation->second.c_str());
    const pugi::xml_node size = doc.child("p:presentation").child("p:sldSz");
    deck.width = size.attribute("cx").as_llong();
    deck.height = size.attribute("cy").as_llong();
    for (int i = 1;; ++i) {
        const auto slide = parts.find("ppt/slides/slide" + std::to_string(i) + ".xml");
        if (slide == parts.end())
            break;
        deck.slides = i;
        pugi::xml_document s;
        s.load_string(slide->second.c_str());
        const pugi::xml_node tree = s.child("p:sld").child("p:cSld").child("p:spTree");
        std::string title;
        if (pugi::xml_node t = tree.select_node(".//a:t").node())
            title = t.child_value();
        for (pugi::xml_node frame : tree.children("p:graphicFrame")) {
            const pugi::xml_node tbl = frame.child("a:graphic").child("a:graphicData").child("a:tbl");
            if (!tbl)
                continue;
            Table table;
            table.slide = i;
            table.title = title;
            table.top = frame.child("p:xfrm").child("a:off").attribute("y").as_llong();
            for (pugi::xml_node tr : tbl.children("a:tr")) {
                table.height += RowHeight(tr);
                std::vector<std::string> cells;
                for (pugi::xml_node tc : tr.children("a:tc")) {
                    std::string text;
                    for (const pugi::xpath_node& t : tc.select_nodes(".//a:t"))
                        text += t.node().child_value();
                    cells.push_back(text);
                }
                table.rows.push_back(cells);
            }
            deck.tables.push_back(table);
        }
    }
    return deck;
}

} // namespace SeaPptx

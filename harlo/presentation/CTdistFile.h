// The thickness-distribution text file that the post-processor writes per model and material
// part: "GRIDSIZE\t<size>", the part's subsystem outlines ("SUBSYSTEM", then "POINT\t<x>\t<y>"
// vertices), "THICKNESS", then thickness points ("POINT\t<x>\t<y>"), each followed by its layer
// lines of five tab-separated fields (part key, part name, material, thickness in mm, mode
// mark). Read whole into a CTdistFile: a file that breaks the format or ends before
// "THICKNESS" gives an error naming the file and the line, and nothing read is kept. A last line
// without its line end is read as any line.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/// One layer line of a thickness point.
struct TDPART {
    QString partKey;
    QString partName;
    QString material;
    QString thickness; ///< as written; converted by its leading number (0 when none)
    QString mode;      ///< ":" replaces what earlier lines of the part and material gave
};

struct iPOINT {
    float x = 0.0f;
    float y = 0.0f;
};

struct TDIST {
    float x = 0.0f;
    float y = 0.0f;
    std::vector<TDPART> layers;
};

class CTdistFile {
public:
    /// Message of every failed import.
    static inline const QString kImportError = QStringLiteral("ERROR: Import Tdist file.");

    float gridSize = 0.0f;
    std::vector<std::vector<iPOINT>> outlines;
    std::vector<TDIST> points;

    /// Reads the file; false with `error` ("<file>:<line>: <what>") and this object unchanged
    /// when the file cannot be read or breaks the format.
    bool Read(const QString& path, QString& error);
    /// The same over the file's bytes (`name` names the file in errors).
    bool Parse(const QByteArray& bytes, const QString& name, QString& error);

    /// The C library's leading-number rule without its locale: the longest decimal prefix after
    /// white space, 0 when there is none (infinite and NaN values count as none).
    static double LeadingNumber(const QByteArray& text, int* used = nullptr);
};

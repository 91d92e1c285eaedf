// An imported IGES file: the CAD root that reads the 80-column ASCII form (start, global,
// directory and parameter sections) and puts every curve entity it can draw (circular and conic
// arcs, polylines, lines, parametric splines, rational B-splines; each placed by its
// transformation entity) into one group as tessellated curves, held as records of one curve set
// (CIGESCurveSet). Surfaces, solids, annotation and the rest of a file are passed over. The
// delimiters a file declares hold for that file only.
#pragma once

#include "zo3dgl/CZo3DCAD.h"

#include <QByteArray>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

/// The parameter and record delimiters of one file (the standard's defaults until its global
/// section declares others).
struct CIGESDelimiters {
    char param = ',';
    char record = ';';
};

/// One line of the directory or parameter section as it stands in the file (cut to its data
/// columns), with its line number for messages.
struct CIGESLine {
    std::string_view text;
    int fileLine = 0;
};

/// The lines of one section, in the file's text, all cut to one width. A section written as
/// files are (lines of one length following one another) is held as its first line and the
/// distance between lines, with no list: a list of a large file's lines took as much time to
/// fill as the file took to read. The list is made only when a line breaks the pattern.
class CIGESLines {
public:
    explicit CIGESLines(size_t width) : m_width(width) {}
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    CIGESLine operator[](size_t i) const
    {
        if (m_lines.empty())
            return {std::string_view(m_first + i * m_stride, m_width), m_firstLine + int(i)};
        return {std::string_view(m_lines[i].text, m_width), m_lines[i].fileLine};
    }
    CIGESLine back() const { return (*this)[m_count - 1]; }
    /// Adds the line whose text starts at `text` (at least the width long) and stands at
    /// `fileLine`; `room` is how many lines the list may come to hold, should one be made.
    void Add(const char* text, int fileLine, size_t room)
    {
        if (m_lines.empty()) {
            if (m_count == 0) {
                m_first = text;
                m_firstLine = fileLine;
                ++m_count;
                return;
            }
            if (m_count == 1 && text > m_first && fileLine == m_firstLine + 1)
                m_stride = size_t(text - m_first);
            if (m_stride > 0 && text == m_first + m_count * m_stride
                && fileLine == m_firstLine + int(m_count)) {
                ++m_count;
                return;
            }
            MakeList(room);
        }
        m_lines.push_back({text, fileLine});
        ++m_count;
    }
    /// Lets go of the lines.
    void Clear();

private:
    struct Line {
        const char* text;
        int fileLine;
    };
    void MakeList(size_t room);

    size_t m_width;
    size_t m_count = 0;
    const char* m_first = nullptr;
    size_t m_stride = 0;
    int m_firstLine = 0;
    std::vector<Line> m_lines; // empty while the lines follow the pattern
};

/// A moving position in a record's text, never past its end.
struct CIGESText {
    const char* pos = nullptr;
    const char* end = nullptr;
    bool AtEnd() const { return pos >= end; }
};

/// A curve entity passed over because its entry or record is broken.
struct CIGESMalformed {
    int line = 0;   ///< its directory line
    QString reason; ///< what is wrong, "entity 110: ..."
};

/// What the last read of a file found in its directory: every entity once, by what became of it.
struct CIGESReadSummary {
    /// How many malformed curves are listed with their line; the rest are counted.
    static constexpr size_t kListedMalformed = 10;

    int entities = 0;         ///< directory entries
    int curvesDrawn = 0;      ///< curves put into the geometry group
    int curvesNotDrawn = 0;   ///< curves of a drawn kind used for construction or annotation, in a dashed font, or of no shape
    int curvesMalformed = 0;  ///< curves whose record or transformation is broken: passed over
    std::vector<CIGESMalformed> malformed; ///< the first of them
    int surfaces = 0;         ///< surfaces and solids, passed over
    int transformations = 0;  ///< transformation matrices (used through the curves that name them)
    int others = 0;           ///< annotation, structure and every other kind, passed over
};

class CIGESCurveSet;
class CIGESEntity;

class CIGESRoot : public CZo3DCADRoot {
public:
    explicit CIGESRoot(const QString& name);
    ~CIGESRoot() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    /// Reads the file (see ReadBuffer).
    int Read(const QString& path) override;
    /// Reads an IGES file from memory; `path` names it in messages. A file that is no IGES file,
    /// declares delimiters that numbers are written with, ends before its terminate line or holds
    /// a directory entry without its second line or of two types raises CZoFileException with the
    /// file and line; Cancel raises the cancel exception. A curve whose record or transformation
    /// is broken is passed over and listed in the summary with its line. 1 when the whole
    /// directory was walked.
    int ReadBuffer(const QByteArray& bytes, const QString& path);

    CZo3DCADGroup* GetGeometryGroup() const { return m_pGroup; }
    /// The curves drawn, the geometry group's one node.
    CIGESCurveSet* GetCurves() const { return m_pCurves; }
    const QStringList& GetStartSection() const { return m_start; }
    const QStringList& GetGlobalSection() const { return m_global; }
    const CIGESDelimiters& GetDelimiters() const { return m_delimiters; }
    QString GetSendingProductID() const { return m_productId; }
    QString GetFileName() const { return m_fileName; }
    QString GetSendingSystemID() const { return m_systemId; }
    QString GetVersion() const { return m_version; }
    QString GetRecivingSystemID() const { return m_receivingId; }
    double GetModelScale() const { return m_modelScale; }
    int GetUnitsID() const { return m_units; }
    QString GetUnits() const { return m_unitsName; }
    int GetMaxLine() const { return m_maxLine; }
    double GetMaxLineWidth() const { return m_maxLineWidth; }
    QString GetDateOfCreation() const { return m_date; }
    double GetResolution() const { return m_resolution; }
    double GetMaxCoordinate() const { return m_maxCoordinate; }
    QString GetAuthor() const { return m_author; }
    QString GetOrganization() const { return m_organization; }
    int GetVersionFlag() const { return m_versionFlag; }
    /// What the last read found and drew.
    const CIGESReadSummary& GetReadSummary() const { return m_summary; }

    // Tokenizers over a record's text: a parameter runs to the next parameter or record
    // delimiter.
    /// Moves past the next delimiter (to the end when none).
    static void NextItem(CIGESText& text, const CIGESDelimiters& d);
    /// A Hollerith string ("5Hhello"); empty for an empty or other parameter.
    static QString NextString(CIGESText& text, const CIGESDelimiters& d);
    /// The leading number of the parameter (blank and text give 0; a "D" exponent counts).
    static int NextInt(CIGESText& text, const CIGESDelimiters& d);
    static double NextReal(CIGESText& text, const CIGESDelimiters& d);

private:
    /// Reads the file's text, from `file` into `bytes` (made at the file's size) when given;
    /// the text is let go once the curves are read, before they are drawn.
    int ReadBytes(QByteArray bytes, const QString& path, class QIODevice* file = nullptr);
    /// Reads the global section, which begins at `line`.
    void ReadGlobalSummary(const QString& path, int line);
    int ReadEntity(const CIGESLines& directory, const CIGESLines& parameters, const QString& path,
                   class CCadReadProgress& progress);
    void AddNewEntity(const CIGESLines& directory, const CIGESLines& parameters, int type, int index, const QString& path);

    CZo3DCADGroup* m_pGroup;
    CIGESCurveSet* m_pCurves;
    QStringList m_start;
    QStringList m_global;
    CIGESDelimiters m_delimiters;
    QString m_productId, m_fileName, m_systemId, m_version, m_receivingId;
    double m_modelScale = 1.0;
    int m_units = 1;
    QString m_unitsName = QStringLiteral("IN");
    int m_maxLine = 1;
    double m_maxLineWidth = 0.0;
    QString m_date;
    double m_resolution = 0.0;
    double m_maxCoordinate = 0.0;
    QString m_author = QStringLiteral("{unspecified}");
    QString m_organization = QStringLiteral("{unspecified}");
    int m_versionFlag = 3;
    CIGESReadSummary m_summary;
    std::string m_joined; // a record of several lines, joined while it is read
    // While a file is read: one reader per curve type, reading its entities in turn (a node
    // made for every entity cost more than reading it).
    csRef<CIGESEntity> m_readers[6];
};

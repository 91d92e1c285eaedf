// An imported Nastran model: its grid points, shell properties and materials by id, and one
// group per property (or one group for all) whose entity draws each shell element as a closed
// outline. The root is stored with the model's document and restored from it without the
// Nastran file, in two forms: Serialize, and Serialize2, which also keeps each group's own
// record (its name, id and visibility).
#pragma once

#include "zo3dgl/CBulkGridMap.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/CZoIdMap.h"
#include "zo3dgl/ZoMemory.h"

#include "opvex/csGeometry.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class CZo3DShape;
class QIODevice;
struct CNastranCounts;
class CBulkLines;
class CBulkCensus;
class CCadReadProgress;

/// One shell property; the thickness as its field stands in the file.
struct TAG_BULKTH {
    DWORD pid = 0;
    QString thickness;
    int32_t mid1 = 0;
    int32_t mid2 = 0;
    int32_t bendingRatio = 0;
};

/// One isotropic material; the values as their fields stand in the file.
struct TAG_BULKMAT {
    DWORD mid = 0;
    QString E;
    QString NU;
    QString RHO;
};

/// What the last read of a file found besides the cards it reads.
struct CNastranReadSummary {
    int grids = 0;            ///< grid points held (a later card of an id replaces the earlier)
    int elements = 0;         ///< shell element cards read
    int elementsNotDrawn = 0; ///< of them, those naming a grid point the file does not give
    DWORD firstNotDrawn = 0;  ///< the first such element, its line and the grid it lacks
    int firstNotDrawnLine = 0;
    DWORD firstMissingGrid = 0;
    int properties = 0;
    int materials = 0;
    /// Cards of the bulk data that are passed over (CBAR, CHEXA, CONM2, INCLUDE ...), by name in
    /// the order first met, with their count.
    std::vector<std::pair<QString, int>> skippedCards;
};

/// How outlines show the grid points: as read, a quarter turn about z either way, or mirrored.
enum class ENastranView { AsRead, RotatePlus, RotateMinus, FlipX, FlipY };

/// One shell element: its id and its grid points (3, 4 or 6) in card order. Elements are held
/// by value in their entity, and their outlines in the entity's one line set.
class CBulkElement {
public:
    CBulkElement(DWORD eid, const DWORD* nodes, int count);

    DWORD GetElementID() const { return m_eid; }
    /// The grid ids in card order.
    std::span<const DWORD> GetNodes() const { return {m_nodes.data(), size_t(m_count)}; }
    int GetNodeCount() const { return m_count; }

private:
    friend class CNastranEntity;
    static constexpr uint32_t kNoOutline = ~uint32_t(0);

    DWORD m_eid;
    std::array<DWORD, 6> m_nodes{};
    int m_count = 0;
    uint32_t m_first = kNoOutline; // its outline's first point in the entity's line set
};

class CNastranEntity : public CZo3DCADEntity {
public:
    CNastranEntity();
    ~CNastranEntity() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    void SetPID(DWORD pid) { m_pid = pid; }
    DWORD GetPID() const { return m_pid; }
    CZo3DShape* GetShape() const { return m_pShape; }
    bool EqualShape(const csNode* node) const;
    int GetElementCount() const { return int(m_elements.size()); }
    const CBulkElement* GetElement(int i) const { return &m_elements[size_t(i)]; }
    /// The element's closed outline (its first point again at the end) as shown; empty when a
    /// grid point of it was never read.
    std::span<const csVec3f> GetOutline(int i) const;
    /// The line set that draws every outline, one line strip per element that has one.
    csLineStripSet* GetOutlines() const { return m_pOutlines; }
    const QString& GetInfo() const { return m_info; }

    /// Room for `elements` elements of outlines of `points` points in all.
    void Reserve(size_t elements, size_t points);
    /// Adds an element and its outline; the shape is labelled "<file> <group> (NASTRAN)". False
    /// when a grid point of it was never read: it is kept and counted, and draws nothing.
    bool AddElement(DWORD eid, const DWORD* nodes, int count, const CBulkGridMap& grids, const QString& fileName);
    /// Labels the shape with the property text in place of any earlier one.
    void SetInfo(const QString& text);

    /// Every outline made again from the grid points as `view` shows them.
    void SetView(const CBulkGridMap& grids, ENastranView view);

    /// Writes the 3- and 4-node elements with their grid points numbered from `gridCounter`
    /// (advanced), element ids from `firstElement` (the file's when 0) and the property `pid`
    /// (the entity's when 0). Returns the element counter after the last element written.
    DWORD Export(QIODevice& file, const CBulkGridMap& grids, DWORD& gridCounter, DWORD firstElement, DWORD pid);
    /// Writes the grid points and 3- and 4-node elements with the file's ids.
    void Export(QIODevice& file, const CBulkGridMap& grids, DWORD pid);
    /// Elements the last export left out because a grid point of theirs was never read.
    int GetSkippedCount() const { return m_skipped; }

    /// The shape's record, pid, label and elements (grid ids per element).
    virtual void Serialize(CArchive& ar, const CBulkGridMap& grids, const QString& fileName);

private:
    /// Writes the element's outline points from the grid points, shown as `view` says; false when
    /// a grid point is missing.
    static bool OutlinePoints(const CBulkElement& e, const CBulkGridMap& grids, ENastranView view, csVec3f* out);

    CZo3DShape* m_pShape;
    csLineStripSet* m_pOutlines;
    csCoordSet3f* m_pPoints;
    std::vector<CBulkElement, ZoLargeAllocator<CBulkElement>> m_elements;
    DWORD m_pid = 0;
    QString m_info;
    QString m_labelFile, m_labelGroup;
    int m_skipped = 0;
};

class CNastranGroup : public CZo3DCADGroup {
public:
    explicit CNastranGroup(const QString& name);
    ~CNastranGroup() override;
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    CNastranEntity* GetEntity() const { return m_pEntity; }

private:
    CNastranEntity* m_pEntity;
};

class CNastranRoot : public CZo3DCADRoot {
public:
    /// Colours of the groups by property, in the order they are made.
    static const csVec3f kPidColours[6];
    /// The writer's first line. A file that begins with it (after a byte order mark and blank
    /// lines) is the program's own and must be whole: it must hold the ENDDATA the writer ends it
    /// with, and its last line must end with a line end, as the writer ends every line.
    static constexpr std::string_view kStamp = "$@zo3dgl Nastran bulk data";

    CNastranRoot();
    CNastranRoot(const QString& name, int units, float scale, int groupByPID);
    static const csType* getClassType();
    const csType* getType() const override { return getClassType(); }

    ~CNastranRoot() override;

    /// Reads the grid points (GRID, GRID*), shell elements (CQUAD4, CQUADR, CTRIA3, CTRIAR,
    /// CTRIA6), shell properties (PSHELL) and materials (MAT1) of a bulk-data file, in the small
    /// and large fixed-field forms and the free-field form; other cards are passed over and
    /// counted (GetReadSummary), and an element naming a grid point the file does not give draws
    /// nothing. A field that is no number or no physical value, a "BEGIN BULK" without its
    /// "ENDDATA", or a file with the writer's stamp without ENDDATA or whose last line has no line
    /// end (a cut file) raises CZoFileException with the file and line; Cancel raises the cancel exception. 1 when
    /// the file was read to its end.
    int Read(const QString& path) override;
    /// Reads from memory; `path` names the file in messages.
    int ReadBuffer(const QByteArray& bytes, const QString& path);
    /// What the last read passed over or could not draw.
    const CNastranReadSummary& GetReadSummary() const { return m_summary; }

    /// Shows the outlines turned a quarter about z (0 one way, 1 the other), mirrored in x (0)
    /// or y (1), or as read; each call replaces the one before.
    void Rotation(int direction);
    void Flip(int axis);
    void Reset();

    /// Writes the model as bulk data to a new file: the stamp (kStamp), the header as comment
    /// lines, the grid points and elements of the shown groups (grid ids from 1), every property
    /// and material, then ENDDATA. The file is replaced only when complete; false when it cannot be
    /// written.
    bool Export(const QString& path, const char* header);
    /// Writes the grid points and elements of every shown group into an open file, numbered
    /// from the given ids (the file's element ids and properties where 0); `pids` gets each
    /// exported group's property. False on a write error.
    bool Export(QIODevice& file, CZoArray& pids, DWORD firstGrid, DWORD firstElement, DWORD firstPID);
    /// The grid and element ids after the last ones the numbering export wrote.
    void GetNext(DWORD& nextGrid, DWORD& nextElement) const
    {
        nextGrid = m_nextGrid;
        nextElement = m_nextElement;
    }
    /// Elements the last export left out because a grid point of theirs was never read.
    int GetSkippedCount() const { return m_skipped; }
    static bool PutPID(QIODevice& file, const CZoIdMap<TAG_BULKTH>& properties);
    static bool PutMat(QIODevice& file, const CZoIdMap<TAG_BULKMAT>& materials);
    const CZoIdMap<TAG_BULKTH>& GetPropertyMap() const { return m_properties; }
    const CZoIdMap<TAG_BULKMAT>& GetMaterialMap() const { return m_materials; }

    bool LookupTh(DWORD pid, TAG_BULKTH& out) const;
    bool LookupMat(DWORD mid, TAG_BULKMAT& out) const;
    const CBulkGridMap& GetGridMap() const { return m_grids; }
    float GetScale() const { return m_scale; }
    int GetGroupByPID() const { return m_groupByPID; }

    void Serialize(CArchive& ar) override;
    virtual void Serialize2(CArchive& ar);

protected:
    /// Puts an element into its property's group (or the one group), making the group as needed.
    /// False when it draws nothing (a grid point of it was never read).
    bool AddElement(DWORD eid, DWORD pid, const DWORD* nodes, int count);
    void SetGrid(const TAG_BULKGRID& grid) { m_grids.SetAt(grid.id, grid); }
    void SetThickness(const TAG_BULKTH& th) { m_properties.SetAt(th.pid, th); }
    void SetMaterial(const TAG_BULKMAT& mat) { m_materials.SetAt(mat.mid, mat); }
    /// Labels every entity with its property's text; with `renameGroups` each group's name also
    /// gets the text after a blank.
    void SetInfo(bool renameGroups = true);

private:
    void SerializeAll(CArchive& ar, bool full);
    void SetView(ENastranView view);
    int ReadLines(QIODevice* file, const QByteArray* bytes, const QString& path);
    /// The first pass: grid points, elements counted, and the census of the other lines.
    void ReadGrids(CBulkLines& lines, const QString& path, CBulkCensus& census, CCadReadProgress& progress);
    /// The second pass: elements, properties and materials.
    void ReadElements(CBulkLines& lines, const QString& path, CCadReadProgress& progress);
    CNastranGroup* GroupOf(DWORD pid);

    float m_scale = 1.0f;
    int m_groupByPID = 0;
    CBulkGridMap m_grids;
    QString m_text;
    CZoIdMap<TAG_BULKTH> m_properties;
    CZoIdMap<TAG_BULKMAT> m_materials;
    DWORD m_nextGrid = 0;
    DWORD m_nextElement = 0;
    int m_skipped = 0;
    CNastranReadSummary m_summary;
    // While a file is read: the elements and outline points the first pass counted for each
    // property (all under 0 without grouping), and the group the last element went to.
    CNastranCounts* m_counts = nullptr;
    CNastranGroup* m_lastGroup = nullptr;
};

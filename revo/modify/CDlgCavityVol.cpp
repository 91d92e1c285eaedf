/*
 * Keeps a working list of point texts per cavity and edits it apart from the project. The
 * constructor copies the project's point sets; choosing, adding, deleting and importing then touch
 * only those copies, and Commit writes them back. Points stay stored as text and are parsed again
 * at each use, so the rows shown can be fewer than the texts held. Row numbers and the row passed
 * to DeletePoint therefore count parsed texts, not positions in the stored list.
 */
#include "modify/CDlgCavityVol.h"

#include "modify/RevoModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CCVPoint.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include "workbook/CWorkbook.h"

#include <cmath>

namespace {

using UI = IRevoUserInteraction;

void Warn(int id)
{
    RevoContext().UserInteraction().ShowMessage(RevoModifyText(id), UI::kOk | UI::kIconWarning);
}

/// The leading number of a piece: blanks before it allowed, text after it ignored.
bool LeadingNumber(const QString& piece, double& value)
{
    const QByteArray bytes = piece.toLatin1();
    const char* begin = bytes.constData();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // strtod would follow the C locale, which the program's locale may change: parse the longest
    // prefix that Qt reads as a number instead.
    int end = int(bytes.size()) - int(begin - bytes.constData());
    const QString rest = QString::fromLatin1(begin, end);
    for (; end > 0; --end) {
        bool ok = false;
        const double v = rest.left(end).toDouble(&ok);
        if (ok && std::isfinite(v)) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace

// The result is gathered in a local array, so the caller's point is untouched unless all three
// numbers parse. Pieces after the third are ignored: "1, 2.5 m,3,9" gives 1, 2.5 and 3.
bool CDlgCavityVol::ParsePoint(const QString& text, Point& point)
{
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() < 3)
        return false;
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (pieces[i].isEmpty() || !LeadingNumber(pieces[i], v[i]))
            return false;
    point = {v[0], v[1], v[2]};
    return true;
}

CDlgCavityVol::CDlgCavityVol(CHSEAProject* project) : m_project(project)
{
    CASEAModelData* data = project ? project->GetASEAData(true) : nullptr;
    m_model = data ? data->GetModelData(true) : nullptr;
    if (!m_model)
        return;
    if (const CModelSubsystemSet* set = m_model->GetSubsystemSet())
        for (CMElement* cavity : set->GetSubsystemsList(ModelSubsystemKind::Cavity, 0))
            m_cavities << cavity->GetName();
    // Each set is copied by value, including texts that do not parse, so later edits leave the
    // project's own lists alone.
    for (int i = 0; i < project->GetCVPointCount(); ++i) {
        const CCVPoint* p = project->GetCVPoint(i);
        Set set{p->GetName(), {}};
        for (const QString& t : p->GetPoints().Items())
            set.points << t;
        m_sets.push_back(std::move(set));
    }
}

CDlgCavityVol::~CDlgCavityVol() = default;

CDlgCavityVol::Set* CDlgCavityVol::FindSet(const QString& cavity)
{
    for (Set& s : m_sets)
        if (s.name == cavity)
            return &s;
    return nullptr;
}

// The reference points into the vector and is good only until another set is added, which may move
// the elements.
CDlgCavityVol::Set& CDlgCavityVol::GetOrAddSet(const QString& cavity)
{
    if (Set* s = FindSet(cavity))
        return *s;
    m_sets.push_back({cavity, {}});
    return m_sets.back();
}

const QStringList* CDlgCavityVol::GetPointTexts(const QString& cavity) const
{
    for (const Set& s : m_sets)
        if (s.name == cavity)
            return &s.points;
    return nullptr;
}

void CDlgCavityVol::ChooseCavity(const QString& cavity)
{
    m_cavity = cavity;
    // Making the set here means GetRows finds one at once, with no points yet. It does not count
    // as a modification.
    if (!cavity.isEmpty())
        GetOrAddSet(cavity);
}

std::vector<CDlgCavityVol::Row> CDlgCavityVol::GetRows() const
{
    std::vector<Row> rows;
    const QStringList* texts = m_cavity.isEmpty() ? nullptr : GetPointTexts(m_cavity);
    if (!texts)
        return rows;
    for (const QString& t : *texts) {
        Point p;
        // Numbers start at 1 and run over the accepted texts only, so they have no gaps.
        if (ParsePoint(t, p))
            rows.push_back({int(rows.size()) + 1, p});
    }
    return rows;
}

bool CDlgCavityVol::AddPoint(const QString& text)
{
    if (m_cavity.isEmpty())
        return false;
    Point p;
    if (!ParsePoint(text, p)) {
        Warn(RevoModifyStr::MsgInvalidPoint);
        return false;
    }
    GetOrAddSet(m_cavity).points << text;
    m_modified = true;
    return true;
}

bool CDlgCavityVol::DeletePoint(int row)
{
    Set* set = m_cavity.isEmpty() ? nullptr : FindSet(m_cavity);
    if (!set || row < 0)
        return false;
    // The list shows only the texts that parse: the row counts among those.
    int shown = -1;
    // The row counts from 0. With texts "1,2,3", "a,b,c" and "4,5,6", row 1 is the third text: the
    // second does not parse and leaves the counter at 0, so index 2 is removed.
    for (int i = 0; i < set->points.size(); ++i) {
        Point p;
        if (ParsePoint(set->points[i], p) && ++shown == row) {
            set->points.removeAt(i);
            m_modified = true;
            return true;
        }
    }
    return false;
}

bool CDlgCavityVol::ImportCells(const CellReader& cell)
{
    // The import works on its own copy of the sets and hands them over only when it reaches its
    // "END" row: a damaged workbook leaves every set as it was.
    std::vector<Set> sets = m_sets;
    auto setOf = [&sets](const QString& cavity) -> Set& {
        for (Set& s : sets)
            if (s.name == cavity)
                return s;
        sets.push_back({cavity, {}});
        return sets.back();
    };
    int current = -1;
    for (int row = 1; row <= kMaxImportRows; ++row) {
        const QString first = cell(row, 1);
        if (first == QLatin1String("END")) {
            m_sets = std::move(sets);
            m_modified = true;
            return true;
        }
        if (first == QLatin1String("Cavity")) {
            const QString name = cell(row, 2);
            // Dropping the current set first makes the point rows below an unnamed or unknown
            // cavity be skipped until a known one follows.
            current = -1;
            if (!name.isEmpty() && m_model->GetSubsystem(name, 0, 0)) {
                Set& s = setOf(name);
                // An import replaces the cavity's points instead of adding to them; if a cavity is
                // named twice, the later block wins.
                s.points.clear();
                // An index is kept, not a pointer, because adding a set for a later cavity may
                // move the vector's elements.
                current = int(&s - sets.data());
            }
            continue;
        }
        if (first.isEmpty() || current < 0)
            continue;
        // Coordinates come from columns 2 to 4, column 1 only has to be non-empty. Cells 1, 2 and
        // 3 become the text "1,2,3".
        const QString x = cell(row, 2), y = cell(row, 3), z = cell(row, 4);
        if (!x.isEmpty() && !y.isEmpty() && !z.isEmpty())
            sets[size_t(current)].points << QStringLiteral("%1,%2,%3").arg(x, y, z);
    }
    Warn(RevoModifyStr::MsgPointImportFailed);
    return false;
}

bool CDlgCavityVol::ImportWorkbook(const QString& path)
{
    if (!m_model)
        return false;
    std::unique_ptr<CWorkbook> book;
    try {
        book = CWorkbook::Open(path);
    } catch (const CWorkbookError&) {
        book.reset();
    }
    const CWorksheet* sheet = book ? book->GetSheet(1) : nullptr;
    if (!sheet) {
        Warn(RevoModifyStr::MsgPointImportFailed);
        return false;
    }
    // The reader holds a plain pointer to the sheet; the workbook stays open in this method until
    // the import has returned.
    return ImportCells([sheet](int row, int column) { return sheet->GetText(row, column); });
}

void CDlgCavityVol::Commit()
{
    if (!m_project)
        return;
    // Clearing comes first, since points are added to whatever set the project returns for a name
    // and would otherwise pile up on the old ones.
    m_project->RemoveAllCVPoints();
    for (const Set& s : m_sets) {
        CCVPoint* p = m_project->GetOrAddCVPoint(s.name);
        for (const QString& t : s.points)
            p->GetPoints().Add(t);
    }
}

/*
 * Answers repeated questions about trims, cavities, junctions and folder children from hash
 * indexes that are built on the first question and kept by the address of the object asked about.
 * The model and trim indexes have no refresh call, whereas the folder index is kept in step
 * through ChildAdded and ForgetChildren. CSEAModelLookupScope places one such object in the data
 * set and removes it when the outermost scope ends, which discards all indexes together.
 */
#include "model/CSEAModelLookups.h"

#include "model/CSEAModelData.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

CZoTrimMapSet* CSEAModelLookups::TrimSet(const CZoTrimDatabase& trims, const QString& name)
{
    // Only one database is indexed at a time: asking about another one clears the map and rebuilds
    // it.
    if (m_indexed != &trims) {
        m_trimSets.clear();
        // The first child of a name wins, as in the database's lookup; a child of another class
        // under that name hides later sets of the name there too.
        for (CMElement* child : trims.GetChildren())
            if (!m_trimSets.contains(child->GetName()))
                m_trimSets.insert(child->GetName(), DynamicDowncast<CZoTrimMapSet>(child));
        m_indexed = &trims;
    }
    return m_trimSets.value(name, nullptr);
}

namespace {

// Makes a pair key independent of direction: ("B", "A") and ("A", "B") both become ("A", "B").
QPair<QString, QString> Ordered(const QString& a, const QString& b)
{
    return a < b ? qMakePair(a, b) : qMakePair(b, a);
}

} // namespace

QStringList CSEAModelLookups::PlatesBetween(const CModelData& model, const QString& cavity1, const QString& cavity2)
{
    const CModelCavity* c1 = model.GetCavity(cavity1);
    const CModelCavity* c2 = model.GetCavity(cavity2);
    if (!c1 || !c2 || c1 == c2)
        return {};
    // Must be read before the next line, because operator[] inserts an empty entry. That entry
    // also marks a model without faces or junctions as indexed.
    const bool indexed = m_between.contains(&model);
    Between& between = m_between[&model];
    if (!indexed) {
        if (const CModelSubsystemSet* set = model.GetSubsystemSet()) {
            for (const CModelFace* f : set->GetFacesList()) {
                // A face with the same cavity on both sides separates nothing.
                if (f->GetCavityPositive() == f->GetCavityNegative())
                    continue;
                QStringList& names = between.faces[Ordered(f->GetCavityPositive(), f->GetCavityNegative())];
                // An opening is listed by its number, such as "Face 12", other faces by their
                // shell. A shell with many faces between the same cavities appears once.
                const QString name = f->IsOpening() ? QStringLiteral("Face %1").arg(f->GetNumber()) : f->GetShell();
                if (!names.contains(name))
                    names << name;
            }
        }
        if (const CModelJunctionSet* set = model.GetJunctionSet()) {
            for (int i = 0; i < set->GetJunctionCount(); ++i) {
                const CModelJunction* j = set->GetJunction(i);
                if (!DynamicDowncast<CModelUserDefinedJunction>(j))
                    continue;
                // Repeated names are dropped first, so that no subsystem is paired with itself and
                // no pair gets the junction twice. Members A, B, C then give the pairs AB, AC and
                // BC.
                QStringList members;
                const CZoSubsystemTable& table = j->GetSubsystemTable();
                for (int m = 0; m < table.GetCount(); ++m)
                    if (!members.contains(table.GetAt(m)))
                        members << table.GetAt(m);
                for (int x = 0; x < members.size(); ++x)
                    for (int y = x + 1; y < members.size(); ++y)
                        between.junctions[Ordered(members[x], members[y])] << j->GetName();
            }
        }
    }
    // The key uses the names the cavities themselves report, not the arguments. Faces come before
    // junctions in the answer.
    const auto key = Ordered(c1->GetName(), c2->GetName());
    return between.faces.value(key) + between.junctions.value(key);
}

QStringList CSEAModelLookups::UserJunctionsOf(const CModelData& model, const QString& subsystem)
{
    const bool indexed = m_userJunctions.contains(&model);
    QHash<QString, QStringList>& bySubsystem = m_userJunctions[&model];
    if (!indexed) {
        if (const CModelJunctionSet* set = model.GetJunctionSet()) {
            for (int i = 0; i < set->GetJunctionCount(); ++i) {
                const CModelJunction* j = set->GetJunction(i);
                if (!j || j->GetJunctionKind() != CModelJunction::kindUserDefined)
                    continue;
                // Once per junction, however often it names a subsystem.
                const CZoSubsystemTable& table = j->GetSubsystemTable();
                for (int m = 0; m < table.GetCount(); ++m) {
                    bool first = true;
                    // Looks for the same name earlier in the table. For A, B, A the third entry
                    // matches the first, so the junction is listed once under A.
                    for (int e = 0; e < m && first; ++e)
                        first = table.GetAt(e) != table.GetAt(m);
                    if (first)
                        bySubsystem[table.GetAt(m)] << j->GetName();
                }
            }
        }
    }
    return bySubsystem.value(subsystem);
}

CMElement* CSEAModelLookups::Child(const CMElement* folder, const QString& name)
{
    if (!folder)
        return nullptr;
    auto it = m_children.find(folder);
    if (it == m_children.end()) {
        QHash<QString, CMElement*> index;
        for (CMElement* child : folder->GetChildren())
            if (!index.contains(child->GetName()))
                index.insert(child->GetName(), child);
        it = m_children.insert(folder, std::move(index));
    }
    return it->value(name, nullptr);
}

// A folder that is not indexed yet needs nothing, since its first Child call reads all children.
// An existing name keeps its entry, because the first child wins.
void CSEAModelLookups::ChildAdded(const CMElement* folder, CMElement* child)
{
    const auto it = m_children.find(folder);
    if (it != m_children.end() && child && !it->contains(child->GetName()))
        it->insert(child->GetName(), child);
}

// Needed after a deletion, as the index holds plain pointers and would go on returning the deleted
// child.
void CSEAModelLookups::ForgetChildren(const CMElement* folder)
{
    if (folder)
        m_children.remove(folder);
    else
        m_children.clear();
}

CSEAModelLookupScope::CSEAModelLookupScope(CSEAModelData& data)
    : m_data(data)
{
    // Only the scope that finds no lookups creates them and becomes the owner; a nested scope
    // leaves them in place when it ends.
    if (!m_data.m_lookups) {
        m_data.m_lookups = std::make_unique<CSEAModelLookups>();
        m_owner = true;
    }
}

CSEAModelLookupScope::~CSEAModelLookupScope()
{
    if (m_owner)
        m_data.m_lookups.reset();
}

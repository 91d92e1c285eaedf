// The model's subsystems and faces: shells, cavities and the faces between cavities, in
// model order (the order of the model file). Subsystem names are unique among shells and
// cavities; face names are "Face %d" of their numbers.
#pragma once

#include "element/CChildNameIndex.h"
#include "element/CMElement.h"

#include <QStringList>

#include <memory>
#include <vector>

class CModelSubsystem;
class CModelShell;
class CModelCavity;
class CModelFace;

class CModelSubsystemSet : public CMElement {
    DECLARE_SERIAL(CModelSubsystemSet)
public:
    explicit CModelSubsystemSet(CMElement* parent = nullptr);
    ~CModelSubsystemSet() override;

    /// The shell, cavity or subsystem of exactly that name, or null (through an index of the
    /// names, made again after the children change).
    CModelShell* GetShell(const QString& name) const;
    CModelCavity* GetCavity(const QString& name) const;
    CModelSubsystem* GetSubsystem(const QString& name) const;
    /// The face of that name ("Face %d") or number, or null.
    CModelFace* GetFace(const QString& name) const;
    CModelFace* GetFaceByNumber(int number) const;

    /// Every shell, in model order.
    CMElementList GetShellsList() const;
    /// The subsystems of one kind (ModelSubsystemKind; 6 the cavities, 9 all subsystems) in model
    /// order, or sorted by name when `sortByName` is 1.
    CMElementList GetSubsystemsList(int kind, int sortByName = 0) const;
    /// Shells first, then cavities, each in model order (the order of the SEA subsystem table).
    CMElementList GetAllSubsystemsList() const;
    /// Every face, in face-number order.
    std::vector<CModelFace*> GetFacesList() const;
    /// The faces whose shell or either cavity is `subsystem`, in face-number order.
    std::vector<CModelFace*> GetFacesOf(const QString& subsystem) const;

    /// Name list helper for callers that fill tables.
    static QStringList Names(const CMElementList& list);

    /// Adds a shell, cavity or face (the set owns it) and returns it.
    CModelShell* AddShell(CModelShell* shell);
    CModelCavity* AddCavity(CModelCavity* cavity);
    CModelFace* AddFace(CModelFace* face);

    CClassAllowList AllowedChildClasses() const override;
    void Serialize(CArchive& ar) override;

    /// While alive, the set's lookups by name and its face lists come from an index made once
    /// when the scope starts: for work that reads the set many times and changes none of its
    /// children meanwhile (an update of the analytical data). The set's own Add* drop the index.
    /// Readers on several threads may use it together. Nested scopes share the outermost one's.
    class CIndexScope {
    public:
        explicit CIndexScope(const CModelSubsystemSet* set);
        ~CIndexScope();
        CIndexScope(const CIndexScope&) = delete;
        CIndexScope& operator=(const CIndexScope&) = delete;

    private:
        const CModelSubsystemSet* m_set;
    };

private:
    struct Index;
    const Index* ActiveIndex() const { return m_index.get(); }

    mutable std::unique_ptr<Index> m_index;
    mutable int m_indexScopes = 0;
    CChildNameIndex m_subsystemsByName;
    /// Appends a shell, cavity or face and keeps the name index.
    CMElement* Append(CMElement* child);
};

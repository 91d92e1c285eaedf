// Run-time classes: every serialisable class names itself and its base, and the archive
// creates objects by class name through a registry filled when a library is loaded.
#pragma once

#include <string_view>

class CArchive;
class CObject;

/// Describes one class: its name, its base and how to create an empty object of it.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)(); ///< null for classes that cannot be created from a file

    bool IsDerivedFrom(const CRuntimeClass* base) const;
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

    /// The registered class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
};

/// Enters a class in the registry at load time (used by the IMPLEMENT_ macros).
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls);
};

/// Base of every serialisable object.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    /// Writes or reads the object's fields; the first thing written is the class's schema.
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }
};

#define RUNTIME_CLASS(cls) (cls::GetThisClass())

/// In the class body: run-time class without creation from a file.
#define DECLARE_DYNAMIC(cls)                                                   \
public:                                                                        \
    static const CRuntimeClass class##cls;                                     \
    static const CRuntimeClass* GetThisClass() { return &class##cls; }         \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }

/// In the class body: run-time class that an archive can create (needs a default constructor).
#define DECLARE_SERIAL(cls)                                                    \
    DECLARE_DYNAMIC(cls)                                                       \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(cls, base)                                           \
    const CRuntimeClass cls::class##cls{#cls, RUNTIME_CLASS(base), nullptr};   \
    static const CRuntimeClassRegistrar s_registrar_##cls(&cls::class##cls);

#define IMPLEMENT_SERIAL(cls, base)                                            \
    CObject* cls::CreateObject() { return new cls; }                           \
    const CRuntimeClass cls::class##cls{#cls, RUNTIME_CLASS(base), &cls::CreateObject}; \
    static const CRuntimeClassRegistrar s_registrar_##cls(&cls::class##cls);

#include "shell/RevoModelCalls.h"

#include "shell/CRevoProject.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"

#if __has_include("model/CHSEAScaling.h")
#include "model/CHSEAScaling.h"
#define REVO_HAS_SCALING 1
#endif

namespace {

// Templates, so that a member the library lacks makes the test false instead of an error.
template <class P>
CMElement* ImportDataFileImpl(P* project, const QString& path)
{
    if constexpr (requires { project->ImportDataFile(path, 0); })
        return project->ImportDataFile(path, 0);
    else
        return nullptr;
}

template <class P>
bool ExportDataFileImpl(P* project, const QString& path, CMElement* element)
{
    if constexpr (requires { project->ExportDataFile(path, element, 0); })
        return bool(project->ExportDataFile(path, element, 0));
    else
        return false;
}

template <class P>
bool ImportModelDatabaseImpl(P* project, const QString& path)
{
    if constexpr (requires { project->ImportModelDatabase(path); })
        return bool(project->ImportModelDatabase(path));
    else
        return false;
}

template <class P>
bool ExportModelDatabaseImpl(P* project, const QString& path)
{
    if constexpr (requires { project->ExportModelDatabase(path); })
        return bool(project->ExportModelDatabase(path));
    else
        return false;
}

template <class G, class H>
bool ApplyGeneralDataImpl(G* data, H* hybrid)
{
    if constexpr (requires { data->ApplyTo(hybrid); })
        return bool(data->ApplyTo(hybrid));
    else
        return false;
}

template <class H, class A>
bool UpdateCavitiesImpl(H* hybrid, A* baseA, H* baseH)
{
    if constexpr (requires { hybrid->UpdateCavitiesFromBase(baseA, baseH); }) {
        hybrid->UpdateCavitiesFromBase(baseA, baseH);
        return true;
    } else {
        return false;
    }
}

template <class A>
bool RecalculateImpl(A* data, bool full)
{
    if constexpr (requires { data->Recalculate(full); })
        return bool(data->Recalculate(full));
    else
        return false;
}

template <class A>
bool FixOldJunctionImpl(A* data)
{
    if constexpr (requires {
                      data->SetFixupFlag(1);
                      data->UpdateDlfs();
                      data->UpdateCavityClfs();
                  }) {
        data->SetFixupFlag(1);
        data->UpdateDlfs();
        data->UpdateCavityClfs();
        return true;
    } else {
        return false;
    }
}

template <class A, class D>
bool UpdateShellsImpl(A* data, D* db)
{
    if constexpr (requires { data->UpdateShellsFromTrimSets(db); }) {
        data->UpdateShellsFromTrimSets(db);
        return true;
    } else {
        return false;
    }
}

} // namespace

namespace RevoModelCalls {

CMElement* ImportDataFile(CHSEAProject* project, const QString& path)
{
    return ImportDataFileImpl(project, path);
}

bool ExportDataFile(CHSEAProject* project, const QString& path, CMElement* element)
{
    return ExportDataFileImpl(project, path, element);
}

bool ImportModelDatabase(CHSEAProject* project, const QString& path)
{
    return ImportModelDatabaseImpl(project, path);
}

bool ExportModelDatabase(CHSEAProject* project, const QString& path)
{
    return ExportModelDatabaseImpl(project, path);
}

bool ApplyGeneralData(CHSEAGeneralData* data, CHSEAModelData* hybrid)
{
    return ApplyGeneralDataImpl(data, hybrid);
}

bool UpdateCavitiesFromBase(CHSEAModelData* hybrid, CASEAModelData* baseA, CHSEAModelData* baseH)
{
    return UpdateCavitiesImpl(hybrid, baseA, baseH);
}

bool ExecuteScaling(CRevoProject* project, CHSEAProject* model)
{
#ifdef REVO_HAS_SCALING
    CHSEAScaling scaling(project);
    scaling.Execute(model);
    return true;
#else
    (void)project;
    (void)model;
    return false;
#endif
}

bool Recalculate(CASEAModelData* data, bool full)
{
    return RecalculateImpl(data, full);
}

bool FixOldJunctionData(CASEAModelData* data)
{
    return FixOldJunctionImpl(data);
}

bool UpdateShellsFromTrimSets(CASEAModelData* data, CZoTrimDatabase* db)
{
    return UpdateShellsImpl(data, db);
}

} // namespace RevoModelCalls

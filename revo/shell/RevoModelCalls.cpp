/*
 * Forwards three operations to model classes, but only where the class has the member. The public
 * functions check their pointers, then a template decides at compile time between the real call
 * and a plain false. The headers are needed because the test looks into the full class
 * definitions.
 */
#include "shell/RevoModelCalls.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"

namespace {

// Templates, so that a member the library lacks makes the test false instead of an error.
template <class P>
bool ImportModelDatabaseImpl(P* project, const QString& path)
{
    // The test covers only the call itself. A member returning void would pass it and then fail to
    // compile at the conversion to bool.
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

} // namespace

namespace RevoModelCalls {

bool ImportModelDatabase(CHSEAProject* project, const QString& path)
{
    return project && ImportModelDatabaseImpl(project, path);
}

bool ExportModelDatabase(CHSEAProject* project, const QString& path)
{
    return project && ExportModelDatabaseImpl(project, path);
}

bool ApplyGeneralData(CHSEAGeneralData* data, CHSEAModelData* hybrid)
{
    // Both pointers are checked before the call, so false can mean a null argument, an absent
    // member or a failed operation.
    return data && hybrid && ApplyGeneralDataImpl(data, hybrid);
}

} // namespace RevoModelCalls

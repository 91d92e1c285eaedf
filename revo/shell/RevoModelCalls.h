// Calls from the document into model-data operations whose members are still being added to the
// model library. Each call compiles against the library as it stands: where the member exists it
// is called, otherwise the call reports that nothing was done. Replace each with a direct call
// once its member has landed.
#pragma once

#include <QString>

class CASEAModelData;
class CHSEAGeneralData;
class CHSEAModelData;
class CHSEAProject;
class CMElement;
class CRevoProject;
class CZoTrimDatabase;

namespace RevoModelCalls {

/// CHSEAProject::ImportDataFile (path, 0); null when nothing was read.
CMElement* ImportDataFile(CHSEAProject* project, const QString& path);
/// CHSEAProject::ExportDataFile (path, element, 0); false when nothing was written.
bool ExportDataFile(CHSEAProject* project, const QString& path, CMElement* element);
/// CHSEAProject::ImportModelDatabase / ExportModelDatabase (path); false when not available.
bool ImportModelDatabase(CHSEAProject* project, const QString& path);
bool ExportModelDatabase(CHSEAProject* project, const QString& path);
/// The general data set applies itself to the hybrid data; false on failure.
bool ApplyGeneralData(CHSEAGeneralData* data, CHSEAModelData* hybrid);
/// CHSEAModelData::UpdateCavitiesFromBase; false when not available.
bool UpdateCavitiesFromBase(CHSEAModelData* hybrid, CASEAModelData* baseA, CHSEAModelData* baseH);
/// Control-point scaling of a model project; false when not available.
bool ExecuteScaling(CRevoProject* project, CHSEAProject* model);
/// CASEAModelData::Recalculate (full); false when not available or failed.
bool Recalculate(CASEAModelData* data, bool full);
/// The fix-up of files of old builds: sets the flag and recomputes DLFs and cavity CLFs.
bool FixOldJunctionData(CASEAModelData* data);
/// CASEAModelData::UpdateShellsFromTrimSets.
bool UpdateShellsFromTrimSets(CASEAModelData* data, CZoTrimDatabase* db);

} // namespace RevoModelCalls

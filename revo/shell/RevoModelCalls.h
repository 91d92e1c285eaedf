// Calls from the document into model-data operations whose members the model library does not
// have yet. Each call compiles against the library as it stands: where the member exists it is
// called, otherwise the call reports that nothing was done. Replace each with a direct call once
// its member has landed.
#pragma once

#include <QString>

class CHSEAGeneralData;
class CHSEAModelData;
class CHSEAProject;

namespace RevoModelCalls {

/// CHSEAProject::ImportModelDatabase / ExportModelDatabase (path); false when not available.
bool ImportModelDatabase(CHSEAProject* project, const QString& path);
bool ExportModelDatabase(CHSEAProject* project, const QString& path);
/// The general data set applies itself to the hybrid data; false on failure or when not available.
bool ApplyGeneralData(CHSEAGeneralData* data, CHSEAModelData* hybrid);

} // namespace RevoModelCalls

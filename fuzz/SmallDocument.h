// The model document the model program's import targets read into, and whose data sets their
// seeds are: the sample car's model file over octave bands, with its analytical and hybrid data.
// The sample document of examples/ would do, but reading its 4.5 MB before the first input and
// exporting its third-octave sets as seeds makes the fuzzer crawl.
#pragma once

#include <QString>

#include <memory>

class CRevoDoc;

namespace SmallDocument {

/// The document made from "<examples>/sample-car.ntf"; null with `error` set when it cannot be.
std::unique_ptr<CRevoDoc> Make(const QString& examples, QString* error);
/// The document made once for the whole run from the examples folder of FuzzSupport; a run that
/// cannot make it ends with the reason.
CRevoDoc& Shared();

} // namespace SmallDocument

// A small model document for the automation tests: the sample car's model as base model project,
// saved as a ".revo" file in a folder of the test's own.
#pragma once

#include <QString>

namespace RevoTestDocument {
/// The sample model file of the source tree.
QString SampleModelPath();
/// Writes a document with the sample model as base model to `path`; empty on success, else why.
QString Write(const QString& path);
/// The test program's application object, made by the first test that needs one.
void EnsureApplication();
} // namespace RevoTestDocument

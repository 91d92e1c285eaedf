// What the fuzz targets share: the readers take paths, so each input goes to a file of its own
// temporary folder first; the sample files come from the examples folder named by SEA_EXAMPLES
// (scripts/fuzz.sh sets it).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

/// Writes the input to "<temporary folder>/<name>" and gives the path.
QString WriteInput(const uint8_t* data, size_t size, const QString& name);
/// The temporary folder of this fuzz run.
QString Folder();
/// "<examples folder>/<name>"; ends the run with a message when the folder is not set.
QString Example(const QString& name);
/// Makes the hashing of lock passwords cheap (the fuzzer must not spend its time there) and
/// keeps the program's settings and caches in the temporary folder.
void Init();

} // namespace FuzzSupport

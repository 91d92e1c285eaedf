// The design program's version, registered for the running program file at start: the program
// and the tools that write its files (calc-etls, the sample maker) stamp the same version.
#pragma once

/// Registers the version block; nothing without a running application object.
void RegisterHarloProgramVersion();

// A version as the model program writes it ("4.2.0 build(8000)"): the program's file version and
// the calculation version stamp a model project records. The project version window shows both
// and warns when the project was calculated by an older program.
#pragma once

#include <QString>

struct CProjectVersion {
    int major = 0;
    int minor = 0;
    int third = 0;
    int build = 0;

    /// Reads "<a.b.c> build(<n>)": the first word split at its points, the text inside the
    /// parentheses the build. A piece that does not start with a digit, or is missing (no build
    /// part, fewer than three numbers), reads as 0; numbers too large for an int are capped.
    static CProjectVersion Parse(const QString& text);
    /// "%d.%d.%d (%d)".
    QString ToDisplayText() const;
};

/// True when the project's version is older than the program's by major or minor number; the
/// third number and the build are not compared.
bool IsProjectVersionOlder(const CProjectVersion& project, const CProjectVersion& program);

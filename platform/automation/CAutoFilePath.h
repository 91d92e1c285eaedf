// Paths that automation clients hand to a server. The server's working folder is neither the
// client's nor one it can see, so a relative path (or a number a script passed for one) would
// read or write a file nobody chose: both programs take complete, absolute paths only.
#pragma once

#include <QString>

class CAutoFilePath {
public:
    /// True for an absolute path that names a file (not empty, not ending in a separator, "." or
    /// ".."), judged once its "." and ".." parts are resolved.
    static bool IsComplete(const QString& path);
    /// The path with its "." and ".." parts resolved (a folder that does not exist may stand
    /// before ".."); empty when the path is not complete.
    static QString Normalised(const QString& path);
};

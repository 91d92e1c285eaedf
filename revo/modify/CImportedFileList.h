// The data files a model project's data sets were imported from, with the files' version texts:
// one row per line of the version text (keyed data 39) of each child of the model project and
// each grandchild, in tree order. Deeper elements are not listed.
#pragma once

#include <QString>

#include <vector>

class CMElement;

class CImportedFileList {
public:
    static constexpr int kResource = 5089;
    static constexpr int kVersionKey = 39;
    struct Row {
        QString data;   ///< the element's name
        int image = -1; ///< 0 or 1 by the element's type, -1 none
        QString version;
    };

    /// The rows of `project` (none without one).
    static std::vector<Row> Rows(const CMElement* project);
};

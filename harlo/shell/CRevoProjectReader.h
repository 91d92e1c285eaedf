// What the model-source dialogs read from a model program's project file: whether its first model
// project has experimental data, its target cavities, and the names of its model projects. Each
// call starts a hidden model program of its own, reads and ends it; failures are told to the user
// by the manager and give false.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

struct CRevoProjectTargets {
    bool hasExpData = false;  ///< model project 0's hybrid data has TDLF and ER measurements
    QString defaultTarget;    ///< the project's default target cavity, empty when none
    QStringList cavities;     ///< the cavities (subsystem type 2) of model project 0
};

class CRevoProjectReader {
public:
    using TargetReader = std::function<bool(const QString& path, CRevoProjectTargets& out)>;
    /// Model projects as (index, name), gaps where one is missing.
    using ModelReader = std::function<bool(const QString& path, std::vector<std::pair<int, QString>>& out)>;

    static bool ReadTargets(const QString& path, CRevoProjectTargets& out);
    static bool ReadModelProjects(const QString& path, std::vector<std::pair<int, QString>>& out);
};

// The TL/IL/absorption results a SYSTEM holds, for tests that compare them before and after a
// run or in a file read back.
#pragma once

#include "core/CHarloSystem.h"
#include "core/CMirelData.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

/// The band values of every TL/IL/absorption result below the SYSTEM, by path (a project read
/// from its file has no target cavity set: its result trees are found by their type).
inline std::map<QString, std::vector<double>> AnalysisResults(const CHarloSystem* system)
{
    std::map<QString, std::vector<double>> out;
    std::function<void(const CMElement*, const QString&)> walk = [&](const CMElement* e, const QString& path) {
        for (const CMElement* child : e->GetChildren()) {
            const QString p = path + QLatin1Char('/') + child->GetName();
            if (const auto* m = dynamic_cast<const CMirelData*>(child)) {
                std::vector<double>& values = out[p];
                for (int b = 0; b < m->GetBandCount(); ++b)
                    values.push_back(m->GetValue(b));
            }
            walk(child, p);
        }
    };
    for (const CMElement* child : system ? system->GetChildren() : std::vector<CMElement*>())
        if (dynamic_cast<const CMirelData*>(child))
            walk(child, child->GetName());
    return out;
}

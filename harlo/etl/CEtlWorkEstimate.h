// How much an ETL calculation has to do before it starts, counted as the engine lists its work:
// the items (a SYSTEM on a model, or one of its middle targets) whose results are missing for
// the level asked (or all of them when they are calculated anew), the models whose target SPLs
// come first, the bands and the cavity pairs. From the count it predicts the run's length, so
// that "Calculate ETLs" warns of a long run only when one is coming.
#pragma once

#include "element/CZoArray.h"

#include <vector>

class CHarloProject;

/// What a run asks of one model.
struct CEtlModelPlan {
    int model = -1;             ///< project index
    int level = 2;              ///< 2 to 5
    int middleTargetLevel = 0;  ///< acoustic: 0 none, 1 or 2
    bool redo = false;          ///< its results are cleared and calculated anew
};

class CEtlWorkEstimate {
public:
    /// About the seconds one item takes on one worker at each level (2 to 5) over
    /// kReferenceBands bands: its own model-program process, the solves of its level (level 4
    /// solves a variant per part) and, at level 5, its share of the TL/IL/absorption analysis.
    static constexpr double kItemSeconds[4] = {2.0, 4.0, 12.0, 15.0};
    /// Seconds the target SPLs of one model take over kReferenceBands bands.
    static constexpr double kModelSeconds = 3.0;
    static constexpr int kReferenceBands = 21;
    /// Parts of a SYSTEM that kItemSeconds assumes at level 4 and above.
    static constexpr int kReferenceParts = 8;
    /// A run predicted to take this long or longer is announced before it starts.
    static constexpr double kLongRunSeconds = 3600.0;

    int items = 0;        ///< calculation items over all pairs
    int models = 0;       ///< target-SPL runs over all pairs
    int bands = 0;        ///< the most bands of a model taking part
    double seconds = 0.0; ///< the predicted wall time
    /// The engine's own time (items to level 4 at most, on the workers) and that of the level-5
    /// TL/IL/absorption analysis after it (its SYSTEMs one after the other): the shares of the
    /// command's progress bar.
    double engineSeconds = 0.0;
    double analysisSeconds = 0.0;

    /// Counts a run of `kind` (2 acoustic, 1 structural) for the target cavities of its pairs
    /// (cavities of the default model; empty: the project's target) with the models' plans on
    /// up to `threads` workers (0: the processors).
    static CEtlWorkEstimate Count(const CHarloProject& project, int kind, const CZoArray<int>& targets,
                                  const std::vector<CEtlModelPlan>& plans, bool recalculate, int threads = 0);
    /// The plans of the models the engine takes, as they stand in the project.
    static std::vector<CEtlModelPlan> CurrentPlans(const CHarloProject& project);

    bool IsLong() const { return seconds >= kLongRunSeconds; }

    /// About the seconds one item takes alone, for the order in which the engine admits the
    /// items (longest first, so that no long item is left to finish alone at the end): the
    /// level's share of kItemSeconds, where level 4 and above solve one variant per part of the
    /// SYSTEM (`parts`), over `bands` bands. A middle-target item reads a few ratios from one
    /// solve: it takes a fraction of a level-2 item.
    static double ItemSeconds(int level, int bands, int parts, bool middleTarget);
};

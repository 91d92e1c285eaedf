// Which function a data or result command shows, and how it is made: the project window looks a
// command up here and asks the builder for the function. Comparisons, the show-data dialog and
// the result viewers need windows and stay with the project window; everything else is made
// here from the model's own operations. Tests replace Build to see what would be made.
#pragma once

#include <QString>

class CMElement;
class CRevoDoc;

class CShowResultBuilder {
public:
    enum class EKind {
        None,
        Clf,              ///< the data set's CLF of a pair
        IntrinsicDlf,
        TotalDlf,
        MassLawClf,       ///< of the plates between two cavities
        LeakClf,
        CavityAC,         ///< variant: by part
        CavityIL,         ///< variant: by part
        CavityTL,         ///< mode: method, variant: kind
        ResultClf,        ///< from a temporary solve of the hybrid data
        CavityACLeftover, ///< with the base model's cavity TDLF leftover data; variant: by part
        UserData,         ///< the user data set's function of one or two names
        CompareClf,       ///< the project's comparison over the base and the model
        CompareIDlf,
        CompareTDlf,
        Energy,           ///< the result's energy (a comparison command)
        EnergyRatio,      ///< the result's energy ratio (a comparison command)
        ShowData,         ///< the show-data dialog (9200 vibration level, 9300 SPL)
        DominantPath,     ///< the result's dominant paths (an old one is deleted first)
        Viewer,           ///< a result viewer opens; no function
    };
    struct Action {
        EKind kind = EKind::None;
        int mode = 0;
        int variant = 0;
    };

    virtual ~CShowResultBuilder() = default;

    /// The action of a command id (None for an unknown id).
    static Action ActionOf(int commandId);
    /// True for the commands that can run as a comparison of all results (9000 to 9300).
    static bool IsComparisonCommand(int commandId);

    /// Makes the function of `action` for `element` (a data set or a result) of model project
    /// `modelIndex` of `doc`; null when it cannot be had (wrong kind of element, missing data).
    /// Comparison, show-data and viewer actions give null here.
    virtual CMElement* Build(const Action& action, CMElement* element, CRevoDoc* doc, int modelIndex,
                             const QString& name1, const QString& name2);
};

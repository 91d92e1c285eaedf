// The dynamic result menus of the model program: each popup holds the ids of one hundred-block
// (9000 energy, 9100 energy ratio, ... 10100 trim optimisation) and lists the results of the
// selected model project. The main frame fills a popup from BuildMenu when it opens, and the
// command of an entry is resolved by Resolve against the same list, so the menu and the command
// always agree on which result entry i is.
#pragma once

#include <QString>

#include <vector>

class CHSEAProject;
class CHSEAResultData;

class CRevoResultMenu {
public:
    static constexpr int kMaxResults = 99;
    static inline const QString kNoResultText = QStringLiteral("no result");
    static inline const QString kAllResultsText = QStringLiteral("All Results");

    /// One menu entry.
    struct Item {
        int id = 0;
        QString text;
        bool enabled = true;
        bool separator = false;
    };

    /// What a result command asks of the project window.
    struct Target {
        enum class EKind { None, Result, AllResults };
        EKind kind = EKind::None;
        int block = 0;                       ///< the block's base id
        int message = 0;                     ///< 5070 (a pair is chosen) or 5071
        CHSEAResultData* result = nullptr;   ///< the entry's result, or the first for "All Results"
    };

    /// The block of a popup from the id of its first item (9000..10100), -1 for another popup.
    static int BlockOf(int firstItemId);
    /// True for the blocks whose popup begins with "All Results" (9000-9300).
    static bool HasAllResults(int block);
    /// The selected model's results (type 51, whole subtree) as the block lists them: 9700 and
    /// 9900 leave out results solved from analytical data. Not capped.
    static std::vector<CHSEAResultData*> ListResults(const CHSEAProject* project, int block);
    /// The popup's entries: a greyed "no result" without results, else "All Results" and a
    /// separator (9000-9300) and at most 99 results.
    static std::vector<Item> BuildMenu(int block, const CHSEAProject* project);
    /// The command `id` against the selected model's results; kind None when it does nothing.
    static Target Resolve(int id, const CHSEAProject* project);
};

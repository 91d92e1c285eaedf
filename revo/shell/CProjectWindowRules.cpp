/*
 * Holds rules of the project window that need no window: which selected element may be deleted,
 * how a selection shrinks to its topmost elements, and which kind of choice belongs to an id. The
 * functions share no state and can be called in any order.
 */
#include "shell/CProjectWindowRules.h"

#include "element/CMElement.h"
#include "element/ElementTypes.h"

#include <unordered_set>

bool CProjectWindowRules::CanDelete(int forceFlag, int activeTab, const CMElement* selected)
{
    // Only the value 1 forces, and it does so even with nothing selected.
    if (forceFlag == 1)
        return true;
    if (!selected)
        return false;
    switch (selected->GetID()) {
    case ElementType::HybridData:
        return activeTab > 0; // the base model's hybrid data stay unless forced
    case ElementType::ResultData:
    case ElementType::UserClfData:
    case ElementType::UserTdlfData:
    case ElementType::InputPowerData:
    case -1:
        return true;
    default:
        return false;
    }
}

// Drops null entries, repeats and every element with an ancestor in the list, and keeps the order
// of first appearance.
void CProjectWindowRules::ReduceToTopMost(CMElementList& list)
{
    std::unordered_set<const CMElement*> listed;
    for (CMElement* e : list)
        listed.insert(e);
    std::unordered_set<const CMElement*> kept;
    CMElementList out;
    for (CMElement* e : list) {
        if (!e || kept.count(e))
            continue;
        bool inside = false;
        // Ancestors are looked up in the whole input, so order does not matter, and the climb goes
        // to the root: a grandchild is dropped even when its parent is not listed.
        for (const CMElement* p = e->GetParent(); p && !inside; p = p->GetParent())
            inside = listed.count(p) != 0;
        if (inside)
            continue;
        kept.insert(e);
        out.Add(e);
    }
    list.Clear();
    for (CMElement* e : out)
        list.Add(e);
}

// An id outside the table gives 0, meaning no single choice.
int CProjectWindowRules::SingleChoiceKind(int id)
{
    switch (id) {
    case 2402: case 2403: case 2502: case 2503: case 2534: case 2557: case 2558:
    case 9000: case 9400: case 9500: case 9800: case 9900:
        return 9;
    case 2406: case 2407: case 2408: case 2409: case 2410: case 2411: case 2412:
    case 2420: case 2421: case 2422: case 2507: case 2508: case 2509: case 2510:
    case 9300: case 9600: case 9700: case 10000: case 10100:
        return 8;
    case 9200:
        return 5;
    default:
        return 0;
    }
}

// An unknown id returns 0 before the outputs are written, so the caller's values stay as they
// were. Either pointer may be null.
int CProjectWindowRules::PairChoiceKind(int id, bool* waveChoice, bool* option)
{
    int kind = 0;
    bool wave = false;
    bool opt = true;
    switch (id) {
    // Id 2534 is also in SingleChoiceKind, with kind 9 in both.
    case 2401: case 2501: case 2506: case 2534: case 2556:
        kind = 9;
        wave = true;
        break;
    case 2404: case 2405: case 2504: case 2505:
        kind = 8;
        break;
    case 9100:
        kind = 9;
        wave = true;
        opt = false;
        break;
    default:
        return 0;
    }
    if (waveChoice)
        *waveChoice = wave;
    if (option)
        *option = opt;
    return kind;
}

// The project window's rules that need no window: which selected element the delete command
// may remove, which elements of a selection are deleted (never one inside another that goes
// too), and which subsystems a command asks for.
#pragma once

class CMElement;
class CMElementList;

class CProjectWindowRules {
public:
    /// The delete command: always when the force flag (the setting named by string 7019) is 1;
    /// else a hybrid data set only on a modified model's tab (above 0), a result, user CLF, user
    /// TDLF or input power data set, or an element of type -1. No selection: false.
    static bool CanDelete(int forceFlag, int activeTab, const CMElement* selected);

    /// Removes every element whose ancestor is also listed, and repeated entries, keeping the
    /// order: deleting the rest (each with its children) then frees every listed element once.
    static void ReduceToTopMost(CMElementList& list);

    /// The single-subsystem chooser's kind for a command: 9 all subsystems, 8 cavities, 5 shells,
    /// 0 when the command does not ask for one subsystem.
    static int SingleChoiceKind(int commandId);
    /// The pair chooser's kind (0: not a pair command), with its wave choice and further option.
    static int PairChoiceKind(int commandId, bool* waveChoice, bool* option);
};

// The function-trim dialog without its window: a trim defined by user functions (insertion loss,
// a user function, absorption coefficient and resonant insertion loss) and its area density,
// edited on the layer dialog's copies. Each function's table checks its own values; OK checks the
// area density and gives the partner copy (the symmetric shell's) all four functions and the same
// area density. Nothing reaches the working database before the layer dialog's OK.
#pragma once

#include "modify/CFuncTableEdit.h"

#include <QString>

class CZoFunc;
class CZoTrim;

class CDlgModifyTrimFunc {
public:
    static constexpr int kResource = 5111;
    /// Buttons 4006 to 4009: the first to fourth user function.
    static constexpr int kFirstButton = 4006;
    static constexpr int kFunctionCount = 4;

    /// `copy` and `partner` (may be null) are the layer dialog's copies; not owned.
    CDlgModifyTrimFunc(CZoTrim* copy, CZoTrim* partner);

    /// The trim's slot of user function `index` (0 to 3) and its name in messages.
    static int SlotOf(int index);
    static QString FunctionName(int index);
    /// The rule a function's values follow.
    static CFuncTableEdit::ERule RuleOf(int index);
    /// The copy's function `index`, null when the trim has none.
    CZoFunc* GetFunction(int index) const;
    /// A table of function `index` to edit; false when the trim has no such function.
    bool MakeTable(int index, CFuncTableEdit& table) const;
    /// Takes an edited table into the copy's function; enables OK.
    void ApplyTable(int index, const CFuncTableEdit& table);

    QString m_scalarText; ///< edit 4566: the area density
    void OnScalarEdited() { m_okEnabled = true; }
    bool IsOkEnabled() const { return m_okEnabled; }
    /// OK: false with the message when a value is refused (nothing changes then).
    bool OnOK(QString& error);

private:
    CZoTrim* m_copy;
    CZoTrim* m_partner;
    bool m_okEnabled = false;
};

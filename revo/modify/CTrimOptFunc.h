// The SPL results of the trim optimisation (IL=0 and IL=inf SPLs of the target, one column per
// shell) with the shells the user left out of the result charts (the marked shells). Saved with
// the document below the load case's result data.
#pragma once

#include "model/CDBFunc.h"

#include "element/CZoSubsystemTable.h"

class CTrimOptFunc : public CMultiDBFunc {
    DECLARE_SERIAL(CTrimOptFunc)
public:
    static constexpr uint16_t kSchema = 1;

    CTrimOptFunc() = default;
    /// All values -307.
    CTrimOptFunc(const QString& name, const CZoSubsystemTable& shells, int bandCount, CMElement* parent = nullptr,
                 int typeId = 0);

    /// Marks the shell (looked up by name among the function's subsystems; nothing when absent).
    void MarkShell(const QString& shell);
    /// Whether the subsystem at `index` is marked (false outside the table).
    bool IsShellMarked(int index) const;
    void ClearMarks() { m_marked.Clear(); }
    const CZoSubsystemTable& GetMarkedShells() const { return m_marked; }

    void Serialize(CArchive& ar) override;

private:
    CZoSubsystemTable m_marked;
};

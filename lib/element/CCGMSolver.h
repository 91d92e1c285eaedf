// The SEA solver of the element library: modal energies E from a loss-factor matrix M and input
// powers P, with omega * M * E = P in every band (omega = 2 pi times the band frequency of M).
// The numerical work is CMatrixSolver's; this class maps the band functions onto it.
#pragma once

#include "element/CMatrixSolver.h"

#include <QString>

#include <functional>

class CZoMatFunc;
class CZoVecFunc;

class CCGMSolver : public CMatrixSolver {
public:
    /// `matrix` is square with equal row and column tables; `input` and `output` are matched to
    /// its columns by name (a subsystem missing from the input has no power). None is owned.
    CCGMSolver(const CZoMatFunc* matrix, const CZoVecFunc* input, CZoVecFunc* output);

    /// Reports progress between `low` and `high` (with `text`, when given) through the progress
    /// handler while Solve runs; without this call Solve reports nothing.
    void ShowProgress(int low, int high, const char* text = nullptr);
    /// The program's progress display: position and text; returning false cancels the solve.
    static void SetProgressHandler(std::function<bool(int position, const QString& text)> handler);

    /// Nonzero when every band solved; the output then holds E for M's bands (its frequencies
    /// set to M's). On failure the output is left as it was and GetMessage says why.
    int Solve();
    using CMatrixSolver::Solve;
    const QString& GetMessage() const { return m_message; }

private:
    const CZoMatFunc* m_matrix;
    const CZoVecFunc* m_input;
    CZoVecFunc* m_output;
    bool m_showProgress = false;
    int m_low = 0;
    int m_high = 0;
    QString m_text;
    QString m_message;
};

/*
 * Checks the matrix and the two vectors, copies them into flat arrays laid out band after band,
 * has CMatrixSolver solve them, and copies the solution back. Solve does all of this, and each
 * early return leaves its reason in m_message. The progress handler is shared by every solver of
 * the process behind a mutex, while the range and text belong to one solver and must be set before
 * Solve to take effect.
 */
#include "element/CCGMSolver.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <mutex>
#include <new>
#include <vector>

namespace {
std::mutex s_handlerMutex;
std::function<bool(int, const QString&)> s_progressHandler;
}

CCGMSolver::CCGMSolver(const CZoMatFunc* matrix, const CZoVecFunc* input, CZoVecFunc* output)
    : m_matrix(matrix), m_input(input), m_output(output)
{
}

void CCGMSolver::ShowProgress(int low, int high, const char* text)
{
    // Stays set, so later Solve calls on this object report over the same range too.
    m_showProgress = true;
    m_low = low;
    m_high = high;
    m_text = text ? QString::fromUtf8(text) : QString();
}

// An empty handler turns reporting off for later solves; one already running keeps the copy it
// took.
void CCGMSolver::SetProgressHandler(std::function<bool(int, const QString&)> handler)
{
    std::lock_guard lock(s_handlerMutex);
    s_progressHandler = std::move(handler);
}

int CCGMSolver::Solve()
{
    m_message.clear();
    if (!m_matrix || !m_input || !m_output) {
        m_message = QStringLiteral("The solver needs a matrix, input powers and a result vector.");
        return 0;
    }
    const int n = m_matrix->GetColSubsystemCount();
    const int bands = m_matrix->GetDataCount();
    if (n == 0 || bands == 0 || m_matrix->GetRowTable() != m_matrix->GetColTable()) {
        m_message = QStringLiteral("The loss factor matrix \"%1\" is empty or not square.").arg(m_matrix->GetName());
        return 0;
    }
    // Bands are paired by position, not by frequency, so extra bands in either vector are accepted
    // and ignored.
    if (m_input->GetDataCount() < bands || m_output->GetDataCount() < bands) {
        m_message = QStringLiteral("The input powers or the result have fewer bands than the matrix.");
        return 0;
    }

    std::vector<int> inputIndex(static_cast<size_t>(n));
    std::vector<int> outputIndex(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        inputIndex[size_t(c)] = m_input->GetIndex(m_matrix->GetColSubsystem(c));
        outputIndex[size_t(c)] = m_output->GetIndex(m_matrix->GetColSubsystem(c));
    }
    std::vector<double> freqs(static_cast<size_t>(bands));
    std::vector<double> rhs;
    std::vector<double> solution;
    try {
        rhs.assign(size_t(bands) * size_t(n), 0.0);
        solution.assign(rhs.size(), 0.0);
    } catch (const std::bad_alloc&) {
        m_message = QStringLiteral("Not enough memory to solve %1 subsystems in %2 bands.").arg(n).arg(bands);
        return 0;
    }
    // Band b, column c sits at b * n + c: with n = 3, band 2 and column 1 use element 7. Columns
    // without an input keep the 0.0 they were filled with.
    for (int b = 0; b < bands; ++b) {
        freqs[size_t(b)] = m_matrix->DataIndex(b);
        for (int c = 0; c < n; ++c)
            if (inputIndex[size_t(c)] >= 0)
                rhs[size_t(b) * size_t(n) + size_t(c)] = m_input->DataValue(b, inputIndex[size_t(c)]);
    }

    std::function<bool(int, const QString&)> handler;
    if (m_showProgress) {
        // Copied so that the lock is not held while the handler runs; a handler that calls
        // SetProgressHandler would otherwise deadlock.
        std::lock_guard lock(s_handlerMutex);
        handler = s_progressHandler;
    }
    if (handler) {
        SetProgressCallback([&](int done, int total) {
            // From 20 to 60, 1 of 4 done gives 20 + 40 * 1 / 4 = 30. The product is widened so
            // that it cannot overflow int.
            const int position = total > 0 ? m_low + int((long long)(m_high - m_low) * done / total) : m_high;
            return handler(position, m_text);
        });
    }
    const bool solved =
        CMatrixSolver::SolveCouplings(n, bands, 1, freqs.data(), m_matrix->GetCouplingCount(), m_matrix->GetCouplingRows(),
                                      m_matrix->GetCouplingCols(), m_matrix->GetCouplingValues(0),
                                      m_matrix->GetDataCount(), rhs.data(), solution.data());
    // The callback refers to the local handler, so it must not outlive this call.
    SetProgressCallback(nullptr);
    if (!solved) {
        m_message = WasCancelled() ? QStringLiteral("The solve was cancelled.")
                                   : QString::fromStdString(GetErrorText());
        return 0;
    }

    // Output subsystems that are not matrix columns, and bands past the matrix's, keep their old
    // values.
    for (int b = 0; b < bands; ++b) {
        m_output->DataIndex(b) = freqs[size_t(b)];
        for (int c = 0; c < n; ++c)
            if (outputIndex[size_t(c)] >= 0)
                m_output->DataValue(b, outputIndex[size_t(c)]) = solution[size_t(b) * size_t(n) + size_t(c)];
    }
    return 1;
}

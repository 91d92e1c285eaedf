// Fixtures of the solver, result and hybrid tests: a document context with a table of input
// subsystems and a user interface that records progress and can request a cancel, and small
// synthetic SEA data sets whose loss-factor matrices follow the suite's conventions.
#pragma once

#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"

#include <QSet>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace solver_test {

class RecordingUI : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned) override
    {
        messages << text;
        return kIdOk;
    }
    void SetProgressRange(int low, int high) override { ranges.push_back({low, high}); }
    void BeginProgress() override { ++begun; }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void StepProgress() override
    {
        ++steps;
        if (cancelAtStep > 0 && steps >= cancelAtStep)
            cancel = true;
    }
    void EndProgress() override { ++ended; }
    void PumpMessages() override
    {
        ++pumps;
        if (cancelAtPump > 0 && pumps >= cancelAtPump)
            cancel = true;
    }

    QStringList messages;
    QStringList statusTexts;
    std::vector<std::pair<int, int>> ranges;
    int begun = 0;
    int ended = 0;
    int steps = 0;
    int cancelAtStep = 0;
    int pumps = 0;
    int cancelAtPump = 0;
    std::atomic<bool> cancel{false};
};

class SolverContext : public IRevoProjectContext {
public:
    SolverContext() : m_scope(this) {}
    CHSEAProject* GetModelProject(int) const override { return nullptr; }
    int IndexOfModelProject(const CHSEAProject*) const override { return -1; }
    CHSEAOptions* GetActiveOptions() const override { return nullptr; }
    bool IsInputSubsystem(const QString& name) const override { return inputs.contains(name); }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return const_cast<RecordingUI&>(ui); }
    void NotifyElementRemoving(int, CMElement* element) override { removed.push_back(element); }

    QSet<QString> inputs;
    RecordingUI ui;
    std::vector<CMElement*> removed;

private:
    CRevoContextScope m_scope;
};

/// Octave bands 125 .. 4000 Hz (six).
inline CSEAModelData* MakeDataSet(CMElement* parent, const QStringList& names, int typeId = -1)
{
    auto* data = new CSEAModelData(QStringLiteral("Data"), parent, typeId, COctaveManager::kOctave, 125.0, 4000.0);
    for (const QString& name : names)
        data->GetSubsystemTable().Add(name);
    const int bands = data->GetFreqCount();
    auto* M = new CZoMatFunc(QStringLiteral("Eta"), data->GetSubsystemTable(), data->GetSubsystemTable(), bands, data,
                             ElementType::EtaMatrix);
    auto* n = new CZoVecFunc(QStringLiteral("Density"), data->GetSubsystemTable(), bands, data, ElementType::ModalDensity);
    for (int b = 0; b < bands; ++b) {
        M->DataIndex(b) = data->GetFreq(b);
        n->DataIndex(b) = data->GetFreq(b);
    }
    data->SetAllBandFlags(1);
    return data;
}

/// Fills M from modal densities, intrinsic DLFs and CLFs so that the conventions hold:
/// M(r, s) = -n(s) CLF(s->r), M(s, s) = n(s) (IDLF(s) + sum of its CLFs).
struct Coupling {
    int source;
    int receiver;
    double clf;
};
inline void FillMatrix(CSEAModelData* data, int band, const std::vector<double>& density,
                       const std::vector<double>& idlf, const std::vector<Coupling>& couplings)
{
    CZoMatFunc* M = data->GetEtaMatrix();
    CZoVecFunc* n = data->GetModalDensity();
    const int count = int(density.size());
    for (int s = 0; s < count; ++s) {
        n->DataValue(band, s) = density[size_t(s)];
        for (int r = 0; r < count; ++r)
            M->DataValue(band, r, s) = 0.0;
        M->DataValue(band, s, s) = density[size_t(s)] * idlf[size_t(s)];
    }
    for (const Coupling& c : couplings) {
        M->DataValue(band, c.receiver, c.source) = -density[size_t(c.source)] * c.clf;
        M->DataValue(band, c.source, c.source) += density[size_t(c.source)] * c.clf;
    }
}

/// A chain of `count` subsystems (every tenth a cavity "-", else plates "-F"), each coupled to
/// its neighbours both ways, values varying with the band.
inline CSEAModelData* MakeChainModel(CMElement* parent, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << (i % 10 == 9 ? QStringLiteral("C%1-").arg(i) : QStringLiteral("P%1-F").arg(i));
    CSEAModelData* data = MakeDataSet(parent, names);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        std::vector<double> density;
        std::vector<double> idlf;
        std::vector<Coupling> couplings;
        for (int i = 0; i < count; ++i) {
            density.push_back(0.5 + 0.37 * ((i * 7 + b) % 11));
            idlf.push_back(0.01 / (1.0 + 0.2 * b) + 0.001 * (i % 5));
            if (i + 1 < count) {
                couplings.push_back({i, i + 1, 0.003 + 0.0005 * ((i + b) % 4)});
                couplings.push_back({i + 1, i, 0.002 + 0.0007 * ((i * 3 + b) % 5)});
            }
            if (i + 3 < count && i % 4 == 0)
                couplings.push_back({i, i + 3, 0.0011});
        }
        FillMatrix(data, b, density, idlf, couplings);
    }
    return data;
}

} // namespace solver_test

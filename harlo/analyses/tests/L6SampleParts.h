// Part results of "Felt" (part 12, row 1 of the part names) and "Carpet" (part 31, row 2) in an
// acoustic SYSTEM of the sample design project, as a calculation leaves them: whole-SYSTEM IL and
// absorption, the trims with thickness values, and Felt's flat sample of three layers, no case
// yet. The L6 window tests and the window campaign's preparation build the same results.
#pragma once

#include "analyses/CMakeL6Results.h"
#include "analyses/tests/L6Fixture.h"
#include "core/CFlatSampleData.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace L6SampleParts {

/// A part result "[number]name", one value per band: IL rising 0.8 dB a band from `base`,
/// absorption `base` times the band's number, at most 0.95.
inline CMirelData* Part(CHarloSystem* system, int type, const QString& number, const QString& name, const COctaveManager* bands,
                        double base, double ratio)
{
    auto* part = new CMirelData(QStringLiteral("[%1]%2").arg(number, name), 10, L6Fixture::Group(system, type));
    part->Init(bands->GetFreqCount(), 0.0);
    for (int b = 0; b < bands->GetFreqCount(); ++b) {
        part->GetFunc()->DataIndex(b) = bands->GetFreq(b);
        part->SetValue(b, CMirelData::IsAbsorptionType(type) ? std::min(0.95, base * (b + 1)) : base + 0.8 * b);
    }
    part->m_ratio = ratio;
    return part;
}

/// The part names of every model: "Dash Insulator", "Felt", "Carpet".
inline void NameParts(CHarloProject& project)
{
    for (int m = 0; m < project.GetModelCount(); ++m) {
        CZoStringList* names = project.GetNameList(2, m);
        names->Clear();
        for (const char* n : {"Dash Insulator", "Felt", "Carpet"})
            names->Add(QLatin1String(n));
    }
}

/// The model's acoustic SYSTEM named as `like`, else its first; nullptr where it has none.
inline CHarloSystem* AcousticSystem(CHarloModelData* model, const CHarloSystem* like)
{
    CHarloSystemGroup* group = model->GetSystemGroup(kHarloKindAcoustic);
    if (!group || group->GetSystemCount() == 0)
        return nullptr;
    const int same = like ? group->FindSystemIndex(like->GetName()) : -1;
    return group->GetSystem(same >= 0 ? same : 0);
}

/// Felt's and Carpet's results in `system`; the second model's (`slot` 1) IL is 2 dB higher.
/// Felt's trim result, which holds the flat sample.
inline CMirelData* FeltAndCarpet(CHarloSystem* system, const COctaveManager* bands, int slot)
{
    const double shift = 2.0 * slot;
    Part(system, CMakeL6Results::kIlTargetWhole, QStringLiteral("12"), QStringLiteral("Felt"), bands, 3 + shift, 0.4);
    Part(system, CMakeL6Results::kAlphaTargetWhole, QStringLiteral("12"), QStringLiteral("Felt"), bands, 0.05 + 0.01 * slot, 0.4);
    Part(system, CMakeL6Results::kIlSourceWhole, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 6 + shift, 0.7);
    Part(system, CMakeL6Results::kAlphaSourceWhole, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 0.08, 0.7);
    CMirelData* felt = Part(system, CMakeL6Results::kTrimsTarget, QStringLiteral("12"), QStringLiteral("Felt"), bands, 3 + shift, 0.4);
    felt->m_area = 0.8 + slot;
    felt->m_mass = 0.6;
    felt->m_holeRatio = 0.02;
    felt->m_text = QStringLiteral("Supplier %1").arg(slot + 1);
    felt->m_thickness = {{0.004, 0.2}, {0.007, 0.3 + 0.2 * slot}, {0.0121, 0.1}};
    auto flat = std::make_unique<CFlatSampleData>();
    for (const auto& [material, t] : {std::pair{"M1", 2.0}, {"M2", 10.0}, {"M1", 3.5}}) {
        CFlatSampleData::CLayer layer;
        layer.partNo = QStringLiteral("12");
        layer.materialNo = QLatin1String(material);
        layer.type = QStringLiteral("Fiber");
        layer.materialName1 = QStringLiteral("Felt ") + layer.materialNo;
        layer.thickness = t;
        flat->AddLayer(layer);
    }
    felt->SetFlatSample(std::move(flat));
    Part(system, CMakeL6Results::kTrimsSource, QStringLiteral("31"), QStringLiteral("Carpet"), bands, 6 + shift, 0.7)->m_thickness = {{0.015, 1.2}};
    return felt;
}

} // namespace L6SampleParts

// The summary's small design project with the ETL tree of a SYSTEM calculated to level 4 in
// "Default" and "Mod" (model indexes 1 and 2): SYSTEM ETLs with and without flanking, the parts
// ETL down to parts, damping materials and leaks, and the middle targets. Every function has a
// constant value per band, so a band mean is the value itself.
#pragma once

#include "SummaryFixture.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CHarloSheetDoc.h"

#include "element/CZoStringList.h"

namespace SheetFixture {

using SummaryFixture::Child;

/// Sets the part (kind 2) and leak (kind 3) name lists of every model.
inline void SetNames(CHarloProject& project, int kind, const QStringList& names)
{
    for (int m = 0; m < project.GetModelCount(); ++m) {
        CZoStringList* list = project.GetNameList(kind, m);
        list->Clear();
        for (const QString& n : names)
            list->Add(n);
    }
}

/// The acoustic ETL tree of `system` in model m; `base` shifts every value.
inline void BuildAcoustic(CHarloProject& project, int m, const QString& system, double base, bool withPart9)
{
    const COctaveManager* bands = project.GetModel(m)->GetOctaveManager();
    CHarloSystem* s = SummaryFixture::System(project, m, system);
    SummaryFixture::SetComponents(project, m, system, base + 1, base + 2, base + 3);
    CZoFunc* flanking = s->GetOrAddSystemEtl(true, bands);
    SummaryFixture::Fill(flanking, base + 10);
    Child(flanking, "ER", EtlType::Er, base + 0.5, bands);
    Child(flanking, "Exp. ER", EtlType::ExpEr, base + 0.7, bands);
    Child(flanking, "Exp. Coherence", EtlType::ExpCoherence, 0.00005, bands);

    CZoFunc* parts = s->GetOrAddPartsEtl(bands, 0);
    SummaryFixture::Fill(parts, base + 20);
    CZoFunc* a = Child(parts, EtlText::AbsorptionTarget, EtlType::AbsorptionTarget, base + 21, bands);
    CZoFunc* spm = Child(a, EtlText::SoundProofTotal, EtlType::SoundProofTotal, base + 9, bands);
    Child(spm, "Felt", EtlType::LayerPart, base + 3, bands);   // position 2: 003
    Child(spm, "Carpet", EtlType::LayerPart, base + 4, bands); // position 6: 007
    if (withPart9)
        Child(spm, "Mat", EtlType::LayerPart, base + 1, bands); // position 8: 009
    Child(a, EtlText::CavityItself, EtlType::CavityItself, base + 5, bands);
    CZoFunc* ins = Child(parts, EtlText::Insulation, EtlType::Insulation, base + 22, bands);
    Child(ins, EtlText::Panel, EtlType::Panel, base + 6, bands);
    CZoFunc* damping = Child(ins, EtlText::DampingTotal, EtlType::DampingTotal, base + 2, bands);
    Child(damping, "Felt", EtlType::DampingPart, base + 1.5, bands);
    CZoFunc* proof = Child(ins, EtlText::SoundProofTotal, EtlType::SoundProofTotal, base + 3, bands);
    CZoFunc* side = Child(proof, EtlText::SoundProofTarget, EtlType::SoundProofTarget, base + 2.5, bands);
    Child(side, "Carpet", EtlType::LayerPart, base + 2, bands);
    CZoFunc* leaks = Child(ins, EtlText::LeakTotal, EtlType::LeakTotal, base + 4, bands);
    Child(leaks, "Grommet", EtlType::LeakPart, base + 3.5, bands);
    CZoFunc* src = Child(parts, EtlText::AbsorptionSource, EtlType::AbsorptionSource, base + 23, bands);
    Child(src, EtlText::CavityItself, EtlType::CavityItself, base + 7, bands);

    CZoFunc* middle = s->GetOrAddMiddleTargetEtls(bands);
    CZoFunc* c1 = Child(middle, "Trunk", EtlType::MiddleTarget, base + 30, bands);
    Child(c1, "Insulation (To Target)", EtlType::InsulationToTarget, base + 31, bands);
    Child(middle, "Door", EtlType::MiddleTarget, base + 32, bands);
    Child(middle, EtlText::Direct, EtlType::Direct, base + 33, bands);
    s->SetCalculatedLevel(4);
}

/// "Dash" in models 1 and 2 (Mod without the part "Mat"... Default without it, Mod with it).
inline void Build(CHarloProject& project)
{
    SummaryFixture::Build(project, {QStringLiteral("Dash"), QStringLiteral("Roof")});
    SetNames(project, 2,
             {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("Felt"), QStringLiteral("P4"),
              QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("Carpet"), QStringLiteral("P8"),
              QStringLiteral("Mat")});
    SetNames(project, 3, {QStringLiteral("Grommet")});
    BuildAcoustic(project, 1, QStringLiteral("Dash"), 40.0, false);
    BuildAcoustic(project, 2, QStringLiteral("Dash"), 50.0, true);
}

/// The row whose label column holds the text; -1 when none.
inline int FindRow(const CSheetGrid& grid, int column, const QString& text)
{
    for (int r = 1; r <= grid.GetRowCount(); ++r)
        if (grid.At(r, column).text == text)
            return r;
    return -1;
}

} // namespace SheetFixture

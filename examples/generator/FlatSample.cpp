// The flat-sample rig of the Jolt sibling: one bare steel plate "Plate" in the window between
// two reverberant rooms, "Cav Upr" (the side a trim sample lies on) and "Cav Lwr". The design
// program imports a case's layer stack onto the plate's upper face and reads the insertion loss
// and absorption of that face, so the rig holds nothing else: no trim, junction or leak.

#include "ModelGenerator.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelGeometry.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"

#include <utility>

void ModelGenerator::BuildFlatSample(CModelData& model)
{
    model.SetName(QStringLiteral("Flat sample"));
    model.SetFreqInfo(0, 100.0, 8000.0);

    CModelMaterialSet* materials = model.GetMaterialSet(1);
    auto* air = new CModelFluid(QStringLiteral("Air"));
    air->SetDensity(1.21);
    air->SetSpeedOfSound(343.0);
    materials->AddMaterial(air);
    materials->AddIsotropicSolid(QStringLiteral("Steel"), 7850.0, 2.1e11, 2.1e11 / 2.6, 0.001, 0.0);
    // A body panel's gauge: 6.28 kg/m^2.
    auto* plate = new CModelUniformPlateXSection(QStringLiteral("Steel 0.8"));
    plate->SetMaterial(QStringLiteral("Steel"));
    plate->SetThickness(0.0008);
    model.GetXSectionSet(1)->AddXSection(plate);

    // A 1 m x 1 m sample window between two rooms large enough to be reverberant from 100 Hz.
    CModelSubsystemSet* set = model.GetSubsystemSet(1);
    const QString upper = QStringLiteral("Cav Upr"), lower = QStringLiteral("Cav Lwr");
    for (const auto& [name, z] : {std::pair{upper, 2.5}, std::pair{lower, -2.5}}) {
        auto* c = set->AddCavity(new CModelCavity(name));
        c->SetVolume(60.0);
        c->SetSurfaceArea(94.0);
        c->SetCenter(0.0, 0.0, z);
    }
    auto* shell = set->AddShell(new CModelShell(QStringLiteral("Plate")));
    shell->SetSubsystemType(ModelSubsystemKind::FlatPlate);
    shell->SetArea(1.0);
    shell->SetPerimeter(4.0);
    shell->SetXSection(plate->GetName());
    shell->SetCenter(0.0, 0.0, 0.0);
    shell->SetNormal(0.0, 0.0, 1.0);
    auto* face = set->AddFace(new CModelFace(QStringLiteral("Face 1")));
    face->SetNumber(1);
    face->SetShell(shell->GetName());
    face->SetCavityPositive(upper);
    face->SetCavityNegative(lower);

    // The plate drawn as its square in the plane z = 0.
    CModelGeometry& g = *model.GetGeometry(1);
    CModelGeometry::Facet facet;
    facet.number = 1;
    facet.face = 1;
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (int k = 0; k < 4; ++k) {
        CModelGeometry::Vertex v;
        v.number = k + 1;
        v.x = corners[k][0];
        v.y = corners[k][1];
        v.z = 0.0;
        g.AddVertex(v);
        facet.vertices.push_back(v.number);
    }
    g.AddFacet(facet);
}

// Synthetic grid models for benchmarks: rooms on an nx x ny grid, each a 2.5 m cube, with
// walls between neighbours, a floor and a roof per room, and exterior spaces around them.

#include "ModelGenerator.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "modeldb/ModelTypes.h"

#include <algorithm>

namespace {

// Grows a near-square grid until its subsystem count reaches the requested minimum, then fills the
// model in dependency order: materials, cross-sections and the carpet, cavities, panels with their
// faces, and line junctions. Objects refer to one another by name text, so the two name helpers
// are what ties a wall, its neighbouring rooms and its junctions together. The count formula both
// chooses the grid size and supplies the return value, and so has to agree with the loops that
// create cavities and shells.
constexpr double kRoom = 2.5;

// Adds up nx*ny rooms, (nx+1)*ny walls across x, nx*(ny+1) walls across y, nx*ny floors, nx*ny
// roofs and three exterior cavities. A 1 x 1 grid gives 5 + 2 + 3 = 10, a 2 x 2 grid 20 + 4 + 3 =
// 27. Faces and junctions are not counted.
int GridCount(int nx, int ny)
{
    return 5 * nx * ny + nx + ny + 3;
}

// Pads both indices with zeros to three digits, so room (2, 11) is "Room 002_011". Panels name
// their cavities through this function too, so a change here reaches both sides of the link.
QString RoomName(int i, int j)
{
    return QStringLiteral("Room %1_%2").arg(i, 3, 10, QLatin1Char('0')).arg(j, 3, 10, QLatin1Char('0'));
}

QString PanelName(const char* kind, int i, int j)
{
    return QStringLiteral("%1 %2_%3").arg(QLatin1String(kind)).arg(i, 3, 10, QLatin1Char('0')).arg(j, 3, 10, QLatin1Char('0'));
}

} // namespace

int ModelGenerator::BuildGridModel(CModelData& model, int minSubsystems)
{
    // Adds a column when the grid is square and a row otherwise, so nx equals ny or ny + 1. A
    // minimum of 20 passes 1 x 1 (10) and 2 x 1 (16) and stops at 2 x 2 with 27. A minimum of 10
    // or less keeps the single room.
    int nx = 1, ny = 1;
    while (GridCount(nx, ny) < minSubsystems) {
        if (nx == ny)
            ++nx;
        else
            ++ny;
    }
    model.SetName(QStringLiteral("Grid model"));
    model.SetFreqInfo(0, 100.0, 8000.0);

    CModelMaterialSet* mats = model.GetMaterialSet(1);
    auto* air = new CModelFluid(QStringLiteral("Air"));
    air->SetDensity(1.21);
    air->SetSpeedOfSound(343.0);
    mats->AddMaterial(air);
    // The shear modulus is E / (2(1 + nu)): the divisor 2.6 means nu = 0.3, and 2.9 on the next
    // line means nu = 0.45.
    mats->AddIsotropicSolid(QStringLiteral("Steel"), 7850.0, 2.1e11, 2.1e11 / 2.6, 0.001, 0.0);
    mats->AddIsotropicSolid(QStringLiteral("Heavy layer"), 1800.0, 5.0e7, 5.0e7 / 2.9, 0.3, 0.0);
    auto* felt = new CModelFiber(QStringLiteral("Felt"));
    felt->SetDensity(60.0);
    felt->SetFlowResistivity(25000.0);
    felt->SetPorosity(0.95);
    felt->SetTortuosity(1.1);
    felt->SetThermalLength(1.5e-4);
    felt->SetViscousLength(6.0e-5);
    felt->SetLossFactor(0.05);
    mats->AddMaterial(felt);

    CModelXSectionSet* xs = model.GetXSectionSet(1);
    for (const auto& [name, t] : {std::pair{"Steel 0.8", 0.0008}, std::pair{"Steel 1.0", 0.001}, std::pair{"Steel 1.5", 0.0015}}) {
        auto* u = new CModelUniformPlateXSection(QString::fromLatin1(name));
        u->SetMaterial(QStringLiteral("Steel"));
        u->SetThickness(t);
        xs->AddXSection(u);
    }
    auto* carpet = new CLayeredNoiseControlTreatment(QStringLiteral("Carpet"));
    for (const auto& [mat, t] : {std::pair{"Heavy layer", 0.002}, std::pair{"Felt", 0.01}}) {
        auto* l = carpet->AddLayer(new CTrimLayer(4));
        l->SetMaterial(QString::fromLatin1(mat));
        l->SetThickness(t);
    }
    model.GetNoiseControlTreatmentSet(1)->AddTreatment(carpet);

    CModelSubsystemSet* set = model.GetSubsystemSet(1);
    const QString top = QStringLiteral("Exterior top"), bottom = QStringLiteral("Exterior bottom"),
                  side = QStringLiteral("Exterior side");
    const double cx = nx * kRoom / 2, cy = ny * kRoom / 2;
    for (const auto& [name, z] : {std::pair{top, 2.0 * kRoom}, std::pair{bottom, -kRoom}, std::pair{side, kRoom / 2}}) {
        auto* c = set->AddCavity(new CModelCavity(name));
        c->SetVolume(1000.0);
        c->SetSurfaceArea(600.0);
        c->SetCenter(cx, cy, z);
    }
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            auto* c = set->AddCavity(new CModelCavity(RoomName(i, j)));
            c->SetVolume(kRoom * kRoom * kRoom);
            c->SetSurfaceArea(6 * kRoom * kRoom);
            c->SetCenter((i + 0.5) * kRoom, (j + 0.5) * kRoom, kRoom / 2);
        }

    int faceNumber = 1;
    // Makes a panel and its face together, so face numbers follow the order of the calls from 1.
    // The number is used for the face's name before the increment. The normal must point from
    // `neg` towards `pos`.
    auto shell = [&](const QString& name, const char* xsName, double x, double y, double z, double nxv, double nyv,
                     double nzv, const QString& pos, const QString& neg, const char* trimPos) {
        auto* s = set->AddShell(new CModelShell(name));
        s->SetArea(kRoom * kRoom);
        s->SetPerimeter(4 * kRoom);
        s->SetXSection(QString::fromLatin1(xsName));
        s->SetCenter(x, y, z);
        s->SetNormal(nxv, nyv, nzv);
        auto* f = set->AddFace(new CModelFace(QStringLiteral("Face %1").arg(faceNumber)));
        f->SetNumber(faceNumber++);
        f->SetShell(name);
        f->SetCavityPositive(pos);
        f->SetCavityNegative(neg);
        f->SetTrimPositive(QString::fromLatin1(trimPos));
    };
    // Walls across x (index i = 0..nx) and across y (j = 0..ny); the outermost face the exterior.
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j)
            shell(PanelName("Wall X", i, j), "Steel 1.0", i * kRoom, (j + 0.5) * kRoom, kRoom / 2, 1, 0, 0,
                  i < nx ? RoomName(i, j) : side, i > 0 ? RoomName(i - 1, j) : side, "");
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j)
            shell(PanelName("Wall Y", i, j), "Steel 1.0", (i + 0.5) * kRoom, j * kRoom, kRoom / 2, 0, 1, 0,
                  j < ny ? RoomName(i, j) : side, j > 0 ? RoomName(i, j - 1) : side, "");
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // Both normals point up, so the room is on a floor's positive side but on a roof's
            // negative side. That puts the carpet inside the room.
            shell(PanelName("Floor", i, j), "Steel 1.5", (i + 0.5) * kRoom, (j + 0.5) * kRoom, 0, 0, 0, 1,
                  RoomName(i, j), bottom, "Carpet");
            shell(PanelName("Roof", i, j), "Steel 0.8", (i + 0.5) * kRoom, (j + 0.5) * kRoom, kRoom, 0, 0, 1, top,
                  RoomName(i, j), "");
        }

    CModelJunctionSet* junctions = model.GetJunctionSet(1);
    int count = 0;
    auto line = [&](const QString& a, const QString& b) {
        auto* j = new CModelLineJunction(QStringLiteral("Line %1").arg(++count));
        j->SetLength(kRoom);
        j->GetSubsystemTable().Add(a);
        j->GetSubsystemTable().Add(b);
        junctions->AddJunction(j);
    };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (const char* flat : {"Floor", "Roof"}) {
                // A floor or roof meets four walls: those at i and i + 1 across x, and at j and j
                // + 1 across y. The wall loops run to nx and ny inclusive, so the last names exist
                // too. This makes eight junctions per room.
                const QString p = PanelName(flat, i, j);
                line(p, PanelName("Wall X", i, j));
                line(p, PanelName("Wall X", i + 1, j));
                line(p, PanelName("Wall Y", i, j));
                line(p, PanelName("Wall Y", i, j + 1));
            }
    // Computed, not counted: a cavity or shell added above must also enter the formula.
    return GridCount(nx, ny);
}

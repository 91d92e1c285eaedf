// The sample passenger car: a compact sedan in metres, x rearwards from the front bumper,
// y to the left, z up from the ground. Left parts are listed once and mirrored to the right.

#include "ModelGenerator.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelGeometry.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelLeak.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "modeldb/ModelTypes.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Fills a model with a small sedan from rows of literal numbers. A builder turns the rows into
// cavities, shells, junctions and leaks, repeating left-hand rows with y negated and "-L" changed
// to "-R". Faces are only queued while panels and openings are listed; one later call numbers and
// creates them, and the drawn geometry is then derived by reading those faces, shells and cavities
// back from the model. Links between objects are plain name strings, so a renamed part must be
// renamed in the rows that mention it.
struct Vec {
    double x, y, z;
};

// Changes only a final "-L": "Footwell front-C-L" becomes "Footwell front-C-R", while "Cabin
// front" comes back unchanged. That lets a mirrored part keep its link to a cavity or panel on the
// centre line.
QString Mirror(const QString& name)
{
    return name.endsWith(QLatin1String("-L")) ? name.left(name.size() - 2) + QStringLiteral("-R") : name;
}

// Reflects in the plane y = 0 and serves for points and normals alike: a left door's outward
// normal (0, 1, 0) becomes (0, -1, 0), which is outward on the right.
Vec Mirror(const Vec& v)
{
    return {v.x, -v.y, v.z};
}

/// A treatment on one side of a face and the share of the side it covers.
struct Trim {
    // Only the pointer is kept until MakeFaces reads it, so the text must live that long; string
    // literals do.
    const char* name = "";
    double coverage = 1.0;
};

// Wraps one model for the length of a build. The material, cross-section, cavity, junction and
// leak calls write to the model at once, whereas faces wait in two lists until MakeFaces. Methods
// with a `mirror` flag call themselves once with mirrored names and leave the flag at its default
// false, which ends the recursion.
class CarBuilder {
public:
    explicit CarBuilder(CModelData& m)
        : m_model(m), m_set(m.GetSubsystemSet(1))
    {
    }

    // Derives the shear modulus from E and nu as for an isotropic solid: steel with 2.1e11 and 0.3
    // gives 2.1e11 / 2.6, about 8.08e10 Pa.
    void Solid(const char* name, double rho, double E, double nu, double eta)
    {
        m_model.GetMaterialSet(1)->AddIsotropicSolid(QString::fromLatin1(name), rho, E, E / (2.0 * (1.0 + nu)), eta, 0.0);
    }

    void Uniform(const char* name, const char* material, double t)
    {
        auto* x = new CModelUniformPlateXSection(QString::fromLatin1(name));
        x->SetMaterial(QString::fromLatin1(material));
        x->SetThickness(t);
        m_model.GetXSectionSet(1)->AddXSection(x);
    }

    // Layers are added in the order listed, thickness in metres, and refer to their materials by
    // name.
    void Composite(const char* name, std::initializer_list<std::pair<const char*, double>> layers)
    {
        auto* x = new CModelCompositPlateXSection(QString::fromLatin1(name));
        for (const auto& [mat, t] : layers) {
            auto* l = x->AddLayer(new CModelLayer(2));
            l->SetMaterial(QString::fromLatin1(mat));
            l->SetThickness(t);
        }
        m_model.GetXSectionSet(1)->AddXSection(x);
    }

    // With `mirror` set the name must end in "-L"; otherwise the second cavity would be added
    // under the same name as the first.
    void Cavity(const QString& name, double volume, double surface, Vec c, bool mirror = false)
    {
        auto* cav = m_set->AddCavity(new CModelCavity(name));
        cav->SetVolume(volume);
        cav->SetSurfaceArea(surface);
        cav->SetCenter(c.x, c.y, c.z);
        if (mirror)
            Cavity(Mirror(name), volume, surface, Mirror(c));
    }

    /// A panel between the cavity on its normal's side (`pos`) and the one behind it (`neg`).
    void Shell(const QString& name, int kind, double area, double perimeter, const char* xs, Vec c, Vec n,
               const QString& pos, const QString& neg, Trim trimPos = {}, Trim trimNeg = {}, bool mirror = false)
    {
        auto* s = m_set->AddShell(new CModelShell(name));
        s->SetSubsystemType(kind);
        s->SetArea(area);
        s->SetPerimeter(perimeter);
        s->SetXSection(QString::fromLatin1(xs));
        s->SetCenter(c.x, c.y, c.z);
        s->SetNormal(n.x, n.y, n.z);
        // The face's own area stays 0 here because the shell carries the panel's area.
        m_faces.push_back({name, pos, neg, trimPos, trimNeg, 0.0});
        // The trims pass unchanged, since one treatment serves both sides of the car. A cavity
        // without "-L" is shared: the right front door lies between "Exterior side-R" and the same
        // "Cabin front".
        if (mirror)
            Shell(Mirror(name), kind, area, perimeter, xs, Mirror(c), Mirror(n), Mirror(pos), Mirror(neg), trimPos,
                  trimNeg);
    }

    // An opening has no shell to take its size from, so its area is stored in the queued face. The
    // first cavity becomes the positive side.
    void Opening(const QString& a, const QString& b, double area, bool mirror = false)
    {
        m_openings.push_back({QString(), a, b, {}, {}, area});
        if (mirror)
            Opening(Mirror(a), Mirror(b), area);
    }

    /// Faces get their numbers after every shell: shells first, then the openings.
    void MakeFaces()
    {
        // One counter runs through both lists. The sample car's 43 panels take faces 1 to 43 and
        // its five openings 44 to 48. The lists are not emptied, so a second call would add the
        // same faces again, numbered from 1.
        int number = 1;
        for (const auto* list : {&m_faces, &m_openings}) {
            for (const PendingFace& p : *list) {
                auto* f = m_set->AddFace(new CModelFace(QStringLiteral("Face %1").arg(number)));
                f->SetNumber(number++);
                f->SetShell(p.shell);
                f->SetCavityPositive(p.pos);
                f->SetCavityNegative(p.neg);
                f->SetArea(p.area);
                f->SetTrimPositive(QString::fromLatin1(p.trimPos.name));
                f->SetCoveragePositive(p.trimPos.coverage);
                f->SetTrimNegative(QString::fromLatin1(p.trimNeg.name));
                f->SetCoverageNegative(p.trimNeg.coverage);
            }
        }
    }

    void Line(const QString& a, const QString& b, double length, bool mirror = false)
    {
        auto* j = new CModelLineJunction(QStringLiteral("Line %1").arg(++m_lineCount, 3, 10, QLatin1Char('0')));
        j->SetLength(length);
        j->GetSubsystemTable().Add(a);
        j->GetSubsystemTable().Add(b);
        m_model.GetJunctionSet(1)->AddJunction(j);
        if (mirror)
            Line(Mirror(a), Mirror(b), length);
    }

    // Counts apart from the lines, so the first point is "Point 001" however many seams came
    // before it.
    void Point(const QString& a, const QString& b, bool mirror = false)
    {
        auto* j = new CModelPointJunction(QStringLiteral("Point %1").arg(++m_pointCount, 3, 10, QLatin1Char('0')));
        j->GetSubsystemTable().Add(a);
        j->GetSubsystemTable().Add(b);
        m_model.GetJunctionSet(1)->AddJunction(j);
        if (mirror)
            Point(Mirror(a), Mirror(b));
    }

    // All four dimensions are passed for any kind, in metres; the rows below give 0 for those the
    // shape has no use for, such as the radius of a slit. The name needs its "-L" when mirrored,
    // to keep the two leaks apart.
    void Leak(const QString& name, int kind, const QString& shell, const QString& c1, const QString& c2, double depth,
              double width, double length, double radius, bool mirror = false)
    {
        auto* l = new CModelLeak(name);
        l->SetKind(kind);
        l->SetShell(shell);
        l->SetCavities(c1, c2);
        l->SetDepth(depth);
        l->SetWidth(width);
        l->SetLength(length);
        l->SetRadius(radius);
        m_model.GetLeakSet(1)->AddLeak(l);
        if (mirror)
            Leak(Mirror(name), kind, Mirror(shell), Mirror(c1), Mirror(c2), depth, width, length, radius);
    }

private:
    // A face waiting for its number. Panels fill `shell` and leave `area` at 0; openings do the
    // reverse.
    struct PendingFace {
        QString shell, pos, neg;
        Trim trimPos, trimNeg;
        double area;
    };

    // Held by reference, so the model must outlive the builder.
    CModelData& m_model;
    CModelSubsystemSet* m_set;
    std::vector<PendingFace> m_faces;
    std::vector<PendingFace> m_openings;
    // Raised before use, so numbering starts at 001.
    int m_lineCount = 0;
    int m_pointCount = 0;
};

void AddTrimLayer(CLayeredNoiseControlTreatment* t, double thickness, const char* material, double eta)
{
    auto* l = t->AddLayer(new CTrimLayer(4));
    l->SetThickness(thickness);
    l->SetMaterial(QString::fromLatin1(material));
    l->SetFluid(QStringLiteral("Air"));
    l->SetLossFactor(eta);
}

// The model's frequency range has to be set before this runs, because the door trim spectra take
// their bands from the model. Treatments are later found by the names given here, both by panels
// and by the floor mix.
void AddTreatments(CModelData& model)
{
    CNoiseControlTreatmentSet* set = model.GetNoiseControlTreatmentSet(1);

    // Carpet: decoupler foam on the panel, heavy layer, felt pile on top.
    auto* carpet = new CLayeredNoiseControlTreatment(QStringLiteral("Carpet"));
    AddTrimLayer(carpet, 0.015, "PU foam", 0.1);
    AddTrimLayer(carpet, 0.002, "Heavy layer", 0.3);
    AddTrimLayer(carpet, 0.006, "Felt", 0.05);
    set->AddTreatment(carpet);

    // 20 mm of foam against the panel with a 3 mm heavy layer over it, a spring and a mass.
    auto* dash = new CLayeredNoiseControlTreatment(QStringLiteral("Dash insulator"));
    AddTrimLayer(dash, 0.020, "PU foam", 0.1);
    AddTrimLayer(dash, 0.003, "Heavy layer", 0.3);
    set->AddTreatment(dash);

    // Headliner: an air gap under the roof, then the felt board.
    auto* headliner = new CLayeredNoiseControlTreatment(QStringLiteral("Headliner"));
    AddTrimLayer(headliner, 0.020, "", 0.0);
    AddTrimLayer(headliner, 0.008, "Felt", 0.05);
    set->AddTreatment(headliner);

    // Door trim panels are measured, not modelled: absorption and insertion loss by band.
    auto* alpha = new CModelSpectrum(QStringLiteral("Door trim absorption"));
    alpha->SetKind(ModelSpectrumKind::Absorption);
    alpha->SetFreq(model);
    auto* il = new CModelSpectrum(QStringLiteral("Door trim IL"));
    il->SetKind(ModelSpectrumKind::Transmission);
    il->SetFreq(model);
    // Read after SetFreq has given the spectrum its bands. The same count serves both spectra, as
    // both were set from the same model.
    const int n = alpha->GetCount();
    for (int i = 0; i < n; ++i) {
        // Runs from 0 at the first band to 1 at the last, evenly by band index and not by
        // frequency. A single band gets 0, which avoids dividing 0 by 0.
        const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
        // Absorption rises from 0.05 to 0.60.
        alpha->SetValue(i, 0.05 + 0.55 * x);
        const double ilDb = 2.0 + 13.0 * x;
        // The spectrum holds a power transmission ratio, not decibels: the 2 dB of the first band
        // becomes about 0.63 and the 15 dB of the last about 0.032.
        il->SetValue(i, std::pow(10.0, -ilDb / 10.0));
    }
    model.GetFunctionSet(1)->AddFunction(alpha);
    model.GetFunctionSet(1)->AddFunction(il);
    auto* door = new CUserDefinedNoiseControlTreatment(QStringLiteral("Door trim"));
    door->SetAbsorptionCoeff(alpha->GetName());
    // The one measured curve serves for both resonant and nonresonant transmission.
    door->SetILResonant(il->GetName());
    door->SetILNonresonant(il->GetName());
    door->SetAreaDensity(2.2);
    set->AddTreatment(door);

    // Combines two treatments already defined above by area share, 0.85 and 0.1, leaving 0.05
    // assigned to neither. The front seat floors use it with a coverage of 1.0, so these shares
    // are not scaled down a second time.
    auto* mix = new CMultipleNoiseControlTreatment(QStringLiteral("Floor mix"));
    mix->SetCavity(QStringLiteral("Cabin front"));
    auto* p1 = mix->AddTreatment(new CTreatment(4));
    p1->SetRatio(0.85);
    p1->SetTrimRef(QStringLiteral("Carpet"));
    auto* p2 = mix->AddTreatment(new CTreatment(4));
    p2->SetRatio(0.1);
    p2->SetTrimRef(QStringLiteral("Dash insulator"));
    set->AddTreatment(mix);
}

// Right-handed, so the order of the arguments sets the sign: z cross y gives -x.
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back as zero instead of causing a division by zero.
Vec Unit(const Vec& a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0.0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 0};
}

/// How a panel's long side lies.
enum class LongSide { Level, Across, Upright };

/// One quad of `area` centred on `c` in the plane of normal `n`, its sides the rectangle of that
/// area and `perimeter` (a square when no rectangle has both). The long side runs level; a lying
/// panel has it along the car, or across it (`Across`); `Upright` stands it up (pillars).
void AddQuad(CModelGeometry& g, int face, Vec c, Vec n, double area, double perimeter, LongSide side)
{
    // The tests on n.z below compare it with a cosine, so the normal must have unit length first;
    // callers may pass any length.
    n = Unit(n);
    Vec u;
    // Crossing the vertical with the normal gives a level direction in the panel's plane. For a
    // door with normal (0, 1, 0), u is (-1, 0, 0) and v is then (0, 0, 1). Within about 8 degrees
    // of vertical the cross product shrinks towards zero and gives no dependable direction, so a
    // fixed car axis is taken instead.
    if (std::fabs(n.z) < 0.99)
        u = Unit(Cross({0, 0, 1}, n));
    else
        u = side == LongSide::Across ? Vec{0, 1, 0} : Vec{1, 0, 0};
    Vec v = Cross(n, u);
    // Starts from the square, which stays if the perimeter is too short for a rectangle of this
    // area. Openings pass a perimeter of 0 and so end up square.
    double a = std::sqrt(area), b = a;
    // The sides satisfy a + b = perimeter / 2 and a * b = area, so a is the larger root of a
    // quadratic. The hood, with area 1.5 and perimeter 5, has half = 1.25 and disc = 0.0625,
    // giving sides of 1.5 and 1.0.
    const double half = perimeter / 4.0, disc = half * half - area;
    if (disc > 0.0) {
        a = half + std::sqrt(disc);
        b = area / a;
    }
    // The longer side `a` always goes along u, so exchanging the axes stands it up. Pillar A, with
    // area 0.12 and perimeter 2.0, becomes about 0.86 high and 0.14 wide.
    if (side == LongSide::Upright)
        std::swap(u, v);
    // Vertex numbers start at 1 and carry on from what the geometry already holds: the first quad
    // gets 1 to 4, the next 5 to 8. This needs the numbering to stay without gaps.
    const int first = int(g.GetVertices().size()) + 1;
    // The corner signs walk round the outline; in another order the sides could cross.
    const double su[4] = {-0.5, 0.5, 0.5, -0.5}, sv[4] = {-0.5, -0.5, 0.5, 0.5};
    CModelGeometry::Facet facet;
    facet.number = face;
    facet.face = face;
    for (int k = 0; k < 4; ++k) {
        CModelGeometry::Vertex vx;
        vx.number = first + k;
        vx.x = c.x + su[k] * a * u.x + sv[k] * b * v.x;
        vx.y = c.y + su[k] * a * u.y + sv[k] * b * v.y;
        vx.z = c.z + su[k] * a * u.z + sv[k] * b * v.z;
        g.AddVertex(vx);
        facet.vertices.push_back(vx.number);
    }
    g.AddFacet(facet);
}

/// Drawn geometry of every face: a quad for each panel at its centre, square to its normal and of
/// its area; an opening halfway between its two cavities, facing from one to the other.
void AddFaceGeometry(CModelData& model)
{
    CModelGeometry& g = *model.GetGeometry(1);
    for (const CModelFace* f : model.GetSubsystemSet()->GetFacesList()) {
        // Panels are drawn from their shell; openings were recorded without one and go on to the
        // cavity branch below.
        if (const CModelShell* s = model.GetShell(f->GetShell())) {
            Vec c, n;
            s->GetCenter(c.x, c.y, c.z);
            s->GetNormal(n.x, n.y, n.z);
            LongSide side = LongSide::Level;
            // The choice rests on part names: a pillar must keep its "Pillar" prefix and the
            // tunnel its exact name to be drawn the right way round.
            if (s->GetName().startsWith(QLatin1String("Pillar")))
                side = LongSide::Upright;
            else if (std::fabs(c.y) < 0.05 && s->GetName() != QLatin1String("Tunnel"))
                side = LongSide::Across;
            // `Across` matters only for lying panels. The hood's 1.5 m side runs across the car
            // because its centre has y = 0, while the tunnel is excepted and runs lengthwise.
            AddQuad(g, f->GetNumber(), c, n, s->GetArea(), s->GetPerimeter(), side);
            continue;
        }
        const CModelCavity* p = model.GetCavity(f->GetCavityPositive());
        const CModelCavity* q = model.GetCavity(f->GetCavityNegative());
        // Without both centres there is no place to draw the opening, so it gets no facet.
        if (!p || !q)
            continue;
        Vec a, b;
        p->GetCenter(a.x, a.y, a.z);
        q->GetCenter(b.x, b.y, b.z);
        const Vec mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        // The direction runs from the negative to the positive cavity, as a panel's normal does.
        // Between the front and rear cabin the quad sits at x = 2.35, faces forwards and is about
        // 1.05 m square.
        AddQuad(g, f->GetNumber(), mid, {a.x - b.x, a.y - b.y, a.z - b.z}, f->GetArea(), 0.0, LongSide::Level);
    }
}

} // namespace

// The order of the steps matters: frequencies before treatments, all panels and openings before
// MakeFaces, and faces before their geometry.
void ModelGenerator::BuildSampleCar(CModelData& model)
{
    model.SetName(QStringLiteral("Sample car"));
    // Must come before AddTreatments, whose spectra take their bands from the model.
    model.SetFreqInfo(0, 100.0, 8000.0);
    CarBuilder b(model);

    // Materials (SI units).
    auto* air = new CModelFluid(QStringLiteral("Air"));
    air->SetDensity(1.21);
    air->SetSpeedOfSound(343.0);
    model.GetMaterialSet(1)->AddMaterial(air);
    b.Solid("Steel", 7850.0, 2.1e11, 0.3, 0.001);
    b.Solid("Aluminium", 2700.0, 7.0e10, 0.33, 0.001);
    b.Solid("Glass", 2500.0, 6.2e10, 0.24, 0.02);
    b.Solid("Bitumen", 1600.0, 1.0e9, 0.43, 0.3);
    b.Solid("Heavy layer", 1800.0, 5.0e7, 0.45, 0.3);
    auto* foam = new CModelFoam(QStringLiteral("PU foam"));
    foam->SetDensity(30.0);
    foam->SetYoungsModulus(2.0e5);
    foam->SetPoissonRatio(0.3);
    // The same relation as in `Solid`, with the Poisson ratio of 0.3 set above; change both
    // together.
    foam->SetShearModulus(2.0e5 / 2.6);
    foam->SetFlowResistivity(20000.0);
    foam->SetPorosity(0.97);
    foam->SetTortuosity(1.3);
    foam->SetThermalLength(2.0e-4);
    foam->SetViscousLength(8.0e-5);
    foam->SetLossFactor(0.1);
    model.GetMaterialSet(1)->AddMaterial(foam);
    auto* felt = new CModelFiber(QStringLiteral("Felt"));
    felt->SetDensity(60.0);
    felt->SetFlowResistivity(25000.0);
    felt->SetPorosity(0.95);
    felt->SetTortuosity(1.1);
    felt->SetThermalLength(1.5e-4);
    felt->SetViscousLength(6.0e-5);
    felt->SetLossFactor(0.05);
    model.GetMaterialSet(1)->AddMaterial(felt);

    // Cross-sections.
    b.Uniform("Steel 0.7", "Steel", 0.0007);
    // The number in a name is the gauge in millimetres, while the argument is in metres. Panels
    // refer to these names literally.
    b.Uniform("Steel 0.8", "Steel", 0.0008);
    b.Uniform("Steel 1.0", "Steel", 0.0010);
    b.Uniform("Steel 1.2", "Steel", 0.0012);
    b.Uniform("Aluminium 1.0", "Aluminium", 0.0010);
    b.Uniform("Glass 3.5", "Glass", 0.0035);
    b.Uniform("Glass 3.85", "Glass", 0.00385);
    b.Uniform("Glass 4.9", "Glass", 0.0049);
    // The bitumen adds 0.0025 * 1600 = 4.0 kg/m^2 to the steel's 0.0008 * 7850 = 6.28, about 10.3
    // in all.
    b.Composite("Floor 0.8 damped", {{"Steel", 0.0008}, {"Bitumen", 0.0025}});
    b.Composite("Dash 0.9 damped", {{"Steel", 0.0009}, {"Bitumen", 0.003}});

    AddTreatments(model);

    // Cavities. The footwells carry the "-C" mark of middle targets: the engine's and the road's
    // noise passes through them on its way into the cabin.
    const QString engine = QStringLiteral("Engine bay"), front = QStringLiteral("Cabin front"),
                  rear = QStringLiteral("Cabin rear"), fwFront = QStringLiteral("Footwell front-C-L"),
                  fwRear = QStringLiteral("Footwell rear-C-L"), trunk = QStringLiteral("Trunk"),
                  exFront = QStringLiteral("Exterior front"), exRoof = QStringLiteral("Exterior roof"),
                  exSide = QStringLiteral("Exterior side-L"), exRear = QStringLiteral("Exterior rear"),
                  under = QStringLiteral("Underbody");
    b.Cavity(engine, 0.55, 5.0, {0.55, 0.0, 0.65});
    b.Cavity(front, 1.35, 7.5, {1.85, 0.0, 0.95});
    b.Cavity(rear, 1.25, 7.0, {2.85, 0.0, 0.95});
    // Also creates "Footwell front-C-R" at y = -0.38. Only the left name needs a variable, since
    // mirrored panels and openings derive the right one themselves.
    b.Cavity(fwFront, 0.09, 1.3, {1.35, 0.38, 0.42}, true);
    b.Cavity(fwRear, 0.07, 1.1, {2.55, 0.38, 0.40}, true);
    b.Cavity(trunk, 0.42, 4.2, {4.05, 0.0, 0.75});
    b.Cavity(exFront, 30.0, 50.0, {-0.6, 0.0, 1.6});
    b.Cavity(exRoof, 30.0, 50.0, {2.4, 0.0, 2.6});
    b.Cavity(exSide, 30.0, 50.0, {2.4, 2.0, 0.8}, true);
    b.Cavity(exRear, 30.0, 50.0, {5.6, 0.0, 0.9});
    b.Cavity(under, 2.5, 14.0, {2.4, 0.0, 0.08});

    // Panels: name, kind, area, perimeter, cross-section, centre, normal, cavity on the normal's
    // side, cavity behind, trims.
    const int flat = ModelSubsystemKind::FlatPlate, curved = ModelSubsystemKind::CurvedShell;
    using T = Trim;
    b.Shell("Hood", flat, 1.5, 5.0, "Aluminium 1.0", {0.6, 0, 0.95}, {0, 0, 1}, exFront, engine);
    // The normal points down here, so the underbody is the positive side and the engine bay the
    // negative one.
    b.Shell("Undertray", flat, 0.8, 3.6, "Steel 0.8", {0.6, 0, 0.25}, {0, 0, -1}, under, engine);
    // x runs rearwards, so this normal points into the cabin and the insulator lies on the cabin
    // side of the dash.
    b.Shell("Dash upper", flat, 0.85, 4.0, "Dash 0.9 damped", {1.15, 0, 0.85}, {1, 0, 0}, front, engine,
            T{"Dash insulator", 0.9});
    b.Shell("Dash lower-L", flat, 0.22, 1.9, "Steel 0.8", {1.1, 0.38, 0.42}, {1, 0, 0}, fwFront, engine,
            T{"Dash insulator", 0.95}, {}, true);
    // The two empty trims are there only to reach the `mirror` argument.
    b.Shell("Wheelhouse front-L", flat, 0.45, 2.6, "Steel 0.8", {0.7, 0.6, 0.5}, {0, 1, 0}, exSide, engine, {}, {}, true);
    b.Shell("Floor front-L", flat, 0.32, 2.3, "Floor 0.8 damped", {1.45, 0.38, 0.28}, {0, 0, 1}, fwFront, under,
            T{"Carpet", 0.95}, {}, true);
    b.Shell("Tunnel", curved, 0.35, 3.2, "Steel 1.0", {1.9, 0, 0.38}, {0, 0, 1}, front, under, T{"Carpet", 0.9});
    b.Shell("Floor seat-L", flat, 0.45, 2.8, "Floor 0.8 damped", {2.0, 0.4, 0.30}, {0, 0, 1}, front, under,
            T{"Floor mix", 1.0}, {}, true);
    b.Shell("Floor rear-L", flat, 0.28, 2.2, "Floor 0.8 damped", {2.55, 0.38, 0.30}, {0, 0, 1}, fwRear, under,
            T{"Carpet", 0.95}, {}, true);
    b.Shell("Sill-L", flat, 0.3, 3.6, "Steel 1.2", {1.9, 0.8, 0.3}, {0, 1, 0}, exSide, fwFront, {}, {}, true);
    b.Shell("Rear seat pan", flat, 0.75, 3.6, "Steel 0.8", {3.0, 0, 0.42}, {0, 0, 1}, rear, under);
    b.Shell("Rear seatback", flat, 0.65, 3.4, "Steel 0.7", {3.4, 0, 0.8}, {1, 0, 0}, trunk, rear);
    // The normal points rearwards and down into the trunk, which makes the trunk the positive
    // side.
    b.Shell("Parcel shelf", flat, 0.55, 3.2, "Steel 0.7", {3.55, 0, 1.05}, {0.5, 0, -0.87}, trunk, rear);
    // The normal points out of the car, so the headliner goes in the second trim slot, on the
    // cabin side. The doors do the same with their trim.
    b.Shell("Roof front", curved, 0.95, 3.9, "Steel 0.7", {1.9, 0, 1.38}, {0, 0, 1}, exRoof, front, {},
            T{"Headliner", 0.95});
    b.Shell("Roof rear", curved, 0.85, 3.7, "Steel 0.7", {2.85, 0, 1.38}, {0, 0, 1}, exRoof, rear, {},
            T{"Headliner", 0.95});
    b.Shell("Windscreen", curved, 1.05, 4.3, "Glass 4.9", {1.4, 0, 1.15}, {-0.6, 0, 0.8}, exFront, front);
    b.Shell("Backlight", curved, 0.7, 3.6, "Glass 3.5", {3.45, 0, 1.2}, {0.6, 0, 0.8}, exRear, rear);
    b.Shell("Door front-L", curved, 0.72, 3.6, "Steel 0.7", {1.9, 0.78, 0.75}, {0, 1, 0}, exSide, front, {},
            T{"Door trim", 0.85}, true);
    b.Shell("Door rear-L", curved, 0.62, 3.3, "Steel 0.7", {2.85, 0.78, 0.75}, {0, 1, 0}, exSide, rear, {},
            T{"Door trim", 0.85}, true);
    // The shell receives this normal as written, with a length of about 1.03; AddQuad scales its
    // own copy to unit length.
    b.Shell("Door glass front-L", curved, 0.38, 2.6, "Glass 3.85", {1.95, 0.72, 1.15}, {0, 1, 0.25}, exSide, front,
            {}, {}, true);
    b.Shell("Door glass rear-L", curved, 0.3, 2.3, "Glass 3.85", {2.85, 0.72, 1.15}, {0, 1, 0.25}, exSide, rear, {},
            {}, true);
    b.Shell("Pillar A-L", flat, 0.12, 2.0, "Steel 1.2", {1.35, 0.68, 1.15}, {0, 1, 0}, exSide, front, {}, {}, true);
    b.Shell("Pillar B-L", flat, 0.15, 2.4, "Steel 1.2", {2.4, 0.76, 1.0}, {0, 1, 0}, exSide, rear, {}, {}, true);
    b.Shell("Pillar C-L", flat, 0.2, 2.0, "Steel 1.0", {3.3, 0.7, 1.15}, {0, 1, 0}, exSide, rear, {}, {}, true);
    b.Shell("Quarter panel-L", curved, 0.55, 3.0, "Steel 0.8", {4.0, 0.78, 0.8}, {0, 1, 0}, exSide, trunk, {}, {},
            true);
    b.Shell("Trunk floor", flat, 0.95, 4.0, "Floor 0.8 damped", {4.1, 0, 0.35}, {0, 0, 1}, trunk, under,
            T{"Carpet", 0.9});
    b.Shell("Spare wheel well", flat, 0.35, 2.1, "Steel 0.8", {4.3, 0, 0.25}, {0, 0, 1}, trunk, under);
    // Tilted by about 17 degrees, so its drawn axes come from the cross product and not from the
    // rule for lying panels. The long side still runs across the car.
    b.Shell("Trunk lid", curved, 0.9, 3.8, "Steel 0.7", {4.2, 0, 1.05}, {0.3, 0, 1}, exRear, trunk);
    b.Shell("Rear panel", flat, 0.4, 3.2, "Steel 0.8", {4.55, 0, 0.6}, {1, 0, 0}, exRear, trunk);

    // Open areas between cavities (no panel).
    b.Opening(fwFront, front, 0.3, true);
    b.Opening(fwRear, rear, 0.25, true);
    b.Opening(front, rear, 1.1);
    // A panel or opening listed after this call would get no face.
    b.MakeFaces();
    AddFaceGeometry(model);

    // Seam welds and flanges.
    b.Line("Dash upper", "Dash lower-L", 0.55, true);
    b.Line("Dash lower-L", "Floor front-L", 0.45, true);
    b.Line("Dash upper", "Windscreen", 1.3);
    b.Line("Dash upper", "Tunnel", 0.25);
    b.Line("Windscreen", "Roof front", 1.2);
    b.Line("Windscreen", "Pillar A-L", 0.85, true);
    // Both parts lie on the centre line, so this seam is entered once, without the mirror flag.
    b.Line("Roof front", "Roof rear", 1.2);
    b.Line("Roof front", "Pillar A-L", 0.25, true);
    b.Line("Roof rear", "Pillar B-L", 0.2, true);
    b.Line("Roof rear", "Pillar C-L", 0.3, true);
    b.Line("Roof rear", "Backlight", 1.1);
    b.Line("Backlight", "Pillar C-L", 0.6, true);
    b.Line("Backlight", "Parcel shelf", 1.0);
    b.Line("Parcel shelf", "Rear seatback", 1.0);
    b.Line("Rear seatback", "Rear seat pan", 1.1);
    b.Line("Rear seat pan", "Floor rear-L", 0.5, true);
    b.Line("Floor rear-L", "Floor seat-L", 0.5, true);
    b.Line("Floor seat-L", "Floor front-L", 0.55, true);
    b.Line("Floor front-L", "Tunnel", 0.6, true);
    b.Line("Floor seat-L", "Tunnel", 0.7, true);
    b.Line("Floor front-L", "Sill-L", 0.6, true);
    b.Line("Floor seat-L", "Sill-L", 0.7, true);
    b.Line("Sill-L", "Pillar A-L", 0.15, true);
    b.Line("Sill-L", "Pillar B-L", 0.15, true);
    b.Line("Pillar C-L", "Quarter panel-L", 0.5, true);
    b.Line("Quarter panel-L", "Trunk floor", 0.9, true);
    b.Line("Trunk floor", "Spare wheel well", 1.9);
    b.Line("Trunk floor", "Rear panel", 1.2);
    b.Line("Rear panel", "Quarter panel-L", 0.35, true);
    b.Line("Wheelhouse front-L", "Dash lower-L", 0.35, true);
    b.Line("Undertray", "Wheelhouse front-L", 0.6, true);
    b.Line("Door front-L", "Door glass front-L", 0.85, true);
    b.Line("Door rear-L", "Door glass rear-L", 0.7, true);
    // Hinges and latches.
    b.Point("Door front-L", "Pillar A-L", true);
    b.Point("Door front-L", "Pillar B-L", true);
    b.Point("Door rear-L", "Pillar B-L", true);
    b.Point("Door rear-L", "Pillar C-L", true);
    b.Point("Hood", "Wheelhouse front-L", true);
    b.Point("Trunk lid", "Quarter panel-L", true);
    // The steering column's boot couples the engine bay to the cabin in a way no panel describes.
    auto* ud = new CModelUserDefinedJunction(QStringLiteral("UD-Steering column"));
    ud->GetSubsystemTable().Add(engine);
    ud->GetSubsystemTable().Add(front);
    model.GetJunctionSet(1)->AddJunction(ud);

    // Leaks: door seals, pass-throughs, body plugs.
    b.Leak(QStringLiteral("Door seal front-L"), ModelLeakKind::Slit, QStringLiteral("Door front-L"), front, exSide, 0.01,
           0.0005, 3.2, 0.0, true);
    b.Leak(QStringLiteral("Door seal rear-L"), ModelLeakKind::Slit, QStringLiteral("Door rear-L"), rear, exSide, 0.01,
           0.0005, 2.9, 0.0, true);
    // A round hole uses depth and radius only: 8 mm gives about 2.0e-4 m^2. It lies on the centre
    // panel and is not mirrored.
    b.Leak(QStringLiteral("Steering column pass-through"), ModelLeakKind::Circular, QStringLiteral("Dash upper"), engine,
           front, 0.002, 0.0, 0.0, 0.008);
    // A 10 mm by 20 mm opening, 3 mm deep. The mirrored one leads from the same engine bay to the
    // right footwell.
    b.Leak(QStringLiteral("Harness grommet-L"), ModelLeakKind::Rectangular, QStringLiteral("Dash lower-L"), engine,
           fwFront, 0.003, 0.01, 0.02, 0.0, true);
    b.Leak(QStringLiteral("Body plug-L"), ModelLeakKind::Circular, QStringLiteral("Floor seat-L"), front, under, 0.001,
           0.0, 0.0, 0.01, true);
}

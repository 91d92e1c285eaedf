// The analytical SEA model text of a generated model. The numbers are engineering estimates:
// flat-plate and room modal densities, mass-law transmission between cavities, radiation by
// a simple radiation-efficiency model, line junctions by wave transmission with an impedance
// mismatch factor and point junctions by point mobilities.

#include "ModelGenerator.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelLeak.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"

#include <QHash>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Computes statistical energy analysis data for a model's shells and cavities and writes it as one
// tab-separated text file. Helpers turn materials and cross sections into plate and fluid
// properties; the writer gives each subsystem a table index, fills modal density, wave number and
// damping per frequency band, then collects coupling from faces, leaks and junctions. The
// subsystem tables must be filled before any coupling is added, because reversing a coupling's
// direction uses the modal densities. Text is built in memory and reaches the disk in one step at
// the end.
constexpr double kPi = std::numbers::pi;

/// printf's "%g" without the C library's locale.
QString G(double v)
{
    char buf[64];
    // Six significant digits, so 1234567 becomes 1.23457e+06. to_chars writes no terminating zero,
    // hence the explicit length from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Zero m or D means that no plate data was found; the later steps test for this before they divide
// by either.
struct PlateProps {
    double m = 0.0;   ///< mass per area, kg/m^2
    double D = 0.0;   ///< bending stiffness, N m
    double eta = 0.0; ///< structural loss factor
};

// A material that is not an isotropic solid yields all zeros instead of an error. Otherwise D = E
// h^3 / (12 (1 - nu^2)): with E = 2.1e11, h = 0.001 and nu = 0.3 that is 210 / 10.92, about 19.2 N
// m.
PlateProps LayerProps(const CModelData& model, const QString& material, double h)
{
    PlateProps p;
    const auto* s = DynamicDowncast<CModelIsotropicSolid>(model.GetMaterial(material));
    if (!s)
        return p;
    const double nu = s->GetPoissonRatio();
    p.m = s->GetDensity() * h;
    p.D = s->GetYoungsModulus() * h * h * h / (12.0 * (1.0 - nu * nu));
    p.eta = s->GetLossFactor();
    return p;
}

// Handles uniform and composite plates; for another or a missing cross section m and D stay zero,
// and only the boundary loss remains in eta.
PlateProps ShellProps(const CModelData& model, const CModelShell& shell)
{
    PlateProps out;
    const CModelXSection* x = model.GetXSection(shell.GetXSection());
    if (const auto* u = DynamicDowncast<CModelUniformPlateXSection>(x)) {
        out = LayerProps(model, u->GetMaterial(), u->GetThickness());
    } else if (const auto* c = DynamicDowncast<CModelCompositPlateXSection>(x)) {
        // Layers bending about their own planes: a lower bound of the stack's stiffness.
        double etaD = 0.0;
        for (int i = 0; i < c->GetLayerCount(); ++i) {
            const PlateProps l = LayerProps(model, c->GetLayer(i)->GetMaterial(), c->GetLayer(i)->GetThickness());
            out.m += l.m;
            out.D += l.D;
            etaD += l.eta * l.D;
        }
        // Loss factors are averaged by stiffness: layers with D 10 and 30 and eta 0.01 and 0.05
        // give 1.6 / 40 = 0.04, and 0.043 after the boundary loss. A stack without stiffness gets
        // 0 here instead of a division by zero.
        out.eta = out.D > 0.0 ? etaD / out.D : 0.0;
    }
    out.eta += 0.003; // losses at the boundaries
    return out;
}

struct FluidProps {
    double rho = 1.21;
    double c = 343.0;
};

// Keeps the defaults of FluidProps when the cavity's material is not a fluid, so callers can
// divide by c without a check.
FluidProps CavityFluid(const CModelData& model, const CModelCavity& cav)
{
    FluidProps f;
    if (const auto* fl = DynamicDowncast<CModelFluid>(model.GetMaterial(cav.GetFluid()))) {
        f.rho = fl->GetDensity();
        f.c = fl->GetSpeedOfSound();
    }
    return f;
}

} // namespace

// Returns false if the model has no subsystem set or the file cannot be written; error may be null
// and is set only on failure.
bool ModelGenerator::WriteAseaText(const CModelData& model, const QString& path, const QString& versionStamp,
                                   const QString& date, QString* error)
{
    const CModelSubsystemSet* set = model.GetSubsystemSet();
    if (!set) {
        if (error)
            *error = QStringLiteral("the model has no subsystems");
        return false;
    }
    const std::vector<double> freqs = model.GetFreqList();
    const size_t nb = freqs.size();
    const CMElementList shells = set->GetShellsList();
    const CMElementList cavities = set->GetSubsystemsList(ModelSubsystemKind::Cavity);

    // Subsystem table: shells "-F" (single wave), then cavities "-".
    std::vector<QString> names;
    // Keys are the names without the table suffix. value() returns 0 for an unknown name, which is
    // also a real index, so names looked up below have to come from these two lists.
    QHash<QString, int> index; // model name -> table index
    for (CMElement* e : shells) {
        index.insert(e->GetName(), int(names.size()));
        names.push_back(e->GetName() + QStringLiteral("-F"));
    }
    for (CMElement* e : cavities) {
        index.insert(e->GetName(), int(names.size()));
        // The suffix is a single character here, and the open-area step below strips exactly one
        // to get back to the cavity's model name.
        names.push_back(e->GetName() + QStringLiteral("-"));
    }
    const size_t ns = names.size();
    // Tables are indexed [subsystem][band]. The zeros matter: a subsystem without usable data
    // keeps them, and the coupling code tests for them.
    std::vector<std::vector<double>> n(ns, std::vector<double>(nb)), k = n, dlf = n;
    std::vector<PlateProps> plate(ns);
    std::vector<double> mass(ns, 0.0);

    for (CMElement* e : shells) {
        const auto* s = static_cast<const CModelShell*>(e);
        const int i = index.value(s->GetName());
        plate[size_t(i)] = ShellProps(model, *s);
        const PlateProps& p = plate[size_t(i)];
        mass[size_t(i)] = s->GetMass();
        for (size_t b = 0; b < nb; ++b) {
            const double w = 2 * kPi * freqs[b];
            if (p.m > 0.0 && p.D > 0.0) {
                // Modes per rad/s, the same for every band; the cavities below use the same unit,
                // as the reciprocity ratio requires. With m = 7.85, D = 19.2 and 1 m^2 it is about
                // 0.051.
                n[size_t(i)][b] = s->GetArea() / (4 * kPi) * std::sqrt(p.m / p.D);
                k[size_t(i)][b] = std::pow(w * w * p.m / p.D, 0.25);
            }
            dlf[size_t(i)][b] = p.eta;
        }
    }
    for (CMElement* e : cavities) {
        const auto* c = static_cast<const CModelCavity*>(e);
        const int i = index.value(c->GetName());
        const FluidProps f = CavityFluid(model, *c);
        const double V = c->GetVolume();
        // Without a surface area the cavity is taken as a cube: V = 8 gives 6 * 4 = 24 m^2.
        const double S = c->GetSurfaceArea() > 0.0 ? c->GetSurfaceArea() : 6.0 * std::pow(V, 2.0 / 3.0);
        // Large spaces stand for the open air around the body: they absorb almost everything.
        const double alpha = V >= 2.0 ? 0.8 : 0.15;
        for (size_t b = 0; b < nb; ++b) {
            const double w = 2 * kPi * freqs[b];
            n[size_t(i)][b] = V * w * w / (2 * kPi * kPi * f.c * f.c * f.c);
            k[size_t(i)][b] = w / f.c;
            // Absorption as a loss factor, c S alpha / (4 w V) with w = 2 pi f. For c = 343, S =
            // 12, alpha = 0.8, V = 3 and 1000 Hz it is about 0.044.
            dlf[size_t(i)][b] = V > 0.0 ? f.c * S * alpha / (8 * kPi * freqs[b] * V) : 0.0;
        }
    }

    // CLFs from the earlier to the later subsystem of each pair, summed over every path.
    std::map<std::pair<int, int>, std::vector<double>> clf;
    auto add = [&](int from, int to, const std::vector<double>& eta) {
        // Stored from the earlier subsystem; the reverse direction follows by reciprocity.
        std::vector<double> v = eta;
        // Reciprocity is n1 * eta12 = n2 * eta21. A loss factor of 0.01 from index 3 (n = 0.2) to
        // index 1 (n = 0.05) is stored under {1, 3} as 0.01 * 0.2 / 0.05 = 0.04. The swap must
        // follow the conversion, which still needs the original direction.
        if (from > to) {
            for (size_t b = 0; b < nb; ++b)
                v[b] = n[size_t(to)][b] > 0.0 ? eta[b] * n[size_t(from)][b] / n[size_t(to)][b] : 0.0;
            std::swap(from, to);
        }
        auto& acc = clf[{from, to}];
        // Zero-fills a new pair's entry and does nothing for an existing one, so several paths add
        // up.
        acc.resize(nb, 0.0);
        for (size_t b = 0; b < nb; ++b)
            acc[b] += v[b];
    };

    std::map<std::pair<int, int>, std::vector<double>> openArea; // cavity pair -> sum of tau * S per band
    // A null tau means a fully open path, with transmission 1. Pairs are kept in the order given,
    // so {a, c} and {c, a} may both exist; add() merges them later.
    auto addOpen = [&](int a, int c, double area, const std::vector<double>* tau) {
        auto& acc = openArea[{a, c}];
        acc.resize(nb, 0.0);
        for (size_t b = 0; b < nb; ++b)
            acc[b] += area * (tau ? (*tau)[b] : 1.0);
    };

    for (const CModelFace* f : set->GetFacesList()) {
        const CModelCavity* cp = model.GetCavity(f->GetCavityPositive());
        const CModelCavity* cn = model.GetCavity(f->GetCavityNegative());
        // An opening, or a face whose shell is not found, leaves s null and takes the branch below
        // that counts the whole face area as open.
        const CModelShell* s = f->IsOpening() ? nullptr : model.GetShell(f->GetShell());
        if (s) {
            const int p = index.value(s->GetName());
            const PlateProps& pp = plate[size_t(p)];
            if (pp.m <= 0.0 || pp.D <= 0.0)
                continue;
            std::vector<double> tau(nb);
            for (const CModelCavity* cav : {cp, cn}) {
                if (!cav)
                    continue;
                const FluidProps fl = CavityFluid(model, *cav);
                // Critical frequency, where bending waves in the plate are as fast as sound in the
                // fluid: about 12 kHz for m = 7.85, D = 19.2 and c = 343.
                const double fc = fl.c * fl.c / (2 * kPi) * std::sqrt(pp.m / pp.D);
                std::vector<double> eta(nb);
                for (size_t b = 0; b < nb; ++b) {
                    const double fr = freqs[b], w = 2 * kPi * fr;
                    double sigma = fr < fc ? s->GetPerimeter() * fl.c / (kPi * kPi * s->GetArea() * fc) * std::sqrt(fr / fc)
                                           : 1.0 / std::sqrt(1.0 - fc / fr);
                    // Below fc the efficiency is capped at 1, from fc upwards at 3. The cap also
                    // catches fr == fc, where the formula divides by zero and gives infinity; at
                    // fr = 2 fc it is 1.41.
                    sigma = std::min(sigma, fr < fc ? 1.0 : 3.0);
                    eta[b] = fl.rho * fl.c * sigma / (w * pp.m);
                    // Field-incidence mass law for the non-resonant path between the cavities.
                    const double tl = 20.0 * std::log10(pp.m * fr) - 47.0;
                    // For pp.m = 7.85 at 1000 Hz tl is about 30.9 dB and tau about 0.0008. At low
                    // mass and frequency tl turns negative, and the cap keeps tau from exceeding
                    // 1. No fluid property enters, so both cavity passes write the same values.
                    tau[b] = std::min(1.0, std::pow(10.0, -tl / 10.0));
                }
                // Shells precede cavities in the table, so this direction is stored without
                // conversion.
                add(p, index.value(cav->GetName()), eta);
            }
            if (cp && cn)
                addOpen(index.value(cp->GetName()), index.value(cn->GetName()), s->GetArea(), &tau);
        } else if (cp && cn) {
            addOpen(index.value(cp->GetName()), index.value(cn->GetName()), f->GetArea(), nullptr);
        }
    }
    if (const CModelLeakSet* leaks = model.GetLeakSet()) {
        for (const CMElement* e : leaks->GetChildren()) {
            const auto* l = static_cast<const CModelLeak*>(e);
            // A leak counts only if both of its cavities exist in the model.
            if (model.GetCavity(l->GetCavity1()) && model.GetCavity(l->GetCavity2()))
                addOpen(index.value(l->GetCavity1()), index.value(l->GetCavity2()), l->GetOpenArea(), nullptr);
        }
    }
    for (const auto& [pair, tauS] : openArea) {
        const auto* cav = DynamicDowncast<CModelCavity>(model.GetSubsystem(names[size_t(pair.first)].chopped(1)));
        if (!cav || cav->GetVolume() <= 0.0)
            continue;
        const FluidProps fl = CavityFluid(model, *cav);
        std::vector<double> eta(nb);
        // Diffuse-field coupling c * sum(tau S) / (4 w V), using the volume and fluid of the
        // pair's first cavity because that is the emitting side; add() reverses it if that cavity
        // comes later in the table.
        for (size_t b = 0; b < nb; ++b)
            eta[b] = fl.c * tauS[b] / (8 * kPi * freqs[b] * cav->GetVolume());
        add(pair.first, pair.second, eta);
    }

    if (const CModelJunctionSet* js = model.GetJunctionSet()) {
        for (int ji = 0; ji < js->GetJunctionCount(); ++ji) {
            const CModelJunction* j = js->GetJunction(ji);
            const auto& subs = j->GetSubsystemTable().Names();
            const auto* line = DynamicDowncast<CModelLineJunction>(j);
            const bool point = DynamicDowncast<CModelPointJunction>(j) != nullptr;
            if (!line && !point)
                continue;
            // Visits each pair of a junction once, in one direction; the reverse follows from
            // reciprocity. Pairs in which either name is not a shell are skipped.
            for (size_t a = 0; a < subs.size(); ++a)
                for (size_t c = a + 1; c < subs.size(); ++c) {
                    const CModelShell* s1 = model.GetShell(subs[a]);
                    const CModelShell* s2 = model.GetShell(subs[c]);
                    if (!s1 || !s2)
                        continue;
                    const int i1 = index.value(s1->GetName()), i2 = index.value(s2->GetName());
                    const PlateProps &p1 = plate[size_t(i1)], &p2 = plate[size_t(i2)];
                    if (p1.m <= 0.0 || p1.D <= 0.0 || p2.m <= 0.0 || p2.D <= 0.0)
                        continue;
                    std::vector<double> eta(nb);
                    for (size_t b = 0; b < nb; ++b) {
                        const double w = 2 * kPi * freqs[b];
                        if (line) {
                            const double cB1 = std::sqrt(w) * std::pow(p1.D / p1.m, 0.25);
                            const double z1 = std::sqrt(p1.m) * std::pow(p1.D * p1.m, 0.25);
                            const double z2 = std::sqrt(p2.m) * std::pow(p2.D * p2.m, 0.25);
                            // Equal impedances give the maximum, 0.33; a ratio of 3 or 1/3 gives
                            // 0.33 * 12 / 16 = 0.2475. Swapping the plates therefore leaves tau
                            // unchanged.
                            const double tau = 0.33 * 4.0 * (z2 / z1) / ((1.0 + z2 / z1) * (1.0 + z2 / z1));
                            // The factor 2 turns the bending phase speed cB1 into the group speed
                            // that carries the energy.
                            eta[b] = 2.0 * cB1 * line->GetLength() * tau / (kPi * w * s1->GetArea());
                        } else {
                            const double y1 = 1.0 / (8.0 * std::sqrt(p1.D * p1.m));
                            const double y2 = 1.0 / (8.0 * std::sqrt(p2.D * p2.m));
                            // y1 and y2 are the point mobilities of infinite plates, and p1.m *
                            // area is the emitting plate's mass. The result falls as 1 / w.
                            eta[b] = y2 / (w * p1.m * s1->GetArea() * (y1 + y2) * (y1 + y2));
                        }
                    }
                    add(i1, i2, eta);
                }
        }
    }

    // --- the text -----------------------------------------------------------------------------
    QString t;
    t += QStringLiteral("#@%1 %2 [ASEA]\n# %3\n#\n").arg(date, versionStamp, path);
    t += QStringLiteral("\n#Shell\tName\tPhysical Properties\tArea [m2]\tThickness [m]\tPerimeter [m]\tMass [kg]\tTreatment Face +Z\tTreatment Face -Z\n");
    for (CMElement* e : shells) {
        const auto* s = static_cast<const CModelShell*>(e);
        const CModelXSection* x = model.GetXSection(s->GetXSection());
        // All six values go into one arg() call, so a percent sign in a name is not taken for a
        // placeholder.
        t += QStringLiteral("<Shell>\t%1\t%2\t%3\t%4\t%5\t%6\tNone\tNone\t\n")
                 .arg(s->GetName(), s->GetXSection(), G(s->GetArea()), G(x ? x->GetThickness() : 0.0),
                      G(s->GetPerimeter()), G(s->GetMass()));
    }
    t += QStringLiteral("\n#Cavity\tName\tFluid\tSurface Area [m2]\tVolume [m3]\n");
    for (CMElement* e : cavities) {
        const auto* c = static_cast<const CModelCavity*>(e);
        t += QStringLiteral("<Cavity>\t%1\t%2\t%3\t%4\t\n").arg(c->GetName(), c->GetFluid(), G(c->GetSurfaceArea()), G(c->GetVolume()));
    }
    auto bandHeader = [&](const QString& head) {
        QString h = head;
        for (double f : freqs)
            h += QStringLiteral("\t%1Hz").arg(G(f));
        return h + QLatin1Char('\n');
    };
    // Title and rows both leave an empty column after the subsystem name. The CLF table puts its
    // second subsystem there, so band values start in the same column in all of these tables.
    auto spectrumTable = [&](const QString& title, const QString& tag, const std::vector<std::vector<double>>& v) {
        t += bandHeader(QStringLiteral("\n#%1\tSubsystem\t").arg(title));
        for (size_t i = 0; i < ns; ++i) {
            t += QStringLiteral("%1\t%2\t").arg(tag, names[i]);
            for (size_t b = 0; b < nb; ++b)
                t += QLatin1Char('\t') + G(v[i][b]);
            t += QLatin1Char('\n');
        }
    };
    spectrumTable(QStringLiteral("Modal Density"), QStringLiteral("<Modal Density>"), n);
    spectrumTable(QStringLiteral("Wave Number"), QStringLiteral("<Wave Number>"), k);
    t += bandHeader(QStringLiteral("\n#Intrinsic DLF\tSubsystem\t"));
    for (size_t i = 0; i < ns; ++i) {
        t += QStringLiteral("<Intrinsic DLF>\t%1\t").arg(names[i]);
        for (size_t b = 0; b < nb; ++b)
            t += QLatin1Char('\t') + G(dlf[i][b]);
        t += QLatin1Char('\n');
    }
    t += bandHeader(QStringLiteral("\n#CLF\tSubsystem1\tSubsystem2"));
    // Each coupled pair is written in the stored direction only, sorted by table index.
    for (const auto& [pair, eta] : clf) {
        t += QStringLiteral("<CLF>\t%1\t%2").arg(names[size_t(pair.first)], names[size_t(pair.second)]);
        for (size_t b = 0; b < nb; ++b)
            t += QLatin1Char('\t') + G(eta[b]);
        t += QLatin1Char('\n');
    }
    // Converted once, after all text is assembled; the file is opened without text mode, so the
    // line ends reach it unchanged.
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    QSaveFile file(path);
    const QByteArray bytes = t.toUtf8();
    // QSaveFile writes to a temporary and replaces the target only in commit(), so a failed or
    // short write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: cannot write the file (%2)").arg(path, file.errorString());
        return false;
    }
    return true;
}

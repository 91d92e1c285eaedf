/*
 * Turns a model into a flat list of keyword records and back, so that both file forms share one
 * set of rules. On the way out, ToRecords() runs the writers, a RecordOut appending its record as
 * it is destroyed, and the list goes to a formatter. On the way in, ReadBuffer() picks the parser
 * by the first character and Builder makes objects from the records, with RecordIn checking the
 * fields. Owners must come before their layers and parts, but references by name are checked only
 * after the last record. Errors travel as CModelFile::Error and become text in ReadBuffer().
 */
#include "modeldb/CModelFile.h"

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

#include "archive/CAtomicFile.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>

using Record = CModelFile::Record;
using Field = CModelFile::Field;

QString CModelFile::Number(double v)
{
    // Without a format argument std::to_chars gives the shortest text that reads back as the same
    // double, whatever the locale: 0.1 becomes "0.1", not a long tail of digits. That text needs
    // at most 24 characters, so the buffer can't run out. No terminator is written, hence the
    // length taken from res.ptr.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

namespace {

/// Densest a material may be, kg/m3: four times osmium, the densest element, so that the
/// equivalent density of a plate with mass added stays within.
constexpr double kMaxDensity = 1e5;
/// Thickest a plate, layer or trim layer may be, m: beyond any wall or panel a model holds.
constexpr double kMaxThickness = 10.0;

// --- writing records ----------------------------------------------------------------------------

class RecordOut {
public:
    // Collects one record through chained calls and appends it to the list only in the destructor.
    // An unnamed RecordOut therefore appends at the end of its statement, a named one at the end
    // of its scope. Writers that emit an owner and its layers rely on this: the owner's statement
    // must be over before the first layer's begins.
    RecordOut(std::vector<Record>& out, const char* keyword)
        : m_out(out)
    {
        m_rec.keyword = QString::fromLatin1(keyword);
    }
    RecordOut(std::vector<Record>& out, const char* keyword, const QString& name)
        : RecordOut(out, keyword)
    {
        m_rec.name = name;
        m_rec.hasName = true;
    }
    ~RecordOut() { m_out.push_back(std::move(m_rec)); }

    RecordOut& Str(const char* key, const QString& v)
    {
        // Marks the text as quoted, which keeps names and numbers apart: RecordIn::Num() refuses a
        // quoted field, so a material named "12" can't pass for a number.
        Field f;
        f.text = v;
        f.quoted = true;
        Add(key, std::move(f));
        return *this;
    }
    RecordOut& Num(const char* key, double v)
    {
        Field f;
        f.text = CModelFile::Number(v);
        Add(key, std::move(f));
        return *this;
    }
    RecordOut& Int(const char* key, int v)
    {
        Field f;
        f.text = QString::number(v);
        Add(key, std::move(f));
        return *this;
    }
    RecordOut& Nums(const char* key, const double* v, size_t n)
    {
        Field f;
        // The list flag is set even for no items or one, so an empty array is still written as a
        // field and found again by a reader that requires it.
        f.isList = true;
        for (size_t i = 0; i < n; ++i)
            f.items << CModelFile::Number(v[i]);
        Add(key, std::move(f));
        return *this;
    }
    RecordOut& Strs(const char* key, const QStringList& v)
    {
        Field f;
        f.isList = true;
        f.quoted = true;
        f.items = v;
        Add(key, std::move(f));
        return *this;
    }
    RecordOut& Settings(int s1, float s2, int s3)
    {
        // Widening the float to double is exact, and narrowing on reading gives the same float
        // back. The text may look longer than expected: 0.1f is written as 0.10000000149011612.
        const double v[3] = {double(s1), double(s2), double(s3)};
        return Nums("settings", v, 3);
    }

private:
    void Add(const char* key, Field f) { m_rec.fields.emplace_back(QString::fromLatin1(key), std::move(f)); }
    std::vector<Record>& m_out;
    Record m_rec;
};

// --- reading records ----------------------------------------------------------------------------

class RecordIn {
public:
    // Reads one record field by field and notes which fields were asked for, so that Done() can
    // refuse the rest. It keeps a reference to the record and hands out pointers into it, so the
    // record must outlive it. The place text is built first because Fail() needs it, even from
    // this constructor.
    RecordIn(const Record& rec, const QString& path, bool xml)
        : m_rec(rec), m_used(rec.fields.size(), false)
    {
        if (xml)
            m_where = QStringLiteral("%1:%2: element <%3>").arg(path).arg(rec.line).arg(rec.element);
        else
            m_where = QStringLiteral("%1:%2: %3").arg(path).arg(rec.line).arg(rec.keyword);
        // Names are cut to 80 characters in messages, here and below, so that a damaged file can't
        // produce an endless error text.
        if (rec.hasName)
            m_where += QStringLiteral(" \"%1\"").arg(rec.name.left(80));
        // Use() stops at the first field with a matching key, so a second one would never be
        // marked as read and Done() would call it unknown. Checking here names the real mistake.
        for (size_t i = 0; i < rec.fields.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (rec.fields[i].first == rec.fields[j].first)
                    Fail(QStringLiteral("field \"%1\" is given twice").arg(rec.fields[i].first));
    }

    const QString& Where() const { return m_where; }
    [[noreturn]] void Fail(const QString& what) const { throw CModelFile::Error(m_where + QStringLiteral(": ") + what); }

    /// The leading name; it must be present and not empty.
    QString Name() const
    {
        if (!m_rec.hasName || m_rec.name.isEmpty())
            Fail(QStringLiteral("missing name"));
        return m_rec.name;
    }

    // Only looks; it doesn't mark the field as read. A caller that finds a field this way must
    // still read it, or Done() refuses the record.
    bool Has(const char* key) const { return Find(key) != nullptr; }

    QString Str(const char* key, bool required, const QString& def = QString())
    {
        // The default stands in for an absent field only. A field given as "" comes back empty,
        // which callers use for "none": fluid "" is not the same as leaving fluid out.
        const Field* f = Use(key, required);
        if (!f)
            return def;
        if (f->isList)
            Fail(QStringLiteral("field \"%1\" must be a single text").arg(QLatin1String(key)));
        return f->text;
    }
    double Num(const char* key, bool required, double def = 0.0)
    {
        const Field* f = Use(key, required);
        if (!f)
            return def;
        // Quoted text is refused even if it spells a number, so a name put in the wrong field is
        // noticed at once.
        if (f->isList || f->quoted)
            Fail(QStringLiteral("field \"%1\" must be a number").arg(QLatin1String(key)));
        return ParseNumber(key, f->text);
    }
    int Int(const char* key, bool required, int def = 0)
    {
        const double v = Num(key, required, def);
        // The number is parsed as a double, so 2.0 and 1e3 are accepted as 2 and 1000, while 2.5
        // is refused. The limit of 1e9 lies below the largest 32-bit int, 2147483647, which keeps
        // the cast below in range.
        if (v != std::floor(v) || std::fabs(v) > 1e9)
            Fail(QStringLiteral("field \"%1\" must be a whole number, not %2").arg(QLatin1String(key), CModelFile::Number(v)));
        return int(v);
    }
    double Positive(const char* key, bool required = true, double def = 0.0)
    {
        const double v = Num(key, required, def);
        // Only a value that is really in the file must be above 0. An optional field that is
        // absent returns its default, which may be 0; an absent required one has already failed in
        // Num().
        if (Has(key) && !(v > 0.0))
            Fail(QStringLiteral("%1 must be above 0, not %2").arg(QLatin1String(key), CModelFile::Number(v)));
        return v;
    }
    /// Above 0 and at most `max`.
    double Positive(const char* key, double max)
    {
        // A double as second argument selects this overload, while a bool selects the one above,
        // where it means "required". Write the limit as a double: an int converts equally well to
        // both and the call would be ambiguous.
        const double v = Positive(key);
        if (v > max)
            Fail(QStringLiteral("%1 must be at most %2, not %3").arg(QLatin1String(key), CModelFile::Number(max), CModelFile::Number(v)));
        return v;
    }
    double NonNegative(const char* key, bool required = false, double def = 0.0)
    {
        const double v = Num(key, required, def);
        if (v < 0.0)
            Fail(QStringLiteral("%1 must not be negative (%2)").arg(QLatin1String(key), CModelFile::Number(v)));
        return v;
    }
    double Range(const char* key, double lo, double hi, bool required, double def)
    {
        const double v = Num(key, required, def);
        // Both ends are allowed, and the default is tested as well, so an optional field needs a
        // default within its own limits.
        if (v < lo || v > hi)
            Fail(QStringLiteral("%1 must lie between %2 and %3, not %4")
                     .arg(QLatin1String(key), CModelFile::Number(lo), CModelFile::Number(hi), CModelFile::Number(v)));
        return v;
    }
    std::vector<double> Nums(const char* key, bool required, int expected = -1)
    {
        std::vector<double> out;
        const Field* f = Use(key, required);
        if (!f)
            return out;
        if (f->quoted)
            Fail(QStringLiteral("field \"%1\" must be a list of numbers").arg(QLatin1String(key)));
        // A single bare number counts as a list of one. With expected at 3, "5" therefore fails on
        // the count, with "needs 3 numbers, not 1", and not on its form.
        const QStringList items = f->isList ? f->items : QStringList{f->text};
        if (expected >= 0 && items.size() != expected)
            Fail(QStringLiteral("field \"%1\" needs %2 numbers, not %3").arg(QLatin1String(key)).arg(expected).arg(items.size()));
        out.reserve(size_t(items.size()));
        for (const QString& s : items)
            out.push_back(ParseNumber(key, s));
        return out;
    }
    QStringList Strs(const char* key, bool required)
    {
        const Field* f = Use(key, required);
        if (!f)
            return {};
        // An empty list has no item that could carry quotes, so it passes here; Junction() then
        // refuses it for having fewer than two names.
        if (!f->quoted && !f->items.isEmpty())
            Fail(QStringLiteral("field \"%1\" must be a list of quoted names").arg(QLatin1String(key)));
        return f->isList ? f->items : QStringList{f->text};
    }
    void Settings(int& s1, float& s2, int& s3)
    {
        // These are the values of a record without settings: 0, 1 and 0. They are set before the
        // test so that the outputs are defined on the early return.
        s1 = 0;
        s2 = 1.0f;
        s3 = 0;
        if (!Has("settings"))
            return;
        const std::vector<double> v = Nums("settings", true, 3);
        // The outer two become ints and need the same limit as in Int(). The middle one becomes a
        // float, whose largest value is about 3.4e38, so 1e30 keeps the conversion finite.
        if (v[0] != std::floor(v[0]) || v[2] != std::floor(v[2]) || std::fabs(v[0]) > 1e9 || std::fabs(v[2]) > 1e9
            || std::fabs(v[1]) > 1e30)
            Fail(QStringLiteral("settings must be a whole number, a number and a whole number"));
        s1 = int(v[0]);
        s2 = float(v[1]);
        s3 = int(v[2]);
    }
    /// Every field must have been read: an unknown one is a mistake in the file.
    void Done() const
    {
        // Also catches a known field in the wrong kind of record. A circular leak with a width is
        // refused here, because Leak() reads only the radius for that kind.
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i])
                Fail(QStringLiteral("unknown field \"%1\"").arg(m_rec.fields[i].first.left(40)));
    }

private:
    const Field* Find(const char* key) const
    {
        for (const auto& [k, f] : m_rec.fields)
            if (k == QLatin1String(key))
                return &f;
        return nullptr;
    }
    const Field* Use(const char* key, bool required)
    {
        // A linear search is enough for the handful of fields in a record, and it keeps the index
        // at hand for m_used, which runs parallel to the fields.
        for (size_t i = 0; i < m_rec.fields.size(); ++i) {
            if (m_rec.fields[i].first == QLatin1String(key)) {
                m_used[i] = true;
                return &m_rec.fields[i].second;
            }
        }
        if (required)
            Fail(QStringLiteral("missing field \"%1\"").arg(QLatin1String(key)));
        return nullptr;
    }
    double ParseNumber(const char* key, const QString& text) const
    {
        // Unlike QString's conversion, std::from_chars depends on no locale and reports where it
        // stopped, so that trailing text can be noticed.
        const QByteArray b = text.toLatin1();
        double v = 0.0;
        const char* first = b.constData();
        const char* last = first + b.size();
        // std::from_chars takes a leading minus but no plus, so the plus is stepped over: "+3.5"
        // reads as 3.5.
        if (first != last && *first == '+')
            ++first;
        const auto res = std::from_chars(first, last, v);
        // res.ptr short of the end refuses "12mm", the error code refuses 1e999 as out of range,
        // and isfinite() refuses "inf" and "nan", which std::from_chars accepts. Later range
        // checks may therefore rely on finite values.
        if (b.isEmpty() || res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
            Fail(QStringLiteral("field \"%1\": \"%2\" is not a number").arg(QLatin1String(key), text.left(40)));
        return v;
    }

    const Record& m_rec;
    std::vector<bool> m_used;
    QString m_where;
};

// --- the model to records -------------------------------------------------------------------------

void WriteMaterials(const CModelData& model, std::vector<Record>& out)
{
    const CModelMaterialSet* set = model.GetMaterialSet();
    // A model without this set gets no records for it. The other writers do the same, and the sets
    // are read here without being created.
    if (!set)
        return;
    for (const CMElement* e : set->GetChildren()) {
        if (const auto* m = DynamicDowncast<CModelFluid>(e)) {
            RecordOut(out, "FLUID", m->GetName()).Num("density", m->GetDensity()).Num("c", m->GetSpeedOfSound());
        } else if (const auto* m = DynamicDowncast<CModelIsotropicSolid>(e)) {
            // Poisson's ratio isn't written for a solid, since E and G determine it; Material()
            // checks the value that results on reading. A foam has its own ratio and writes it as
            // nu.
            RecordOut(out, "SOLID", m->GetName())
                .Num("density", m->GetDensity())
                .Num("E", m->GetYoungsModulus())
                .Num("G", m->GetShearModulus())
                .Num("eta", m->GetLossFactor())
                .Num("etamass", m->GetLossFactorMass());
        } else if (const auto* m = DynamicDowncast<CModelFoam>(e)) {
            RecordOut(out, "FOAM", m->GetName())
                .Num("density", m->GetDensity())
                .Num("E", m->GetYoungsModulus())
                .Num("G", m->GetShearModulus())
                .Num("nu", m->GetPoissonRatio())
                .Num("sigma", m->GetFlowResistivity())
                .Num("porosity", m->GetPorosity())
                .Num("tortuosity", m->GetTortuosity())
                .Num("tcl", m->GetThermalLength())
                .Num("vcl", m->GetViscousLength())
                .Num("eta", m->GetLossFactor());
        } else if (const auto* m = DynamicDowncast<CModelFiber>(e)) {
            RecordOut(out, "FIBER", m->GetName())
                .Num("density", m->GetDensity())
                .Num("sigma", m->GetFlowResistivity())
                .Num("porosity", m->GetPorosity())
                .Num("tortuosity", m->GetTortuosity())
                .Num("tcl", m->GetThermalLength())
                .Num("vcl", m->GetViscousLength())
                .Num("eta", m->GetLossFactor());
        } else if (const auto* m = DynamicDowncast<CModelMaterial>(e)) {
            // This must stay the last branch. The cast to the base class also succeeds for fluids,
            // solids, foams and fibers, so placed earlier it would reduce them to name and
            // density.
            RecordOut(out, "MATERIAL", m->GetName()).Num("density", m->GetDensity());
        }
    }
}

void WriteXSections(const CModelData& model, std::vector<Record>& out)
{
    const CModelXSectionSet* set = model.GetXSectionSet();
    if (!set)
        return;
    int s1, s3;
    float s2;
    for (const CMElement* e : set->GetChildren()) {
        if (const auto* x = DynamicDowncast<CModelUniformPlateXSection>(e)) {
            x->GetSettings(s1, s2, s3);
            RecordOut(out, "UNIFORM", x->GetName())
                .Str("material", x->GetMaterial())
                .Num("thickness", x->GetThickness())
                .Settings(s1, s2, s3);
        } else if (const auto* x = DynamicDowncast<CModelCompositPlateXSection>(e)) {
            x->GetSettings(s1, s2, s3);
            // The composite's record ends with this statement and so stands before its layers.
            // Layer() looks the owner up by name and refuses a layer whose composite hasn't been
            // read yet.
            RecordOut(out, "COMPOSITE", x->GetName()).Settings(s1, s2, s3);
            for (int i = 0; i < x->GetLayerCount(); ++i) {
                const CModelLayer* l = x->GetLayer(i);
                // A layer carries its owner's name, not one of its own. Layers are added in the
                // order they are read, so the order of this loop is the order of the stack after a
                // round trip.
                RecordOut(out, "LAYER", x->GetName())
                    .Str("material", l->GetMaterial())
                    .Num("thickness", l->GetThickness())
                    .Num("second", l->GetSecondValue())
                    .Int("code", l->GetLayerCode());
            }
        }
    }
}

void WriteFunctions(const CModelData& model, std::vector<Record>& out)
{
    const CModelFunctionSet* set = model.GetFunctionSet();
    if (!set)
        return;
    for (const CMElement* e : set->GetChildren()) {
        const auto* f = DynamicDowncast<CModelFunction>(e);
        if (!f)
            continue;
        // A spectrum is also a function here, differing in the file by its keyword and its kind.
        // The second cast decides which keyword to use, so that Function() builds the same class
        // again.
        const auto* s = DynamicDowncast<CModelSpectrum>(e);
        // A named record is appended when the loop body ends, so its fields can be added over
        // several statements, some of them conditional.
        RecordOut r(out, s ? "SPECTRUM" : "FUNCTION", f->GetName());
        if (s)
            r.Int("kind", s->GetKind());
        r.Nums("freqs", f->GetFreqs().data(), f->GetFreqs().size());
        r.Nums("values", f->GetValues().data(), f->GetValues().size());
    }
}

void WriteTreatments(const CModelData& model, std::vector<Record>& out)
{
    const CNoiseControlTreatmentSet* set = model.GetNoiseControlTreatmentSet();
    if (!set)
        return;
    // The set itself is a record so that an empty set survives a round trip.
    RecordOut(out, "TREATMENTS");
    int s1, s3;
    float s2;
    for (const CMElement* e : set->GetChildren()) {
        const auto* t = DynamicDowncast<CNoiseControlTreatment>(e);
        if (!t)
            continue;
        t->GetSettings(s1, s2, s3);
        if (const auto* l = DynamicDowncast<CLayeredNoiseControlTreatment>(e)) {
            // The owner goes out before its TRIMLAYER records for the same reason as a composite
            // before its layers: TrimLayer() and Part() look up the treatment by name while
            // reading.
            RecordOut(out, "LAYERED", l->GetName()).Str("fluid", l->GetFluid()).Settings(s1, s2, s3);
            for (int i = 0; i < l->GetLayerCount(); ++i) {
                const CTrimLayer* tl = l->GetLayer(i);
                RecordOut(out, "TRIMLAYER", l->GetName())
                    .Num("thickness", tl->GetThickness())
                    .Str("material", tl->GetMaterial())
                    .Str("fluid", tl->GetFluid())
                    .Num("eta", tl->GetLossFactor())
                    .Int("code", tl->GetLayerCode());
            }
        } else if (const auto* u = DynamicDowncast<CUserDefinedNoiseControlTreatment>(e)) {
            // References that aren't used are written as empty texts. NeedFunction() skips an
            // empty name, so they come back as "none".
            RecordOut(out, "USERDEFINED", u->GetName())
                .Str("absorption", u->GetAbsorptionCoeff())
                .Str("ilres", u->GetILResonant())
                .Str("ilnonres", u->GetILNonresonant())
                .Num("areadensity", u->GetAreaDensity())
                .Settings(s1, s2, s3);
        } else if (const auto* m = DynamicDowncast<CMultipleNoiseControlTreatment>(e)) {
            RecordOut(out, "MULTIPLE", m->GetName()).Str("cavity", m->GetCavity()).Settings(s1, s2, s3);
            for (int i = 0; i < m->GetTreatmentCount(); ++i) {
                const CTreatment* p = m->GetTreatment(i);
                RecordOut(out, "PART", m->GetName())
                    .Num("ratio", p->GetRatio())
                    .Str("ref", p->GetTrimRef())
                    .Int("code", p->GetPartCode());
            }
        }
    }
}

void WriteSubsystems(const CModelData& model, std::vector<Record>& out)
{
    const CModelSubsystemSet* set = model.GetSubsystemSet();
    if (!set)
        return;
    double c[3], n[3];
    for (const CMElement* e : set->GetChildren()) {
        // The set's children include faces too. This loop passes over them, and they are written
        // below from the set's list of faces, after the shells and cavities.
        if (const auto* s = DynamicDowncast<CModelShell>(e)) {
            s->GetCenter(c[0], c[1], c[2]);
            s->GetNormal(n[0], n[1], n[2]);
            RecordOut r(out, "SHELL", s->GetName());
            r.Int("kind", s->GetSubsystemType())
                .Num("area", s->GetArea())
                .Num("perimeter", s->GetPerimeter())
                .Str("xsection", s->GetXSection())
                .Int("waves", s->GetWaveTypes())
                .Nums("center", c, 3)
                .Nums("normal", n, 3);
            // An unset mass is left out and not written as a number, because Shell() calls
            // SetMass() as soon as the field is present. Writing it anyway would turn an unset
            // mass into a given one.
            if (s->IsMassSet())
                r.Num("mass", s->GetMass());
        } else if (const auto* cav = DynamicDowncast<CModelCavity>(e)) {
            cav->GetCenter(c[0], c[1], c[2]);
            RecordOut r(out, "CAVITY", cav->GetName());
            r.Num("volume", cav->GetVolume());
            if (cav->GetSurfaceArea() > 0.0) // an unknown surface is left out
                r.Num("surface", cav->GetSurfaceArea());
            r.Str("fluid", cav->GetFluid()).Nums("center", c, 3);
        }
    }
    for (const CModelFace* f : set->GetFacesList()) {
        // The number stands in the place of the name and identifies the face in the file. Facets
        // refer to it, and Face() makes the object's name from it again, so 12 becomes "Face 12".
        RecordOut r(out, "FACE", QString::number(f->GetNumber()));
        if (!f->GetShell().isEmpty())
            r.Str("shell", f->GetShell());
        r.Str("pos", f->GetCavityPositive()).Str("neg", f->GetCavityNegative());
        // The area as stored: 0 means "the shell's area" and must stay 0.
        const double storedArea = f->IsOpening() ? f->GetArea() : 0.0;
        if (f->IsOpening() || storedArea > 0.0)
            r.Num("area", storedArea);
        r.Str("trimpos", f->GetTrimPositive())
            .Num("coverpos", f->GetCoveragePositive())
            .Str("trimneg", f->GetTrimNegative())
            .Num("coverneg", f->GetCoverageNegative());
    }
}

void WriteJunctions(const CModelData& model, std::vector<Record>& out)
{
    const CModelJunctionSet* set = model.GetJunctionSet();
    if (!set)
        return;
    for (int i = 0; i < set->GetJunctionCount(); ++i) {
        const CModelJunction* j = set->GetJunction(i);
        if (!j)
            continue;
        // The names keep the order of the junction's table, and Junction() adds them in file
        // order, so the order survives a round trip.
        QStringList subs;
        for (const QString& s : j->GetSubsystemTable().Names())
            subs << s;
        // The tests go from specific kinds to the rest: whatever is neither a line, an area nor a
        // user-defined junction is written as a point junction. A new junction class needs its own
        // branch here and in Builder::Junction().
        if (const auto* l = DynamicDowncast<CModelLineJunction>(j))
            RecordOut(out, "LINEJUNCTION", j->GetName()).Num("length", l->GetLength()).Strs("subsystems", subs);
        else if (const auto* a = DynamicDowncast<CModelAreaJunction>(j))
            RecordOut(out, "AREAJUNCTION", j->GetName()).Num("area", a->GetArea()).Strs("subsystems", subs);
        else if (DynamicDowncast<CModelUserDefinedJunction>(j))
            RecordOut(out, "UDJUNCTION", j->GetName()).Strs("subsystems", subs);
        else
            RecordOut(out, "POINTJUNCTION", j->GetName()).Strs("subsystems", subs);
    }
}

void WriteLeaks(const CModelData& model, std::vector<Record>& out)
{
    const CModelLeakSet* set = model.GetLeakSet();
    if (!set)
        return;
    for (const CMElement* e : set->GetChildren()) {
        const auto* l = DynamicDowncast<CModelLeak>(e);
        if (!l)
            continue;
        RecordOut r(out, "LEAK", l->GetName());
        r.Int("kind", l->GetKind()).Str("shell", l->GetShell()).Str("cavity1", l->GetCavity1()).Str("cavity2", l->GetCavity2());
        r.Num("depth", l->GetDepth());
        // Only the sizes that belong to the kind are written. Leak() reads just those, and Done()
        // refuses a record with others left over, so writing all three would make a file that
        // can't be read back.
        if (l->GetKind() == ModelLeakKind::Circular)
            r.Num("radius", l->GetRadius());
        else
            r.Num("width", l->GetWidth()).Num("length", l->GetLength());
    }
}

void WriteGeometry(const CModelData& model, std::vector<Record>& out)
{
    const CModelGeometry* g = model.GetGeometry();
    if (!g)
        return;
    for (const CModelGeometry::Vertex& v : g->GetVertices()) {
        // The coordinates are members of their own in Vertex, so they are gathered into an array
        // for Nums(), which wants them next to each other.
        const double at[3] = {v.x, v.y, v.z};
        RecordOut(out, "VERTEX", QString::number(v.number)).Nums("at", at, 3);
    }
    for (const CModelGeometry::Facet& f : g->GetFacets()) {
        // Vertex numbers go through the list of doubles, which holds an int exactly. The text may
        // use an exponent where that is shorter: 100000 is written as 1e+05, and Facet() reads it
        // back as 100000.
        const std::vector<double> ids(f.vertices.begin(), f.vertices.end());
        RecordOut(out, "FACET", QString::number(f.number)).Int("face", f.face).Nums("vertices", ids.data(), ids.size());
    }
}

// --- records to the model -------------------------------------------------------------------------

/// Builds a model and remembers where each object came from, for the reference checks.
class Builder {
public:
    // Serves for one Run(), since the names, numbers and places it gathers are never cleared. It
    // fills the caller's model directly, so after a failed read the model may hold whatever came
    // before the mistake.
    Builder(const QString& path, bool xml, CModelData& model)
        : m_path(path), m_xml(xml), m_model(model)
    {
    }

    void Run(const std::vector<Record>& records)
    {
        if (records.empty())
            throw CModelFile::Error(QStringLiteral("%1: the file is empty").arg(m_path));
        bool seenEnd = false;
        for (size_t i = 0; i < records.size(); ++i) {
            // Built before the checks on order, so that their messages can name the record's
            // place. This also refuses a field given twice, whatever the keyword.
            RecordIn in(records[i], m_path, m_xml);
            const QString& kw = records[i].keyword;
            if (i == 0 && kw != QLatin1String("SEAMODEL"))
                in.Fail(QStringLiteral("a model file starts with SEAMODEL"));
            if (seenEnd)
                in.Fail(QStringLiteral("record after END"));
            // END isn't dispatched, but Done() still runs, so an END with fields is refused. From
            // here on another record of any kind fails, a second END included.
            if (kw == QLatin1String("END")) {
                in.Done();
                seenEnd = true;
                continue;
            }
            Dispatch(kw, in, i == 0);
            in.Done();
        }
        // A file cut off between two records would otherwise look complete, only smaller. The END
        // record is what tells the two apart, and the last line read is named to show where the
        // file stops.
        if (!seenEnd)
            throw CModelFile::Error(QStringLiteral("%1:%2: the file ends without an END record (it is incomplete)")
                                        .arg(m_path)
                                        .arg(records.back().line));
        if (!m_seenBands)
            throw CModelFile::Error(QStringLiteral("%1: no BANDS record").arg(m_path));
        // Must come last: records may refer to objects that stand further down, so a missing name
        // is only certain once everything has been read.
        CheckReferences();
    }

private:
    void Dispatch(const QString& kw, RecordIn& in, bool first)
    {
        if (kw == QLatin1String("SEAMODEL"))
            return Header(in, first);
        if (kw == QLatin1String("BANDS"))
            return Bands(in);
        if (kw == QLatin1String("FLUID") || kw == QLatin1String("SOLID") || kw == QLatin1String("FOAM")
            || kw == QLatin1String("FIBER") || kw == QLatin1String("MATERIAL"))
            return Material(kw, in);
        if (kw == QLatin1String("UNIFORM") || kw == QLatin1String("COMPOSITE"))
            return XSection(kw, in);
        if (kw == QLatin1String("LAYER"))
            return Layer(in);
        if (kw == QLatin1String("SPECTRUM") || kw == QLatin1String("FUNCTION"))
            return Function(kw, in);
        if (kw == QLatin1String("TREATMENTS")) {
            // Asking with 1 creates the set even if no treatment follows, which is the purpose of
            // the TREATMENTS record. The record isn't required, since Treatment() asks in the same
            // way.
            m_model.GetNoiseControlTreatmentSet(1);
            return;
        }
        if (kw == QLatin1String("LAYERED") || kw == QLatin1String("USERDEFINED") || kw == QLatin1String("MULTIPLE"))
            return Treatment(kw, in);
        if (kw == QLatin1String("TRIMLAYER"))
            return TrimLayer(in);
        if (kw == QLatin1String("PART"))
            return Part(in);
        if (kw == QLatin1String("SHELL"))
            return Shell(in);
        if (kw == QLatin1String("CAVITY"))
            return Cavity(in);
        if (kw == QLatin1String("FACE"))
            return Face(in);
        // Takes anything that ends in JUNCTION; Junction() itself tells the four kinds apart and
        // refuses other words with the message used below.
        if (kw.endsWith(QLatin1String("JUNCTION")))
            return Junction(kw, in);
        if (kw == QLatin1String("LEAK"))
            return Leak(in);
        if (kw == QLatin1String("VERTEX"))
            return Vertex(in);
        if (kw == QLatin1String("FACET"))
            return Facet(in);
        in.Fail(QStringLiteral("unknown record"));
    }

    void Header(RecordIn& in, bool first)
    {
        // Run() has already made sure that the first record is SEAMODEL, so this catches a later
        // one, as when two files were joined.
        if (!first)
            in.Fail(QStringLiteral("SEAMODEL may only stand first"));
        const int format = in.Int("format", true);
        if (format < 1)
            in.Fail(QStringLiteral("format %1 is not a model file format").arg(format));
        // A file from a newer program is refused before anything else is read, since its records
        // could mean something this reader doesn't know. Older formats from 1 on are accepted.
        if (format > CModelFile::kFormat)
            in.Fail(QStringLiteral("format %1 is newer than this program reads (%2)").arg(format).arg(CModelFile::kFormat));
        // The result is dropped on purpose. Reading the field marks it as used; without this line
        // Done() would call "version" an unknown field in files that ToRecords() wrote with a
        // stamp.
        in.Str("version", false);
        m_model.SetXmlVersion(in.Str("xmlversion", false));
    }

    void Bands(RecordIn& in)
    {
        if (m_seenBands)
            in.Fail(QStringLiteral("a second BANDS record"));
        m_seenBands = true;
        const int domain = in.Int("domain", true);
        const double first = in.Positive("first");
        const double last = in.Positive("last");
        if (domain != COctaveManager::kThirdOctave && domain != COctaveManager::kOctave)
            in.Fail(QStringLiteral("domain must be 0 (third octaves) or 1 (octaves), not %1").arg(domain));
        // Equal limits are allowed and can give a single band. Whether any band really falls
        // between them is known only after SetFreqInfo(), which is why the count is tested below.
        if (last < first)
            in.Fail(QStringLiteral("the last band lies below the first"));
        m_model.SetFreqInfo(domain, first, last);
        if (m_model.GetFreqCount() == 0)
            in.Fail(QStringLiteral("no bands between %1 and %2 Hz").arg(CModelFile::Number(first), CModelFile::Number(last)));
    }

    template <class Set>
    void CheckNew(const Set* set, const QString& name, RecordIn& in, const char* what)
    {
        // The names each set holds, kept as its records come: asking the set would scan all of
        // its children for every record.
        auto [names, fresh] = m_setNames.try_emplace(set);
        if (fresh)
            for (const CMElement* child : set->GetChildren())
                names->second.insert(child->GetName());
        if (names->second.contains(name))
            in.Fail(QStringLiteral("a second %1 named \"%2\"").arg(QLatin1String(what), name.left(80)));
        names->second.insert(name);
    }

    void Material(const QString& kw, RecordIn& in)
    {
        CModelMaterialSet* set = m_model.GetMaterialSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "material");
        CModelMaterial* m = nullptr;
        // Read before the object is made, for it is common to all kinds, and set at the end once
        // the kind's own fields are in.
        const double density = in.Positive("density", kMaxDensity);
        if (kw == QLatin1String("FLUID")) {
            auto* f = new CModelFluid(name);
            m = f;
            // The object goes into the set before its other fields are read. Those reads can
            // throw, and by then the set holds the object and not just this local pointer. The
            // functions below keep the same order.
            set->AddMaterial(m);
            f->SetSpeedOfSound(in.Positive("c"));
        } else if (kw == QLatin1String("SOLID")) {
            auto* s = new CModelIsotropicSolid(name);
            m = s;
            set->AddMaterial(m);
            s->SetYoungsModulus(in.Positive("E"));
            s->SetShearModulus(in.Positive("G"));
            s->SetLossFactor(in.NonNegative("eta"));
            s->SetLossFactorMass(in.NonNegative("etamass"));
            // Needs both moduli set. For an isotropic solid nu = E / (2 G) - 1: E of 2.1e11 with G
            // of 8e10 gives 0.3125 and passes, while G of 5e10 gives 1.1 and is refused.
            const double nu = s->GetPoissonRatio();
            if (!(nu > -1.0 && nu <= 0.5))
                in.Fail(QStringLiteral("E and G give a Poisson's ratio of %1, outside -1 to 0.5").arg(CModelFile::Number(nu)));
        } else if (kw == QLatin1String("FOAM") || kw == QLatin1String("FIBER")) {
            CModelPorousMaterial* p = nullptr;
            if (kw == QLatin1String("FOAM")) {
                auto* f = new CModelFoam(name);
                p = f;
                set->AddMaterial(p);
                f->SetYoungsModulus(in.Positive("E"));
                f->SetShearModulus(in.NonNegative("G"));
                f->SetPoissonRatio(in.Range("nu", -1.0, 0.5, false, 0.0));
            } else {
                p = new CModelFiber(name);
                set->AddMaterial(p);
            }
            m = p;
            p->SetFlowResistivity(in.NonNegative("sigma", true));
            p->SetPorosity(in.Range("porosity", 0.0, 1.0, true, 0.0));
            // Range() allows both of its ends, but a porosity of 0 is refused, so the lower end
            // needs this extra test. The upper end, 1, stays allowed.
            if (p->GetPorosity() <= 0.0)
                in.Fail(QStringLiteral("porosity must be above 0"));
            p->SetTortuosity(in.Range("tortuosity", 1.0, 1e6, false, 1.0));
            p->SetThermalLength(in.NonNegative("tcl"));
            p->SetViscousLength(in.NonNegative("vcl"));
            p->SetLossFactor(in.NonNegative("eta"));
        } else {
            m = set->AddMaterial(new CModelMaterial(name));
        }
        m->SetDensity(density);
        // Kept for the messages of CheckReferences(), which runs when the record itself is no
        // longer at hand.
        m_where[m] = in.Where();
    }

    void XSection(const QString& kw, RecordIn& in)
    {
        CModelXSectionSet* set = m_model.GetXSectionSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "cross-section");
        int s1, s3;
        float s2;
        // Read before the branch because both kinds have them, and applied after it, when x points
        // to whichever object was made.
        in.Settings(s1, s2, s3);
        CModelXSection* x = nullptr;
        if (kw == QLatin1String("UNIFORM")) {
            auto* u = new CModelUniformPlateXSection(name);
            set->AddXSection(u);
            u->SetMaterial(in.Str("material", true));
            u->SetThickness(in.Positive("thickness", kMaxThickness));
            x = u;
        } else {
            x = set->AddXSection(new CModelCompositPlateXSection(name));
        }
        x->SetSettings(s1, s2, s3);
        m_where[x] = in.Where();
    }

    void Layer(RecordIn& in)
    {
        const QString owner = in.Name();
        const CModelXSectionSet* set = m_model.GetXSectionSet();
        // Fails for an unknown name and also for a uniform cross-section of that name, since the
        // cast gives null for both. Layers need not follow their owner directly, but they must
        // come after it.
        auto* x = set ? DynamicDowncast<CModelCompositPlateXSection>(set->GetXSection(owner)) : nullptr;
        if (!x)
            in.Fail(QStringLiteral("no composite cross-section \"%1\" before this layer").arg(owner.left(80)));
        auto* l = x->AddLayer(new CModelLayer(in.Int("code", false, 2)));
        l->SetMaterial(in.Str("material", true));
        l->SetThickness(in.Positive("thickness", kMaxThickness));
        l->SetSecondValue(in.Num("second", false, 0.0));
        m_where[l] = in.Where();
    }

    void Function(const QString& kw, RecordIn& in)
    {
        CModelFunctionSet* set = m_model.GetFunctionSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "function");
        CModelFunction* f = nullptr;
        if (kw == QLatin1String("SPECTRUM")) {
            auto* s = new CModelSpectrum(name);
            set->AddFunction(s);
            const int kind = in.Int("kind", true);
            // The kind is compared with the known values one by one, since they aren't
            // consecutive: a range test from 9 to 12 would let 10 through.
            if (kind != ModelSpectrumKind::Modulus && kind != ModelSpectrumKind::Transmission
                && kind != ModelSpectrumKind::Absorption)
                in.Fail(QStringLiteral("kind must be 9, 11 or 12, not %1").arg(kind));
            s->SetKind(kind);
            f = s;
        } else {
            f = set->AddFunction(new CModelFunction(name));
        }
        const std::vector<double> freqs = in.Nums("freqs", true);
        const std::vector<double> values = in.Nums("values", true);
        // Both lists may be empty, but they must be equally long, because a frequency and its
        // value are paired by position.
        if (freqs.size() != values.size())
            in.Fail(QStringLiteral("%1 frequencies but %2 values").arg(freqs.size()).arg(values.size()));
        for (size_t i = 0; i < freqs.size(); ++i) {
            if (!(freqs[i] > 0.0))
                in.Fail(QStringLiteral("frequency %1 must be above 0").arg(CModelFile::Number(freqs[i])));
            // Strictly rising means that an equal neighbour fails too: 100, 200, 200 is refused at
            // the third entry. Comparing each entry with the one before it is enough to prove the
            // order of the whole list.
            if (i > 0 && !(freqs[i] > freqs[i - 1]))
                in.Fail(QStringLiteral("frequencies must rise (%1 after %2)")
                            .arg(CModelFile::Number(freqs[i]), CModelFile::Number(freqs[i - 1])));
        }
        f->SetPoints(freqs, values);
        m_where[f] = in.Where();
    }

    void Treatment(const QString& kw, RecordIn& in)
    {
        CNoiseControlTreatmentSet* set = m_model.GetNoiseControlTreatmentSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "treatment");
        int s1, s3;
        float s2;
        in.Settings(s1, s2, s3);
        CNoiseControlTreatment* t = nullptr;
        if (kw == QLatin1String("LAYERED")) {
            auto* l = new CLayeredNoiseControlTreatment(name);
            t = set->AddTreatment(l);
            // The default is a name like any other: a file that leaves the field out must still
            // define a fluid called "Air", or CheckReferences() refuses it. An explicit "" stays
            // empty and isn't looked up.
            l->SetFluid(in.Str("fluid", false, QStringLiteral("Air")));
        } else if (kw == QLatin1String("USERDEFINED")) {
            auto* u = new CUserDefinedNoiseControlTreatment(name);
            t = set->AddTreatment(u);
            // The three names may point to functions that come later in the file;
            // CheckReferences() looks them up at the end.
            u->SetAbsorptionCoeff(in.Str("absorption", false));
            u->SetILResonant(in.Str("ilres", false));
            u->SetILNonresonant(in.Str("ilnonres", false));
            u->SetAreaDensity(in.NonNegative("areadensity"));
        } else {
            auto* m = new CMultipleNoiseControlTreatment(name);
            t = set->AddTreatment(m);
            m->SetCavity(in.Str("cavity", false));
        }
        t->SetSettings(s1, s2, s3);
        m_where[t] = in.Where();
    }

    void TrimLayer(RecordIn& in)
    {
        const QString owner = in.Name();
        const CNoiseControlTreatmentSet* set = m_model.GetNoiseControlTreatmentSet();
        auto* t = set ? DynamicDowncast<CLayeredNoiseControlTreatment>(set->GetTreatment(owner)) : nullptr;
        if (!t)
            in.Fail(QStringLiteral("no layered treatment \"%1\" before this layer").arg(owner.left(80)));
        auto* l = t->AddLayer(new CTrimLayer(in.Int("code", false, 4)));
        l->SetThickness(in.Positive("thickness", kMaxThickness));
        // The material may be missing because a layer can consist of a fluid alone. With both
        // fields left out the layer is one of "Air"; only an explicit empty fluid without a
        // material leaves it with neither, which is refused at the end.
        l->SetMaterial(in.Str("material", false));
        l->SetFluid(in.Str("fluid", false, QStringLiteral("Air")));
        l->SetLossFactor(in.NonNegative("eta"));
        m_where[l] = in.Where();
    }

    void Part(RecordIn& in)
    {
        const QString owner = in.Name();
        const CNoiseControlTreatmentSet* set = m_model.GetNoiseControlTreatmentSet();
        auto* t = set ? DynamicDowncast<CMultipleNoiseControlTreatment>(set->GetTreatment(owner)) : nullptr;
        if (!t)
            in.Fail(QStringLiteral("no multiple treatment \"%1\" before this part").arg(owner.left(80)));
        auto* p = t->AddTreatment(new CTreatment(in.Int("code", false, 4)));
        // Checks the one share only. That the shares of all parts stay within 1 can't be tested
        // until the last PART has been read, so CheckReferences() adds them up.
        p->SetRatio(in.Range("ratio", 0.0, 1.0, true, 0.0));
        p->SetTrimRef(in.Str("ref", true));
        m_where[p] = in.Where();
    }

    void NewSubsystemName(const QString& name, RecordIn& in)
    {
        // Shells and cavities share one space of names, because a junction lists its subsystems by
        // name without saying which kind each one is. A shell and a cavity both called "Floor"
        // couldn't be told apart there.
        if (m_subsystemNames.contains(name))
            in.Fail(QStringLiteral("a second subsystem named \"%1\"").arg(name.left(80)));
        m_subsystemNames.insert(name);
    }

    void Center(RecordIn& in, CModelSubsystem* s)
    {
        // An absent center leaves the subsystem's own initial position alone; a present one needs
        // exactly three numbers.
        if (!in.Has("center"))
            return;
        const std::vector<double> c = in.Nums("center", true, 3);
        s->SetCenter(c[0], c[1], c[2]);
    }

    void Shell(RecordIn& in)
    {
        CModelSubsystemSet* set = m_model.GetSubsystemSet(1);
        const QString name = in.Name();
        NewSubsystemName(name, in);
        auto* s = set->AddShell(new CModelShell(name));
        const int kind = in.Int("kind", false, ModelSubsystemKind::FlatPlate);
        if (kind < 1 || kind > 4)
            in.Fail(QStringLiteral("a shell's kind must lie between 1 and 4, not %1").arg(kind));
        s->SetSubsystemType(kind);
        // Must be above 0: a face whose own area is 0 takes its area from this shell.
        s->SetArea(in.Positive("area"));
        s->SetPerimeter(in.NonNegative("perimeter", true));
        s->SetXSection(in.Str("xsection", false));
        const int waves = in.Int("waves", false, CModelShell::waveAll);
        if (waves < 1 || waves > CModelShell::waveAll)
            in.Fail(QStringLiteral("waves must lie between 1 and 7, not %1").arg(waves));
        s->SetWaveTypes(waves);
        // The presence of the field matters, not just its value: a mass of 0 in the file is still
        // a mass that was given, and the writer leaves the field out when none was set.
        if (in.Has("mass"))
            s->SetMass(in.NonNegative("mass", true));
        Center(in, s);
        if (in.Has("normal")) {
            const std::vector<double> n = in.Nums("normal", true, 3);
            s->SetNormal(n[0], n[1], n[2]);
        }
        m_where[s] = in.Where();
    }

    void Cavity(RecordIn& in)
    {
        CModelSubsystemSet* set = m_model.GetSubsystemSet(1);
        const QString name = in.Name();
        NewSubsystemName(name, in);
        auto* c = set->AddCavity(new CModelCavity(name));
        c->SetVolume(in.Positive("volume"));
        // No closed surface holding the volume is smaller than a sphere's; an absent one is
        // unknown (0).
        const double least = std::cbrt(36.0 * 3.14159265358979323846 * c->GetVolume() * c->GetVolume());
        if (in.Has("surface") && !(in.Num("surface", true) >= least * (1.0 - 1e-9)))
            in.Fail(QStringLiteral("surface must be at least %1 (a sphere of the volume), not %2")
                        .arg(CModelFile::Number(least), CModelFile::Number(in.Num("surface", true))));
        // Reading the field again does no harm, as reading merely marks it as used. When absent it
        // yields 0, the value for "unknown".
        c->SetSurfaceArea(in.NonNegative("surface"));
        c->SetFluid(in.Str("fluid", false, QStringLiteral("Air")));
        Center(in, c);
        m_where[c] = in.Where();
    }

    void Face(RecordIn& in)
    {
        CModelSubsystemSet* set = m_model.GetSubsystemSet(1);
        const QString numberText = in.Name();
        bool ok = false;
        // toInt() also reports failure for text such as "1.5" and for numbers too large for an
        // int, so these end in the same message as a negative number.
        const int number = numberText.toInt(&ok);
        if (!ok || number < 1)
            in.Fail(QStringLiteral("a face number must be a whole number above 0, not \"%1\"").arg(numberText.left(40)));
        // insert() tests and records in one step. The numbers are kept because facets name their
        // face by number, possibly before the FACE record is reached.
        if (!m_faceNumbers.insert(number).second)
            in.Fail(QStringLiteral("a second face numbered %1").arg(number));
        auto* f = set->AddFace(new CModelFace(QStringLiteral("Face %1").arg(number)));
        f->SetNumber(number);
        // Has to be set before the area is read, because IsOpening() below looks at whether the
        // shell's name is empty.
        f->SetShell(in.Str("shell", false));
        f->SetCavityPositive(in.Str("pos", false));
        f->SetCavityNegative(in.Str("neg", false));
        if (f->IsOpening())
            f->SetArea(in.Positive("area"));
        else
            f->SetArea(in.NonNegative("area"));
        f->SetTrimPositive(in.Str("trimpos", false));
        f->SetTrimNegative(in.Str("trimneg", false));
        // A side without the field counts as fully covered, the same value a new CModelFace starts
        // with.
        f->SetCoveragePositive(in.Range("coverpos", 0.0, 1.0, false, 1.0));
        f->SetCoverageNegative(in.Range("coverneg", 0.0, 1.0, false, 1.0));
        // This test must come before the next one: two empty names are also equal, and the message
        // about the same cavity would then mislead. After both, a face has either two different
        // cavities or one cavity and an empty side.
        if (f->GetCavityPositive().isEmpty() && f->GetCavityNegative().isEmpty())
            in.Fail(QStringLiteral("a face needs a cavity on at least one side"));
        if (f->GetCavityPositive() == f->GetCavityNegative())
            in.Fail(QStringLiteral("both sides of the face name the same cavity"));
        m_where[f] = in.Where();
    }

    void Junction(const QString& kw, RecordIn& in)
    {
        CModelJunctionSet* set = m_model.GetJunctionSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "junction");
        CModelJunction* j = nullptr;
        if (kw == QLatin1String("LINEJUNCTION")) {
            auto* l = new CModelLineJunction(name);
            set->AddJunction(l);
            l->SetLength(in.Positive("length"));
            j = l;
        } else if (kw == QLatin1String("AREAJUNCTION")) {
            auto* a = new CModelAreaJunction(name);
            set->AddJunction(a);
            a->SetArea(in.Positive("area"));
            j = a;
        } else if (kw == QLatin1String("POINTJUNCTION")) {
            j = set->AddJunction(new CModelPointJunction(name));
        } else if (kw == QLatin1String("UDJUNCTION")) {
            j = set->AddJunction(new CModelUserDefinedJunction(name));
        } else {
            // Reached by other words ending in JUNCTION, which Dispatch() lets through. Fail()
            // doesn't return, so j is set from here on.
            in.Fail(QStringLiteral("unknown record"));
        }
        const QStringList subs = in.Strs("subsystems", true);
        if (subs.size() < 2)
            in.Fail(QStringLiteral("a junction joins at least two subsystems"));
        for (const QString& s : subs) {
            // Tested against what has been added so far, so the repeat itself is reported: "A",
            // "B", "A" fails at the third name. Whether the names exist is checked at the end.
            if (j->Contains(s))
                in.Fail(QStringLiteral("subsystem \"%1\" is listed twice").arg(s.left(80)));
            j->GetSubsystemTable().Add(s);
        }
        m_where[j] = in.Where();
    }

    void Leak(RecordIn& in)
    {
        CModelLeakSet* set = m_model.GetLeakSet(1);
        const QString name = in.Name();
        CheckNew(set, name, in, "leak");
        auto* l = set->AddLeak(new CModelLeak(name));
        const int kind = in.Int("kind", true);
        l->SetKind(kind);
        l->SetShell(in.Str("shell", false));
        const QString c1 = in.Str("cavity1", true);
        const QString c2 = in.Str("cavity2", true);
        // Two empty names are equal as well and end here. The comparison is by name, so it works
        // before the cavities themselves have been read.
        if (c1 == c2)
            in.Fail(QStringLiteral("a leak joins two different cavities"));
        l->SetCavities(c1, c2);
        l->SetDepth(in.NonNegative("depth", true));
        if (kind == ModelLeakKind::Circular) {
            l->SetRadius(in.Positive("radius"));
        } else if (kind == ModelLeakKind::Slit || kind == ModelLeakKind::Rectangular) {
            l->SetWidth(in.Positive("width"));
            l->SetLength(in.Positive("length"));
        } else {
            // The kind is stored unchecked above and tested only here, where the sizes depend on
            // it. An unknown kind therefore fails after the cavities and the depth have been read.
            in.Fail(QStringLiteral("kind must be 0 (slit), 1 (circular) or 2 (rectangular), not %1").arg(kind));
        }
        m_where[l] = in.Where();
    }

    int PositiveNumber(RecordIn& in, const char* what)
    {
        // The number stands where other records have their name, so a missing one is reported as a
        // missing name.
        const QString text = in.Name();
        bool ok = false;
        const int number = text.toInt(&ok);
        if (!ok || number < 1)
            in.Fail(QStringLiteral("a %1 number must be a whole number above 0, not \"%2\"").arg(QLatin1String(what), text.left(40)));
        return number;
    }

    void Vertex(RecordIn& in)
    {
        CModelGeometry::Vertex v;
        v.number = PositiveNumber(in, "vertex");
        const std::vector<double> at = in.Nums("at", true, 3);
        for (double c : at)
            if (!std::isfinite(c))
                in.Fail(QStringLiteral("a vertex position must be finite"));
        v.x = at[0];
        v.y = at[1];
        v.z = at[2];
        // AddVertex() itself tells whether the number was free, so no separate list of vertex
        // numbers is kept here.
        if (!m_model.GetGeometry(1)->AddVertex(v))
            in.Fail(QStringLiteral("a second vertex numbered %1").arg(v.number));
    }

    void Facet(RecordIn& in)
    {
        CModelGeometry::Facet f;
        f.number = PositiveNumber(in, "facet");
        f.face = in.Int("face", true);
        const std::vector<double> ids = in.Nums("vertices", true);
        // Two points span no area. The count is taken before the repeats are looked for, but since
        // a repeat is refused too, an accepted facet has at least three different vertices.
        if (ids.size() < 3)
            in.Fail(QStringLiteral("a facet needs at least 3 vertices, not %1").arg(ids.size()));
        for (double id : ids) {
            // The list arrives as doubles, so whole numbers have to be enforced here. The limit of
            // 1e9 makes the casts to int below valid.
            if (id != std::floor(id) || id < 1 || id > 1e9)
                in.Fail(QStringLiteral("vertex numbers are whole numbers above 0, not %1").arg(CModelFile::Number(id)));
            // The outline must not be closed by naming its first vertex again: 1, 2, 3, 1 is
            // refused and 1, 2, 3 is the right form. The order given is kept.
            if (std::find(f.vertices.begin(), f.vertices.end(), int(id)) != f.vertices.end())
                in.Fail(QStringLiteral("vertex %1 is listed twice").arg(int(id)));
            f.vertices.push_back(int(id));
        }
        if (!m_model.GetGeometry(1)->AddFacet(f))
            in.Fail(QStringLiteral("a second facet numbered %1").arg(f.number));
        m_facetWhere[f.number] = in.Where();
    }

    // --- references, checked when everything is read (so the order of records is free) -----

    [[noreturn]] void FailAt(const CMElement* e, const QString& what) const
    {
        // An element without a noted place, such as one that was in the model before reading
        // began, is reported with the file's path alone.
        const auto it = m_where.find(e);
        throw CModelFile::Error((it != m_where.end() ? it->second : m_path) + QStringLiteral(": ") + what);
    }

    void NeedMaterial(const CMElement* e, const QString& name, const char* field, bool fluid = false) const
    {
        const CModelMaterial* m = m_model.GetMaterial(name);
        if (!m)
            FailAt(e, QStringLiteral("%1 \"%2\" is no material of the model").arg(QLatin1String(field), name.left(80)));
        // The flag works in both directions: a field for a fluid refuses a solid, and a field for
        // a solid refuses a fluid. Finding the name is therefore not enough. Callers with an
        // optional field must test for an empty name first.
        if (fluid && m->GetKind() != ModelMaterialKind::Fluid)
            FailAt(e, QStringLiteral("%1 \"%2\" is not a fluid").arg(QLatin1String(field), name.left(80)));
        if (!fluid && m->GetKind() == ModelMaterialKind::Fluid)
            FailAt(e, QStringLiteral("%1 \"%2\" is a fluid, not a solid material").arg(QLatin1String(field), name.left(80)));
    }
    void NeedCavity(const CMElement* e, const QString& name, const char* field) const
    {
        // Unlike the two functions below, this one looks up an empty name as well. Callers for
        // which the cavity is optional test for that before calling.
        if (!m_model.GetCavity(name))
            FailAt(e, QStringLiteral("%1 \"%2\" is no cavity of the model").arg(QLatin1String(field), name.left(80)));
    }
    void NeedFunction(const CMElement* e, const QString& name, const char* field) const
    {
        if (!name.isEmpty() && !m_model.GetFunction(name))
            FailAt(e, QStringLiteral("%1 \"%2\" is no function of the model").arg(QLatin1String(field), name.left(80)));
    }
    void NeedTreatment(const CMElement* e, const QString& name, const char* field) const
    {
        if (!name.isEmpty() && !m_model.GetTreatment(name))
            FailAt(e, QStringLiteral("%1 \"%2\" is no noise control treatment of the model").arg(QLatin1String(field), name.left(80)));
    }

    void CheckReferences() const
    {
        // Faces, leaks and junctions name their subsystems: one look-up each through the name
        // index, not a scan of every subsystem (which made big models' imports quadratic).
        CModelSubsystemSet::CIndexScope index(m_model.GetSubsystemSet());
        if (const CModelXSectionSet* set = m_model.GetXSectionSet()) {
            for (const CMElement* e : set->GetChildren()) {
                if (const auto* u = DynamicDowncast<CModelUniformPlateXSection>(e))
                    NeedMaterial(u, u->GetMaterial(), "material");
                if (const auto* c = DynamicDowncast<CModelCompositPlateXSection>(e)) {
                    // Can't be tested when the COMPOSITE record is read, because its layers are
                    // records of their own that come later.
                    if (c->GetLayerCount() == 0)
                        FailAt(c, QStringLiteral("a composite cross-section needs at least one LAYER"));
                    // The layer is passed as the element, not the composite, so the message points
                    // to the line of the LAYER record at fault.
                    for (int i = 0; i < c->GetLayerCount(); ++i)
                        NeedMaterial(c->GetLayer(i), c->GetLayer(i)->GetMaterial(), "material");
                }
            }
        }
        if (const CNoiseControlTreatmentSet* set = m_model.GetNoiseControlTreatmentSet()) {
            for (const CMElement* e : set->GetChildren()) {
                if (const auto* l = DynamicDowncast<CLayeredNoiseControlTreatment>(e)) {
                    if (!l->GetFluid().isEmpty())
                        NeedMaterial(l, l->GetFluid(), "fluid", true);
                    for (int i = 0; i < l->GetLayerCount(); ++i) {
                        const CTrimLayer* tl = l->GetLayer(i);
                        if (!tl->GetMaterial().isEmpty())
                            NeedMaterial(tl, tl->GetMaterial(), "material");
                        if (!tl->GetFluid().isEmpty())
                            NeedMaterial(tl, tl->GetFluid(), "fluid", true);
                        if (tl->GetMaterial().isEmpty() && tl->GetFluid().isEmpty())
                            FailAt(tl, QStringLiteral("a trim layer needs a material or a fluid"));
                    }
                } else if (const auto* u = DynamicDowncast<CUserDefinedNoiseControlTreatment>(e)) {
                    NeedFunction(u, u->GetAbsorptionCoeff(), "absorption");
                    NeedFunction(u, u->GetILResonant(), "ilres");
                    NeedFunction(u, u->GetILNonresonant(), "ilnonres");
                } else if (const auto* m = DynamicDowncast<CMultipleNoiseControlTreatment>(e)) {
                    if (!m->GetCavity().isEmpty())
                        NeedCavity(m, m->GetCavity(), "cavity");
                    double sum = 0.0;
                    for (int i = 0; i < m->GetTreatmentCount(); ++i) {
                        const CTreatment* p = m->GetTreatment(i);
                        NeedTreatment(p, p->GetTrimRef(), "ref");
                        // With this, parts never nest: a multiple treatment can contain neither
                        // another one nor itself, and following a part's reference ends after one
                        // step.
                        if (DynamicDowncast<CMultipleNoiseControlTreatment>(m_model.GetTreatment(p->GetTrimRef())))
                            FailAt(p, QStringLiteral("a part may not refer to a multiple treatment"));
                        sum += p->GetRatio();
                    }
                    // Parts of 0.5 and 0.6 add up to 1.1 and are refused, while 0.3 and 0.3 are
                    // fine, as the parts need not cover the whole face. The tolerance absorbs the
                    // rounding of shares that are meant to add up to 1.
                    if (sum > 1.0 + 1e-9)
                        FailAt(m, QStringLiteral("the parts cover %1 of the face, more than all of it").arg(CModelFile::Number(sum)));
                }
            }
        }
        if (const CModelSubsystemSet* set = m_model.GetSubsystemSet()) {
            for (const CMElement* e : set->GetChildren()) {
                if (const auto* s = DynamicDowncast<CModelShell>(e)) {
                    // A shell may do without a cross-section, so only a name that was given is
                    // looked up.
                    if (!s->GetXSection().isEmpty() && !m_model.GetXSection(s->GetXSection()))
                        FailAt(s, QStringLiteral("xsection \"%1\" is no cross-section of the model").arg(s->GetXSection().left(80)));
                } else if (const auto* c = DynamicDowncast<CModelCavity>(e)) {
                    if (!c->GetFluid().isEmpty())
                        NeedMaterial(c, c->GetFluid(), "fluid", true);
                } else if (const auto* f = DynamicDowncast<CModelFace>(e)) {
                    if (!f->GetShell().isEmpty() && !m_model.GetShell(f->GetShell()))
                        FailAt(f, QStringLiteral("shell \"%1\" is no shell of the model").arg(f->GetShell().left(80)));
                    // One side may be empty, and Face() has already made sure that not both are.
                    if (!f->GetCavityPositive().isEmpty())
                        NeedCavity(f, f->GetCavityPositive(), "pos");
                    if (!f->GetCavityNegative().isEmpty())
                        NeedCavity(f, f->GetCavityNegative(), "neg");
                    NeedTreatment(f, f->GetTrimPositive(), "trimpos");
                    NeedTreatment(f, f->GetTrimNegative(), "trimneg");
                }
            }
        }
        if (const CModelJunctionSet* set = m_model.GetJunctionSet()) {
            for (int i = 0; i < set->GetJunctionCount(); ++i) {
                const CModelJunction* j = set->GetJunction(i);
                for (const QString& s : j->GetSubsystemTable().Names())
                    if (!m_model.GetSubsystem(s, 0))
                        FailAt(j, QStringLiteral("subsystem \"%1\" is no subsystem of the model").arg(s.left(80)));
            }
        }
        if (const CModelGeometry* g = m_model.GetGeometry()) {
            for (const CModelGeometry::Facet& f : g->GetFacets()) {
                // Facets are plain values and no model elements, so FailAt() can't find them;
                // their places are kept by facet number instead.
                auto fail = [&](const QString& what) {
                    throw CModelFile::Error(m_facetWhere.at(f.number) + QStringLiteral(": ") + what);
                };
                // The numbers gathered by Face() are used here, so a FACET may stand before the
                // FACE it belongs to.
                if (!m_faceNumbers.count(f.face))
                    fail(QStringLiteral("face %1 is no face of the model").arg(f.face));
                for (int v : f.vertices)
                    if (!g->FindVertex(v))
                        fail(QStringLiteral("vertex %1 is no vertex of the model").arg(v));
            }
        }
        if (const CModelLeakSet* set = m_model.GetLeakSet()) {
            for (const CMElement* e : set->GetChildren()) {
                const auto* l = static_cast<const CModelLeak*>(e);
                NeedCavity(l, l->GetCavity1(), "cavity1");
                NeedCavity(l, l->GetCavity2(), "cavity2");
                // The shell is optional for a leak, whereas both cavities above are looked up
                // without a test for an empty name.
                if (!l->GetShell().isEmpty() && !m_model.GetShell(l->GetShell()))
                    FailAt(l, QStringLiteral("shell \"%1\" is no shell of the model").arg(l->GetShell().left(80)));
            }
        }
    }

    QString m_path;
    // Chooses the wording of places only: an element name for XML, a keyword otherwise.
    bool m_xml;
    CModelData& m_model;
    bool m_seenBands = false;
    QSet<QString> m_subsystemNames;
    // Keyed by the set, so each set has its own space of names; filled by CheckNew().
    std::unordered_map<const CMElement*, QSet<QString>> m_setNames;
    std::set<int> m_faceNumbers;
    // Place of each object's record, as made by RecordIn; the pointers serve as keys only.
    std::unordered_map<const CMElement*, QString> m_where;
    std::unordered_map<int, QString> m_facetWhere;
};

} // namespace

std::vector<Record> CModelFile::ToRecords(const CModelData& model, const QString& versionStamp)
{
    std::vector<Record> out;
    {
        // The inner scope ends the header's record before BANDS is begun. Without it the header
        // would be appended when the function ends, and Build() refuses a list that doesn't start
        // with SEAMODEL.
        RecordOut h(out, "SEAMODEL");
        h.Int("format", kFormat);
        if (!versionStamp.isEmpty())
            h.Str("version", versionStamp);
        if (!model.GetXmlVersion().isEmpty())
            h.Str("xmlversion", model.GetXmlVersion());
    }
    RecordOut(out, "BANDS")
        .Int("domain", model.GetFreqDomainType())
        .Num("first", model.GetStartFreq())
        .Num("last", model.GetEndFreq());
    // Build() would accept most other orders, but owners have to stand before their layers and
    // parts, which each writer sees to by itself.
    WriteMaterials(model, out);
    WriteXSections(model, out);
    WriteFunctions(model, out);
    WriteTreatments(model, out);
    WriteSubsystems(model, out);
    WriteJunctions(model, out);
    WriteLeaks(model, out);
    WriteGeometry(model, out);
    // Has to be the last record: Builder takes a list without END as incomplete and refuses
    // anything after it.
    RecordOut(out, "END");
    return out;
}

void CModelFile::Build(const std::vector<Record>& records, const QString& path, bool xml, CModelData& model)
{
    Builder(path, xml, model).Run(records);
}

bool CModelFile::ReadBuffer(const QByteArray& bytes, const QString& path, CModelData& model, QString* error)
{
    // Editors on other systems often begin a UTF-8 text with a byte-order mark; it is no content.
    const QByteArray data = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    try {
        // The form is recognised by content and not by the file's extension: the first character
        // that isn't blank is "<" in XML. Empty or blank data goes to the other parser.
        int i = 0;
        while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
            ++i;
        const bool xml = i < data.size() && data[i] == '<';
        const std::vector<Record> records = xml ? ParseXml(data, path) : ParseNtf(data, path);
        Build(records, path, xml, model);
        // Set only after a complete build, so the kind isn't changed by a failed read. The model
        // may be partly filled in that case, and a caller should use it only when the result is
        // true.
        model.SetFileType(xml ? ModelFileKind::Xml : ModelFileKind::Ntf);
        return true;
    } catch (const Error& e) {
        // The error pointer may be null, for callers who need only the result.
        if (error)
            *error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("%1: not enough memory to read the file").arg(path);
    }
    return false;
}

bool CModelFile::Read(const QString& path, CModelData& model, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot open the file (%2)").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() returns whatever it got and has no way to report a failure, so the file's error
    // state is asked. Otherwise a read that broke off would show up as a misleading format error.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: cannot read the file (%2)").arg(path, file.errorString());
        return false;
    }
    return ReadBuffer(data, path, model, error);
}

QByteArray CModelFile::ToBytes(const CModelData& model, const QString& versionStamp, bool xml)
{
    // Both forms are made from the same records, so a new field has to be added to the writers and
    // to Builder only, not to each form.
    const std::vector<Record> records = ToRecords(model, versionStamp);
    return xml ? WriteXml(records) : WriteNtf(records);
}

bool CModelFile::Write(const QString& path, const CModelData& model, const QString& versionStamp, bool xml,
                       QString* error)
{
    // The system's own reason reaches the user ("No space left on device"), which a partial
    // write through QSaveFile loses.
    const QString why = CAtomicFile::Write(path, ToBytes(model, versionStamp, xml));
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

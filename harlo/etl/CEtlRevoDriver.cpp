/*
 * Answers questions about a model program's project through automation proxies while keeping the
 * number of calls to that program low. Trim edits are queued on a local outline, in one session at
 * a time, and the driver's project calls settle that session before they go on. Hybrid data, modal
 * densities and loss factor tables are kept per model project, completed names per driver, and the
 * calls that may change them forget them first. Solve results read through those stores. Where
 * bulk data cannot be had or does not fit, the question goes to the model program value by value.
 */
#include "etl/CEtlRevoDriver.h"

#include "automation/CAutoVariant.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"
#include "automation/COleException.h"
#include "automation/CTrimOutline.h"
#include "element/CZoVecFunc.h"
#include "framework/CZoFuncDispatchCopy.h"
#include "gfx/CGfxUtil.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Thin adapters: each holds one proxy and answers the item's questions through it.

class Layer : public IEtlTrimLayer {
public:
    // The proxy is public in these adapters because the parent makes the adapter first and then
    // lets the model program fill the proxy in place.
    CZoCOM_TrimLayer proxy;
    void GetTypeTokens(QString t[5]) const override { proxy.GetTypeTokens(&t[0], &t[1], &t[2], &t[3], &t[4]); }
    void GetTypeFields(QString f[6]) const override
    {
        proxy.GetTypeFields(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    }
};

// Turns a failed fetch into null, so that callers never get an adapter around an unfilled proxy.
std::unique_ptr<IEtlTrimLayer> Wrap(std::unique_ptr<Layer> layer, bool ok)
{
    return ok ? std::move(layer) : nullptr;
}

class Trim : public IEtlTrim {
public:
    CZoCOM_Trim proxy;
    long GetLayerCount() const override { return proxy.GetLayerCount(); }
    std::unique_ptr<IEtlTrimLayer> GetLayer(long i) const override
    {
        auto layer = std::make_unique<Layer>();
        // The result is taken before Wrap is called. Within one call expression the move could
        // happen first, and `layer->proxy` would then go through an empty pointer.
        const bool ok = proxy.GetLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteLayer(long i) override { proxy.DeleteLayer(i); }
    bool IsUserDefined() const override { return proxy.GetUserDefinedFlag(); }
    long GetDampingLayerCount() const override { return proxy.GetDampingLayerCount(); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        auto layer = std::make_unique<Layer>();
        const bool ok = proxy.GetDampingLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteDampingLayer(long i) override { proxy.DeleteDampingLayer(i); }
};

class Face : public IEtlTrimFace {
public:
    CZoCOM_TrimFace proxy;
    QString GetCavity() const override { return proxy.GetCavity(); }
    long GetTrimCount() const override { return proxy.GetTrimCount(); }
    std::unique_ptr<IEtlTrim> GetTrim(long i) const override
    {
        auto trim = std::make_unique<Trim>();
        if (!proxy.GetTrim(i, &trim->proxy))
            return nullptr;
        return trim;
    }
    void SetModifiedFlag(bool flag) override { proxy.SetModifiedFlag(flag); }
};

class Trims : public IEtlTrims {
public:
    CZoCOM_Trims proxy;
    std::unique_ptr<IEtlTrimFace> GetTrimFace(long face) const override
    {
        auto f = std::make_unique<Face>();
        if (!proxy.GetTrimFace(face, &f->proxy))
            return nullptr;
        return f;
    }
    long FindTrimFace(const QString& cavity) const override { return proxy.FindTrimFace(cavity); }
    long GetLeakCount() const override { return proxy.GetLeakCount(); }
    bool GetLeakName(long i, QString* name) const override
    {
        CZoCOM_Leak leak;
        if (!proxy.GetLeak(i, &leak))
            return false;
        // A caller may pass null for the name to ask only whether the leak exists.
        if (name)
            *name = leak.GetName();
        return true;
    }
    void DeleteLeak(long i) override { proxy.DeleteLeak(i); }
    void DeleteAllLeaks() override { proxy.DeleteAllLeaks(); }
    long GetDampingLayerCount() const override { return proxy.GetDampingLayerCount(); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        auto layer = std::make_unique<Layer>();
        const bool ok = proxy.GetDampingLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteDampingLayer(long i) override { proxy.DeleteDampingLayer(i); }
    void SetModifiedFlag(long face, bool flag) override { proxy.SetModifiedFlag(face, flag); }
};

class TrimDb : public IEtlTrimDb {
public:
    CZoCOM_TrimDB proxy;
    std::unique_ptr<IEtlTrims> GetTrims(const QString& plate) const override
    {
        auto t = std::make_unique<Trims>();
        if (!proxy.GetTrims(plate, &t->proxy))
            return nullptr;
        return t;
    }
};

} // namespace

/// One outline of a model project's trim database and its queued edits, shared by the adapters
/// handed out until the driver settles it.
struct CEtlRevoDriver::TrimSession {
    // The resolved number of the model project, never the -1 for the current one;
    // OutlineTrimDatabase reuses the session only for the same number.
    int index = -1;
    bool open = true; // false once settled: later edits go at once
    CRevoModelProject model; // set when the model project reads and edits its trims itself
    CZoCOM_TrimDB db;        // fetched only when the model project cannot stand in for it
    bool loaded = false;
    bool usable = false; // false: the model program gave no outline, walk it call by call
    CTrimOutline outline;

    /// The trim database's own object, for the walk call by call.
    CZoCOM_TrimDB& Db()
    {
        // A session made from the trim database already holds this object. One made from the model
        // project fetches it on first need and keeps it.
        if (!db.HasDispatch() && (!model.GetTrimDatabase(&db) || !db.HasDispatch()))
            throw COleDispatchException(2, QStringLiteral("ZO_COM:Null Dispatch"));
        return db;
    }
    void Load()
    {
        if (loaded)
            return;
        // Set before the read, so a read that fails or throws is not repeated: `usable` stays
        // false and later requests walk call by call. Sessions made from the model project arrive
        // here already loaded.
        loaded = true;
        QStringList tokens;
        usable = db.GetTrimOutline(&tokens) && outline.Parse(tokens);
    }
    void Flush()
    {
        // Without edits no call is made, which lets the Real functions and the driver flush freely
        // before anything that needs the model program up to date.
        if (!outline.HasEdits())
            return;
        QStringList shells;
        QList<int> edits;
        outline.TakeEdits(&shells, &edits);
        // The model project is tested first because its session may also hold a database object by
        // now, fetched through Db(). Either way all edits go out in one call.
        if (model.HasDispatch())
            model.EditTrims(shells, edits);
        else
            db.EditTrims(shells, edits);
    }
    /// After an edit was queued.
    void Edited()
    {
        // The driver has let go of a settled session and will not flush it again, so an edit made
        // through an adapter still in use has to be sent here.
        if (!open)
            Flush();
    }

    // A request the outline cannot answer (an index outside its lists) goes to the model
    // program's own objects after the edits so far, so that it raises what they raise.
    void RealTrims(const QString& shell, CZoCOM_Trims* trims)
    {
        // Indices must mean the same on both sides. With three leaks and one deletion still
        // queued, the outline lists two while the model program lists three, and index 2 would
        // find a leak there instead of raising its error.
        Flush();
        if (!Db().GetTrims(shell, trims))
            throw COleDispatchException(2, QStringLiteral("ZO_COM:Null Dispatch"));
    }
    void RealFace(const QString& shell, long face, CZoCOM_TrimFace* out)
    {
        // The objects are walked down from the shell's name each time, and a level that gives
        // nothing throws, so the caller's proxy is filled whenever this returns.
        CZoCOM_Trims trims;
        RealTrims(shell, &trims);
        if (!trims.GetTrimFace(face, out))
            throw COleDispatchException(2, QStringLiteral("ZO_COM:Null Dispatch"));
    }
    void RealTrim(const QString& shell, long face, long trim, CZoCOM_Trim* out)
    {
        CZoCOM_TrimFace f;
        RealFace(shell, face, &f);
        if (!f.GetTrim(trim, out))
            throw COleDispatchException(2, QStringLiteral("ZO_COM:Null Dispatch"));
    }
};

namespace {

using Session = std::shared_ptr<CEtlRevoDriver::TrimSession>;

// The upper bound is exclusive and negative indices fail, so nothing is inside an empty list. Each
// outline adapter uses this to choose between its own list and the model program.
bool Inside(long i, qsizetype count)
{
    return i >= 0 && i < count;
}

// Keeps its own copy of the layer's text, so it can still be read after that layer has been
// deleted from the outline.
class OutlineLayer : public IEtlTrimLayer {
public:
    explicit OutlineLayer(const QString& text) : m_text(text) {}
    void GetTypeTokens(QString t[5]) const override { CZoCOM_TrimLayer::SplitTypeTokens(m_text, t); }
    void GetTypeFields(QString f[6]) const override { CZoCOM_TrimLayer::SplitTypeFields(m_text, f); }

private:
    QString m_text;
};

// Answers for one trim from the outline. The shell pointer leads into the session's outline, so
// the adapter shares ownership of the session and stays readable after the driver has dropped it;
// the trim itself is shared as well.
class OutlineTrim : public IEtlTrim {
public:
    OutlineTrim(Session s, CTrimOutline::Shell* shell, int face, std::shared_ptr<CTrimOutline::Trim> trim)
        : m_s(std::move(s)), m_shell(shell), m_face(face), m_trim(std::move(trim))
    {
    }
    long GetLayerCount() const override { return long(m_trim->layers.size()); }
    std::unique_ptr<IEtlTrimLayer> GetLayer(long i) const override
    {
        if (Inside(i, m_trim->layers.size()))
            return std::make_unique<OutlineLayer>(m_trim->layers[i]);
        // An index outside the list goes to the real trim, and the answer comes back in a proxy
        // adapter that no longer uses the outline.
        auto layer = std::make_unique<Layer>();
        const bool ok = Real().GetLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteLayer(long i) override
    {
        if (!Inside(i, m_trim->layers.size()))
            return Real().DeleteLayer(i);
        // The outline is changed at once and the edit recorded for sending, so the next count or
        // index already refers to the shortened list. Edited() then sends it if the session is
        // settled.
        m_s->outline.DeleteLayer(*m_shell, m_face, *m_trim, int(i));
        m_s->Edited();
    }
    bool IsUserDefined() const override { return m_trim->userDefined; }
    long GetDampingLayerCount() const override { return long(m_trim->damping.size()); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        if (Inside(i, m_trim->damping.size()))
            return std::make_unique<OutlineLayer>(m_trim->damping[i]);
        auto layer = std::make_unique<Layer>();
        const bool ok = Real().GetDampingLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteDampingLayer(long i) override
    {
        if (!Inside(i, m_trim->damping.size()))
            return Real().DeleteDampingLayer(i);
        m_s->outline.DeleteTrimDamping(*m_shell, m_face, *m_trim, int(i));
        m_s->Edited();
    }

private:
    const CZoCOM_Trim& Real() const
    {
        // Fetched on first need through RealTrim, which sends the queued edits before it walks
        // down, and then kept. The member is mutable because the const readers need it too.
        if (!m_real.HasDispatch())
            m_s->RealTrim(m_shell->name, m_face, m_trim->index, &m_real);
        return m_real;
    }

    Session m_s;
    CTrimOutline::Shell* m_shell;
    int m_face;
    std::shared_ptr<CTrimOutline::Trim> m_trim;
    mutable CZoCOM_Trim m_real;
};

class OutlineFace : public IEtlTrimFace {
public:
    OutlineFace(Session s, CTrimOutline::Shell* shell, int face) : m_s(std::move(s)), m_shell(shell), m_face(face) {}
    QString GetCavity() const override { return Face().cavity; }
    long GetTrimCount() const override { return long(Face().trims.size()); }
    std::unique_ptr<IEtlTrim> GetTrim(long i) const override
    {
        // The trim is handed over by shared pointer, so the adapter does not depend on its place
        // in the face's list.
        if (Inside(i, Face().trims.size()))
            return std::make_unique<OutlineTrim>(m_s, m_shell, m_face, Face().trims[size_t(i)]);
        CZoCOM_TrimFace real;
        m_s->RealFace(m_shell->name, m_face, &real);
        auto trim = std::make_unique<Trim>();
        if (!real.GetTrim(i, &trim->proxy))
            return nullptr;
        return trim;
    }
    void SetModifiedFlag(bool flag) override
    {
        m_s->outline.SetFaceModified(*m_shell, m_face, flag);
        m_s->Edited();
    }

private:
    // Inside this class the name Face means this accessor and not the proxy adapter above. The
    // face is looked up at each use, so counts and indices follow the edits made to it.
    const CTrimOutline::Face& Face() const { return m_shell->faces[m_face]; }

    Session m_s;
    CTrimOutline::Shell* m_shell;
    int m_face;
};

class OutlineTrims : public IEtlTrims {
public:
    OutlineTrims(Session s, CTrimOutline::Shell* shell) : m_s(std::move(s)), m_shell(shell) {}
    std::unique_ptr<IEtlTrimFace> GetTrimFace(long face) const override
    {
        // The outline knows two faces per shell. A missing one is answered with null without a
        // call; other numbers go to the model program.
        if (face == 0 || face == 1)
            return m_shell->faces[face].present ? std::make_unique<OutlineFace>(m_s, m_shell, int(face)) : nullptr;
        auto f = std::make_unique<Face>();
        if (!Real().GetTrimFace(face, &f->proxy))
            return nullptr;
        return f;
    }
    long FindTrimFace(const QString& cavity) const override
    {
        // As the model program's faces are asked: a missing face ends the search.
        for (long face = 0; face < 2; ++face) {
            // With face 0 missing and the cavity on face 1 the answer is -1, not 1.
            if (!m_shell->faces[face].present)
                return -1;
            if (m_shell->faces[face].cavity == cavity)
                return face;
        }
        return -1;
    }
    long GetLeakCount() const override { return long(m_shell->leaks.size()); }
    bool GetLeakName(long i, QString* name) const override
    {
        // An index outside the list is put to the model program, which either names the leak or
        // raises its own error. In both branches `name` may be null to test for existence only.
        if (!Inside(i, m_shell->leaks.size())) {
            CZoCOM_Leak leak;
            if (!Real().GetLeak(i, &leak))
                return false;
            if (name)
                *name = leak.GetName();
            return true;
        }
        if (name)
            *name = m_shell->leaks[i];
        return true;
    }
    void DeleteLeak(long i) override
    {
        if (!Inside(i, m_shell->leaks.size()))
            return Real().DeleteLeak(i);
        m_s->outline.DeleteLeak(*m_shell, int(i));
        m_s->Edited();
    }
    void DeleteAllLeaks() override
    {
        m_s->outline.DeleteAllLeaks(*m_shell);
        m_s->Edited();
    }
    long GetDampingLayerCount() const override { return long(m_shell->damping.size()); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        if (Inside(i, m_shell->damping.size()))
            return std::make_unique<OutlineLayer>(m_shell->damping[i]);
        auto layer = std::make_unique<Layer>();
        const bool ok = Real().GetDampingLayer(i, &layer->proxy);
        return Wrap(std::move(layer), ok);
    }
    void DeleteDampingLayer(long i) override
    {
        if (!Inside(i, m_shell->damping.size()))
            return Real().DeleteDampingLayer(i);
        m_s->outline.DeleteShellDamping(*m_shell, int(i));
        m_s->Edited();
    }
    void SetModifiedFlag(long face, bool flag) override
    {
        // Only 0 and 1 may index the outline's faces; the check also makes the narrowing to int
        // below exact.
        if (face != 0 && face != 1)
            return Real().SetModifiedFlag(face, flag);
        m_s->outline.SetShellModified(*m_shell, int(face), flag);
        m_s->Edited();
    }

private:
    const CZoCOM_Trims& Real() const
    {
        if (!m_real.HasDispatch())
            m_s->RealTrims(m_shell->name, &m_real);
        return m_real;
    }

    Session m_s;
    CTrimOutline::Shell* m_shell;
    mutable CZoCOM_Trims m_real;
};

class OutlineDb : public IEtlTrimDb {
public:
    explicit OutlineDb(Session s) : m_s(std::move(s)) {}
    std::unique_ptr<IEtlTrims> GetTrims(const QString& plate) const override
    {
        // The outline is read here, when a plate is first asked for, so taking the database
        // without using it costs no outline read.
        m_s->Load();
        // Without a usable outline the caller gets proxies on the real objects. Their edits go
        // straight to the model program and nothing is queued.
        if (!m_s->usable) {
            auto t = std::make_unique<Trims>();
            if (!m_s->Db().GetTrims(plate, &t->proxy))
                return nullptr;
            return t;
        }
        // A plate the outline does not know gives null without asking the model program.
        CTrimOutline::Shell* shell = m_s->outline.Find(plate);
        if (!shell)
            return nullptr;
        return std::make_unique<OutlineTrims>(m_s, shell);
    }

private:
    Session m_s;
};

// Holds a reference to the driver, which must outlive it, because trim access and updates go
// through the driver's session and stores.
class ModelProject : public IEtlModelProject {
public:
    ModelProject(CEtlRevoDriver& driver, int index) : m_driver(driver), m_index(index) {}
    CRevoModelProject proxy;
    std::unique_ptr<IEtlTrimDb> GetTrimDatabase() override
    {
        // In bulk mode the handles share the driver's session and edits wait there; otherwise the
        // database is a plain proxy and edits take effect as they are made.
        if (CRevoManager::BulkWrites())
            return m_driver.OutlineTrimDatabase(proxy, m_index);
        auto db = std::make_unique<TrimDb>();
        if (!proxy.GetTrimDatabase(&db->proxy) || !db->proxy.HasDispatch())
            return nullptr;
        return db;
    }
    void UpdateModelData() override
    {
        CDispatch self = proxy.GetDispatch();
        QStringList shells;
        QList<int> edits;
        // TakeTrimEdits has to stay last in this condition: it removes the session from the
        // driver. Asked before the member is known to exist, it would take the edits with no call
        // left to send them.
        if (CRevoManager::BulkWrites() && self.GetIDOfName(QStringLiteral("EditTrimsAndUpdate")) != DISPID_UNKNOWN
            && m_driver.TakeTrimEdits(m_index, &shells, &edits)) {
            // The trim edits queued for this model project go with the update.
            const CDispatch hybrid = proxy.EditTrimsAndUpdate(shells, edits);
            // Forgetting comes before keeping, so that the hybrid data returned by the update is
            // not dropped together with the old.
            m_driver.ForgetModelData();
            if (hybrid.GetIDispatch())
                m_driver.KeepHybridData(m_index, hybrid);
            return;
        }
        // Reached also when edits are queued for another model project or the combined call does
        // not exist. They are sent now, so that the update below works on the edited trims.
        m_driver.SettleTrims();
        if (CRevoManager::BulkWrites() && self.GetIDOfName(QStringLiteral("UpdateModelData")) != DISPID_UNKNOWN) {
            // The same three updates in one call, which also gives the rebuilt hybrid data.
            const CDispatch hybrid = self.CallDispatch(QStringLiteral("UpdateModelData"));
            m_driver.ForgetModelData();
            if (hybrid.GetIDispatch())
                m_driver.KeepHybridData(m_index, hybrid);
            return;
        }
        CRevoASEAData asea;
        // Without ASEA data only the shell mass step is left out; the two updates below still run.
        if (proxy.GetASEAData(&asea))
            asea.UpdateShellMass();
        proxy.UpdateASEAData(false);
        proxy.UpdateHSEAData(false, false);
        m_driver.ForgetModelData();
    }

private:
    CEtlRevoDriver& m_driver;
    // Resolved by GetModelProject before construction, so it matches the number used by the
    // session and the hybrid data store.
    const int m_index;
};

class SolveResult : public IEtlSolveResult {
public:
    /// `index`: the model project solved (its hybrid data are the result's base).
    SolveResult(CEtlRevoDriver& driver, int index) : m_driver(driver), m_index(index) {}
    CRevoResultData proxy;
    QVariant energies; // the modal energies as the solve's call gave them; empty: ask
    double CalcEnergy(const QString& subsystem, long band) const override
    {
        double energy = 0.0;
        if (Energy(subsystem, band, &energy))
            return energy;
        return proxy.CalcEnergy(subsystem, band);
    }
    double CalcEnergyRatio(const QString& source, const QString& receiver, long band) const override
    {
        double es = 0.0;
        double er = 0.0;
        // If either side cannot be served from the tables, the whole ratio is asked of the model
        // program, so numerator and denominator come from the same source.
        if (!Energy(source, band, &es) || !Energy(receiver, band, &er))
            return proxy.CalcEnergyRatio(source, receiver, band);
        // As the model program divides: no ratio without energy on either side.
        if (!(es > 0.0) || !(er > 0.0))
            return 0.0;
        // A source energy of 4 and a receiver energy of 1 give 0.25. The negated tests above also
        // turn a NaN energy into 0.
        return er / es;
    }
    bool GetInputPower(CZoVecFunc* func) const override { return proxy.GetInputPower(func); }

private:
    // Readers walk subsystems band by band. The result's modal energies are read whole at the
    // first question, its base model's modal densities once per model project (the driver keeps
    // them), and multiplied here as the model program multiplies them (energy = modal energy x
    // modal density, one product), under the name the model program completes. Only what both
    // functions answer the same way is served so: a band inside both and inside the result, both
    // on the same bands, a name both hold; anything else is asked of the model program, which
    // also raises its errors.
    bool Energy(const QString& subsystem, long band, double* out) const
    {
        // Set before loading, so a result whose data cannot be used tries once and afterwards asks
        // value by value without loading again.
        if (!m_loaded) {
            m_loaded = true;
            Load();
        }
        if (!m_usable || band < 0 || band >= m_bands)
            return false;
        QString name;
        // The result's own table is tried first because it needs no call. The driver's
        // CompleteName may ask the model program, but once per name.
        if (!CompleteFromTable(subsystem, &name) && !m_driver.CompleteName(subsystem, &name))
            return false;
        // The two functions may list the subsystems in different orders, so each gets its own
        // index. A modal energy of 2e-6 and a modal density of 0.5 give an energy of 1e-6.
        const int ek = m_energy.GetIndex(name);
        const int nk = m_density->GetIndex(name);
        if (ek < 0 || nk < 0)
            return false;
        *out = m_energy.DataValue(int(band), ek) * m_density->DataValue(int(band), nk);
        return true;
    }

    /// The name the model program completes, when the result's own table tells it: a name with
    /// its wave mark, or one that exactly one of a plate's or a cavity's mark completes there.
    bool CompleteFromTable(const QString& name, QString* completed) const
    {
        // A marked name is taken as it stands, present or not; Energy notices a missing one by its
        // negative index.
        if (CGfxUtil::GetWaveType(name) != CGfxUtil::kNoWave) {
            *completed = name;
            return true;
        }
        // Both marks are tried without stopping at the first hit. If both are in the table the
        // count is 2, the name is ambiguous, and `completed` must not be used.
        int found = 0;
        for (int wave : {CGfxUtil::kWaveFlexural, CGfxUtil::kWaveCavity}) {
            QString full = name;
            CGfxUtil::AddWaveSign(full, wave);
            if (m_energy.GetIndex(full) >= 0) {
                *completed = full;
                ++found;
            }
        }
        return found == 1;
    }

    void Load() const
    {
        try {
            // A model program that hands out no energy function is asked value by value.
            CDispatch result = proxy.GetDispatch();
            // The member is looked up before it is called, so a model program without it takes the
            // branch that copies the function through its object.
            if (CRevoManager::BulkWrites() && result.GetIDOfName(QStringLiteral("GetModalEnergyData")) != DISPID_UNKNOWN) {
                // The function's data without its object.
                const QVariant data = energies.isValid() ? energies : result.CallVariant(QStringLiteral("GetModalEnergyData"));
                // Energies that came with the solve are used without a further call; only a result
                // without them fetches its own.
                if (!CZoFuncDispatchCopy::CopyFuncData(m_energy, data))
                    return;
            } else {
                const CDispatch energy = result.GetDispatch(QStringLiteral("ModalEnergy"));
                if (!energy.GetIDispatch() || !CZoFuncDispatchCopy::CopyDataFromIDispatch(m_energy, energy))
                    return;
            }
            // The pointer belongs to the driver's store. Read a result before calls that make the
            // driver forget its model data, because the pointer is not renewed once loaded.
            m_density = m_driver.GetModalDensities(m_index);
            if (!m_density)
                return;
            const int count = m_energy.GetDataCount();
            // The energies are multiplied by position, so both functions must have the same number
            // of bands, and the same band index at each position. Any mismatch leaves the tables
            // unused.
            if (count != m_density->GetDataCount())
                return;
            for (int b = 0; b < count; ++b)
                if (m_energy.DataIndex(b) != m_density->DataIndex(b))
                    return;
            // The result's vectors are made over its bands: their count is the result's.
            m_bands = count;
            // Set last, so an early return or an exception on the way leaves the result asking the
            // model program.
            m_usable = m_bands > 0;
        } catch (const COleDispatchException&) {
            // Nothing read: every question goes to the model program, which answers as before.
        }
    }

    CEtlRevoDriver& m_driver;
    const int m_index;
    mutable bool m_loaded = false;
    mutable bool m_usable = false;
    mutable long m_bands = 0;
    mutable CZoVecFunc m_energy;
    mutable const CZoVecFunc* m_density = nullptr; // the driver's, kept while the result is read
};

class ExpData : public IEtlExpData {
public:
    CRevoHSEAData proxy;
    double GetExpEr(const QString& source, const QString& receiver, long band) const override
    {
        return Value(false, source, receiver, band);
    }
    double GetExpCoherence(const QString& source, const QString& receiver, long band) const override
    {
        return Value(true, source, receiver, band);
    }

private:
    // Readers walk a pair band by band: its spectrum is read whole at the first band (one call
    // instead of one per band). A pair without a spectrum, or a band outside it, is asked band
    // by band as before, so its zeros and range errors come from the model program.
    double Value(bool coherence, const QString& source, const QString& receiver, long band) const
    {
        // Ratios sit in slot 0 and coherences in slot 1, so the same pair can have both.
        auto& spectra = m_spectra[coherence ? 1 : 0];
        // The order counts: source to receiver and receiver to source are two entries.
        const auto key = std::make_pair(source, receiver);
        auto it = spectra.find(key);
        if (it == spectra.end()) {
            QList<double> values;
            const bool read = coherence ? proxy.GetExpCoherenceArray(source, receiver, &values)
                                        : proxy.GetExpErArray(source, receiver, &values);
            // A failed read is stored as an empty list. No band lies inside it, so later questions
            // go straight to the single call and the array is not requested again.
            it = spectra.emplace(key, read ? values : QList<double>()).first;
        }
        if (band >= 0 && band < it->second.size())
            return it->second[band];
        return coherence ? proxy.GetExpCoherence(source, receiver, band) : proxy.GetExpEr(source, receiver, band);
    }

    mutable std::map<std::pair<QString, QString>, QList<double>> m_spectra[2];
};

} // namespace

void CEtlRevoDriver::AttachModelData(CRevoProject* link, int sourceType)
{
    // Queued edits belong to the project attached so far and must reach it before the link
    // changes. Completed names and model data describe that project too, so both are dropped.
    SettleTrims();
    m_completed.clear();
    ForgetModelData();
    m_revo.AttachModelData(link, sourceType);
}

void CEtlRevoDriver::SetServerThreads(int threads)
{
    m_revo.SetServerThreads(threads);
}

void CEtlRevoDriver::Open()
{
    SettleTrims();
    m_revo.GetRevoWrapper(true, false);
    // Set after the wrapper has been obtained, so an exception leaves the flag as it was and
    // HasOpenProject does not start a process by asking.
    m_connected = true;
}

void CEtlRevoDriver::Connect()
{
    SettleTrims();
    m_revo.GetRevoWrapper(false, false);
    m_connected = true;
}

bool CEtlRevoDriver::HasOpenProject() const
{
    // Asking the wrapper of a process never started would start one.
    return m_connected && const_cast<CRevoManager&>(m_revo).GetRevoWrapper(false, false).HasProject();
}

void CEtlRevoDriver::SetProjectFilePath(const QString& path)
{
    // The edits must be sent while the old project is still the one addressed; after the path
    // changes they would meet different shells.
    SettleTrims();
    m_completed.clear();
    ForgetModelData();
    m_revo.SetProjectFilePath(path);
}

void CEtlRevoDriver::CloseProject()
{
    SettleTrims();
    m_completed.clear();
    ForgetModelData();
    m_revo.CloseProject();
}

void CEtlRevoDriver::ReopenProject()
{
    SettleTrims();
    m_completed.clear();
    ForgetModelData();
    // The reopening may hand back the trim outline and the hybrid data along with the project,
    // which saves the first request for each.
    CRevoWrapper::ModelReadAhead ahead;
    m_revo.ReopenProject(&ahead);
    m_connected = true;
    // Asked only after the reopening, because what was read ahead belongs to the model project
    // that is current then.
    const int index = m_revo.GetModelProjectIndex();
    if (ahead.outlineGiven)
        m_knownOutline.emplace(index, std::move(ahead.outline));
    if (ahead.hybridGiven)
        m_hybrid[index] = ahead.hybrid;
}

bool CEtlRevoDriver::CompleteName(const QString& name, QString* completed)
{
    if (CGfxUtil::GetWaveType(name) != CGfxUtil::kNoWave) {
        *completed = name;
        return true;
    }
    // Names are kept under the spelling asked for. The kind comes from the base model, number 0,
    // so one store serves all model projects.
    auto it = m_completed.constFind(name);
    if (it == m_completed.constEnd()) {
        // The model program completes a name from the kind its base model gives it: a plate
        // takes its bending-wave mark, a cavity the cavity mark, an unknown name none.
        CRevoModelProject base;
        try {
            base.AttachDispatch(m_revo.GetRevoWrapper(true, false).GetModelProjectDispatch(0));
            // Failures here and in the catch below are not stored, so the next question for the
            // name tries again. Callers fall back to the model program on false.
            if (!base.HasDispatch())
                return false;
            const long kind = base.GetSubsystemType(name);
            QString full = name;
            if (kind == 1)
                CGfxUtil::AddWaveSign(full, CGfxUtil::kWaveFlexural);
            else if (kind == 2)
                CGfxUtil::AddWaveSign(full, CGfxUtil::kWaveCavity);
            it = m_completed.insert(name, full);
        } catch (const COleDispatchException&) {
            return false;
        }
    }
    *completed = *it;
    return true;
}

const CZoVecFunc* CEtlRevoDriver::GetModalDensities(int index)
{
    // The current model project is resolved to its number first, so that -1 and that number share
    // one entry.
    const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
    auto it = m_densities.find(resolved);
    if (it == m_densities.end()) {
        std::unique_ptr<CZoVecFunc> density;
        try {
            CRevoHSEAData hsea;
            if (GetHybridData(resolved, &hsea) && hsea.HasDispatch()) {
                // The copy becomes the answer only when it was read completely; otherwise it is
                // discarded and the entry stays null.
                auto copy = std::make_unique<CZoVecFunc>();
                CDispatch data = hsea.GetDispatch();
                if (CRevoManager::BulkWrites() && data.GetIDOfName(QStringLiteral("GetModalDensityData")) != DISPID_UNKNOWN) {
                    // The function's data without its object.
                    if (CZoFuncDispatchCopy::CopyFuncData(*copy, data.CallVariant(QStringLiteral("GetModalDensityData"))))
                        density = std::move(copy);
                } else {
                    const CDispatch remote = hsea.GetDispatch().GetDispatch(QStringLiteral("ModalDensityData"));
                    if (remote.GetIDispatch() && CZoFuncDispatchCopy::CopyDataFromIDispatch(*copy, remote))
                        density = std::move(copy);
                }
            }
        } catch (const COleDispatchException&) {
            // None to be had: the energies are asked of the model program.
        }
        // A null is stored as well, so a model project without readable densities is asked once
        // until its data are forgotten. The map owns each function through a pointer, so later
        // entries do not move it.
        it = m_densities.emplace(resolved, std::move(density)).first;
    }
    return it->second.get();
}

std::unique_ptr<IEtlTrimDb> CEtlRevoDriver::OutlineTrimDatabase(const CRevoModelProject& project, int index)
{
    // Several handles on one model project must share one outline, otherwise an edit made through
    // one would be unknown to the others.
    if (m_trims && m_trims->index == index)
        return std::make_unique<OutlineDb>(m_trims);
    // Only one session is kept, so the edits of the previous model project are sent before another
    // takes its place.
    SettleTrims();
    auto session = std::make_shared<TrimSession>();
    session->index = index;
    CDispatch self = project.GetDispatch();
    if (self.GetIDOfName(QStringLiteral("GetTrimOutline")) != DISPID_UNKNOWN) {
        // The model project answers for its trim database: its object is fetched only for a
        // walk call by call. No outline: the model project has no trim database.
        QStringList tokens;
        // The outline read ahead describes the trims before any edit, so it is used once and
        // cleared; a later session asks for a fresh one.
        if (m_knownOutline && m_knownOutline->first == index)
            tokens = std::exchange(m_knownOutline, std::nullopt)->second;
        else if (!project.GetTrimOutline(&tokens))
            return nullptr;
        session->model.AttachDispatch(self);
        session->loaded = true;
        // If the tokens cannot be parsed the session still stands, and OutlineDb walks the real
        // objects through Db().
        session->usable = session->outline.Parse(tokens);
    } else if (!project.GetTrimDatabase(&session->db) || !session->db.HasDispatch()) {
        return nullptr;
    }
    // Stored only on success, so the null returns above leave the driver without a session.
    m_trims = session;
    return std::make_unique<OutlineDb>(session);
}

void CEtlRevoDriver::SettleTrims()
{
    // The driver lets go of the session before sending. If the sending throws, the driver does not
    // offer the same session again at its next call.
    std::shared_ptr<TrimSession> session = std::exchange(m_trims, nullptr);
    if (!session)
        return;
    // Adapters may still hold the session; from here on they send each edit themselves.
    session->open = false;
    session->Flush();
}

bool CEtlRevoDriver::TakeTrimEdits(int index, QStringList* shells, QList<int>* edits)
{
    // On false the session stays in place with its edits, so the caller can still settle it in the
    // usual way.
    if (!m_trims || m_trims->index != index || !m_trims->outline.HasEdits())
        return false;
    std::shared_ptr<TrimSession> session = std::exchange(m_trims, nullptr);
    session->open = false;
    // The edits are handed over without being sent. The caller must send them, because the driver
    // no longer knows the session.
    session->outline.TakeEdits(shells, edits);
    return true;
}

bool CEtlRevoDriver::SaveProject()
{
    // Saving is done by the model program, so edits still queued here would be missing from the
    // saved project.
    SettleTrims();
    return m_revo.SaveProject();
}

void CEtlRevoDriver::Quit()
{
    // Edits not sent go with the process: its project is never saved after them.
    if (std::shared_ptr<TrimSession> session = std::exchange(m_trims, nullptr))
        session->open = false;
    m_completed.clear();
    // The kept data belong to objects of the process about to end, so they are forgotten before it
    // quits.
    ForgetModelData();
    m_revo.QuitRevo();
    m_connected = false;
}

long CEtlRevoDriver::GetModelProjectCount()
{
    SettleTrims();
    return m_revo.GetRevoWrapper(false, false).GetModelProjectCount();
}

bool CEtlRevoDriver::CopyModelProject(long index, const QString& name, bool flag, int* copyIndex)
{
    // The copy is made by the model program, so queued edits go first and are part of it.
    SettleTrims();
    ForgetTDlfs();
    long copy = -1;
    CRevoWrapper::ModelReadAhead ahead;
    if (!m_revo.GetRevoWrapper(false, false).CopyModelProject(index, name, flag, !flag, &copy, &ahead))
        return false;
    if (copyIndex)
        *copyIndex = int(copy);
    // An outline returned with the copy is filed under the copy's number, where the first trim
    // request for that model project picks it up instead of asking.
    if (ahead.outlineGiven)
        m_knownOutline.emplace(int(copy), std::move(ahead.outline));
    return true;
}

std::unique_ptr<IEtlModelProject> CEtlRevoDriver::GetModelProject(int index)
{
    // Asking for a model project settles the edits made through earlier handles, even for the same
    // number. To send edits together with an update, call UpdateModelData on the handle in use
    // before another is fetched.
    SettleTrims();
    auto project = std::make_unique<ModelProject>(*this, index < 0 ? m_revo.GetModelProjectIndex() : index);
    if (!m_revo.GetModelProject(&project->proxy, index))
        return nullptr;
    return project;
}

bool CEtlRevoDriver::GetHybridData(int index, CRevoHSEAData* hsea)
{
    const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
    auto it = m_hybrid.find(resolved);
    if (it == m_hybrid.end()) {
        CRevoHSEAData fetched;
        if (!m_revo.GetHSEAData(&fetched, resolved))
            return false;
        // A model project without hybrid data is stored with an empty dispatch and still returns
        // true, which is why callers also test HasDispatch. A failed fetch is not stored and is
        // tried again.
        it = m_hybrid.emplace(resolved, fetched.HasDispatch() ? fetched.GetDispatch() : CDispatch()).first;
    }
    hsea->AttachDispatch(it->second);
    return true;
}

// Reads a whole table in one call: a list of names and one flat array holding the spectra one
// after another. A model program without the member gives an unusable table, which the callers
// keep, so it is asked once.
CEtlRevoDriver::TDlfTable CEtlRevoDriver::ReadTable(const CRevoHSEAData& hsea, const QString& member)
{
    TDlfTable table;
    try {
        CDispatch data = hsea.GetDispatch();
        if (data.GetIDOfName(member) == DISPID_UNKNOWN)
            return table;
        QVariantList parts;
        if (CAutoVariant::Elements(data.CallVariant(member), &parts) && parts.size() == 2
            && CAutoVariant::VarTypeOf(parts[1]) == VARTYPE(VT_ARRAY | VT_R8)) {
            const QStringList names = parts[0].toStringList();
            table.all = parts[1].value<QList<double>>();
            // The empty check also guards the division. Three names with 63 values give 21 bands
            // each and start positions 0, 21 and 42; 64 values would not divide evenly and leave
            // the table unusable.
            if (!names.isEmpty() && table.all.size() % names.size() == 0) {
                table.bands = table.all.size() / names.size();
                // The model program finds the first subsystem of a name.
                for (qsizetype i = 0; i < names.size(); ++i)
                    if (!table.at.contains(names[i]))
                        table.at.insert(names[i], i * table.bands);
                table.usable = true;
            }
        }
    } catch (const COleDispatchException&) {
        // Nothing read: every question goes to the model program, which raises as before.
    }
    return table;
}

bool CEtlRevoDriver::FromTable(const TDlfTable& table, const QString& subsystem, QList<double>* values)
{
    if (!table.usable)
        return false;
    // As the model program completes a name: its own wave mark, else the mark of its kind, which
    // the table tells when exactly one of a plate's or a cavity's mark is in it.
    QString name = subsystem;
    if (CGfxUtil::GetWaveType(subsystem) == CGfxUtil::kNoWave) {
        int found = 0;
        for (int wave : {CGfxUtil::kWaveFlexural, CGfxUtil::kWaveCavity}) {
            QString full = subsystem;
            CGfxUtil::AddWaveSign(full, wave);
            if (table.at.contains(full)) {
                name = full;
                ++found;
            }
        }
        // With no mark found the kind is unknown, with two it is ambiguous. In both cases the
        // model program has to complete the name.
        if (found != 1)
            return false;
    }
    const auto at = table.at.constFind(name);
    if (at == table.at.constEnd())
        return false;
    // Cuts one spectrum out of the flat array: position 42 with 21 bands yields elements 42 to 62.
    // A null `values` only asks whether the name is there.
    if (values)
        *values = table.all.mid(*at, table.bands);
    return true;
}

bool CEtlRevoDriver::CachedTDlf(int resolved, const CRevoHSEAData& hsea, const QString& subsystem,
                                QList<double>* values)
{
    auto it = m_tdlfs.find(resolved);
    // The table is read at the first question per model project and kept even when unusable, until
    // ForgetTDlfs or a wider forgetting drops it.
    if (it == m_tdlfs.end())
        it = m_tdlfs.emplace(resolved, ReadTable(hsea, QStringLiteral("GetTDlfArrays"))).first;
    return FromTable(it->second, subsystem, values);
}

bool CEtlRevoDriver::GetTDlfArray(const QString& subsystem, QList<double>* values, int index)
{
    // Queued trim edits are sent before reading, so the loss factors come from the edited model.
    SettleTrims();
    CRevoHSEAData hsea;
    if (!GetHybridData(index, &hsea))
        return false;
    if (CRevoManager::BulkWrites() && hsea.HasDispatch()) {
        const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
        // A name the table cannot settle is no failure yet; the single call below asks for it.
        if (CachedTDlf(resolved, hsea, subsystem, values))
            return true;
    }
    return hsea.GetTDlfArray(subsystem, values);
}

bool CEtlRevoDriver::GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index)
{
    SettleTrims();
    // As CRevoManager::GetTDlfArrayPreferExp, on the hybrid data fetched once.
    CRevoHSEAData hsea;
    if (!GetHybridData(index, &hsea))
        return false;
    if (CRevoManager::BulkWrites() && hsea.HasDispatch()) {
        // Every experimental spectrum in one call, kept until the next call that may change them;
        // a name the table cannot tell is asked of the model program.
        const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
        auto it = m_expTdlfs.find(resolved);
        if (it == m_expTdlfs.end())
            it = m_expTdlfs.emplace(resolved, ReadTable(hsea, QStringLiteral("GetExpTDlfArrays"))).first;
        // Read into a local first: with 0.02, 0, 0.03 the single zero rejects the whole spectrum,
        // and `values` is then left for GetTDlfArray to fill.
        QList<double> exp;
        if (FromTable(it->second, subsystem, &exp)) {
            // As CRevoHSEAData::ReadPositiveExpTDlf: found only when every value is positive.
            if (std::all_of(exp.begin(), exp.end(), [](double v) { return v > 0; })) {
                if (values)
                    *values = exp;
                return true;
            }
            return GetTDlfArray(subsystem, values, -1);
        }
    }
    // Only a missing experimental spectrum falls through to GetTDlfArray. A failed read returns
    // false at once, so an error is not covered by other values.
    switch (hsea.ReadPositiveExpTDlf(subsystem, values)) {
    case CRevoHSEAData::ExpRead::Found:
        return true;
    case CRevoHSEAData::ExpRead::Failed:
        return false;
    case CRevoHSEAData::ExpRead::Missing:
        break;
    }
    return GetTDlfArray(subsystem, values, -1);
}

bool CEtlRevoDriver::SetTDlfArray(const QString& subsystem, const QList<double>& values)
{
    SettleTrims();
    // The tables would otherwise go on answering with the values from before this write.
    // Forgetting them when the write then fails costs only a new read.
    ForgetTDlfs();
    CRevoHSEAData hsea;
    if (!GetHybridData(-1, &hsea))
        return false;
    hsea.SetTDlfArray(subsystem, values);
    return true;
}

bool CEtlRevoDriver::SetTDlfArrays(const QStringList& subsystems, const QList<QList<double>>& values)
{
    SettleTrims();
    ForgetTDlfs();
    const qsizetype count = std::min(subsystems.size(), values.size());
    bool sameLength = true;
    // The joined array carries no lengths, so it can be divided again only when all spectra are
    // equally long.
    for (qsizetype i = 1; i < count; ++i)
        sameLength = sameLength && values[i].size() == values[0].size();
    // Fewer than two spectra gain nothing from joining, and unequal ones cannot be joined; the
    // base class's version handles both.
    if (!CRevoManager::BulkWrites() || count < 2 || !sameLength)
        return IEtlRevo::SetTDlfArrays(subsystems, values);
    CRevoHSEAData hsea;
    if (!GetHybridData(-1, &hsea))
        return false;
    // The spectra are laid end to end in the order of the names, as ReadTable expects them in the
    // other direction: three of 21 bands make 63 values. Names beyond the shorter list are cut off
    // below to match.
    QList<double> all;
    all.reserve(count * values[0].size());
    for (qsizetype i = 0; i < count; ++i)
        all << values[i];
    hsea.SetTDlfArrays(subsystems.mid(0, count), all);
    return true;
}

std::unique_ptr<IEtlExpData> CEtlRevoDriver::GetExpData(int index)
{
    SettleTrims();
    // Each call makes a new adapter with empty spectra. One already handed out keeps the spectra
    // it has read, so take a new one after the experimental data change.
    auto data = std::make_unique<ExpData>();
    if (!GetHybridData(index, &data->proxy) || !data->proxy.HasDispatch())
        return nullptr;
    return data;
}

void CEtlRevoDriver::IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                       const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities)
{
    SettleTrims();
    // Isolation changes the model the loss factor tables were read from, so they are dropped and
    // read again on demand.
    ForgetTDlfs();
    m_revo.IsolateSubsystems(plates, chosenPlates, cavities, chosenCavities);
}

void CEtlRevoDriver::IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                            const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                            const CZoArray<int>& extraPlates)
{
    // The same order as in IsolateSubsystems: the edits reach the model before its subsystems are
    // isolated.
    SettleTrims();
    ForgetTDlfs();
    m_revo.IsolateSubsystemGroups(plates, chosenPlates, cavities, chosenCavities, extraPlates);
}

std::unique_ptr<IEtlSolveResult> CEtlRevoDriver::SolveBy1W(const QString& subsystem, int index)
{
    SettleTrims();
    ForgetTDlfs();
    const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
    auto result = std::make_unique<SolveResult>(*this, resolved);
    const bool bulk = CRevoManager::BulkWrites();
    // The model project's modal densities, which its energies are read with, come with the
    // first solve after they were forgotten.
    QVariant densities;
    // A stored null counts as known, so densities that could not be read earlier are not requested
    // with each solve.
    const bool askDensities = bulk && m_densities.find(resolved) == m_densities.end();
    // The optional outputs are passed as null when they are not wanted. Energies asked for here
    // spare the result its own request when it is first read.
    if (!m_revo.SolveBy1W(subsystem, &result->proxy, index, bulk ? &result->energies : nullptr,
                          askDensities ? &densities : nullptr))
        return nullptr;
    if (densities.isValid()) {
        auto copy = std::make_unique<CZoVecFunc>();
        // If the copy fails nothing is stored, and GetModalDensities makes its own attempt when
        // the result is read.
        if (CZoFuncDispatchCopy::CopyFuncData(*copy, densities))
            m_densities.emplace(resolved, std::move(copy));
    }
    return result;
}

std::unique_ptr<IEtlSolveResult> CEtlRevoDriver::SolveWithInputPowerFile(const QString& path, bool importFlag,
                                                                          int index)
{
    SettleTrims();
    ForgetTDlfs();
    const int resolved = index < 0 ? m_revo.GetModelProjectIndex() : index;
    auto result = std::make_unique<SolveResult>(*this, resolved);
    const auto kept = m_hybrid.find(resolved);
    // Hybrid data already held are lent to the solve; when none are held, null is passed and
    // nothing is fetched for it here.
    const CDispatch* hybrid = CRevoManager::BulkWrites() && kept != m_hybrid.end() ? &kept->second : nullptr;
    // An empty path, as given for an input-energy file that could not be written, ends here
    // without a solve. On success `energies` stays empty, so the result fetches its modal energies
    // at the first question.
    if (path.isEmpty() || !m_revo.SolveWithInputPowerFile(&result->proxy, path, importFlag, index, hybrid))
        return nullptr;
    return result;
}

bool CEtlRevoDriver::RunModelCalculation(CHarloModelData* model)
{
    SettleTrims();
    // The calculation may change whatever was read from the model, so the stores are emptied
    // before it starts, whether or not it succeeds.
    ForgetModelData();
    const bool ok = m_revo.RunModelCalculation(model);
    // The calculation may have started the process itself. The flag is only raised here, so a
    // connection made earlier stays noted even when the calculation fails.
    m_connected = m_connected || m_revo.GetProcessID() > 0;
    return ok;
}

void CEtlRevoDriver::UpdateExpTDLFData()
{
    SettleTrims();
    // The experimental loss factor tables come from the hybrid data, so both are dropped and the
    // next question reads the updated values.
    ForgetModelData();
    m_revo.UpdateExpTDLFData();
}

/*
 * Plays the Revo automation server for tests: it holds a project of models in memory, loads and
 * saves it with QDataStream and computes energies from a small power balance. Calls that need a
 * model go through Open(), which starts the pretended process first and then loads the file at
 * m_path. The adapters in the unnamed namespace refer into that open document, so deletions made
 * through them change the models at once, while the loss factors follow when UpdateModelData()
 * derives them again. Config() injects delays and failures, Stats() counts events, and both are
 * shared by all instances.
 */
#include "FakeRevo.h"

#include "automation/COleException.h"
#include "core/CHarloModelData.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "ipc/CChildProcess.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <Eigen/Dense>

#include <chrono>
#include <cmath>
#include <thread>

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr double kTwoPi = 6.28318530717959;
// What remains of a coupling once IsolateSubsystems() has cut it: practically no power passes, yet
// the value is not zero.
constexpr double kCut = 1e-20;

// Raises most to value without a lock. A failed exchange reloads seen, so the loop ends when the
// store succeeds or when the stored maximum is already high enough. With most at 3 and value at 5,
// another thread storing 4 causes a retry, while one storing 6 ends the loop.
void Max(std::atomic<int>& most, int value)
{
    int seen = most.load();
    while (value > seen && !most.compare_exchange_weak(seen, value)) {
    }
}

// --- the file: a QDataStream of the models and, once saved by a process, their loss factors

void Put(QDataStream& s, const std::vector<double>& v)
{
    // For vectors of double this overload is preferred to the template further down, so they
    // travel as a QList in Qt's own format. Get() has to stay its exact mirror.
    s << QList<double>(v.begin(), v.end());
}
void Get(QDataStream& s, std::vector<double>& v)
{
    QList<double> l;
    s >> l;
    v.assign(l.begin(), l.end());
}
void Put(QDataStream& s, const FakeLayer& l)
{
    s << l.typeText << l.absorption << l.damping;
}
void Get(QDataStream& s, FakeLayer& l)
{
    s >> l.typeText >> l.absorption >> l.damping;
}
// These must stand before the templates: argument-dependent lookup does not search the unnamed
// namespace, so the element call inside the vector versions finds just the overloads declared
// ahead of them.
void Put(QDataStream& s, const FakeTrim& t);
void Get(QDataStream& s, FakeTrim& t);
void Put(QDataStream& s, const FakeFace& f);
void Get(QDataStream& s, FakeFace& f);
void Put(QDataStream& s, const FakeLeak& l);
void Get(QDataStream& s, FakeLeak& l);
void Put(QDataStream& s, const FakeShell& sh);
void Get(QDataStream& s, FakeShell& sh);
void Put(QDataStream& s, const FakeModel& m);
void Get(QDataStream& s, FakeModel& m);
void Put(QDataStream& s, const FakeLossFactors& lf);
void Get(QDataStream& s, FakeLossFactors& lf);
template <class T>
void Put(QDataStream& s, const std::vector<T>& v);
template <class T>
void Get(QDataStream& s, std::vector<T>& v);

template <class T>
void Put(QDataStream& s, const std::vector<T>& v)
{
    s << qint32(v.size());
    for (const T& x : v)
        Put(s, x);
}

template <class T>
void Get(QDataStream& s, std::vector<T>& v)
{
    qint32 n = 0;
    s >> n;
    // A negative count is taken as zero, since the cast would otherwise turn it into a huge size.
    // Assigning fresh elements also drops whatever the vector held before.
    v.assign(size_t(std::max(n, 0)), T());
    for (T& x : v)
        Get(s, x);
}

void Put(QDataStream& s, const FakeTrim& t)
{
    s << t.userDefined;
    Put(s, t.layers);
    Put(s, t.dampingLayers);
}
void Get(QDataStream& s, FakeTrim& t)
{
    s >> t.userDefined;
    Get(s, t.layers);
    Get(s, t.dampingLayers);
}
void Put(QDataStream& s, const FakeFace& f)
{
    // The modified flag is not written, so it does not survive saving and loading again.
    s << f.cavity;
    Put(s, f.trims);
}
void Get(QDataStream& s, FakeFace& f)
{
    s >> f.cavity;
    Get(s, f.trims);
}
void Put(QDataStream& s, const FakeLeak& l)
{
    s << l.name << l.clf;
}
void Get(QDataStream& s, FakeLeak& l)
{
    s >> l.name >> l.clf;
}
void Put(QDataStream& s, const FakeShell& sh)
{
    s << sh.plate;
    // The two faces are written without a count, so face 0 and face 1 must be read back in this
    // order.
    Put(s, sh.faces[0]);
    Put(s, sh.faces[1]);
    Put(s, sh.leaks);
    Put(s, sh.dampingLayers);
}
void Get(QDataStream& s, FakeShell& sh)
{
    s >> sh.plate;
    Get(s, sh.faces[0]);
    Get(s, sh.faces[1]);
    Get(s, sh.leaks);
    Get(s, sh.dampingLayers);
}
void Put(QDataStream& s, const FakeModel& m)
{
    // The number of couplings goes ahead of the entries, each stored as first index, second index
    // and value. Changing the order here changes the file format and needs the same change in
    // Get().
    s << m.name << m.names << m.cavity << m.damping << qint32(m.couplings.size());
    for (const auto& [k, v] : m.couplings)
        s << qint32(k.first) << qint32(k.second) << v;
    Put(s, m.shells);
}
void Get(QDataStream& s, FakeModel& m)
{
    qint32 n = 0;
    s >> m.name >> m.names >> m.cavity >> m.damping >> n;
    m.couplings.clear();
    for (qint32 i = 0; i < n; ++i) {
        qint32 a = 0, b = 0;
        double v = 0;
        s >> a >> b >> v;
        // A pair of indices that occurs twice keeps the value read last.
        m.couplings[{a, b}] = v;
    }
    Get(s, m.shells);
}
void Put(QDataStream& s, const FakeLossFactors& lf)
{
    Put(s, lf.damping);
    Put(s, lf.coupling);
}
void Get(QDataStream& s, FakeLossFactors& lf)
{
    Get(s, lf.damping);
    Get(s, lf.coupling);
}

// Removes one trailing "-F" or, failing that, one trailing "-", so that such spellings find the
// subsystem listed in the names. "Roof-F" and "Roof-" both become "Roof", but "Roof--F" becomes
// "Roof-".
QString Plain(QString name)
{
    if (name.endsWith(QStringLiteral("-F")))
        name.chop(2);
    else if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name;
}

// --- the adapters over the open document's model --------------------------------------------

class Layer : public IEtlTrimLayer {
public:
    // Takes a copy of the text, so a layer object can still be read after its entry was deleted
    // from the model.
    explicit Layer(const FakeLayer& l) : m_text(l.typeText) {}
    void GetTypeTokens(QString t[5]) const override
    {
        // Blank lines are dropped and the later tokens move up; missing ones come out empty. "A",
        // a blank line and "B" give t[0] = "A" and t[1] = "B", whereas GetTypeFields() keeps the
        // blank and puts "B" into f[2].
        const QStringList tokens = m_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 0; i < 5; ++i)
            t[i] = tokens.value(i);
    }
    void GetTypeFields(QString f[6]) const override
    {
        const QStringList lines = m_text.split(QLatin1Char('\n'));
        for (int i = 0; i < 5; ++i)
            f[i] = lines.value(i);
        // The sixth field collects everything from the sixth line on, with its line breaks, and is
        // empty for a text of five lines or fewer.
        f[5] = lines.mid(5).join(QLatin1Char('\n'));
    }

private:
    QString m_text;
};

class Trim : public IEtlTrim {
public:
    Trim(FakeRevo& revo, FakeTrim& trim) : m_revo(revo), m_trim(trim) {}
    // The comma operator runs the check for a living process first and then yields the count.
    long GetLayerCount() const override { return Alive(), long(m_trim.layers.size()); }
    std::unique_ptr<IEtlTrimLayer> GetLayer(long i) const override
    {
        Alive();
        return i >= 0 && i < long(m_trim.layers.size()) ? std::make_unique<Layer>(m_trim.layers[size_t(i)]) : nullptr;
    }
    void DeleteLayer(long i) override
    {
        Alive();
        // Later layers move down by one: after layer 1 of three is deleted, the former layer 2
        // answers to index 1. A caller deleting several should therefore go from the highest index
        // down. An index out of range is ignored.
        if (i >= 0 && i < long(m_trim.layers.size()))
            m_trim.layers.erase(m_trim.layers.begin() + i);
    }
    bool IsUserDefined() const override { return m_trim.userDefined; }
    long GetDampingLayerCount() const override { return long(m_trim.dampingLayers.size()); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        return i >= 0 && i < long(m_trim.dampingLayers.size()) ? std::make_unique<Layer>(m_trim.dampingLayers[size_t(i)])
                                                              : nullptr;
    }
    void DeleteDampingLayer(long i) override
    {
        if (i >= 0 && i < long(m_trim.dampingLayers.size()))
            m_trim.dampingLayers.erase(m_trim.dampingLayers.begin() + i);
    }

private:
    void Alive() const { m_revo.CheckAlive(); }
    FakeRevo& m_revo;
    FakeTrim& m_trim;
};

class Face : public IEtlTrimFace {
public:
    Face(FakeRevo& revo, FakeFace& face) : m_revo(revo), m_face(face) {}
    QString GetCavity() const override { return m_face.cavity; }
    long GetTrimCount() const override { return long(m_face.trims.size()); }
    std::unique_ptr<IEtlTrim> GetTrim(long i) const override
    {
        return i >= 0 && i < long(m_face.trims.size()) ? std::make_unique<Trim>(m_revo, m_face.trims[size_t(i)])
                                                       : nullptr;
    }
    void SetModifiedFlag(bool flag) override { m_face.modified = flag; }

private:
    FakeRevo& m_revo;
    FakeFace& m_face;
};

class Trims : public IEtlTrims {
public:
    Trims(FakeRevo& revo, FakeShell& shell) : m_revo(revo), m_shell(shell) {}
    std::unique_ptr<IEtlTrimFace> GetTrimFace(long face) const override
    {
        return face == 0 || face == 1 ? std::make_unique<Face>(m_revo, m_shell.faces[face]) : nullptr;
    }
    // Face 0 is tried first, so it wins if both faces name the same cavity. The names are compared
    // as they are, without Plain().
    long FindTrimFace(const QString& cavity) const override
    {
        for (long f = 0; f < 2; ++f) {
            if (m_shell.faces[f].cavity == cavity)
                return f;
        }
        return -1;
    }
    long GetLeakCount() const override { return long(m_shell.leaks.size()); }
    bool GetLeakName(long i, QString* name) const override
    {
        // On a bad index the caller's string is left untouched.
        if (i < 0 || i >= long(m_shell.leaks.size()))
            return false;
        *name = m_shell.leaks[size_t(i)].name;
        return true;
    }
    void DeleteLeak(long i) override
    {
        if (i >= 0 && i < long(m_shell.leaks.size()))
            m_shell.leaks.erase(m_shell.leaks.begin() + i);
    }
    void DeleteAllLeaks() override { m_shell.leaks.clear(); }
    long GetDampingLayerCount() const override { return long(m_shell.dampingLayers.size()); }
    std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const override
    {
        return i >= 0 && i < long(m_shell.dampingLayers.size())
            ? std::make_unique<Layer>(m_shell.dampingLayers[size_t(i)])
            : nullptr;
    }
    void DeleteDampingLayer(long i) override
    {
        if (i >= 0 && i < long(m_shell.dampingLayers.size()))
            m_shell.dampingLayers.erase(m_shell.dampingLayers.begin() + i);
    }
    void SetModifiedFlag(long face, bool flag) override
    {
        if (face == 0 || face == 1)
            m_shell.faces[face].modified = flag;
    }

private:
    FakeRevo& m_revo;
    FakeShell& m_shell;
};

// Holds a reference into the open document. It is valid as long as the list of models is neither
// replaced, by closing or loading, nor extended by CopyModelProject(), which may move the models.
// The objects handed out by GetTrims() depend on the same storage.
class TrimDb : public IEtlTrimDb {
public:
    TrimDb(FakeRevo& revo, FakeModel& model) : m_revo(revo), m_model(model) {}
    std::unique_ptr<IEtlTrims> GetTrims(const QString& plate) const override
    {
        m_revo.CheckAlive();
        // The plate name must match exactly, and a plate that has no shell gives null, which the
        // caller has to expect.
        for (FakeShell& s : m_model.shells) {
            if (s.plate == plate)
                return std::make_unique<Trims>(m_revo, s);
        }
        return nullptr;
    }

private:
    FakeRevo& m_revo;
    FakeModel& m_model;
};

// Keeps an index instead of a reference, so each call looks the model up again through ModelAt()
// and opens the document if needed.
class ModelProject : public IEtlModelProject {
public:
    ModelProject(FakeRevo& revo, int index) : m_revo(revo), m_index(index) {}
    std::unique_ptr<IEtlTrimDb> GetTrimDatabase() override
    {
        return std::make_unique<TrimDb>(m_revo, m_revo.ModelAt(m_index));
    }
    void UpdateModelData() override
    {
        m_revo.CheckAlive();
        // Rebuilds the model's loss factors from scratch, which is how deleted layers and leaks
        // come to count in later solves. Values stored by SetTDlfArray() and cuts made by
        // IsolateSubsystems() are overwritten, so those calls belong after this one.
        m_revo.LossAt(m_index) = FakeRevo::Derive(m_revo.ModelAt(m_index), FakeRevo::Config().freqs);
    }

private:
    FakeRevo& m_revo;
    int m_index;
};

// Owns its names, energies and powers, so later changes to the document do not alter a result.
// Rows of m_energy follow m_names and rows of m_power follow m_inputs. Reading an energy still
// requires a living process.
class SolveResult : public IEtlSolveResult {
public:
    SolveResult(FakeRevo& revo, QStringList names, std::vector<std::vector<double>> energy, QStringList inputs,
                std::vector<std::vector<double>> power)
        : m_revo(revo), m_names(std::move(names)), m_energy(std::move(energy)), m_inputs(std::move(inputs)),
          m_power(std::move(power))
    {
    }
    double CalcEnergy(const QString& subsystem, long band) const override
    {
        m_revo.CheckAlive();
        const qsizetype i = m_names.indexOf(Plain(subsystem));
        // An unknown subsystem or a band out of range reads as zero energy, not as an error.
        return i >= 0 && band >= 0 && band < long(m_energy[size_t(i)].size()) ? m_energy[size_t(i)][size_t(band)] : 0.0;
    }
    double CalcEnergyRatio(const QString& source, const QString& receiver, long band) const override
    {
        const double s = CalcEnergy(source, band), r = CalcEnergy(receiver, band);
        // Receiver over source, so energies of 4 and 1 give 0.25. If either is not positive the
        // answer is 0, which also avoids a division by zero.
        return s > 0.0 && r > 0.0 ? r / s : 0.0;
    }
    bool GetInputPower(CZoVecFunc* func) const override
    {
        if (!func)
            return false;
        // Inputs are entered in the order of m_inputs, because column k of the function is filled
        // from row k of m_power.
        CZoSubsystemTable table;
        for (const QString& input : m_inputs)
            table.Add(input);
        const int bands = int(FakeRevo::Config().freqs.size());
        CZoVecFunc out(QStringLiteral("Input Power"), table, bands);
        for (int k = 0; k < m_inputs.size(); ++k) {
            for (int b = 0; b < bands; ++b)
                out.DataValue(b, k) = m_power[size_t(k)][size_t(b)];
        }
        *func = out;
        return true;
    }

private:
    FakeRevo& m_revo;
    QStringList m_names;
    std::vector<std::vector<double>> m_energy;
    QStringList m_inputs;
    std::vector<std::vector<double>> m_power;
};

class ExpData : public IEtlExpData {
public:
    double GetExpEr(const QString& source, const QString& receiver, long band) const override
    {
        if (!Measured(band))
            return 0.0;
        // A subsystem against itself gives 1. Other pairs start at 0.01 and gain 5 % of that per
        // band, so band 2 gives 0.011.
        return Plain(source) == Plain(receiver) ? 1.0 : 0.01 * (1.0 + 0.05 * double(band));
    }
    double GetExpCoherence(const QString&, const QString&, long band) const override
    {
        return Measured(band) ? 0.5 + 0.01 * double(band) : 0.0;
    }

private:
    /// The model program answers 0 where nothing was measured.
    static bool Measured(long band)
    {
        const int last = FakeRevo::Config().measuredBands;
        // A negative setting means that all bands were measured; a setting of 3 leaves bands 0 to
        // 2.
        return last < 0 || band < last;
    }
};

} // namespace

// --- configuration and counters -------------------------------------------------------------

void FakeStats::Reset()
{
    opens = 0;
    solves = 0;
    starts = 0;
    startingNow = 0;
    maxStarting = 0;
    // Instances should have quit before a reset, since a later Quit() still subtracts one from
    // this count.
    aliveNow = 0;
    maxAlive = 0;
    quits = 0;
    quittingNow = 0;
    maxQuitting = 0;
    // StartProcess() appends to these lists under the same mutex, possibly from several threads.
    std::lock_guard lock(pidMutex);
    pids.clear();
    serverThreads.clear();
}

FakeRevo::Options& FakeRevo::Config()
{
    // One object for the whole test program: an option stays set until it is changed back, also
    // for instances created later.
    static Options options;
    return options;
}

FakeStats& FakeRevo::Stats()
{
    static FakeStats stats;
    return stats;
}

EtlRevoFactory FakeRevo::Factory()
{
    // Each call makes a new instance, and no process is started until Connect() or the first call
    // that needs the document.
    return [] { return std::unique_ptr<IEtlRevo>(std::make_unique<FakeRevo>()); };
}

bool FakeRevo::WriteProjectFile(const QString& path, const FakeProjectFile& file)
{
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves the former project file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&out);
    s << QByteArray("FAKEREVO");
    Put(s, file.models);
    Put(s, file.hsea);
    return out.commit();
}

bool FakeRevo::ReadProjectFile(const QString& path, FakeProjectFile& file)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&in);
    QByteArray magic;
    s >> magic;
    // The marker is checked before anything is decoded, so a foreign file is refused with the
    // caller's object unchanged.
    if (magic != "FAKEREVO")
        return false;
    Get(s, file.models);
    Get(s, file.hsea);
    // A file that is cut short shows up here. By then the object may be partly filled, so it must
    // not be used when the result is false.
    return s.status() == QDataStream::Ok;
}

// Builds damping per subsystem and band, and coupling per source, receiver and band. Model values
// hold at 1000 Hz and are scaled by g elsewhere: at 4000 Hz g is sqrt(1000 / 4000) = 0.5, so a
// damping of 0.02 becomes 0.01. Frequencies must be above zero.
FakeLossFactors FakeRevo::Derive(const FakeModel& m, const std::vector<double>& freqs)
{
    const size_t n = size_t(m.names.size()), bands = freqs.size();
    FakeLossFactors lf;
    lf.damping.assign(n, std::vector<double>(bands, 0.0));
    lf.coupling.assign(n, std::vector<std::vector<double>>(n, std::vector<double>(bands, 0.0)));
    for (size_t b = 0; b < bands; ++b) {
        // Loss factors fall with frequency as they do in real structures.
        const double g = std::sqrt(1000.0 / freqs[b]);
        for (size_t i = 0; i < n; ++i)
            lf.damping[i][b] = m.damping[qsizetype(i)] * g;
        // Couplings act equally in both directions. They are assigned, while leaks are added
        // further down, so this loop has to run before the one over the shells. The keys must be
        // valid indices into the names.
        for (const auto& [k, v] : m.couplings) {
            lf.coupling[size_t(k.first)][size_t(k.second)][b] = v * g;
            lf.coupling[size_t(k.second)][size_t(k.first)][b] = v * g;
        }
        for (const FakeShell& s : m.shells) {
            // indexOf() gives -1 for a plate or cavity the model does not list; the tests below
            // then skip its share.
            const qsizetype p = m.names.indexOf(s.plate);
            const qsizetype c[2] = {m.names.indexOf(s.faces[0].cavity), m.names.indexOf(s.faces[1].cavity)};
            for (int f = 0; f < 2; ++f) {
                // A trim works on two subsystems: its layers' absorption is a loss of the cavity
                // on that side, while its damping layers add to the loss of the plate.
                for (const FakeTrim& t : s.faces[f].trims) {
                    for (const FakeLayer& l : t.layers) {
                        if (c[f] >= 0)
                            lf.damping[size_t(c[f])][b] += l.absorption * g;
                    }
                    for (const FakeLayer& l : t.dampingLayers) {
                        if (p >= 0)
                            lf.damping[size_t(p)][b] += l.damping * g;
                    }
                }
            }
            for (const FakeLayer& l : s.dampingLayers) {
                if (p >= 0)
                    lf.damping[size_t(p)][b] += l.damping * g;
            }
            // A leak joins the two cavities directly, past the plate, so it counts when both are
            // in the model.
            for (const FakeLeak& l : s.leaks) {
                if (c[0] >= 0 && c[1] >= 0) {
                    lf.coupling[size_t(c[0])][size_t(c[1])][b] += l.clf * g;
                    lf.coupling[size_t(c[1])][size_t(c[0])][b] += l.clf * g;
                }
            }
        }
    }
    return lf;
}

// Returns the energy per subsystem and band, from one linear system per band. A single subsystem
// with damping 0.01 and 1 W at 1000 Hz gets 1 / (6.283 * 1000 * 0.01) = 0.0159. The power needs a
// row for each subsystem with a value for each band.
std::vector<std::vector<double>> FakeRevo::Solve(const FakeLossFactors& lf, const std::vector<double>& freqs,
                                                 const std::vector<std::vector<double>>& power)
{
    const size_t n = lf.damping.size(), bands = freqs.size();
    // Each row sized on its own: g++ 12 takes the copies of one filled row for a bad free.
    std::vector<std::vector<double>> energy(n);
    for (std::vector<double>& row : energy)
        row.assign(bands, 0.0);
    for (size_t b = 0; b < bands; ++b) {
        // omega L E = P with L_ii the total loss of i and L_ij = -eta_ji.
        Eigen::MatrixXd l = Eigen::MatrixXd::Zero(Eigen::Index(n), Eigen::Index(n));
        Eigen::VectorXd p = Eigen::VectorXd::Zero(Eigen::Index(n));
        for (size_t i = 0; i < n; ++i) {
            double total = lf.damping[i][b];
            for (size_t j = 0; j < n; ++j) {
                if (j != i) {
                    // The indices swap between these two lines: coupling[i][j] is what i loses to
                    // j, coupling[j][i] is what i receives from j.
                    total += lf.coupling[i][j][b];
                    l(Eigen::Index(i), Eigen::Index(j)) = -lf.coupling[j][i][b];
                }
            }
            l(Eigen::Index(i), Eigen::Index(i)) = total;
            p(Eigen::Index(i)) = power[i][b];
        }
        // partialPivLu() takes an invertible matrix for granted. Each column of l sums to the
        // damping of its subsystem, so positive damping with couplings that are not negative
        // ensures this.
        const Eigen::VectorXd e = (kTwoPi * freqs[b] * l).partialPivLu().solve(p);
        for (size_t i = 0; i < n; ++i)
            energy[i][b] = e(Eigen::Index(i));
    }
    return energy;
}

// --- the process ----------------------------------------------------------------------------

FakeRevo::FakeRevo() = default;

// Ends a process that is still running, so that an instance dropped without Quit() also leaves the
// counts balanced.
FakeRevo::~FakeRevo()
{
    Quit();
}

// Without a child, as when realProcess is off, there is nothing that could have ended and the call
// returns at once.
void FakeRevo::CheckAlive() const
{
    if (!m_child)
        return;
    // Reaped only by Quit: a process that died is a zombie until then, its pid still ours.
    siginfo_t info{};
    // WNOHANG keeps this from blocking and leaves si_pid at 0 while the child runs. WNOWAIT leaves
    // an ended child to be collected later. A failing waitid() counts as ended too.
    if (::waitid(P_PID, id_t(m_child->Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
        throw COleException(RPC_E_SERVER_UNAVAILABLE,
                            QStringLiteral("The automation server Revo.Application ended during the call."));
}

void FakeRevo::StartProcess()
{
    if (m_started)
        return;
    // Checked before any counter moves and with m_started still false, so a refused start leaves
    // no trace in the counts and the next call tries again.
    if (!Config().startFails.isEmpty()) {
        HarloUser().ShowMessage(Config().startFails);
        throw CHarloUserException();
    }
    FakeStats& stats = Stats();
    ++stats.starts;
    // Counted before the delay, so that starts overlapping in several threads show up in
    // maxStarting; the delay widens that overlap.
    Max(stats.maxStarting, ++stats.startingNow);
    if (Config().startDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Config().startDelayMs));
    if (Config().realProcess) {
        m_child = std::make_unique<CChildProcess>();
        // A real child that merely sleeps, so tests can kill it and watch it end. It runs out by
        // itself after 600 seconds.
        m_child->Start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        m_pid = m_child->Pid();
        std::lock_guard lock(stats.pidMutex);
        stats.pids.push_back(m_pid);
    }
    {
        std::lock_guard lock(stats.pidMutex);
        stats.serverThreads.push_back(m_serverThreads);
    }
    --stats.startingNow;
    Max(stats.maxAlive, ++stats.aliveNow);
    m_started = true;
    // Remembers whether the process came up before a project path was known, as when Connect() is
    // called ahead of AttachModelData(). Open() uses this to decide whether startedAheadEnds
    // applies.
    m_startedUnattached = m_path.isEmpty();
}

void FakeRevo::AttachModelData(CRevoProject* link, int sourceType)
{
    // Without a link the former path and index stay in force.
    if (!link)
        return;
    m_path = MakeProjectFilePath(link->GetProjectFile(), sourceType, 0);
    m_index = link->GetModelProjectIndex();
}

void FakeRevo::Connect()
{
    StartProcess();
}

// Starts the process if needed and loads the document unless one is open. The simulated endings
// come before CheckAlive(), so they reach the caller as the exception of a lost server. m_open is
// tested after it, so a document already open does not hide a dead process.
void FakeRevo::Open()
{
    StartProcess();
    if (!m_open && m_child
        && ((m_startedUnattached && Config().startedAheadEnds && Config().startedAheadEnds(m_index))
            || (Config().endsBeforeOpen && Config().endsBeforeOpen(m_index)))) {
        // Ended, left a zombie for Quit to reap, as a program that died on its own.
        ::kill(pid_t(m_child->Pid()), SIGKILL);
        // Waits until the kill has taken effect, without collecting the child. Otherwise the check
        // that follows could still find it running.
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_child->Pid()), &info, WEXITED | WNOWAIT);
    }
    CheckAlive();
    if (m_open)
        return;
    FakeProjectFile file;
    if (!ReadProjectFile(m_path, file)) {
        HarloUser().ShowMessage(QStringLiteral("Revo project file could not be opened.\n[%1]").arg(m_path));
        throw CHarloUserException();
    }
    // A file without matching loss factors, such as one holding models alone, has them derived
    // here. Saved ones are kept as they are, including changed totals and cuts. Afterwards there
    // is one entry per model, which LossAt() relies on.
    if (file.hsea.size() != file.models.size()) {
        file.hsea.clear();
        for (const FakeModel& m : file.models)
            file.hsea.push_back(Derive(m, Config().freqs));
    }
    // The document is replaced after a complete read, so a file that cannot be read leaves m_doc
    // as it was.
    m_doc = std::move(file);
    m_open = true;
    ++Stats().opens;
    // This ending comes after a successful load: Open() itself returns normally and the next
    // CheckAlive() throws.
    if (m_child && Config().endsOnceOpen && Config().endsOnceOpen()) {
        ::kill(pid_t(m_child->Pid()), SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_child->Pid()), &info, WEXITED | WNOWAIT);
    }
}

void FakeRevo::SetProjectFilePath(const QString& path)
{
    // Setting the same path again keeps the open document with its unsaved changes; another path
    // discards them through CloseProject().
    if (path == m_path)
        return;
    CloseProject();
    m_path = path;
}

// Drops unsaved changes without asking. The process keeps running, and the next Open() loads the
// file at the current path.
void FakeRevo::CloseProject()
{
    m_doc = FakeProjectFile{};
    m_open = false;
}

bool FakeRevo::SaveProject()
{
    // If no document is open, the file is loaded first and written back, now with its loss
    // factors.
    Open();
    return WriteProjectFile(m_path, m_doc);
}

// Further calls do nothing, as m_started is already cleared. Since m_open is cleared too, a later
// Open() starts a new process and reads the file again.
void FakeRevo::Quit()
{
    if (!m_started)
        return;
    m_started = false;
    m_open = false;
    FakeStats& stats = Stats();
    Max(stats.maxQuitting, ++stats.quittingNow);
    // Waits until the wanted number of instances have been quitting at the same moment, which
    // shows that they end in parallel. The test uses the maximum, because others may have moved on
    // already. After five seconds it goes on regardless, so a test with serial quits does not
    // hang.
    if (const int together = Config().quitTogether; together > 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (stats.maxQuitting.load() < together && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    --stats.quittingNow;
    if (m_child) {
        m_child->End(0);
        m_child.reset();
    }
    m_pid = 0;
    --Stats().aliveNow;
    ++Stats().quits;
}

// Opens the document if needed and returns a reference into it. An index out of range throws,
// where GetModelProject() gives null instead.
FakeModel& FakeRevo::ModelAt(int index)
{
    Open();
    const int i = Resolve(index);
    if (i < 0 || i >= int(m_doc.models.size()))
        throw COleDispatchException(2, QStringLiteral("Revo_COM:GetModelProject"));
    return m_doc.models[size_t(i)];
}

FakeLossFactors& FakeRevo::LossAt(int index)
{
    // Called for its effects: it opens the document and throws on a bad index, so the access that
    // follows needs no check of its own.
    ModelAt(index);
    return m_doc.hsea[size_t(Resolve(index))];
}

long FakeRevo::GetModelProjectCount()
{
    Open();
    return long(m_doc.models.size());
}

bool FakeRevo::CopyModelProject(long index, const QString& name, bool, int* copyIndex)
{
    Open();
    if (index < 0 || index >= long(m_doc.models.size()))
        return false;
    // The copy goes to the end, so existing indices keep their meaning; with two models it gets
    // index 2. Its loss factors are copied along, not derived, which keeps both lists equally long
    // and carries over any cuts.
    FakeModel copy = m_doc.models[size_t(index)];
    copy.name = name;
    m_doc.models.push_back(copy);
    m_doc.hsea.push_back(m_doc.hsea[size_t(index)]);
    if (copyIndex)
        *copyIndex = int(m_doc.models.size()) - 1;
    return true;
}

std::unique_ptr<IEtlModelProject> FakeRevo::GetModelProject(int index)
{
    Open();
    const int i = Resolve(index);
    if (i < 0 || i >= int(m_doc.models.size()))
        return nullptr;
    return std::make_unique<ModelProject>(*this, i);
}

int FakeRevo::IndexOf(int model, const QString& name)
{
    // Gives -1 for a name the model does not have; callers test for this before using it as a row.
    return int(ModelAt(model).names.indexOf(Plain(name)));
}

bool FakeRevo::GetTDlfArray(const QString& subsystem, QList<double>* values, int index)
{
    CheckAlive();
    const int s = IndexOf(index, subsystem);
    if (s < 0)
        return false;
    const FakeLossFactors& lf = LossAt(index);
    values->clear();
    for (size_t b = 0; b < Config().freqs.size(); ++b) {
        // The total is the damping plus the couplings to all other subsystems: 0.02 with couplings
        // of 0.003 and 0.001 gives 0.024.
        double total = lf.damping[size_t(s)][b];
        for (size_t j = 0; j < lf.coupling.size(); ++j)
            total += j == size_t(s) ? 0.0 : lf.coupling[size_t(s)][j][b];
        values->append(total);
    }
    return true;
}

bool FakeRevo::GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index)
{
    // Cavities were measured: 5 % above the calculation.
    const int s = IndexOf(index, subsystem);
    // A cavity takes this branch, so measuredPlates never applies to it: a calculated 0.02 is
    // reported as 0.021.
    if (s >= 0 && ModelAt(index).cavity.value(s) && GetTDlfArray(subsystem, values, index)) {
        for (double& v : *values)
            v *= 1.05;
        return true;
    }
    // A factor of exactly 1.0 means that plates have no measurement, and the call goes on to the
    // calculated values below.
    if (s >= 0 && Config().measuredPlates != 1.0 && GetTDlfArray(subsystem, values, index)) {
        for (double& v : *values)
            v *= Config().measuredPlates;
        return true;
    }
    return GetTDlfArray(subsystem, values, -1);
}

// The inverse of GetTDlfArray(): the couplings stay and the damping takes the rest. A total of
// 0.03 with couplings of 0.004 stores 0.026, and reading it back gives 0.03. Surplus values are
// ignored, and bands without a value keep their damping.
bool FakeRevo::SetTDlfArray(const QString& subsystem, const QList<double>& values)
{
    const int s = IndexOf(-1, subsystem);
    if (s < 0)
        return false;
    FakeLossFactors& lf = LossAt(-1);
    for (qsizetype b = 0; b < values.size() && b < qsizetype(Config().freqs.size()); ++b) {
        double couplings = 0.0;
        for (size_t j = 0; j < lf.coupling.size(); ++j)
            couplings += j == size_t(s) ? 0.0 : lf.coupling[size_t(s)][j][size_t(b)];
        lf.damping[size_t(s)][size_t(b)] = values[b] - couplings;
    }
    return true;
}

std::unique_ptr<IEtlExpData> FakeRevo::GetExpData(int index)
{
    Open();
    // The index decides just whether data is returned; the values come from fixed formulas and are
    // the same for each model.
    if (Resolve(index) < 0 || Resolve(index) >= int(m_doc.models.size()))
        return nullptr;
    return std::make_unique<ExpData>();
}

void FakeRevo::IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                 const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities)
{
    CheckAlive();
    FakeLossFactors& lf = LossAt(-1);
    // Collects plates and cavities as indices of the same model, each once. Unknown names enter as
    // -1 and are skipped below.
    std::set<int> chosen;
    for (int p : chosenPlates)
        if (const TAG_SUBSYSTEM* s = plates.GetAt(p))
            chosen.insert(IndexOf(-1, s->strName));
    for (int c : chosenCavities)
        if (const TAG_SUBSYSTEM* s = cavities.GetAt(c))
            chosen.insert(IndexOf(-1, s->strName));
    // Every coupling between a chosen and another subsystem is cut; the total losses stay.
    for (int a : chosen) {
        if (a < 0)
            continue;
        for (size_t b = 0; b < lf.coupling.size(); ++b) {
            // Couplings inside the chosen group stay intact. This also skips the subsystem's own
            // diagonal entry.
            if (chosen.count(int(b)))
                continue;
            for (size_t k = 0; k < Config().freqs.size(); ++k) {
                for (auto [x, y] : {std::pair<size_t, size_t>{size_t(a), b}, std::pair<size_t, size_t>{b, size_t(a)}}) {
                    // What the coupling carried is moved into the damping, so damping 0.01 and
                    // coupling 0.002 become 0.012 and 1e-20 with the same sum. This line has to
                    // come first, as it needs the old coupling.
                    lf.damping[x][k] += lf.coupling[x][y][k] - kCut;
                    lf.coupling[x][y][k] = kCut;
                }
            }
        }
    }
}

void FakeRevo::IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                      const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                      const CZoArray<int>& extraPlates)
{
    // The extra plates join the chosen ones as one group, so couplings between them are kept too.
    // The work is done on a copy, leaving the caller's selection alone.
    CZoArray<int> all = chosenPlates;
    for (int p : extraPlates)
        all.Add(p);
    IsolateSubsystems(plates, all, cavities, chosenCavities);
}

std::unique_ptr<IEtlSolveResult> FakeRevo::SolveWith(int model, const std::vector<std::vector<double>>& power,
                                                     const QStringList& inputs)
{
    CheckAlive();
    // Lets solves for single items fail while those inside RunModelCalculation() still succeed.
    if (Config().failItemSolves && !m_inModelCalculation)
        throw COleDispatchException(1003, QStringLiteral("The model cannot be solved."));
    // Counted before the wait, so a solve broken off by the end of the process is included.
    ++Stats().solves;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Config().solveDelayMs);
    for (;;) {
        CheckAlive();
        const bool timeUp = std::chrono::steady_clock::now() >= until;
        // The loop checks the process every 5 ms, so a kill during the delay surfaces as an
        // exception. With solvesIgnoreAbort and a real child the delay no longer ends the wait;
        // just the end of the process does, through CheckAlive().
        if (Config().solvesIgnoreAbort ? !m_child && timeUp : timeUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::vector<double>> full(size_t(ModelAt(model).names.size()),
                                          std::vector<double>(Config().freqs.size(), 0.0));
    std::vector<std::vector<double>> byInput;
    for (const QString& input : inputs) {
        const int i = IndexOf(model, input);
        // The size of byInput serves as the running index of the input, so power needs one row per
        // input. An unknown input keeps its row in the result but feeds nothing into the solve; if
        // a name occurs twice, the last row counts.
        byInput.push_back(power[size_t(byInput.size())]);
        if (i >= 0)
            full[size_t(i)] = power[byInput.size() - 1];
    }
    return std::make_unique<SolveResult>(*this, ModelAt(model).names, Solve(LossAt(model), Config().freqs, full), inputs,
                                         byInput);
}

std::unique_ptr<IEtlSolveResult> FakeRevo::SolveBy1W(const QString& subsystem, int index)
{
    Open();
    // Tested before solving, because SolveWith() would accept an unknown name and return a result
    // with no power in it.
    if (IndexOf(index, subsystem) < 0) {
        HarloUser().ShowMessage(QStringLiteral("ERR:solve1w\n[%1]").arg(subsystem));
        return nullptr;
    }
    return SolveWith(index, {std::vector<double>(Config().freqs.size(), 1.0)}, {Plain(subsystem)});
}

std::unique_ptr<IEtlSolveResult> FakeRevo::SolveWithInputPowerFile(const QString& path, bool, int index)
{
    Open();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The blocks "[Input Power (W) [name]]" or "[Input Energy (J) [name]]": a name line with
    // one value per band.
    QStringList inputs;
    std::vector<std::vector<double>> power;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The bound leaves out the last line, as a header there has no line with a name and values
    // after it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("[Input Power")) && !lines[i].startsWith(QStringLiteral("[Input Energy")))
            continue;
        const QStringList fields = lines[i + 1].trimmed().split(QLatin1Char('\t'));
        inputs.append(fields.value(0));
        std::vector<double> values;
        for (qsizetype k = 1; k < fields.size(); ++k)
            values.push_back(fields[k].toDouble());
        // Rows are brought to the number of bands, which Solve() relies on. With three bands, a
        // line with the values 1 and 2 becomes 1, 2, 0, and surplus values are cut off.
        values.resize(Config().freqs.size(), 0.0);
        power.push_back(values);
    }
    if (inputs.isEmpty())
        return nullptr;
    return SolveWith(index, power, inputs);
}

bool FakeRevo::RunModelCalculation(CHarloModelData* model)
{
    Open();
    model->SetCalcState(3);
    // Clears the flag on each way out, including an exception from a solve, so that failItemSolves
    // applies again afterwards.
    struct Flag {
        bool& f;
        ~Flag() { f = false; }
    } flag{m_inModelCalculation};
    m_inModelCalculation = true;
    // A failure asked for by the test returns before SaveProject(), so the project file stays
    // unchanged.
    if (Config().failModelCalculation && Config().failModelCalculation(m_path, m_index))
        return false;
    CRevoProject* link = model->GetLink();
    // Without a link no input is processed, but the project is still saved.
    for (int i = 0; link && i < link->GetInputPowerFileCount(); ++i) {
        // The SPL of a one-watt input into the first cavity stands for the input's SPL.
        std::unique_ptr<IEtlSolveResult> r = SolveBy1W(ModelAt(-1).names.value(ModelAt(-1).cavity.indexOf(1)), -1);
        CZoFunc spl(QStringLiteral("SPL"), model->GetFreqCount());
        // The floor of 1e-30 keeps the logarithm finite: an energy of 0.001 gives 70, and zero
        // energy gives -200. Without a result the loop does not run.
        for (int b = 0; r && b < model->GetFreqCount(); ++b)
            spl.DataValue(b) = 10.0 * std::log10(std::max(r->CalcEnergy(model->GetTargetCavityName(), b), 1e-30)) + 100.0;
        model->SetSplFunc(i, &spl);
        link->SetInputPowerDataName(i, QStringLiteral("IP%1").arg(i));
    }
    // As the model program does, the pass saves its imports in the document it works on.
    return SaveProject();
}

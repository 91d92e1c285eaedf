// The SEA data set of the element library: frequency bands, the subsystem table and, as
// children, the loss-factor matrix M (type 2), the modal densities n (type 4) and the wave
// numbers k (type 35). It fixes the matrix conventions, for band f, source s and receiver r:
//   M(f, r, s) = -n(f, s) * CLF(s->r) for r != s,   M(f, s, s) = n(f, s) * TDLF(s),
// so IDLF(s) = (sum over all rows r of M(f, r, s)) / n(f, s). The model program's data sets
// derive from it. It also keeps the connection bytes of subsystem pairs per band.
#pragma once

#include "element/CMElement.h"
#include "element/CZoConnectionBytes.h"
#include "element/CZoSubsystemTable.h"
#include "gfx/COctaveManager.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CZoClfFunc;
class CZoDlfFunc;
class CZoMatFunc;
class CZoTextFile;
class CZoVecFunc;

class CZoData : public CMElement {
    DECLARE_SERIAL(CZoData)
public:
    /// The value the extractions give for "no value": the negative of the largest float.
    static constexpr double kNoValue = -3.4028234663852886e+38;
    /// Smallest CLF the matrix keeps; a forced store of less stores this.
    static constexpr double kMinClf = 1e-20;
    /// A connection byte is 1 where |M(f, r, s) / n(f, s)| reaches this.
    static constexpr double kConnectionLimit = 1e-15;
    /// 2 pi as the solvers and the original's files use it.
    static constexpr double kTwoPi = 6.28318530717959;

    /// Texts by id that the element library needs from the program's string table.
    enum TextId {
        kTextClfName = 11608,          ///< CLF function of a pair: two "%s" (source, receiver)
        kTextIntrinsicDlfName = 11609, ///< intrinsic DLF function: "%s" subsystem
        kTextTotalDlfName = 11610,     ///< total DLF function: "%s" subsystem
        kTextMissingSubsystem = 11611, ///< message for a name the matrix lacks: "%s"
    };
    /// The program sets these to reach its string table and its message boxes; the defaults are
    /// built-in English texts and no message at all.
    static void SetTextLoader(std::function<QString(int id)> loader);
    static void SetMessageHandler(std::function<void(int id, const QString& text)> handler);
    /// The text of `id` (loader first, else the built-in one, else empty).
    static QString LoadText(int id);
    /// The text of `id` with each "%s" replaced by the next argument.
    static QString FormatText(int id, const QStringList& args);
    /// `format` with each "%s" replaced by the next argument (a missing one by nothing).
    static QString FormatText(const QString& format, const QStringList& args);
    /// Hands a message to the program's handler.
    static void ShowMessage(int id, const QString& arg);

    CZoData(const QString& name = QString(), CMElement* parent = nullptr, int typeId = -1, int domainType = -1,
            double startFreq = 0.0, double endFreq = 0.0);
    ~CZoData() override;

    // --- bands ---------------------------------------------------------------------------
    int GetFreqCount() const { return m_octave.GetFreqCount(); }
    double GetFreq(int i) const { return m_octave.GetFreq(i); }
    double GetStartFreq() const { return m_startFreq; }
    double GetEndFreq() const { return m_endFreq; }
    int GetFreqDomainType() const { return m_domainType; }
    /// Rebuilds the band table; functions below keep their points.
    void SetFreqInfo(int domainType, double startFreq, double endFreq);
    const COctaveManager& GetOctaveManager() const { return m_octave; }

    // --- subsystems ----------------------------------------------------------------------
    CZoSubsystemTable& GetSubsystemTable() { return m_table; }
    const CZoSubsystemTable& GetSubsystemTable() const { return m_table; }
    int GetSubsystemCount() const { return m_table.GetCount(); }
    const QString& GetSubsystem(int i) const { return m_table.GetAt(i); }

    // --- identity ------------------------------------------------------------------------
    /// Unique among the data sets made or loaded in this session.
    int GetSerialNumber() const { return m_serial; }
    /// The last serial number handed out; a new data set takes the next one.
    static int GetCreationCount();
    static void SetCreationCount(int count);
    /// Makes sure later data sets take numbers above `serial` (a number read from a file).
    static void RaiseCreationCount(int serial);
    /// Serial numbers a file may hold: beyond this the count would soon run out of range.
    static constexpr int kMaxSerial = 1 << 30;

    /// Kept while one file is read on this thread: the data sets the read makes and the serial
    /// numbers it reads change the process-wide count only when the file is accepted (Commit).
    /// A scope that ends without Commit puts the count back where it was, unless data sets were
    /// made elsewhere in the meantime. Inside another scope it leaves everything to the outer one.
    class CCreationScope {
    public:
        CCreationScope();
        ~CCreationScope();
        CCreationScope(const CCreationScope&) = delete;
        CCreationScope& operator=(const CCreationScope&) = delete;
        void Commit();

    private:
        friend class CZoData;
        bool m_active = false;    ///< false for a scope inside another
        bool m_committed = false;
        int m_start = 0;          ///< the count when the read began
        int m_last = 0;           ///< the count as this read last left it
        int m_pending = 0;        ///< the highest serial number read
    };

    void Serialize(CArchive& ar) override;

    // --- extraction of SEA values ----------------------------------------------------------
    /// CLF(source -> receiver) at `band`: -M(band, r, s) / n(band, s); kNoValue when M or n is
    /// missing, the band is not below the band count, or (after message 11611) a name is missing.
    virtual double ExtractClf(const QString& source, const QString& receiver, int band);
    /// Bands 0 to count-1 into `out`; false when M or n is missing, count exceeds the band
    /// count, or (after message 11611) a name is missing.
    virtual bool ExtractClf(const QString& source, const QString& receiver, double* out, int count);
    /// The pair's CLF function (found with GetClf or made as a child of type 36) filled with
    /// both directions; null for equal names, missing M or when a direction cannot be had.
    virtual CZoClfFunc* ExtractClf(const QString& name1, const QString& name2);
    /// Column sum of M over n; kNoValue when M or n or the band or (message) the name is missing.
    virtual double ExtractIntrinsicDlf(const QString& name, int band);
    virtual bool ExtractIntrinsicDlf(const QString& name, double* out, int count);
    /// The subsystem's intrinsic DLF function (type 43), found or made, filled for all bands.
    virtual CZoDlfFunc* ExtractIntrinsicDlf(const QString& name);
    /// M(band, s, s) / n(band, s); 0 when M or n or the band is missing; kNoValue (after
    /// message 11611) for a missing name.
    virtual double ExtractTotalDlf(const QString& name, int band);
    virtual bool ExtractTotalDlf(const QString& name, double* out, int count);
    /// The subsystem's total DLF function (type 42), found or made, filled for all bands.
    virtual CZoDlfFunc* ExtractTotalDlf(const QString& name);
    /// n(band, s); kNoValue when n, the name or the band is missing (no message).
    virtual double ExtractModalDensity(const QString& name, int band);
    virtual bool ExtractModalDensity(const QString& name, double* out, int count);
    /// k(band, s); kNoValue when k, the name or the band is missing (no message).
    virtual double ExtractWaveNumber(const QString& name, int band);
    virtual bool ExtractWaveNumber(const QString& name, double* out, int count);

    // --- children ----------------------------------------------------------------------------
    /// The children of types 2, 4 and 35 (of the right class), null when absent.
    virtual CZoMatFunc* GetEtaMatrix() const;
    virtual CZoVecFunc* GetModalDensity() const;
    virtual CZoVecFunc* GetWaveNumber() const;
    /// The matrix of CLFs and total DLFs: here the loss-factor matrix (type 2).
    virtual CZoMatFunc* GetClfDlfMatrix() const;
    /// The CLF function of the pair (its first subsystem `source`, second `receiver`); unless
    /// `noReverse`, also one stored the other way round.
    virtual CZoClfFunc* GetClf(const QString& source, const QString& receiver, bool noReverse = false) const;
    /// The DLF functions named by texts 11610 and 11609 with the subsystem, anywhere below.
    virtual CZoDlfFunc* GetTotalDlf(const QString& name) const;
    virtual CZoDlfFunc* GetIntrinsicDlf(const QString& name) const;

    // --- merging of user data ------------------------------------------------------------
    /// True when the data set takes part in a merge (a positive merge order).
    virtual bool IsMerge() const { return m_mergeOrder > 0; }
    virtual int GetMergeOrder() const { return m_mergeOrder; }
    virtual void SetMergeOrder(int order) { m_mergeOrder = order; }

    // --- connections -------------------------------------------------------------------------
    /// Connection bits: 0x01 a coupling of the analytical model, 0x10 a coupling without one.
    static constexpr uint8_t kConnAnalytical = 0x01;
    static constexpr uint8_t kConnOther = 0x10;
    /// Fills `out` with the names of the connection table connected to `name` (either way) in
    /// some band by a byte sharing a bit with `mask`; `out` is emptied first unless `append`.
    /// Returns the table's count.
    virtual int GetConnections(const QString& name, CZoSubsystemTable& out, int append, int mask);
    /// For every entry of the connection table, the positions connected to it (either way, not
    /// itself) in some band by a byte sharing a bit with `mask`, ascending: what GetConnections
    /// finds for every name, in one walk over the stored bytes.
    std::vector<std::vector<int>> GetConnectionPartners(int mask) const;
    /// The connection byte of receiver `name1` and source `name2` at `band`; 0 for unknown
    /// names or bands.
    virtual int IsConnected(const QString& name1, const QString& name2, int band);
    /// Takes `plainNames` as the connection table and clears every byte.
    virtual bool CreateConnectionInfo(const CZoSubsystemTable& plainNames);
    /// Sets byte (j, k, f) to 1 where |M(f, j', k') / n(f, k')| >= 1e-15, j' and k' being the
    /// matrix entries of the connection names (ConnectionFieldName); false when M or n is
    /// missing or (after message 11611) a name is not in the data set's table.
    virtual bool UpdateConnectionInfo();

    // --- text form -------------------------------------------------------------------------
    /// "[name]", the domain keyword, first and last centre ("%g"), one subsystem name per
    /// line and an empty line.
    virtual bool Export(CZoTextFile& file);
    /// Reads that text into name, bands and subsystem table; nothing changes on failure.
    virtual bool Import(CZoTextFile& file);
    /// Recomputes data derived from `data` (subclasses); nothing here.
    virtual bool UpdateAllData(CZoData* data, int number, CObject* object);

    // --- connection bytes, for subclasses and callers that fill them -----------------------
    const CZoSubsystemTable& GetConnectionTable() const { return m_connTable; }
    /// Byte of connection-table entries (receiver i, source j) at `band`; 0 outside the table
    /// or bands. Pairs whose bytes are all 0 take no memory.
    uint8_t GetConnection(int i, int j, int band) const;
    void SetConnection(int i, int j, int band, uint8_t code);
    void ClearConnections() { m_connections.Clear(); }
    /// Takes the connection table and bytes of `source` (a copy of its values, same bands).
    void CopyConnectionInfo(const CZoData& source);

    // --- loss-factor matrix operations -------------------------------------------------------
    // They work in place on M and n (same subsystem indices); the spectrum forms loop over
    // bands 0 to min(count, M's points) - 1. Stores return true when something changed.
    static double GetClfValue(const CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, int band);
    /// Without force, a value <= 0 changes nothing; otherwise the entry becomes
    /// -n * max(value, 1e-20) and the diagonal moves with it, so the intrinsic DLF stays.
    static bool StoreClfValue(CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, int band,
                              double value, bool force);
    static int GetClfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, double* out,
                              int count);
    static bool StoreClfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int source, int receiver, const double* values,
                                 int count, bool force);
    static double GetIDlfValue(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band);
    /// Without force, a value <= 0 changes nothing; otherwise the diagonal is set so that the
    /// column sum over n is `value`.
    static bool StoreIDlfValue(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band, double value, bool force);
    static int GetIDlfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, double* out, int count);
    static bool StoreIDlfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, const double* values, int count,
                                  bool force);
    static double GetTDlfValue(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band);
    /// A value <= 0 changes nothing; otherwise M(band, s, s) = value * n(band, s).
    static bool StoreTDlfValue(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, int band, double value);
    static int GetTDlfSpectrum(const CZoMatFunc* M, const CZoVecFunc* n, int subsystem, double* out, int count);
    static bool StoreTDlfSpectrum(CZoMatFunc* M, const CZoVecFunc* n, int subsystem, const double* values, int count);
    /// A value <= 0 changes nothing; otherwise column s of M is scaled with n so that every
    /// loss factor of s stays, then n(band, s) = value.
    static bool StoreModalDensityValue(CZoMatFunc* M, CZoVecFunc* n, int subsystem, int band, double value);
    static bool StoreModalDensitySpectrum(CZoMatFunc* M, CZoVecFunc* n, int subsystem, const double* values,
                                          int count);

protected:
    /// The entry of the data set's table that stands for a name of the connection table; the
    /// name itself here (the model program adds its wave-field mark).
    virtual QString ConnectionFieldName(const QString& plainName) const { return plainName; }
    /// The child matrix/vector of a type and class, null when absent.
    CZoMatFunc* FindMatrixChild(int typeId) const;
    CZoVecFunc* FindVectorChild(int typeId) const;

private:
    /// The serial number of a new data set.
    static int NextSerial();

    enum class DlfKind { Intrinsic, Total };
    double ExtractDlf(DlfKind kind, const QString& name, int band);
    bool ExtractDlf(DlfKind kind, const QString& name, double* out, int count);
    CZoDlfFunc* ExtractDlfFunc(DlfKind kind, const QString& name);
    bool ExtractVectorValues(const CZoVecFunc* v, const QString& name, double* out, int count) const;
    double ExtractVectorValue(const CZoVecFunc* v, const QString& name, int band) const;
    uint64_t ConnectionKey(int i, int j) const { return uint64_t(uint32_t(i)) * uint64_t(m_connTable.GetCount()) + uint32_t(j); }

    int m_domainType;
    double m_startFreq;
    double m_endFreq;
    COctaveManager m_octave;
    CZoSubsystemTable m_table;
    int m_serial;
    int m_mergeOrder = 0;
    CZoSubsystemTable m_connTable;
    /// Connection bytes per (i, j) pair of the connection table; only pairs with a nonzero
    /// byte in some band are kept, each with one byte per band.
    CZoConnectionBytes m_connections;
};

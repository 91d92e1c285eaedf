// User data sets of a model project: CLFs of subsystem pairs, total or intrinsic DLFs, a whole
// CLF and total-DLF matrix, or input powers. CLF and DLF sets become update records applied to a
// data set; input-power sets drive solves. C1WInputPowerData also names its source subsystem.
#pragma once

#include "element/CZoData.h"

#include <QString>

#include <cstdint>

class CSEAModelData;
class CZoDlfFunc;
class CZoFuncElement;
class CZoMatFunc;
class CZoPowerFunc;
class CZoVecFunc;

class CHSEAGeneralData : public CZoData {
    DECLARE_SERIAL(CHSEAGeneralData)
public:
    static constexpr uint16_t kSchema = 101;

    /// What the set holds; goes with its element type (50, 58, 59, 67, 60).
    enum Kind {
        kNone = 0,
        kClfDlfMatrix = 1,  ///< type 50: one matrix, CLF (row -> column) off the diagonal, TDLF on it
        kClfs = 2,          ///< type 58: CLF functions of pairs
        kTotalDlfs = 3,     ///< type 59: total DLF functions
        kIntrinsicDlfs = 4, ///< type 67: intrinsic DLF functions
        kInputPowers = 5,   ///< type 60: input-power (and target) functions
    };
    /// Input kinds of CreateInputPowerFunc.
    enum InputKind { kInputPower = 0, kTargetEnergy = 1, kTargetPressure = 2, kTargetVelocity = 3 };

    static constexpr int kClfDlfDataType = 50;
    /// Element type of the kind-1 matrix: the import makes it with type 2 and the connection
    /// update and the update log look it up by that type too.
    static constexpr int kClfDlfMatrixType = 2;
    /// Largest input power a text may hold, in watts: far above any source a vehicle holds (a jet
    /// engine radiates about 1e5 W), far below what would overflow the energies.
    static constexpr double kMaxInputPower = 1e9;

    CHSEAGeneralData(const QString& name = QString(), CMElement* parent = nullptr, int typeId = -1,
                     int bandType = -1, double startFreq = 0.0, double endFreq = 0.0);
    ~CHSEAGeneralData() override;

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    /// The kind that goes with an element type (0 for another type).
    static int KindOfType(int typeId);
    /// The section title of a kind ("[CLFs]" ...), empty for kind 0.
    static QString KindTitle(int kind);

    // --- functions -------------------------------------------------------------------------------
    /// The pair's CLF function (either order), made (type 36, kind 2) when absent; with `data`
    /// (or `refill`) its columns take the data set's CLFs, without data zeros. Null for equal names.
    CZoClfFunc* CreateClfFunc(const QString& source, const QString& receiver, CZoData* data = nullptr,
                              bool refill = false);
    CZoDlfFunc* CreateTotalDlfFunc(const QString& subsystem, CZoData* data = nullptr, bool refill = false);
    CZoDlfFunc* CreateIntrinsicDlfFunc(const QString& subsystem, CZoData* data = nullptr, bool refill = false);
    /// The subsystem's input function of an input kind (0..3), made with 1.0 in every band.
    CZoPowerFunc* CreateInputPowerFunc(const QString& subsystem, int inputKind);
    /// A function for a user's pick of one or two subsystems, by the set's element type.
    CMElement* AddUserFunction(const QString& name1, const QString& name2);

    /// The CLF function named (source, receiver) below the set; unless `noReverse`, also one named
    /// (receiver, source).
    CZoClfFunc* GetClf(const QString& source, const QString& receiver, bool noReverse = false) const override;
    /// As GetClf; when the function found is stored the other way round, the two names are
    /// exchanged so that they name its first and second subsystem.
    CZoClfFunc* FindClfSwap(QString& source, QString& receiver, bool noReverse = false) const;
    double ExtractClf(const QString& source, const QString& receiver, int band) override;
    bool ExtractClf(const QString& source, const QString& receiver, double* out, int count) override;
    using CZoData::ExtractClf;
    CZoDlfFunc* FindTotalDlfFunc(const QString& subsystem) const;
    CZoDlfFunc* FindIntrinsicDlfFunc(const QString& subsystem) const;
    /// The first direct child power function of the subsystem.
    CZoPowerFunc* FindInputPowerFunc(const QString& subsystem) const;
    /// The kind-1 matrix, null when absent.
    CZoMatFunc* GetClfDlfMatrix() const override;

    // --- input powers from target responses ------------------------------------------------------
    /// True for an input-power set (type 60) that holds target responses (energies, cavity
    /// pressures, shell velocities).
    bool HoldsTargetResponses() const;
    /// Updates the set against the SEA data set `object` (the other arguments are not read): an
    /// input-power set with target responses gets the input powers that reproduce them. False
    /// for any other set, without targets, or when the calculation fails.
    bool UpdateAllData(CZoData* data, int number, CObject* object) override;
    /// Replaces the input powers of the target subsystems (target energies, cavity pressures,
    /// shell velocities) by those that make `model` reproduce the targets. False (input powers
    /// unchanged) without targets, for a target of the wrong kind or when a solve fails.
    bool CalcInputPowers(CSEAModelData* model);
    /// The target energy of each target function (in list order) into `energy` over its bands.
    bool FillTargetEnergies(const CMElementList& targets, CZoVecFunc& energy) const;
    /// transfer(j, i, e): energy of target i at band j with one watt at target e.
    bool CalcEnergyTransfer(CSEAModelData* model, const CMElementList& targets, CZoMatFunc& transfer, int mode);

    /// Renames a subsystem in the set's own name and in its functions; true when a function
    /// changed.
    bool ReplaceSubsystemName(const QString& oldName, const QString& newName);

    // --- connections, text and storage ---------------------------------------------------------------
    bool UpdateConnectionInfo() override;
    bool Export(CZoTextFile& file) override;
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

protected:
    /// The plain names of the two ends of a stored pair or subsystem, -1 outside the table.
    int PlainIndex(const QString& name) const;
    /// Refreshes table and connection information after a function was added.
    void AfterFunctionAdded(const QStringList& names);
    /// False, with the file, line and field in the file's error, when a power just read is
    /// negative or above kMaxInputPower.
    static bool CheckInputPowers(const CZoFuncElement& f, CZoTextFile& file);

    int32_t m_kind = kNone;
};

/// An input-power set made for one source: a solve with it gives its source to the result.
class C1WInputPowerData : public CHSEAGeneralData {
    DECLARE_SERIAL(C1WInputPowerData)
public:
    C1WInputPowerData(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 60,
                      int bandType = -1, double startFreq = 0.0, double endFreq = 0.0);

    QString GetSourceName() const { return m_sourceName; }
    void SetSourceName(const QString& name) { m_sourceName = name; }
    /// The general import; the source becomes the first subsystem of the table (emptied on failure).
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

private:
    QString m_sourceName;
};

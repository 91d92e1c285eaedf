// What a calculation item asks of its own model-program process: start it, open and copy its
// model projects, isolate a SYSTEM, solve, read energies, loss factors and experimental data,
// and edit trims through the trim database. The design program drives the real `revo
// --automation` through CEtlRevoDriver; the engine's unit tests put a small model of their own
// behind the same interface.
//
// Failures follow the automation clients: a call the model program refuses gives false or null
// (after its message went to HarloUser()), and a model program that has ended or stopped
// answering throws (COleException), which ends the item.
#pragma once

#include "core/HarloRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class CHarloModelData;
class CRevoProject;
class CZoVecFunc;

/// One layer or damping layer of a trim.
class IEtlTrimLayer {
public:
    virtual ~IEtlTrimLayer() = default;
    /// The non-empty lines of the layer's type text, up to five; missing ones empty.
    virtual void GetTypeTokens(QString tokens[5]) const = 0;
    /// The first five lines of the type text (empty lines keep their places) and the rest.
    virtual void GetTypeFields(QString fields[6]) const = 0;
};

/// One trim on a face.
class IEtlTrim {
public:
    virtual ~IEtlTrim() = default;
    virtual long GetLayerCount() const = 0;
    virtual std::unique_ptr<IEtlTrimLayer> GetLayer(long i) const = 0;
    virtual void DeleteLayer(long i) = 0;
    virtual bool IsUserDefined() const = 0;
    virtual long GetDampingLayerCount() const = 0;
    virtual std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const = 0;
    virtual void DeleteDampingLayer(long i) = 0;
};

/// One face (0 or 1) of a shell's trims: toward one cavity.
class IEtlTrimFace {
public:
    virtual ~IEtlTrimFace() = default;
    virtual QString GetCavity() const = 0;
    virtual long GetTrimCount() const = 0;
    virtual std::unique_ptr<IEtlTrim> GetTrim(long i) const = 0;
    virtual void SetModifiedFlag(bool flag) = 0;
};

/// The trims of one shell: its two faces, its leaks and its shell-level damping layers.
class IEtlTrims {
public:
    virtual ~IEtlTrims() = default;
    virtual std::unique_ptr<IEtlTrimFace> GetTrimFace(long face) const = 0;
    /// The face toward `cavity` (exact name), -1 when none.
    virtual long FindTrimFace(const QString& cavity) const = 0;
    virtual long GetLeakCount() const = 0;
    /// False when the leak cannot be fetched.
    virtual bool GetLeakName(long i, QString* name) const = 0;
    virtual void DeleteLeak(long i) = 0;
    virtual void DeleteAllLeaks() = 0;
    virtual long GetDampingLayerCount() const = 0;
    virtual std::unique_ptr<IEtlTrimLayer> GetDampingLayer(long i) const = 0;
    virtual void DeleteDampingLayer(long i) = 0;
    virtual void SetModifiedFlag(long face, bool flag) = 0;
};

/// The trim database of a model project.
class IEtlTrimDb {
public:
    virtual ~IEtlTrimDb() = default;
    /// The trims of the shell (plate name); null when it has none.
    virtual std::unique_ptr<IEtlTrims> GetTrims(const QString& plate) const = 0;
};

/// A model project of the process.
class IEtlModelProject {
public:
    virtual ~IEtlModelProject() = default;
    /// Null when the model project has no trim database.
    virtual std::unique_ptr<IEtlTrimDb> GetTrimDatabase() = 0;
    /// After trim edits: shell masses, then the analytical and the hybrid data rebuilt (the
    /// user-defined loss factors applied again).
    virtual void UpdateModelData() = 0;
};

/// The result of one solve.
class IEtlSolveResult {
public:
    virtual ~IEtlSolveResult() = default;
    virtual double CalcEnergy(const QString& subsystem, long band) const = 0;
    /// Energy of the receiver over energy of the source; 0 when either is not positive.
    virtual double CalcEnergyRatio(const QString& source, const QString& receiver, long band) const = 0;
    /// The input power per input subsystem ("%s-F" for a plate).
    virtual bool GetInputPower(CZoVecFunc* func) const = 0;
};

/// The experimental data of a model project's hybrid data.
class IEtlExpData {
public:
    virtual ~IEtlExpData() = default;
    virtual double GetExpEr(const QString& source, const QString& receiver, long band) const = 0;
    virtual double GetExpCoherence(const QString& source, const QString& receiver, long band) const = 0;
};

/// The item's model-program process. A model-project index of -1 is the driver's own model
/// project (GetModelIndex).
class IEtlRevo {
public:
    virtual ~IEtlRevo() = default;

    /// Takes the project file (placed by the model's source type) and the model-project index
    /// from the link; starts nothing.
    virtual void AttachModelData(CRevoProject* link, int sourceType) = 0;
    /// At most this many threads for the parallel work of the process started from now on
    /// (0: the process's own choice): items running side by side share the cores.
    virtual void SetServerThreads(int threads) = 0;
    /// Starts the process when needed and opens the project file unless a project is open.
    /// Throws CHarloUserException after the message when either fails.
    virtual void Open() = 0;
    /// Starts the process when needed; opens nothing.
    virtual void Connect() = 0;
    virtual bool HasOpenProject() const = 0;
    /// The pid of the process this driver started; 0 before.
    virtual int64_t GetProcessID() const = 0;
    virtual QString GetProjectFilePath() const = 0;
    /// A different path closes the open project; the next Open opens the new one.
    virtual void SetProjectFilePath(const QString& path) = 0;
    virtual void CloseProject() = 0;
    /// CloseProject, then Open; a driver may send them as one call.
    virtual void ReopenProject()
    {
        CloseProject();
        Open();
    }
    virtual bool SaveProject() = 0;
    /// Asks the process to quit and ends it; nothing when never started.
    virtual void Quit() = 0;

    virtual int GetModelIndex() const = 0;
    virtual void SetModelIndex(int index) = 0;
    virtual long GetModelProjectCount() = 0;
    /// Copies model project `index` into a new last one named `name`, whose index goes to
    /// `copyIndex` when given; with `flag` the user-defined loss-factor data is not copied.
    virtual bool CopyModelProject(long index, const QString& name, bool flag, int* copyIndex) = 0;
    /// Null (after the message) when the model project cannot be had.
    virtual std::unique_ptr<IEtlModelProject> GetModelProject(int index) = 0;

    /// The calculated total-DLF spectrum of a subsystem.
    virtual bool GetTDlfArray(const QString& subsystem, QList<double>* values, int index) = 0;
    /// The experimental spectrum when present, else the calculated one of the own model project.
    virtual bool GetTDlfArrayPreferExp(const QString& subsystem, QList<double>* values, int index) = 0;
    /// Sets a subsystem's total-DLF spectrum in the own model project's hybrid data (not saved).
    virtual bool SetTDlfArray(const QString& subsystem, const QList<double>& values) = 0;
    /// SetTDlfArray of each subsystem with its spectrum, in order; a driver may send them in
    /// fewer calls. False from the first that fails.
    virtual bool SetTDlfArrays(const QStringList& subsystems, const QList<QList<double>>& values)
    {
        for (qsizetype i = 0; i < subsystems.size() && i < values.size(); ++i)
            if (!SetTDlfArray(subsystems[i], values[i]))
                return false;
        return true;
    }
    /// Null when the model project or its hybrid data is missing.
    virtual std::unique_ptr<IEtlExpData> GetExpData(int index) = 0;

    virtual void IsolateSubsystems(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                   const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities) = 0;
    virtual void IsolateSubsystemGroups(const TagSubsystemList& plates, const CZoArray<int>& chosenPlates,
                                        const TagSubsystemList& cavities, const CZoArray<int>& chosenCavities,
                                        const CZoArray<int>& extraPlates) = 0;

    /// One watt into `subsystem`; null after the message "ERR:solve1w" when it fails.
    virtual std::unique_ptr<IEtlSolveResult> SolveBy1W(const QString& subsystem, int index) = 0;
    /// Imports the input-power file and solves it; null when it fails.
    virtual std::unique_ptr<IEtlSolveResult> SolveWithInputPowerFile(const QString& path, bool importFlag,
                                                                      int index) = 0;

    /// The target-SPL pass of a model (its SPL functions and contribution cases are written
    /// into `model` only when the whole pass succeeded).
    virtual bool RunModelCalculation(CHarloModelData* model) = 0;
    virtual void UpdateExpTDLFData() = 0;
};

/// Makes the driver of one item; the engine takes a new one per item and per pass-1 model.
using EtlRevoFactory = std::function<std::unique_ptr<IEtlRevo>()>;

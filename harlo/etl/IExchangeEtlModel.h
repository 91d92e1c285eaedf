// What the ETL replacement edits in the copied model project: the elements of its loss-factor
// (eta) matrix, its global CLF functions, the CLFs of its hybrid data and the experimental
// energy ratios of the base model project. The run reaches the model program through it, and
// the engine's tests put a small model of their own behind it.
#pragma once

#include <QList>
#include <QString>

class IExchangeEtlModel {
public:
    virtual ~IExchangeEtlModel() = default;

    // The loss-factor matrix: E(band, row, col); the element in row t and column s is the
    // coupling from s to t, the diagonal element of s its loss factor.
    virtual int GetEtaRowCount() = 0;
    virtual double GetEta(int band, int row, int col) = 0;
    virtual void SetEta(int band, int row, int col, double value) = 0;

    // Global CLF functions, each known by a handle of this model.
    /// The functions of element type 82, then those of type 83, anywhere below the global CLF data.
    virtual QList<int> GetGlobalClfs() = 0;
    /// The functions of the source group of `name` (none when the group is not there).
    virtual QList<int> GetSrcGroupClfs(const QString& name) = 0;
    /// Position of the name in the function's subsystem table, -1 when absent.
    virtual int GetClfPosition(int clf, const QString& name) = 0;
    virtual int GetClfBandCount(int clf) = 0;
    virtual double GetClfValue(int clf, int band, int position) = 0;
    virtual void SetClfValue(int clf, int band, int position, double value) = 0;

    // The hybrid data's CLFs by subsystem names, and the base project's measured energy ratios.
    virtual double GetClf(const QString& source, const QString& receiver, int band) = 0;
    /// Sets the CLF while the source's total DLF in that band stays.
    virtual void SetClfKeepTDlf(const QString& source, const QString& receiver, int band, double value) = 0;
    virtual double GetExpEr(const QString& source, const QString& receiver, int band) = 0;

    /// True when the process was cancelled (polled at the points the replacement names).
    virtual bool IsCancelled() = 0;
};

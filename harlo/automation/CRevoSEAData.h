// Proxies of the SEA data sets of a model project inside a model-program process: the common
// CLF/TDLF access, and the members of the analytical and the hybrid data.
#pragma once

#include "automation/CZoCOM_Data.h"

#include <QList>
#include <QString>
#include <QStringList>

class CRevoGClfData;

class CRevoSEAData : public CZoCOM_Data {
public:
    double GetClf(const QString& source, const QString& receiver, long band) const;
    void SetClf(const QString& source, const QString& receiver, long band, double value) const;
    /// False (the array untouched) unless a one-dimensional array of doubles came back.
    bool GetClfArray(const QString& source, const QString& receiver, QList<double>* values) const;
    void SetClfArray(const QString& source, const QString& receiver, const QList<double>& values) const;
    double GetTDlf(const QString& subsystem, long band) const;
    void SetTDlf(const QString& subsystem, long band, double value) const;
    bool GetTDlfArray(const QString& subsystem, QList<double>* values) const;
    void SetTDlfArray(const QString& subsystem, const QList<double>& values) const;
    bool GetModalDensityArray(const QString& subsystem, QList<double>* values) const;
    /// The model program's internal bulk write: SetTDlfArray of every subsystem with its spectrum
    /// (`values` holds them one after the other) in one call.
    void SetTDlfArrays(const QStringList& subsystems, const QList<double>& values) const;
    bool GetEtaMatrixData(CZoCOMObject* proxy) const;
    void Clear1WModalEnergyData() const;
    /// Sets a CLF while the source's total DLF in that band stays as it was.
    void SetClfKeepTDlf(const QString& source, const QString& receiver, long band, double value) const;
    /// The same over all bands. When the source's TDLF spectrum cannot be read nothing is
    /// changed and the result is false: the CLFs are not set without the spectrum to restore.
    bool SetClfArrayKeepTDlf(const QString& source, const QString& receiver,
                             const QList<double>& values) const;

protected:
    /// The answer of `member` as a one-dimensional array of doubles.
    bool ReadArray(const QString& member, CDispParams* params, QList<double>* values) const;
};

class CRevoASEAData : public CRevoSEAData {
public:
    /// With no object back the proxy is emptied.
    bool GetCavityIDlfData(const QString& cavity, CZoCOMObject* proxy) const;
    bool GetTrimDatabase(CZoCOMObject* proxy) const;
    void UpdateShellMass() const;
    double GetPlateThickness(const QString& plate) const;
    double GetPlateDensity(const QString& plate) const;
    double GetPlateYoungsModulus1(const QString& plate, long index) const;
    double GetPlatePoissonsRatio(const QString& plate) const;
};

class CRevoHSEAData : public CRevoSEAData {
public:
    /// With no object back the proxy is emptied.
    bool GetGlobalClfData(CRevoGClfData* proxy) const;
    bool CorrectEtaMatrix2(const QString& name) const;
    bool GetExpTDlfData(CZoCOMObject* proxy) const;
    bool GetExpTDlfArray(const QString& subsystem, QList<double>* values) const;
    /// The measured total DLFs, taken only when every band has a positive one.
    enum class ExpRead { Found, Missing, Failed };
    ExpRead ReadPositiveExpTDlf(const QString& subsystem, QList<double>* values) const;
    bool GetExpErData(CZoCOMObject* proxy) const;
    double GetExpEr(const QString& source, const QString& receiver, long band) const;
    bool GetExpErArray(const QString& source, const QString& receiver, QList<double>* values) const;
    double GetExpCoherence(const QString& source, const QString& receiver, long band) const;
    bool GetExpCoherenceArray(const QString& source, const QString& receiver, QList<double>* values) const;
};

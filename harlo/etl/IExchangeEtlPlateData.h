// What the structural replacement dialog reads of the model program for its plate list: the
// CLFs of the chosen model's own model project and the measured total DLFs and energy ratios of
// the base model project (model project 0). The dialog reaches the model program through it,
// and the dialog's tests put values of their own behind it.
#pragma once

#include <QList>
#include <QString>

class CHarloModelData;

class IExchangeEtlPlateData {
public:
    virtual ~IExchangeEtlPlateData() = default;

    /// Opens the model's project (anew only when its path differs from the open one) and takes
    /// the hybrid data of its own and of the base model project; false when any of it fails.
    virtual bool Open(CHarloModelData& model) = 0;
    // Spectra over the model project's bands; false when there is none.
    /// The CLF from `source` to `receiver` in the model's own model project.
    virtual bool GetClfArray(const QString& source, const QString& receiver, QList<double>& out) = 0;
    /// The measured total DLF of a subsystem in the base model project.
    virtual bool GetExpTDlfArray(const QString& subsystem, QList<double>& out) = 0;
    /// The measured energy ratio from `source` to `receiver` in the base model project.
    virtual bool GetExpErArray(const QString& source, const QString& receiver, QList<double>& out) = 0;
};

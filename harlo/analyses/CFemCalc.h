// Values a finite-element model of a SYSTEM's panels can take over, for the models of a
// structural design sheet: each panel's area density (which the user may change), its
// equivalent stiffness ratio per band ("Dp Ratio", type 38, under the SYSTEM's parts ETL) and
// the change of the SYSTEM's vibration velocity level per band ("dVVL", type 37, under its
// SYSTEM ETL). Plate data come from the model program, one process at a time, on the
// user-interface thread with the progress window.
#pragma once

#include "element/CZoArray.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CHarloModelData;
class CMElement;
class CHarloProject;
class CHarloSystem;
class CRevoASEAData;
class CRevoManager;
class CZoVecFunc;

/// What the stiffness needs of a plate besides its stored properties.
struct FemPlateMaterial {
    double youngs = 0.0;               ///< Pa
    std::vector<double> youngsByBand;  ///< Pa, one per band
    double poisson = 0.0;
    double perimeter = 0.0;            ///< m
};

class CFemCalc {
public:
    /// Density (kg/m^3) and thickness (m) of a plate; false when the model program fails.
    using DensityReader = std::function<bool(CHarloModelData& model, const QString& plate, double* density,
                                             double* thickness)>;
    /// The material of a plate for `bands` bands; false when the model program fails.
    using MaterialReader = std::function<bool(CHarloModelData& model, const QString& plate, int bands,
                                              FemPlateMaterial* material)>;

    /// On the current project; the readers ask the model program.
    CFemCalc();
    explicit CFemCalc(CHarloProject* project);
    virtual ~CFemCalc();
    CFemCalc(const CFemCalc&) = delete;
    CFemCalc& operator=(const CFemCalc&) = delete;

    void SetDensityReader(DensityReader reader) { m_readDensity = std::move(reader); }
    void SetMaterialReader(MaterialReader reader) { m_readMaterial = std::move(reader); }

    /// Fills the plate properties of the listed models that have none; false at the first
    /// model that fails or on Cancel (that model's list is emptied again).
    bool ImportPanelDensity(const CZoArray<int>& models);
    /// Deletes "dVVL" and "Dp Ratio" of the SYSTEMs.
    void ResetResults(const CZoArray<int>& models, const QStringList& systems);
    /// Computes "Dp Ratio" of every SYSTEM that has none; false on Cancel or failure, which
    /// leaves no partly filled "Dp Ratio" behind.
    bool CalcStiffnessRatio(const CZoArray<int>& models, const QStringList& systems);
    /// Computes "dVVL" of every SYSTEM that has its two transmission decays.
    void CalcDVVL(const CZoArray<int>& models, const QStringList& systems);
    /// What the "Delta VVL [dB]" graph shows: per model its SYSTEM's "dVVL" and the model's
    /// name; a model without the SYSTEM or its ETL gives a null function and an empty name.
    void GetDVVLGraphData(const QString& system, const CZoArray<int>& models, std::vector<CMElement*>& functions,
                          QStringList& names) const;
    /// The "Dp Ratio" function of each model's SYSTEM (null for a model without).
    void GetStiffnessRatios(const QString& system, const CZoArray<int>& models,
                            std::vector<CMElement*>& functions) const;

    /// Bending stiffness E t^3 0.08333 / (1 - nu^2); 0 for a Poisson ratio of 1 or more.
    static double Stiffness(double youngs, double thickness, double poisson);
    /// The stiffness D near `start` at which the panel's response equals `target`: a bracket
    /// grown by 0.8 and 1.2 for at most 100 rounds, then at most 20 halvings; 0 when no sign
    /// change is found.
    static double SolveStiffness(double freq, double area, double areaDensity, double start, double perimeter,
                                 double target);
    /// The copy text of a "Dp Ratio" function: the title, "Freq.[Hz]" with the column names,
    /// then per band the frequency ("%g") and each ratio ("\t%g", a lone tab for 0).
    static QString RatioText(const CZoVecFunc* ratio);
    /// The area density typed for a panel: false (nothing to store) when it is not a positive
    /// number or lies within 1 % of the stored one.
    static bool AcceptAreaDensity(double stored, const QString& typed, double* value);
    /// 10 log10(sum S m'' / sum S rho t) over the panels: the level change their masses make.
    static double MassTerm(const std::vector<double>& areas, const std::vector<double>& areaDensities,
                           const std::vector<double>& initialDensities);

private:
    CHarloSystem* SystemOf(int model, const QString& name) const;
    bool ReadDensityFromRevo(CHarloModelData& model, const QString& plate, double* density, double* thickness);
    bool ReadMaterialFromRevo(CHarloModelData& model, const QString& plate, int bands, FemPlateMaterial* material);
    /// The model program of `model` (one process at a time: another model's process ends).
    CRevoManager* Revo(CHarloModelData& model);
    /// The ASEA data of the model program of `model`; false when there is no program or no data.
    bool ReadAseaData(CHarloModelData& model, CRevoASEAData* asea);
    void EndRevo();

    CHarloProject* m_project = nullptr;
    DensityReader m_readDensity;
    MaterialReader m_readMaterial;
    std::unique_ptr<CRevoManager> m_revo;
    CHarloModelData* m_revoModel = nullptr;
};

// Scales the hybrid total DLFs of the cavities of a modified model project whose surroundings
// changed: the base hybrid TDLF times the ratio of two loss estimates (modified over base), each
// made of the cavity's coupling and leftover losses weighted by the trims' areas and of a spatial
// term that weights the trims' scan-grid cells by their distance from the cavity's volume points.
// Lives for one build of one model project's hybrid data; its only lasting effects are the
// applied TDLF updates and the optional grid report.
#pragma once

#include <QString>

#include <vector>

class CASEAModelData;
class CCVPoint;
class CHSEAModelData;
class CHSEAProject;
class CSEAModelData;
class CZoTrimDatabase;
class CZoVecFunc;
struct tagGPOINT;

class CHSEAScaling {
public:
    /// Takes `base` as model project 0 and its analytical and hybrid data.
    explicit CHSEAScaling(CHSEAProject* base);
    /// The project of model projects: its model project 0 is the base.
    template <class P>
        requires requires(P* p) { p->GetModelProject(0); }
    explicit CHSEAScaling(P* project) : CHSEAScaling(project ? project->GetModelProject(0) : nullptr)
    {
    }
    virtual ~CHSEAScaling();

    /// Scales the hybrid data of `model`; nothing for null or the base model project.
    void Execute(CHSEAProject* model);

    /// Folder of "sdlimit.dat": the program's folder unless set (tests); empty restores that.
    static void SetProgramDir(const QString& dir);
    static QString ProgramDir();
    /// The limit of a cavity (plain name) from "sdlimit.dat"; 0.1 without a usable line.
    static double ReadSdLimit(const QString& cavity);

private:
    CHSEAProject* m_base = nullptr;
    CASEAModelData* m_baseA = nullptr;
    CHSEAModelData* m_baseH = nullptr;
};

// Helpers of the scaling (names of cavities without wave mark unless said otherwise).
namespace HSEAScaling {

inline constexpr double kDefaultLimit = 0.1;
inline constexpr double kChangeRatio = 0.99;

/// The model project's volume-point set of the cavity, null when absent or for an empty name.
CCVPoint* FindCVPoint(const CHSEAProject* project, const QString& cavity);
int GetCVPointCount(const CHSEAProject* project, const QString& cavity);
/// "x,y,z": true only when all three fields are present and read as numbers.
bool ParseCVPoint(const QString& text, double& x, double& y, double& z);
/// The readable points of the set, in list order; unreadable ones are skipped.
std::vector<tagGPOINT> ReadCVPoints(const CHSEAProject* project, const QString& cavity);
/// x TDLF / (1 - x) per band with x the leftover of the cavity (wave-marked `name`); 0 without a
/// leftover; NaN where x is 1 or more, so that band gets no update.
void GetLeftoverLossTerm(const QString& name, CASEAModelData& analytical, double* out, int count);
/// TDLF - IDLF of the wave-marked `name` per band.
void GetCouplingLossTerm(const QString& name, CSEAModelData& data, double* out, int count);
/// Sum of the area values of the trim sets of the cavity function's subsystems.
double SumTrimSetArea(const CZoTrimDatabase* database, const CZoVecFunc& cavityFunc);
bool CavityFuncColumnChanged(const QString& name, const CZoVecFunc& base, const CZoVecFunc& modified);
bool CavityFuncChanged(const CZoVecFunc& base, const CZoVecFunc& modified);
/// The spatial term of one estimate (see the class comment); `cavity` is the plain name whose
/// trim faces are read.
void ComputeGridTerm(const CZoTrimDatabase* database, const std::vector<tagGPOINT>& points, double limit,
                     const CZoVecFunc& cavityFunc, const QString& cavity, double* out, int count);
/// T(i) *= ((K_M + L) S_M + G_M) / ((K_B + L) S_B + G_B); bands whose ratio is not finite
/// become NaN (no update).
void ScaleCavityTDlf(const QString& cavity, const CHSEAProject* base, const CHSEAProject* modified,
                     const double* baseCoupling, const double* modCoupling, const double* leftover, double* tdlf,
                     int count);

} // namespace HSEAScaling

// The effect of changed glass panels on a modified model's hybrid loss factors. A glass panel's
// TL towards a cavity changes by dTL between the base model and the modified model (the two-room
// TL of each, CTLCalc); the base hybrid CLFs between the panel and the cavity are scaled by
// 10^(-dTL/20) (vibration amplitude), the panel's mass-law CLF by 10^(-dTL/10) (energy), and the
// CLF between the two cavities is rebuilt from the modified mass-law and leak CLFs.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;

class CCalcModModel {
public:
    /// Smallest CLF written.
    static constexpr double kSmallestClf = 1e-15;

    /// Takes model project 0 of the open document and its analytical and hybrid data.
    CCalcModModel();

    /// Updates the modified project's hybrid loss-factor matrix; nothing when the base model has
    /// no hybrid data or no glass panel is found.
    void Calculate(CHSEAProject* modified);

    /// Whether a layer name marks glass: its field 5 (lines from 0) is "glass" in any letter case.
    static bool IsGlassLayerName(const QString& name);

private:
    void FindGlassPlates();
    void FindGlassCavityPairs();
    void UpdateCavityPair(int x, int y);
    /// dTL per band of panel g towards cavity y (modified minus base); false when not available.
    /// Bands without a TL in either model hold NaN.
    bool CalcGlassTLChange(int y, int g, std::vector<double>& dTL);
    void ScalePlateCavityClf(int from, int to, const std::vector<double>& dTL);

    CHSEAProject* m_base = nullptr;
    CASEAModelData* m_baseAnalytical = nullptr;
    CHSEAModelData* m_baseHybrid = nullptr;
    CHSEAProject* m_modified = nullptr;
    CASEAModelData* m_modifiedAnalytical = nullptr;
    CHSEAModelData* m_hybrid = nullptr;
    std::vector<int> m_glass;
    std::vector<std::pair<int, int>> m_pairs;
};

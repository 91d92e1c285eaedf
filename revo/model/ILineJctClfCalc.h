// The calculators the analytical update asks of the acoustic-calculation tools: CLFs between
// the plates meeting at a line junction, and transmission losses of trim sets in the two-room
// template. The tools install theirs through IRevoCalculators; without them the update uses the
// built-in line-junction calculator (CStdLineJctClf) and computes no transmission losses.
#pragma once

#include <memory>
#include <vector>

class CASEAModelData;
class CModelLineJunction;
class CZoTrimMapSet;

class ILineJctClfCalc {
public:
    /// Most plates one junction couples.
    static constexpr int kMaxPlates = 10;

    virtual ~ILineJctClfCalc() = default;
    /// Computes every pair; false when a plate cannot be computed (then nothing may be read).
    virtual bool CalcAll() = 0;
    /// Plates of the junction (at most kMaxPlates).
    virtual int GetPanelCount() const = 0;
    /// Column of the plate's bending field in the data set's loss-factor matrix.
    virtual int GetPanelIndex(int panel) const = 0;
    /// CLF from panel j to panel k (j < k), one value per band of the data set; null outside.
    virtual const double* GetClf(int j, int k) const = 0;
};

class ITLCalc {
public:
    /// The TLs of a trim set and of its two maps, per band; empty where none was computed.
    struct TrimSetTLs {
        std::vector<double> set;
        std::vector<double> maps[2];
    };

    virtual ~ITLCalc() = default;
    /// Loads the two-room template project; false when it cannot be had.
    virtual bool InitTemplate() = 0;
    /// Computes the TL of the set and of its two trim maps and stores them with the set.
    virtual bool CalcTrimSetTL(CZoTrimMapSet* set, int flag) = 0;
    /// CalcTrimSetTL's first half: the TLs computed, the set only read (calculators with
    /// templates of their own may compute sets on several threads at once); false when one of
    /// them could not be computed.
    virtual bool ComputeTrimSetTL(CZoTrimMapSet* set, int flag, TrimSetTLs& out) = 0;
    /// The TLs ComputeTrimSetTL would give when this process has already computed them for a set
    /// equal to `set` (its bytes), else false: such sets need no template of their own.
    virtual bool FindTrimSetTL(CZoTrimMapSet* set, int flag, TrimSetTLs& out) = 0;
    /// Its second half: the TLs computed kept with the set and its maps.
    virtual void StoreTrimSetTL(CZoTrimMapSet* set, const TrimSetTLs& tls) = 0;
};

/// The installed line-junction calculator for one junction, else the built-in one.
std::unique_ptr<ILineJctClfCalc> MakeLineJctClfCalc(CASEAModelData* data, const CModelLineJunction* junction, int fine);
/// The installed TL calculator of a data set; null when none is installed.
std::unique_ptr<ITLCalc> MakeTLCalc(CASEAModelData* data);

// The global CLFs of a hybrid data set (element type 49): couplings a hybrid model adds between
// subsystems beyond those of its analytical model. Functions placed directly below the element
// hold for every source; a group named after a source holds while that source is driven; the
// group "Common Global CLFs" holds for every source and receives new functions.
#pragma once

#include "element/CMElement.h"
#include "gfx/COctaveManager.h"

#include <cstdint>

class CGClfGroup;
class CZoClfFunc;
class CZoData;
class CZoTextFile;

class CGClfData : public CMElement {
    DECLARE_SERIAL(CGClfData)
public:
    static constexpr uint16_t kSchema = 2;
    /// What lookups of absent pairs give (not positive, so callers treat it as no value).
    static constexpr double kNoValue = -3.4028234663852886e+38;
    /// A function whose values all stay below this in both directions counts as empty.
    static constexpr double kPresentLimit = 1e-15;

    /// Element type 49, name "Global CLFs"; the band type, start and end frequency describe the
    /// band table of its CLF functions (-1, 0, 0: none).
    explicit CGClfData(CMElement* parent = nullptr, int bandType = -1, double startFreq = 0.0, double endFreq = 0.0);

    int GetBandType() const { return m_bandType; }
    double GetStartFreq() const { return m_startFreq; }
    double GetEndFreq() const { return m_endFreq; }
    void SetBandInfo(int bandType, double startFreq, double endFreq);
    /// The band table the three values describe (empty for band type -1).
    COctaveManager GetBands() const { return COctaveManager(m_bandType, m_startFreq, m_endFreq); }

    // --- groups ----------------------------------------------------------------------------
    /// The group of a source (wave mark ignored), searched below this element; with `symmetric`
    /// and no group of its own, the group of its mirrored subsystem. Null when none.
    CGClfGroup* FindSrcGroup(const QString& source, bool symmetric) const;
    /// A new group named by the name without its wave mark, appended.
    CGClfGroup* CreateGroup(const QString& name);
    /// The "Common Global CLFs" group, made when missing.
    CGClfGroup* GetCommonGroup();

    // --- lookups ---------------------------------------------------------------------------
    /// The function of a pair (either order): in the named source group when given (and, with
    /// `recurse`, then as without a group name), else in the common group, then among the
    /// functions directly below. Null when absent.
    CZoClfFunc* FindClf(const QString& source, const QString& receiver, const QString& groupName = QString(),
                        bool recurse = true) const;
    /// Fills `out` (count values) with kNoValue, then with the source's direction of the pair for
    /// the first count bands; false when the pair is absent.
    bool GetClfSpectrum(const QString& source, const QString& receiver, double* out, int count,
                        const QString& groupName = QString()) const;
    /// The source's direction at the band; kNoValue when absent.
    double GetClfValue(const QString& source, const QString& receiver, int band,
                       const QString& groupName = QString()) const;

    // --- edits -----------------------------------------------------------------------------
    /// The pair's function, made in the common group when absent (null for equal names). With
    /// a data set of the same band count, both directions are copied from its direct CLFs.
    CZoClfFunc* GetOrCreateClf(const QString& source, const QString& receiver, int connectionCode,
                               CZoData* data = nullptr);
    /// Makes the pair's function in the common group without looking for one: for a caller that
    /// keeps its own index of the functions and knows the pair has none (null for equal names).
    CZoClfFunc* CreateClf(const QString& source, const QString& receiver, int connectionCode);
    /// Type 82 and the connected-pair name for codes 1 and 0x11, else type 83 and the other name.
    static void SetClfName(CZoClfFunc* func, int connectionCode);
    /// Moves `func` into the named group (made when missing). A function of the same pair in
    /// that group is replaced, or, with `keepExisting`, kept and false returned (then `func`
    /// stays with the caller).
    bool AddClfToGroup(CZoClfFunc* func, const QString& groupName, bool keepExisting);
    /// Sets the source's direction to 0 at the band (every band for -1) in the pair's function
    /// and in the pair's function of every group; true when anything was set.
    bool ClearClf(const QString& source, const QString& receiver, int band);
    /// Deletes every CLF function below whose values all stay under 1e-15; returns how many.
    int RemoveEmptyClfs();

    // --- text block ------------------------------------------------------------------------
    /// "[name]", the functions directly below, an empty line, then per group "[group]", its
    /// functions and an empty line.
    virtual bool Export(CZoTextFile& file) const;
    /// Reads such a block. Nothing changes unless the whole block reads; a malformed block
    /// gives false with the reason (file and line) in the file's error.
    virtual bool Import(CZoTextFile& file);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    static CZoClfFunc* FindPairIn(const CMElement* place, const QString& a, const QString& b);

    int m_bandType = -1;
    double m_startFreq = 0.0;
    double m_endFreq = 0.0;
};

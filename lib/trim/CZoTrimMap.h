// The trims on one face of a shell (the side towards one cavity): the trims with their
// applied areas (shares of the shell area summing to at most 1), the gaps between them, an
// air space and the face's cavity. Result functions the library computes (TLs, element
// types 36 and 47) hang below the map as child elements.
#pragma once

#include "element/CMElement.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimGap.h"

#include <memory>
#include <vector>

class CModelData;

class CZoTrimMap : public CMElement {
    DECLARE_SERIAL(CZoTrimMap)
public:
    /// Element type of a trim map (below its trim map set).
    static constexpr int kTypeId = 4501;
    /// Tolerance of the "at most the whole face" rule.
    static constexpr double kAreaTolerance = 1e-9;

    explicit CZoTrimMap(const QString& name = QString(), CMElement* parent = nullptr,
                        const QString& cavity = QString(), int typeId = kTypeId);
    ~CZoTrimMap() override;
    /// Copies trims, gaps, cavity, space and flags (not the name, the parent or the children).
    CZoTrimMap& operator=(const CZoTrimMap& other);
    bool operator==(const CZoTrimMap& other) const;
    bool operator!=(const CZoTrimMap& other) const { return !(*this == other); }

    // Trims.
    int GetTrimCount() const { return int(m_trims.size()); }
    CZoTrim* GetTrim(int i) const;
    /// Appends and owns the trim; returns its index (-1 for null).
    int AddTrim(CZoTrim* trim);
    bool DeleteTrim(int i);
    void DeleteAllTrims();
    /// Sum of the trims' applied areas (0 to 1).
    double GetTotalTrimArea() const;
    /// Sets trim i's share; false (no change) for a bad index or share, or when the face would
    /// be covered by more than its area (trims and space together).
    bool SetAppliedArea(int i, double share);
    /// Reads the shell's base plate from the model into trim i's first base layer.
    bool SetBasePlateProps(int i, const CModelData& model, const QString& shell);
    /// Merges trims of the same make-up into one whose share is their sum; returns the number
    /// of trims removed.
    int JoinSameTrimAreas();

    // Gaps.
    int GetTrimGapCount() const { return int(m_gaps.size()); }
    CZoTrimGap* GetTrimGap(int i) const;
    int AddTrimGap(CZoTrimGap* gap);
    void DeleteAllTrimGaps();

    // Air space: a thickness (m) and the share of the face it takes.
    void GetSpace(double& thickness, double& share) const { thickness = m_dSpaceThickness; share = m_dSpaceShare; }
    /// False (no change) for negative or non-finite values or when the face would be covered
    /// by more than its area.
    bool SetSpace(double thickness, double share);
    void ResetSpace() { m_dSpaceThickness = m_dSpaceShare = 0.0; }

    /// The cavity this face looks into.
    const QString& GetCavity() const { return m_cavity; }
    void SetCavity(const QString& cavity) { m_cavity = cavity; }
    /// Modified mark (a trim edit the next solve must see) and the changed flag of property copies.
    int IsModified() const { return m_nModified; }
    void SetModifiedFlag(int v) { m_nModified = v; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool v) { m_bChanged = v; }
    /// Whether the face's trims carry their own Ep spectra.
    bool GetEpFlag() const { return m_bEp; }
    void SetEpFlag(bool v) { m_bEp = v; }

    /// First result function child of element type 36 (a TL), null when none.
    CMElement* GetTL() const;
    /// Adds a result child (owned), replacing a former one of the same type.
    CMElement* AddTL(CMElement* tl);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    std::vector<std::unique_ptr<CZoTrim>> m_trims;
    std::vector<std::unique_ptr<CZoTrimGap>> m_gaps;
    QString m_cavity;
    double m_dSpaceThickness = 0.0;
    double m_dSpaceShare = 0.0;
    int m_nModified = 0;
    bool m_bChanged = false;
    bool m_bEp = false;
};

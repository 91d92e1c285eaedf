// The trim calculation options without their window: the fields a caller fills before the
// dialog runs and reads after its OK, the values they had at opening, and the change tests that
// tell the caller what kind of recomputation it needs. Typed values are checked on OK: the angle
// 0..90, the resolution 10..1000 and the initial cavity internal DLF a positive number, each
// refused with a message naming the field.
#pragma once

#include <QString>

class CDlgTrimCalcOption {
public:
    static constexpr int kResource = 5124;

    // Public fields, set by the caller before the dialog opens and read after its OK.
    int m_maxFieldAngle = -1;
    int m_calcMethod = -1;
    int m_fieldAngleRes = -1;
    bool m_ilUnpeak = false;
    bool m_modifiedStiffness = false;
    QString m_initCavityIDlfText;
    int m_factorChoice = 0;       ///< 0: factor 1.0; 1: factor 0.8
    int m_hybridRebuildChoice = 0;
    bool m_plateDefaults = false;
    double m_initCavityIDlf = 0.0;
    double m_factor = 1.0;

    /// Opening: the IDLF text and factor choice from the values, and every value kept for the
    /// change tests.
    void OnInit();
    /// Check 1007 (IL unpeak) is enabled for method 1 only; check 1014 only when the caller did
    /// not set it.
    bool IsILUnpeakEnabled() const { return m_calcMethod != 0; }
    bool IsPlateDefaultsEnabled() const { return !m_plateDefaultsAtOpening; }

    /// OK with the typed texts of the three edits: false, with a message naming the field, when
    /// one is refused (the fields keep their values); else the fields are set.
    bool OnOK(const QString& maxAngleText, const QString& resolutionText, const QString& idlfText);

    bool IsModified() const;
    bool AreOptionsChanged() const;
    bool IsFactorChanged() const;

private:
    int m_openAngle = -1;
    int m_openMethod = -1;
    int m_openRes = -1;
    bool m_openUnpeak = false;
    bool m_openStiffness = false;
    QString m_openIDlfText;
    int m_openFactorChoice = 0;
    int m_openRebuild = 0;
    bool m_plateDefaultsAtOpening = false;
};

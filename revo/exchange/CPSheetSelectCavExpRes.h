// The experimental energy-ratio wizard without its window: rescales the CLFs of the base model's
// hybrid data between one cavity and every subsystem connected to it by measured energy ratios of
// the SEA modelling sibling. The project page picks the sibling's project and the cavity; the
// local-point page the measurement points to keep. Finish reads each pair's energy ratio, has the
// sibling recalculate its measured data with only the kept points, reads the ratios again and
// multiplies both CLFs of each pair by new / old ratio, band by band.
//
// The sibling is started at the first Next and ended with this object (its last driver let go).
// The window is ui/CPSheetSelectCavExpResWnd.
#pragma once

#include "automation/CDispatch.h"

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CHSEAProject;
class CUpdateLog;
class CZoVecFunc;

class CPSheetSelectCavExpRes {
public:
    static constexpr int kProjectPage = 5096;
    static constexpr int kLocalPointPage = 5095;

    /// On the base model (model project 0) of the document.
    explicit CPSheetSelectCavExpRes(CHSEAProject* base);
    ~CPSheetSelectCavExpRes();
    CPSheetSelectCavExpRes(const CPSheetSelectCavExpRes&) = delete;
    CPSheetSelectCavExpRes& operator=(const CPSheetSelectCavExpRes&) = delete;

    // --- project page -----------------------------------------------------------------------------
    QString m_cavityName; ///< combo box 4779
    QString m_path;       ///< edit 4237: the sibling's project file
    /// The cavities of the base model's geometry model, in model order.
    QStringList FillCavityList() const;
    /// Next: false (message 7836 or 7837 shown) keeps the page; otherwise the project is opened
    /// and the wizard moves on whatever came of it.
    bool OnWizardNext();
    bool HasProject() const { return m_project.GetIDispatch() != nullptr; }

    // --- local-point page --------------------------------------------------------------------------
    /// "LP #1" .. "LP #n" of the cavity in the sibling's project; empty without a project.
    QStringList FillLocalPoints();
    /// The check of each local point, in list order.
    void CollectLpFlags(const std::vector<bool>& checked);
    /// Finish: reads, recalculates and applies; false (after "Failed to update the base HSEA
    /// model.") when any step failed. The caller then neither rebuilds nor saves.
    bool UpdateBaseModel();

    // --- results, for the caller and tests -----------------------------------------------------------
    const CZoSubsystemTable& GetUpdateTable() const { return m_update; }
    /// new / old energy ratio per band and subsystem of the update table (0 where the old one was
    /// not above 0); null before the first Finish.
    const CZoVecFunc* GetRatioFunction() const { return m_ratio.get(); }
    /// The "[Not Updated]" text of the last Finish (one "%s<->%s\n" per pair), empty when none.
    const QString& GetNotUpdated() const { return m_notUpdated; }

private:
    bool OpenProject();
    void BuildRatioFunction();
    bool ReadBaseRatios();
    bool RecalcExperimentalRatios();
    bool ApplyToBaseModel();
    bool GetEnergyRatio(const QString& subsystem, std::vector<double>& out);
    /// Reads every subsystem's energy ratio from the sibling into the ratio function: with
    /// `reciprocal` its inverse (0 where it is 0), otherwise multiplying what is there.
    bool ReadEnergyRatios(bool reciprocal);
    bool RecalcDaqData(const QString& subsystem);
    bool LogClfUpdate(int index, const QString& from, const QString& to, CUpdateLog& log);
    void Message(const QString& text);

    CHSEAProject* m_base;
    CDispatch m_app;
    CDispatch m_project;
    std::vector<short> m_lpFlags; ///< -1 kept, 0 left out
    CZoSubsystemTable m_update;
    std::unique_ptr<CZoVecFunc> m_ratio;
    QString m_notUpdated;
};

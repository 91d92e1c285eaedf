// Everything a flat sample needs from the sibling applications: its candidate layers from the
// model's post-processor project, each case's own post-processor file (the flat-sample base file
// of the Jolt sibling with the case's layer stack), and the insertion loss and absorption of
// every case not calculated yet, each case on a model-program process and worker thread of its
// own (the ETL engine's admission rule). Only what the user chose is read; a calculation adds
// IL and Alpha to a case and never removes a case or a layer.
#pragma once

#include "analyses/CCalcItemRun.h"
#include "etl/CEtlRunControl.h"

#include "framework/CQuillWrapper.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class CFlatSampleCalcCase;
class CFlatSampleData;
class CMirelData;
class CProgressState;

class CFlatSampleCalc {
public:
    static inline const QString kBaseQuill = QStringLiteral("Jolt_BASE.quill");
    static inline const QString kBaseRevo = QStringLiteral("Jolt_BASE.revo");
    /// Where the flat-sample model's results are read.
    static inline const QString kCavity = QStringLiteral("Cav Upr");
    static inline const QString kPlateColumn = QStringLiteral("Plate-F");

    explicit CFlatSampleCalc(CFlatSampleData* data = nullptr);
    /// Ends the post-processor and every case's model program, closes the progress window.
    virtual ~CFlatSampleCalc();
    CFlatSampleCalc(const CFlatSampleCalc&) = delete;
    CFlatSampleCalc& operator=(const CFlatSampleCalc&) = delete;

    CFlatSampleData* GetData() const { return m_data; }

    /// Makes sure `holder` carries flat-sample data with layers: data with layers stays (its
    /// post-processor project set again); otherwise new data is made from the holder's name and
    /// scanned, and removed again when the scan fails.
    bool SetupData(CMirelData* holder, const QString& mainPart, const QString& quillProject,
                   const QStringList& systemParts, const QString& modelName, const QString& systemName);
    /// Refills the candidate layers from the post-processor worksheets of the SYSTEM parts.
    bool ScanLayers(const QStringList& systemParts);
    /// Builds case `index`'s post-processor file from the base file and the case's layers.
    bool MakeCaseFile(int index);
    /// Calculates IL and Alpha of every case that has none. False on Cancel and when a case
    /// failed (FailedCases lists them); the cases that succeeded keep their values either way.
    bool Run();
    const QStringList& FailedCases() const { return m_failed; }
    /// What the cases' workers reported in the last run ("<case>: <text>").
    const QStringList& Messages() const { return m_messages; }
    bool WasCancelled() const { return m_control.IsCancelled(); }
    /// At most this many workers at once (0: the processors).
    void SetMaxThreads(int n) { m_maxThreads = n; }

    /// This data's layers into `target`, a layer merged into the one before when both have the
    /// same material, worksheet part and group and thicknesses within 1 % of each other.
    void CopyMergedLayers(CFlatSampleData& target) const;
    /// The same from any flat sample (`from` and `to` distinct).
    static void CopyMergedLayers(const CFlatSampleData& from, CFlatSampleData& to);
    /// The folder of the Jolt sibling's program. Throws CHarloUserException after the message
    /// when the sibling cannot be started.
    static QString GetJoltFolder();

private:
    struct Abort {};
    /// The post-processor with `project` open (hidden or shown); throws CHarloUserException
    /// after the message when it cannot be had.
    CQuillWrapper& Quill(const QString& project, bool show);
    void QuitQuill();
    void StartWorker(size_t index);
    void CheckAbort();

    CFlatSampleData* m_data;
    CQuillWrapper m_quill;
    int m_maxThreads = 0;
    QString m_baseModel;
    std::vector<std::unique_ptr<CFlatSampleCalcCase>> m_items;
    CProgressState* m_progress = nullptr;
    bool m_ownProgress = false;
    CEtlRunControl m_control;
    std::mutex m_mutex; ///< claims and messages
    QStringList m_failed;
    QStringList m_messages; ///< what the workers said, shown after the run
    CCalcItemRun<CFlatSampleCalcCase> m_run{m_items, m_control, m_mutex};
};

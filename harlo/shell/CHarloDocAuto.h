// The project document's automation object: a client reads the project's models, the enabled
// SYSTEMs of the default model, the band frequencies and the level-1 and level-2 ETLs of any
// SYSTEM of any model, naming the SYSTEM by its common name (mapped to each model's own name, or
// the name followed by "-LR" when it has no mapping). Functions come back as copies that belong
// to the client. After the table of the project file's members comes CalculateEtls, which runs
// the ETL calculation of the open project and answers when it has ended; while it runs the
// server goes on answering every client (reading members read the project as it was, members
// that change it raise the busy error) and LastCalculationResult tells how far it has come.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>
#include <QVariant>

class CHarloDocument;
class CHarloFuncAuto;
class CHarloProject;
class CHarloSystem;
class CZoFunc;

class CHarloDocAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    static inline const QString kClassName = QStringLiteral("Harlo2.Document");

    explicit CHarloDocAuto(CHarloDocument& doc);

    // --- members, in table order ------------------------------------------------------------------
    QString FilePathName() const;                                                   // 1
    QString AppVersion() const;                                                     // 2
    bool Save();                                                                    // 3
    bool SaveAs(const QString& path);                                               // 4
    long EnabledSystemCount(long kind) const;                                       // 5
    QString EnabledSystemName(long index, long kind) const;                         // 6
    long ModelDataCount() const;                                                    // 7
    QString ModelDataName(long index) const;                                        // 8
    long FreqCount() const;                                                         // 9
    double Freq(long index) const;                                                  // 10
    CHarloFuncAuto* L1EtlFuncData(const QString& name, long model, long kind, bool flanking); // 11
    double L1EtlData(const QString& name, long model, long band, long kind, bool flanking);   // 12
    CHarloFuncAuto* L2EtlFuncData(const QString& name, long model, long kind, long component); // 13
    double L2EtlData(const QString& name, long model, long band, long kind, long component);   // 14
    /// Runs "Calculate ETLs" of `kind` (1 structural, 2 acoustic; empty: 2) and returns when it
    /// has ended: true on success. Every model is calculated to `level` (2 to 5; empty: each
    /// model to its own level). The project is saved on success.
    bool CalculateEtls(const QVariant& kind, const QVariant& level);                 // 15
    /// The outcome of the last CalculateEtls: its message and one line per failure; while one
    /// runs, "Process is running." with the share done and the progress texts.
    QString LastCalculationResult() const;                                          // 16

    /// The first line of LastCalculationResult while a calculation runs.
    static inline const QString kProcessRunning = QStringLiteral("Process is running.");

    /// The function of a SYSTEM's level-2 component (0 the SYSTEM ETL itself); null when
    /// missing. Arguments are not checked here.
    static CZoFunc* FindL2Function(CHarloSystem* system, int kind, int component);
    /// The save of Save (empty `path`) and SaveAs, for the project's and the application's
    /// members: false when no file was chosen for a project without one; a file that cannot be
    /// written raises code 4 with its name and the system's reason.
    static bool SaveProject(CHarloDocument& doc, const QString& path);

private:
    CHarloProject* Project() const;
    /// Raises code 2 with `position` unless 0 <= model < the model count.
    void CheckModel(long model, int position) const;
    void CheckBand(long band, int position) const;
    static void CheckKind(long kind, int position);
    /// The SYSTEM of that common name in model `model`, null when none.
    CHarloSystem* FindSystem(const QString& name, long model, long kind) const;
    static double ValueAt(const CZoFunc* func, long band);

    class CServerMonitor;

    CHarloDocument& m_doc;
    QString m_lastResult;
    /// Lines of LastCalculationResult while a calculation runs (empty otherwise).
    QString m_progress;
};

// calc-etls: "Calculate ETLs" of a design project from a shell or a script.
//   calc-etls <project.hlo> [--acoustic | --structural] [--level N] [--threads N] [--recalculate]
//             [--revo <program>] [--table] [--workbook <file.xlsx>]
// Calculates the acoustic and then the structural ETLs (or only the kind asked) of the project's
// current target on worker threads, each item with its own model-program process, prints the
// progress on standard error and saves the project in place after each kind, as the design
// program's command does. Ctrl-C (or SIGTERM) is the Cancel button: every worker and
// model-program process stops, and what the design program's Cancel keeps is kept and saved (a
// kind that had finished, the ETLs of a Cancel in the TL/IL/absorption analysis).
// --table prints the summary's SYSTEM by model table of each kind calculated (band averages of the
// SYSTEM ETLs); --workbook then writes the acoustic summary's level-table workbook, with every
// level of every model when the project chose none.
// Exit status: 0 complete, 1 failed (what succeeded is saved; also a project or workbook that
// could not be written), 2 bad arguments, an unreadable project or one another program is
// calculating or saving, 3 cancelled.

#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlWorkDocuments.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryOutputSource.h"
#include "presentation/SummaryOutputHooks.h"

#include "core/CHarloModelData.h"

#include "archive/CAtomicFile.h"
#include "archive/CProjectLock.h"
#include "automation/CDispatch.h"
#include "core/CHarloDoc.h"
#include "core/HarloProgramVersion.h"
#include "core/CHarloProject.h"
#include "core/CProgressState.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

/// The last line of a command whose results could not be put in place.
const QString kNotSaved = QStringLiteral("Process is failed. What was calculated is not saved: the lines above "
                                        "name each file not written and why.");

std::atomic<bool> g_cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

extern "C" void OnSignal(int)
{
    g_cancel.store(true);
}

/// The project being calculated, as the shared functions find it.
class Document : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    explicit Document(const QString& path) : m_path(path) {}
    CHarloProject* GetProject() const override { return project.get(); }
    QString GetPathName() const override { return m_path; }
    void ShowMessage(const QString& text) override
    {
        std::fprintf(stderr, "calc-etls: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        ++shown;
    }
    // Questions get the answer that changes nothing.
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QString AskSaveFilePath(const QString&, const QString&, const QString&) override { return workbook; }

    std::unique_ptr<CHarloProject> project;
    QString workbook; ///< where the level-table workbook goes
    int shown = 0;    ///< messages printed so far

private:
    QString m_path;
};

/// Progress lines as they change; Ctrl-C as Cancel.
class Monitor : public IEtlCalcMonitor {
public:
    void OnProgress(const CProgressState& state) override
    {
        const QString line = (state.GetFirstLine() + QLatin1Char(' ') + state.GetSecondLine()).simplified();
        const int span = state.GetHigh() - state.GetLow();
        const int percent = span > 0 ? int(100LL * (state.GetPosition() - state.GetLow()) / span) : 0;
        // A new line for a new text, and for the bar moving on, so that the last line shows
        // where the run ended.
        if (line.isEmpty() || (line == m_last && percent == m_lastPercent))
            return;
        m_last = line;
        m_lastPercent = percent;
        std::fprintf(stderr, "[%3d%%] %s\n", percent, qPrintable(line));
    }
    bool IsCancelRequested() override { return g_cancel.load(); }

private:
    QString m_last;
    int m_lastPercent = -1;
};

const char* KindName(int kind)
{
    return kind == kHarloKindAcoustic ? "acoustic" : "structural";
}

int Usage()
{
    std::fprintf(stderr, "usage: calc-etls <project.hlo> [--acoustic | --structural] [--level N] [--threads N] "
                         "[--recalculate] [--revo <program>] [--table] [--workbook <file.xlsx>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The files the calculation writes carry the design program's version.
    RegisterHarloProgramVersion();
    const QStringList args = app.arguments();
    QString path, revo, workbook;
    bool table = false;
    QList<int> kinds = {kHarloKindAcoustic, kHarloKindStructural};
    CEtlCalcRequest request;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == QLatin1String("--acoustic"))
            kinds = {kHarloKindAcoustic};
        else if (a == QLatin1String("--structural"))
            kinds = {kHarloKindStructural};
        else if (a == QLatin1String("--recalculate"))
            request.recalculate = true;
        else if (a == QLatin1String("--level") && i + 1 < args.size()) {
            request.level = args[++i].toInt(&ok);
            ok = ok && request.level >= 2 && request.level <= 5;
        } else if (a == QLatin1String("--threads") && i + 1 < args.size()) {
            request.threads = args[++i].toInt(&ok);
            ok = ok && request.threads >= 0;
        }
        else if (a == QLatin1String("--revo") && i + 1 < args.size())
            revo = args[++i];
        else if (a == QLatin1String("--table"))
            table = true;
        else if (a == QLatin1String("--workbook") && i + 1 < args.size())
            workbook = QFileInfo(args[++i]).absoluteFilePath();
        else if (!a.startsWith(QLatin1Char('-')) && path.isEmpty())
            path = a;
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    if (path.isEmpty())
        return Usage();
    path = QFileInfo(path).absoluteFilePath();

    // A model program given here must not become the user's setting.
    QTemporaryDir settings;
    if (!revo.isEmpty()) {
        CSettingsStore::SetRootPath(settings.path());
        CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"),
                                                            QFileInfo(revo).absoluteFilePath());
    }
#ifdef REVO_PROGRAM
    else if (CSettingsStore(CDispatch::kProgramsKey).ReadString(QStringLiteral("Revo.Application")).isEmpty()) {
        CSettingsStore::SetRootPath(settings.path());
        CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"), QStringLiteral(REVO_PROGRAM));
    }
#endif

    // A run killed while it put its files in place is completed first, and the copies of a run
    // killed before that go: the project is read as the last run left it whole.
    CAtomicFile::RemoveStaleTemporaries();
    // One writer per project: held from before the read to the last save, so that nothing else
    // writes it meanwhile nor reads it half committed.
    CProjectLock lock;
    if (QString holder; !lock.TryHold(path, &holder)) {
        std::fprintf(stderr, "calc-etls: %s\n", qPrintable(CProjectLock::HeldText(path, holder)));
        return 2;
    }
    Document doc(path);
    QString error;
    doc.project = CHarloDoc::ReadProjectFile(path, &error);
    if (!doc.project) {
        std::fprintf(stderr, "calc-etls: %s\n", qPrintable(error));
        return 2;
    }
    IHarloDocumentContext* previousDoc = SetCurrentHarloDocument(&doc);
    IHarloUserInteraction* previousUi = SetHarloUserInteraction(&doc);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Monitor monitor;
    // The model-program documents change with the project file, as one change.
    CEtlWorkDocuments documents;
    request.documents = &documents;
    bool ok = true, cancelled = false, saved = false, unsaved = false;
    QStringList savedKinds; // the kinds whose results the project file now holds
    for (int k = 0; k < kinds.size(); ++k) {
        const int kind = kinds[k];
        request.kind = kind;
        std::fprintf(stderr, "calc-etls: %s ETLs\n", KindName(kind));
        const CEtlCalcOutcome outcome = CEtlCalcCommand::Run(request, &monitor);
        QStringList lines = outcome.failures + outcome.leftOut;
        QString message = outcome.message;
        // Each kind is a command of its own, as in the design program: what it committed (after a
        // failure or a Cancel too) is saved before anything else may fail, and its last line
        // says what the files then hold.
        if (!outcome.unchanged) {
            const QStringList failures = documents.CommitWithDocument(doc);
            saved = saved || failures.isEmpty();
            if (failures.isEmpty()) {
                savedKinds << QString::fromLatin1(KindName(kind));
            } else {
                lines << failures;
                message = kNotSaved;
                unsaved = true;
            }
        }
        // A Cancel that kept nothing of its kind leaves the project as the kinds before it saved it.
        if (outcome.cancelled && outcome.unchanged && !savedKinds.isEmpty())
            message = QStringLiteral("Process was cancelled. The %1 ETLs are unchanged; the %2 ETLs calculated before "
                                     "are saved in the project.")
                          .arg(QString::fromLatin1(KindName(kind)), savedKinds.join(QStringLiteral(" and ")));
        documents.Discard();
        for (const QString& line : lines)
            std::fprintf(stderr, "calc-etls: %s\n", qPrintable(line));
        std::fprintf(stderr, "calc-etls: %s (%d items)\n", qPrintable(message), outcome.items);
        ok = ok && outcome.ok;
        cancelled = outcome.cancelled;
        if (cancelled || unsaved) {
            for (int rest = k + 1; rest < kinds.size(); ++rest)
                std::fprintf(stderr, "calc-etls: the %s ETLs are skipped: %s\n", KindName(kinds[rest]),
                             cancelled ? "the run was cancelled" : "the project was not saved");
            break;
        }
    }
    // Why what was asked for after the calculation is not written, once for each.
    const char* const skippedBecause = unsaved ? "the project was not saved" : cancelled ? "the run was cancelled" : nullptr;
    // The project's path once its file holds what was calculated.
    if (saved && !unsaved)
        std::printf("%s\n", qPrintable(path));
    // The summary's table of each kind, as the summary window shows it: only of results the
    // project file holds.
    if (table && skippedBecause) {
        std::fprintf(stderr, "calc-etls: --table is skipped: %s\n", skippedBecause);
    } else if (table) {
        for (int kind : kinds) {
            std::unique_ptr<CSummaryDoc> summary;
            if (kind == kHarloKindAcoustic)
                summary = std::make_unique<CSummaryDocAc>();
            else
                summary = std::make_unique<CSummaryDocSt>();
            summary->BuildColumns();
            summary->UpdateEtlMatrix();
            std::printf("%s summary\n%s\n", kind == kHarloKindAcoustic ? "Acoustic" : "Structural",
                        qPrintable(summary->CopyTableText()));
        }
    }
    if (!workbook.isEmpty() && skippedBecause) {
        // A workbook of results the project file does not hold would say what no file says.
        std::fprintf(stderr, "calc-etls: --workbook is skipped, the level-table workbook %s is not written: %s\n",
                     qPrintable(workbook), skippedBecause);
    } else if (!workbook.isEmpty()) {
        // A project that chose no levels for the workbook gets all of them, on every model.
        bool anyFlag = false;
        for (int m = 0; m < doc.project->GetModelCount(); ++m) {
            for (int level = 0; level < 5; ++level)
                anyFlag = anyFlag || doc.project->GetModel(m)->GetOutputLevelFlag(level) != 0;
        }
        for (int m = 0; !anyFlag && m < doc.project->GetModelCount(); ++m) {
            CZoArray<int>& flags = doc.project->GetModel(m)->GetOutputLevelFlags();
            flags.RemoveAll();
            for (int level = 0; level < 5; ++level)
                flags.Add(1);
        }
        doc.workbook = workbook;
        CSummaryDocAc summary;
        summary.BuildColumns();
        // As the summary's "Level to Output" writes it: a file that cannot be written is said
        // (file and cause) through ShowMessage, and fails.
        RegisterSummaryWorkbookOutputs();
        const int shownBefore = doc.shown;
        if (SummaryOutputHooks().exportLevelTables(summary) == ESummaryOutputEnd::Written) {
            std::printf("%s\n", qPrintable(workbook));
        } else {
            // One line per failure: the export names the file and the cause when it knows them.
            if (doc.shown == shownBefore)
                std::fprintf(stderr, "calc-etls: the level-table workbook %s could not be written\n", qPrintable(workbook));
            ok = false;
        }
    }
    // A Cancel is no failure, unless what it kept could not be saved.
    const int status = unsaved ? 1 : cancelled ? 3 : ok ? 0 : 1;
    documents.Discard();
    SetHarloUserInteraction(previousUi);
    SetCurrentHarloDocument(previousDoc);
    return status;
}

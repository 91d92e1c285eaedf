/*
 * Collects trim layers from Quill worksheets into flat sample data, writes a Quill file for a
 * chosen case and calculates the cases on worker threads. SetupData picks or creates the data
 * object, which its holder owns, and ScanLayers fills it; the other methods work on it through
 * m_data. One Quill connection is shared and is quit at the end of a scan or a case file. Failures
 * already shown to the user travel as CHarloUserException, so the catching methods add no second
 * message. Run starts the workers, turns Cancel into an Abort exception and gathers failed cases
 * and messages once the run has ended.
 */
#include "analyses/CFlatSampleCalc.h"

#include "analyses/CFlatSampleCalcCase.h"
#include "core/CFlatSampleData.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"
#include "etl/CEtlWorker.h"
#include "framework/CJoltWrapper.h"
#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillWorksheet.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Time in milliseconds that Run passes to StopAll when it ends the workers early.
constexpr int kStopGraceMs = 2000;
// The Quill configuration entry that lists the layer types MakeCaseFile adds as damping layers.
const QString kDampingKeyword = QStringLiteral("LDB_DEFAULT_DAMPING");

} // namespace

CFlatSampleCalc::CFlatSampleCalc(CFlatSampleData* data) : m_data(data) {}

CFlatSampleCalc::~CFlatSampleCalc()
{
    // QuitQuill holds back std::exception, so a post-processor that fails to quit does not disturb
    // the destruction.
    QuitQuill();
    m_items.clear();
    // Run clears this flag when it finishes, so a window is closed here if an exception took Run
    // past its own clean-up.
    if (m_ownProgress)
        CloseProgressDlg();
}

// --- the post-processor and the Jolt sibling -----------------------------------------------------

CQuillWrapper& CFlatSampleCalc::Quill(const QString& project, bool show)
{
    // Reuses a running application and connects just when there is none. Both ways of failing show
    // their message here and then throw, so a caller gets a usable wrapper or an exception.
    bool connected = m_quill.HasApplication();
    if (!connected) {
        try {
            connected = m_quill.Connect();
        } catch (const std::exception&) {
            connected = false;
        }
    }
    if (!connected) {
        HarloUser().ShowMessage(QStringLiteral("Failed to run Quill application."));
        throw CHarloUserException();
    }
    m_quill.SetVisible(show);
    // An empty project asks for the application alone. A project that is already open is not
    // opened again; the test compares the path text, so another spelling of the same path opens it
    // anew.
    if (project.isEmpty() || (m_quill.HasProject() && m_quill.GetProjectPath() == project))
        return m_quill;
    bool opened = false;
    try {
        opened = m_quill.OpenProjectFile(project);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        HarloUser().ShowMessage(QStringLiteral("Quill project file could not be opened.\n[%1]").arg(project));
        throw CHarloUserException();
    }
    return m_quill;
}

// Does nothing without an application, so error paths can call it without knowing how far they
// got.
void CFlatSampleCalc::QuitQuill()
{
    if (!m_quill.HasApplication())
        return;
    try {
        m_quill.Quit();
    } catch (const std::exception&) {
        // The post-processor has ended already.
    }
}

// Starts Jolt just to learn where its program file lies: D:/Tools/jolt.exe gives D:/Tools. Callers
// add the slash and the name of a base file themselves.
QString CFlatSampleCalc::GetJoltFolder()
{
    CJoltWrapper jolt;
    bool connected = false;
    try {
        connected = jolt.Connect();
    } catch (const std::exception&) {
        connected = false;
    }
    if (!connected) {
        HarloUser().ShowMessage(QStringLiteral("Failed to open Jolt application."));
        throw CHarloUserException();
    }
    QString program;
    try {
        program = jolt.GetModuleFileName();
        jolt.Quit();
    } catch (const std::exception&) {
        // The folder is what counts; a sibling that does not quit ends with its wrapper.
    }
    return QFileInfo(program).absolutePath();
}

// --- layers ------------------------------------------------------------------------------------------

bool CFlatSampleCalc::SetupData(CMirelData* holder, const QString& mainPart, const QString& quillProject,
                                const QStringList& systemParts, const QString& modelName, const QString& systemName)
{
    if (!holder)
        return false;
    // Existing layers are kept as they are: only the project path is updated, and the parts and
    // names passed in have no effect.
    if (CFlatSampleData* old = holder->GetFlatSample(); old && old->GetLayerCount() > 0) {
        old->SetQuillProject(quillProject);
        m_data = old;
        return true;
    }
    QString tag, rest;
    SplitBracketName(holder->GetName(), tag, rest);
    // What the holder had (no layers, so no case can refer to one) is kept aside until the new
    // data are complete.
    std::unique_ptr<CFlatSampleData> previous = holder->TakeFlatSample();
    auto made = std::make_unique<CFlatSampleData>(tag, rest, mainPart, modelName, systemName);
    made->SetQuillProject(quillProject);
    // The pointer is taken before ownership moves to the holder; ScanLayers below reaches the new
    // data through it.
    m_data = made.get();
    holder->SetFlatSample(std::move(made));
    if (ScanLayers(systemParts))
        return true;
    // Putting the previous data back replaces the new object, so m_data has to be fetched again or
    // it would point at the replaced one. If the holder had none before, it becomes null.
    holder->SetFlatSample(std::move(previous));
    m_data = holder->GetFlatSample();
    return false;
}

// Replaces the layers in m_data by those of the listed worksheets, part by part. On failure it may
// stop with some layers added; SetupData then discards that data object.
bool CFlatSampleCalc::ScanLayers(const QStringList& systemParts)
{
    if (!m_data)
        return false;
    CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressMessage(progress, QStringLiteral("Scanning trim layers of the Quill worksheet..."), true);
    m_data->RemoveAllLayers();
    bool ok = true;
    try {
        CQuillWrapper& quill = Quill(m_data->GetQuillProject(), false);
        for (const QString& part : systemParts) {
            const long index = quill.FindWorksheet(part);
            // A negative index means that the project has no worksheet for this part, which ends
            // the whole scan and not just this part.
            if (index < 0) {
                HarloUser().ShowMessage(QStringLiteral("Failed to get Quill worksheet [%1].").arg(part));
                ok = false;
                break;
            }
            CQuillWorksheet sheet;
            if (!quill.GetWorksheet(index, sheet)) {
                ok = false;
                break;
            }
            const long count = sheet.GetLayerCount();
            // The range starts again for each worksheet, as the layer count is known only once the
            // sheet is open.
            SetProgressRange(progress, 0, int(count), 1);
            // From the last layer to the first, as the worksheet stacks them.
            for (long n = count - 1; ok && n >= 0; --n) {
                const QString partNo = sheet.GetLayerPartNo(n);
                const QString materialNo = sheet.GetLayerMaterialNo(n);
                // Worksheet layers whose part is not among the sample's own parts are passed over
                // without an error.
                if (!m_data->HasPart(partNo))
                    continue;
                CQuillLayerMaterial record;
                if (!quill.GetLayerMaterial(partNo, materialNo, &record)) {
                    HarloUser().ShowMessage(
                        QStringLiteral("Failed to get Quill material info[%1(%2)].").arg(partNo, materialNo));
                    ok = false;
                    break;
                }
                CFlatSampleData::CLayer layer;
                layer.partNo = partNo;
                layer.materialNo = materialNo;
                layer.type = record.items[3];
                layer.materialName1 = record.items[1];
                layer.materialName2 = record.items[2];
                layer.thickness = sheet.GetLayerThickness(n);
                // The worksheet and group are stored because CopyMergedLayers merges layers only
                // within the same ones.
                layer.worksheetPart = part;
                layer.groupNo = sheet.GetLayerGroupNo(n);
                m_data->AddLayer(layer);
                StepProgress(progress);
            }
            if (!ok)
                break;
        }
    } catch (const CHarloUserException&) {
        // The message was shown where this was thrown, unlike for other exceptions, which are
        // reported below.
        ok = false;
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromLocal8Bit(e.what()));
        ok = false;
    }
    // Reached after success and after the failures caught above, so the scan leaves no hidden
    // Quill running.
    QuitQuill();
    scope.Close();
    return ok;
}

void CFlatSampleCalc::CopyMergedLayers(CFlatSampleData& target) const
{
    if (m_data)
        CopyMergedLayers(*m_data, target);
    else
        target.RemoveAllLayers();
}

// Joins a layer to the one before it if material, worksheet part and group agree and the
// thicknesses differ by less than about 1 %. Layers of 2.00 and 2.01 give a ratio of 0.995 and
// become one of 4.01; 2.0 and 2.5 give 0.8 and stay apart.
void CFlatSampleCalc::CopyMergedLayers(const CFlatSampleData& from, CFlatSampleData& target)
{
    std::vector<CFlatSampleData::CLayer> merged;
    for (int i = 0; i < from.GetLayerCount(); ++i) {
        const CFlatSampleData::CLayer& layer = from.GetLayer(i);
        if (!merged.empty()) {
            CFlatSampleData::CLayer& prev = merged.back();
            // A thickness of 0 gives ratio 0, which avoids the division and keeps such a layer
            // separate.
            const double ratio = layer.thickness != 0.0 ? prev.thickness / layer.thickness : 0.0;
            if (prev.materialNo == layer.materialNo && prev.worksheetPart == layer.worksheetPart
                && prev.groupNo == layer.groupNo && ratio > 0.99 && ratio < 1.01) {
                prev.thickness += layer.thickness;
                continue;
            }
        }
        merged.push_back(layer);
    }
    // The target is emptied after the source has been read completely, so both may be the same
    // object.
    target.RemoveAllLayers();
    for (const CFlatSampleData::CLayer& layer : merged)
        target.AddLayer(layer);
}

// --- case files ----------------------------------------------------------------------------------------

bool CFlatSampleCalc::MakeCaseFile(int index)
{
    // Builds the file in two Quill sessions: the first exports the material database of the
    // sample's project, the second opens a copy of the base file, imports that database and adds
    // the case's layers.
    if (!m_data || index < 0 || index >= m_data->GetCaseCount())
        return false;
    const CFlatSampleData::CCase* c = m_data->GetCase(index);
    try {
        const QString path = m_data->GetCaseFilePath(c->name);
        const QString source = GetJoltFolder() + QLatin1Char('/') + kBaseQuill;
        // QFile::copy does not overwrite, so a case file from an earlier call has to go first.
        if (QFile::exists(path))
            QFile::remove(path);
        if (!QFile::copy(source, path)) {
            HarloUser().ShowMessage(QStringLiteral("Failed to copy a file \n\nFrom:[%1]\nTo:[%2]").arg(source, path));
            return false;
        }
        // The exported database goes beside the case file under the project's name: deck.quill
        // gives deck.matdb.
        QString dbName = QFileInfo(m_data->GetQuillProject()).fileName();
        dbName.replace(QStringLiteral(".quill"), QStringLiteral(".matdb"));
        const QString database = QFileInfo(path).absolutePath() + QLatin1Char('/') + dbName;
        if (!Quill(m_data->GetQuillProject(), false).ExportDatabase(database)) {
            HarloUser().ShowMessage(QStringLiteral("Failed to export to the file.\n[%1]").arg(database));
            QuitQuill();
            return false;
        }
        // Ends the session on the source project, so that the case file is opened in a session of
        // its own, this time visible.
        QuitQuill();
        CQuillWrapper& quill = Quill(path, true);
        if (!quill.ImportDatabase(database)) {
            HarloUser().ShowMessage(QStringLiteral("Failed to read the file.\n[%1]").arg(database));
            QuitQuill();
            return false;
        }
        CQuillWorksheet sheet;
        if (!quill.GetWorksheet(0, sheet)) {
            QuitQuill();
            return false;
        }
        QStringList damping;
        quill.GetConfigValues(kDampingKeyword, damping);
        // Goes from the last layer to the first, the reverse of how ScanLayers stored them. A case
        // that lists its layers in stored order is thus rebuilt in worksheet order.
        for (int k = int(c->layers.size()) - 1; k >= 0; --k) {
            const int layer = c->layers[size_t(k)];
            // The two lists run in parallel. A layer without an entry in thicknesses counts as 0
            // and is refused below like any thickness that is not positive.
            const double thickness = size_t(k) < c->thicknesses.size() ? c->thicknesses[size_t(k)] : 0.0;
            if (thickness <= 0.0) {
                HarloUser().ShowMessage(
                    QStringLiteral("Failed to Thickness layer [%1].").arg(m_data->GetLayerMaterialName(layer)));
                QuitQuill();
                return false;
            }
            // The layer's type, not its material, decides whether it is added with 1 for damping
            // or 0.
            const bool isDamping = damping.contains(m_data->GetLayerType(layer));
            if (!sheet.AddSubsystemLayer(QStringLiteral("Plate"), isDamping ? 1 : 0, m_data->GetLayerPartNo(layer, false),
                                         m_data->GetLayerMaterialNo(layer), float(thickness), false)) {
                HarloUser().ShowMessage(
                    QStringLiteral("Failed to add Quill layer [%1].").arg(m_data->GetLayerMaterialName(layer)));
                QuitQuill();
                return false;
            }
        }
        quill.SetWorksheetSelectPartNo(0);
        // The result is kept so that Quill can be quit before returning.
        const bool saved = quill.Save();
        QuitQuill();
        return saved;
    } catch (const CHarloUserException&) {
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromLocal8Bit(e.what()));
    }
    // Reached after an exception, whichever of the two sessions it came from.
    QuitQuill();
    return false;
}

// --- the calculation ---------------------------------------------------------------------------------

bool CFlatSampleCalc::Run()
{
    m_failed.clear();
    if (!m_data)
        return false;
    const int n = m_data->GetCaseCount();
    // A progress window opened by a caller is used but not closed; one opened here is closed here.
    m_ownProgress = GetProgressDlg() == nullptr;
    m_progress = m_ownProgress ? OpenProgressDlg(nullptr) : GetProgressDlg();
    SetProgressMessage(m_progress, QStringLiteral("Calculating..."), true);
    SetProgressRange(m_progress, 0, n, 1);
    m_run.Reset(m_maxThreads);
    m_control.Reset();
    // Items of an earlier run must go, because workers claim cases by their position in this list.
    m_items.clear();

    m_messages.clear();
    bool ok = true;
    try {
        m_baseModel = GetJoltFolder() + QLatin1Char('/') + kBaseRevo;
        // Every item is made before the first worker starts: workers walk the list to claim.
        for (int i = 0; i < n; ++i) {
            CFlatSampleData::CCase* c = m_data->GetCase(i);
            m_items.push_back(std::make_unique<CFlatSampleCalcCase>(c, m_baseModel, m_data->GetCaseFilePath(c->name)));
        }
        // The first callback lets a Cancel leave RunAll as an Abort exception, the second starts
        // the worker for a given position.
        m_run.RunAll(
            m_progress, [this] { CheckAbort(); }, [this](size_t i) { StartWorker(i); });
    } catch (const Abort&) {
        ok = false;
        m_run.StopAll(m_progress, kStopGraceMs);
    } catch (const CHarloUserException&) {
        // The Jolt sibling or a case folder could not be had: said already.
        ok = false;
        // Tells the workers already running to give up before they are stopped; the text for the
        // user has been shown by the thrower.
        m_control.Abort();
        m_run.StopAll(m_progress, kStopGraceMs);
    }
    for (const auto& item : m_items) {
        // The worker is released before its process is ended and its final state is read.
        item->thread.reset();
        item->EndProcess();
        // Cases stopped by a Cancel have a state of their own and do not count as failed.
        if (item->state.load() == CFlatSampleCalcCase::Failed)
            m_failed << item->m_case->name;
    }
    // Catches up on steps the workers counted but the progress window has not shown yet.
    for (int steps = m_control.TakeSteps(); steps > 0; --steps)
        StepProgress(m_progress);
    m_items.clear();
    if (m_ownProgress)
        CloseProgressDlg();
    m_progress = nullptr;
    m_ownProgress = false;
    if (!m_messages.isEmpty())
        HarloUser().ShowMessage(m_messages.join(QLatin1Char('\n')));
    // A cancelled run gives false even if no case failed, since ok was cleared above.
    return ok && m_failed.isEmpty();
}

// Creates the thread held by the item at index, but that thread asks for its case itself. Which
// case it calculates depends on the order of claiming, so claimed may differ from item.
void CFlatSampleCalc::StartWorker(size_t index)
{
    CFlatSampleCalcCase* item = m_items[index].get();
    item->state.store(CFlatSampleCalcCase::Queued);
    item->thread = std::make_unique<CEtlWorker>(
        [this] {
            // A negative position means that no case is left, and the worker ends without touching
            // any state.
            const int position = m_run.ClaimNext();
            if (position < 0)
                return;
            CFlatSampleCalcCase* claimed = m_items[size_t(position)].get();
            // Read before Calculate, which may change the answer. A case calculated earlier then
            // adds no progress step.
            const bool already = claimed->m_case->IsCalculated();
            bool ok = false;
            try {
                ok = !m_control.IsAborted() && claimed->Calculate();
            } catch (const CHarloUserException&) {
                ok = false;
            } catch (const std::exception& e) {
                // A Cancel ends the processes of the cases still working: no failure of theirs.
                if (m_control.IsAborted()) {
                    claimed->state.store(CFlatSampleCalcCase::Stopped);
                    return;
                }
                HarloUser().ShowMessage(DescribeItemFailure(e));
                ok = false;
            }
            // Set once the outcome is known; Run reads it after the run to list the failed cases.
            claimed->state.store(ok ? CFlatSampleCalcCase::Done : CFlatSampleCalcCase::Failed);
            if (ok && !already)
                m_control.Step();
        },
        [this, item](const QString& text) {
            // Shown by the user-interface thread, which owns the windows, once the run ended.
            std::lock_guard lock(m_mutex);
            // Several workers can report at once, hence the lock around the shared list.
            m_messages << QStringLiteral("%1: %2").arg(item->m_case->name, text);
        },
        [this] { m_control.Notify(); }, [this] { m_control.Abort(); });
}

// Runs as the check callback of RunAll. Throwing is how it leaves that loop; Run catches the Abort
// and stops the workers.
void CFlatSampleCalc::CheckAbort()
{
    // A failed case does not stop the others; only Cancel does.
    if (m_progress && CheckProgressCanceled(m_progress))
        m_control.Cancel();
    // Tested apart from the window, because a worker can also request the abort through its last
    // callback.
    if (m_control.IsAborted())
        throw Abort();
}


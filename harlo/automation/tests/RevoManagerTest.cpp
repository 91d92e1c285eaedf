// The calculation manager against a real model-program process on a copy of the sample car: the
// target-SPL pass end to end, a pass whose model program is killed halfway, and the project of
// the SEA modelling sibling (a scripted stand-in) made from the model program's hybrid model.
#include "RevoManagerFixtures.h"

#include "automation/CInputPowerFile.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoResultData.h"
#include "automation/CRevoSEAData.h"
#include "automation/CRevoWrapper.h"
#include "framework/CHSEASysWrapper.h"
#include "gfx/COctaveManager.h"
#include "gfx/CGfxUtil.h"

#include "FakeSiblings.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The sample car's bands and the cavity whose level the pass computes.
constexpr double kFirstBand = 100.0;
constexpr double kLastBand = 8000.0;
const QString kTarget = QStringLiteral("Cabin front");
// The index of kTarget here, 1, is the target index that Model passes to AddModel, so reordering
// the list means changing that argument too. kTarget must stay defined above, because these
// constants are initialised in the order they are written.
const QStringList kCavities = {QStringLiteral("Engine bay"), kTarget, QStringLiteral("Cabin rear")};

class RevoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef REVO_PROGRAM
        GTEST_SKIP() << "the model program is not built";
#else
        ASSERT_TRUE(SeaRevoServer::Use(QStringLiteral(REVO_PROGRAM)));
        // This is the folder that m_doc was built on, so car.revo lies beside design.hlo and the
        // bare name "car.revo" given to AddModel can be resolved from the current document.
        m_folder = QDir(m_fakes.Dir());
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(m_folder.filePath(QStringLiteral("car.revo"))));
#endif
    }

    /// A model on the copy with one-watt input powers at the given subsystems, one file each.
    CHarloModelData* Model(const QStringList& sources)
    {
        QStringList files;
        const COctaveManager bands(COctaveManager::kThirdOctave, kFirstBand, kLastBand);
        for (const QString& source : sources) {
            const QString path = m_folder.filePath(CInputPowerFile::FileName(source));
            QString error;
            // EXPECT rather than ASSERT, because ASSERT needs a function returning void; a failed
            // write is recorded and the model is still built.
            EXPECT_TRUE(CInputPowerFile::Write(path, source, {source}, bands, QDateTime::currentDateTime(),
                                               QStringLiteral("test"), &error))
                << qPrintable(error);
            // The files keep the order of `sources`, so input i of the model belongs to
            // kSources[i] in the tests below.
            files << path;
        }
        return m_doc.AddModel(QStringLiteral("Car"), QStringLiteral("car.revo"), files, kCavities, 1,
                              COctaveManager::kThirdOctave, kFirstBand, kLastBand);
    }

    // Must be declared before m_doc, whose initialiser calls Dir(). Destruction runs in reverse,
    // so m_doc puts the previous document and message handlers back first.
    CFakeSiblings m_fakes;
    ManagerTestDocument m_doc{m_fakes.Dir()};
    QDir m_folder;
};

const QStringList kSources = {QStringLiteral("Hood-F"), QStringLiteral("Dash upper-F")};

TEST_F(RevoManagerTest, TargetPassStoresWhatTheModelProgramComputesAndEndsTheProcess)
{
    CHarloModelData* model = Model(kSources);
    long pid = 0;
    {
        // The inner scope ends the manager's life before the last two checks, which is why `pid`
        // lives outside it.
        CRevoManager manager(model->GetLink(), 0);
        {
            // The sample document is saved without the cavities' face functions, which the
            // contribution viewer's power tables need; the analytical update makes them.
            CRevoModelProject project;
            // The project object has a scope of its own, so it is gone before the pass starts on
            // the same manager.
            ASSERT_TRUE(manager.GetModelProject(&project));
            project.UpdateASEAData(false);
        }
        const bool done = manager.RunModelCalculation(model);
        pid = manager.GetProcessID();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(done) << qPrintable(m_doc.shown.join(QLatin1Char('|')));
        EXPECT_TRUE(m_doc.shown.isEmpty()) << qPrintable(m_doc.shown.join(QLatin1Char('|')));
        // The engine's admission loop reads the running process's memory through the model.
        EXPECT_EQ(model->GetCalcState(), 3);
        EXPECT_GT(model->GetServerMemory(), 0);

        for (int i = 0; i < kSources.size(); ++i) {
            SCOPED_TRACE(i);
            const CZoFunc* spl = model->GetSplFunc(i);
            ASSERT_NE(spl, nullptr);
            // With "Cabin front" as the target the name reads "SPL[<input power name>]-Cabin
            // front". The two-argument arg() fills both places in one go, so a "%2" inside the
            // input name would not be replaced.
            EXPECT_EQ(spl->GetName(), QStringLiteral("SPL[%1]-%2").arg(model->GetLink()->GetInputPowerName(i), kTarget));
            for (int kind = 0; kind < 4; ++kind)
                EXPECT_NE(CaseOf(*model, i, kind), nullptr) << "kind " << kind;

            // The same input solved again in the same process gives the level that was stored.
            CRevoResultData result;
            ASSERT_TRUE(manager.SolveWithInputPowerFile(&result, model->GetLink()->GetInputPowerFile(i), false));
            CDispatch remote = result.CalcSPLDispatch(kTarget);
            const QVariant values = remote.CallVariant(QStringLiteral("GetValueArray"));
            // A variant that cannot be converted gives an empty list, which the size check below
            // turns into a failure before expected[k] is read.
            const QList<double> expected = values.value<QList<double>>();
            ASSERT_EQ(expected.size(), spl->GetDataCount());
            // Two curves of zeros would also agree within 1e-9, so at least one band has to lie
            // above zero for the comparison to mean something.
            bool audible = false;
            for (int k = 0; k < spl->GetDataCount(); ++k) {
                EXPECT_TRUE(std::isfinite(spl->DataValue(k)));
                EXPECT_NEAR(spl->DataValue(k), expected[k], 1e-9) << "band " << k;
                audible = audible || spl->DataValue(k) > 0.0;
            }
            EXPECT_TRUE(audible);
        }
        // Each input's data name is what the model program called the imported powers.
        EXPECT_EQ(model->GetLink()->GetInputPowerDataName(1), CInputPowerFile::FileName(kSources[1]).chopped(4));
    }
    EXPECT_EQ(model->GetServerMemory(), 0);
    EXPECT_TRUE(ProcessGone(pid));
}

/// Kills `pid` once the model program has read `file` (the last input power of the pass).
class KillAfterRead {
public:
    // Only a reference to `pid` is kept, so the atomic must outlive this object. The file must
    // already exist, since a watch cannot be added to a missing path.
    KillAfterRead(const QString& file, const std::atomic<long>& pid) : m_pid(pid)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK);
        // IN_CLOSE_NOWRITE comes when a descriptor opened without write access is closed, so the
        // reader is done with the file by then. The event does not tell which process it was, so
        // the test must not read the file itself while the watch is on. The thread starts only if
        // the watch was added, which is what Watching() reports.
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, file.toLocal8Bit().constData(), IN_CLOSE_NOWRITE) >= 0)
            m_thread = std::thread([this] { Run(); });
    }
    ~KillAfterRead()
    {
        // The flag comes first so that Run leaves its loop, at the latest after one 50 ms poll;
        // then the join, since destroying a joinable std::thread ends the program; and the
        // descriptor last, so that Run never polls a closed one.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_thread.joinable(); }
    bool Killed() const { return m_killed; }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // Zero is a timeout and a negative value an error such as an interrupted call; both
            // lead back to the check of m_stop.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // The events are not decoded, because there is one watch with one kind of event. They
            // still have to be read, or the next poll would return at once for the same event.
            char buffer[4096];
            if (::read(m_fd, buffer, sizeof buffer) <= 0)
                continue;
            const long pid = m_pid.load();
            // The test for a positive pid matters: kill() with 0 signals the caller's whole
            // process group, and with -1 every process it may signal. If kill() fails, the loop
            // goes on watching.
            if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0) {
                m_killed = true;
                return;
            }
        }
    }

    const std::atomic<long>& m_pid;
    int m_fd = -1;
    std::thread m_thread;
    // Declared after m_thread, yet set before the thread runs, because the thread is started in
    // the constructor's body, when all members are initialised.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_killed{false};
};

TEST_F(RevoManagerTest, KilledModelProgramFailsThePassAndLeavesTheDesignProjectAsItWas)
{
    CHarloModelData* model = Model(kSources);
    // What an earlier pass left in the design project.
    CRevoProject* link = model->GetLink();
    for (int i = 0; i < kSources.size(); ++i) {
        link->SetInputPowerDataName(i, QStringLiteral("earlier"));
        CZoFunc* spl = model->GetOrAddSplFunc(i);
        ASSERT_NE(spl, nullptr);
        spl->SetAllValues(42.0);
    }
    // Counted after the loop above, so that children added by GetOrAddSplFunc are already included
    // and only the failed pass could change the number.
    const int children = model->GetChildCount();

    std::atomic<long> pid{0};
    {
        CRevoManager manager(model->GetLink(), 0);
        manager.GetRevoWrapper(); // started and opened: the pass below runs in this process
        pid = manager.GetProcessID();
        ASSERT_GT(pid.load(), 0);
        // With two sources the index is 2 - 1 = 1, the "Dash upper-F" file. The pid is already
        // stored here, so the watcher cannot meet the event while it is still 0.
        KillAfterRead killer(link->GetInputPowerFile(int(kSources.size()) - 1), pid);
        ASSERT_TRUE(killer.Watching());

        EXPECT_FALSE(manager.RunModelCalculation(model));
        // Without this check a pass that failed for another reason would also satisfy the line
        // above.
        EXPECT_TRUE(killer.Killed());
    }
    // Asks for exactly one message, and stops the test here so that shown[0] is not read from an
    // empty list.
    ASSERT_EQ(m_doc.shown.size(), 1);
    EXPECT_TRUE(m_doc.shown[0].startsWith(QStringLiteral("Failed to run Revo application.")))
        << qPrintable(m_doc.shown[0]);
    EXPECT_TRUE(ProcessGone(pid.load()));

    EXPECT_EQ(model->GetChildCount(), children);
    for (int i = 0; i < kSources.size(); ++i) {
        EXPECT_EQ(link->GetInputPowerDataName(i), QStringLiteral("earlier"));
        const CZoFunc* spl = model->GetSplFunc(i);
        ASSERT_NE(spl, nullptr);
        // Exact comparison is right here: 42.0 was stored by this test and must not have been
        // recomputed.
        for (int k = 0; k < spl->GetDataCount(); ++k)
            EXPECT_EQ(spl->DataValue(k), 42.0);
        // The setup above made no cases, so one found here would be a partial result stored by the
        // killed pass.
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(CaseOf(*model, i, kind), nullptr);
    }
}

// A value starting with "@" refers to another object of the table. ProjectFile is null until
// OpenProjectFile sets it to "@proj". The child order, hybrid 0, analytical 1 and result 2, is
// what the expected Remove calls below depend on.
const char* const kCorvelScript = R"({
  "objects": {
    "app": {
      "ProjectFile": null, "Visible": null, "Quit": {"quit": true},
      "OpenProjectFile": {"result": "@proj", "set": {"app.ProjectFile": "@proj"}}
    },
    "proj": {"Project": "@mp", "Save": true, "Close": null, "Path": "car.cvl", "ReplaceASEAModel": true},
    "mp": {
      "ChildCount": 3, "Child": {"byArgs": {"0": "@hybrid", "1": "@analytical", "2": "@result"}},
      "Remove": true, "ImportData": "@imported", "ASEAModelData": "@list", "ExportData": true
    },
    "hybrid": {"ID": 48}, "analytical": {"ID": 1}, "result": {"ID": 51},
    "list": {"Count": 1, "Item": "@aseadata"},
    "aseadata": {"SubsystemTable": "@table"},
    "table": {"Count": 1, "Item": "Hood-F"},
    "imported": {"UpdateMaxClfs": null, "Name": null, "Environment": null}
  }
})";

TEST_F(RevoManagerTest, CorvelProjectTakesTheHybridModelThroughATemporaryFileThatIsRemoved)
{
    const QString corvel = QStringLiteral("Corvel.Application");
    m_fakes.Script(corvel, kCorvelScript);
    CHarloModelData* model = Model({});
    model->SetSourceType(1);
    model->SetCorvelExteriorEnv(3);
    // A model of the sibling finds its model-program project in the work folder.
    ASSERT_TRUE(QDir(m_fakes.Dir()).mkpath(QStringLiteral("Work")));
    // Needs the Work folder made just above. Moving the project instead of copying it leaves no
    // car.revo beside the design project that could be used by mistake.
    ASSERT_TRUE(QFile::rename(m_folder.filePath(QStringLiteral("car.revo")),
                              m_folder.filePath(QStringLiteral("Work/car.revo"))));
    {
        // The braces close the file, and so flush it, before the manager copies it.
        QFile source(m_folder.filePath(QStringLiteral("sibling.cvl")));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("sibling project");
    }
    // This folder does not exist on the test machine; only the last part, sibling.cvl, matches the
    // file written above. The copy checked below therefore shows that the file is found by its
    // name beside the design project.
    model->SetCorvelProjectFile(QStringLiteral("D:\\elsewhere\\sibling.cvl"));

    CRevoManager manager(model->GetLink(), 1);
    EXPECT_EQ(manager.GetProjectFilePath(), m_folder.filePath(QStringLiteral("Work/car.revo")));
    EXPECT_TRUE(manager.MakeCorvelProject(0)) << qPrintable(m_doc.shown.join(QLatin1Char('|')));

    // The copy beside the design project, named after the model program's project.
    QFile copy(m_folder.filePath(QStringLiteral("car.cvl")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("sibling project"));

    const QStringList calls = m_fakes.Calls(corvel);
    // Picks the logged calls by prefix and keeps their order, so the list comparisons below also
    // check the sequence of calls.
    auto with = [&](const QString& prefix) {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    };
    EXPECT_EQ(with(QStringLiteral("app.OpenProjectFile")),
              QStringList({"app.OpenProjectFile(BSTR:" + copy.fileName() + ")"}));
    // The higher index goes first: removing child 0 first would move the result from 2 to 1. The
    // analytical model, child 1, is not removed.
    EXPECT_EQ(with(QStringLiteral("mp.Remove")), QStringList({"mp.Remove(I4:2,BOOL:1)", "mp.Remove(I4:0,BOOL:1)"}));
    const QStringList imports = with(QStringLiteral("mp.ImportData"));
    ASSERT_EQ(imports.size(), 1);
    // Cuts the path out of the logged call: "mp.ImportData(BSTR:/tmp/a/m.x,I4:1)" would give
    // "/tmp/a/m.x". A comma inside the path would cut it short.
    const QString exchange = imports[0].section(QStringLiteral("BSTR:"), 1).section(QLatin1Char(','), 0, 0);
    EXPECT_FALSE(exchange.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(exchange)) << "the exchange file stayed: " << qPrintable(exchange);
    // The folder that held the exchange file has to be gone as well, not just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(exchange).path()));
    const QStringList named = with(QStringLiteral("imported.Name"));
    ASSERT_EQ(named.size(), 1) << qPrintable(calls.join(QLatin1Char('\n')));
    EXPECT_TRUE(named[0].endsWith(QStringLiteral("=BSTR:Hybrid SEA Model (Harlo Base Model)"))) << qPrintable(named[0]);
    // The 3 is the value given to SetCorvelExteriorEnv above. value(0) gives an empty string when
    // there was no such call, so the check then fails instead of reading past the end.
    EXPECT_EQ(with(QStringLiteral("imported.Environment")).value(0).section(QLatin1Char('='), 1), QStringLiteral("I2:3"));
    EXPECT_EQ(with(QStringLiteral("proj.Save")).size(), 1);
    EXPECT_EQ(with(QStringLiteral("app.Quit")).size(), 1);
    const QList<pid_t> pids = m_fakes.Pids(corvel);
    ASSERT_EQ(pids.size(), 1);
    // The process may take a moment to end after Quit, hence the wait. The manager is still alive
    // here, so the sibling has to end without the manager's destructor.
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pids[0]); }));
}

/// The hybrid data of a manager's own model project: its loss-factor matrix, every value as the
/// server holds it, and its subsystem names.
struct HybridState {
    QList<double> matrix;
    QStringList names;
};

HybridState ReadHybrid(CRevoManager& manager)
{
    // The values are copied into a snapshot, so a state read before the isolation can be compared
    // with one read after it.
    HybridState state;
    CRevoHSEAData hsea;
    EXPECT_TRUE(manager.GetHSEAData(&hsea));
    CZoCOMObject eta;
    EXPECT_TRUE(hsea.GetEtaMatrixData(&eta));
    state.matrix = eta.GetDispatch().CallVariant(QStringLiteral("GetValueArray")).value<QList<double>>();
    CDispatch table = hsea.GetDispatch().GetDispatch(QStringLiteral("SubsystemTable"));
    const long count = table.GetLong(QStringLiteral("Count"));
    for (long i = 0; i < count; ++i) {
        CDispParams at(1);
        at.SetLong(0, i);
        state.names << table.GetString(QStringLiteral("Item"), &at);
    }
    return state;
}

TEST_F(RevoManagerTest, IsolationLeavesTheMatrixBitForBitAsCuttingOnePairAtATimeDid)
{
    // Two copies of the sample, each in its own process: one isolated by the manager, the other
    // cut the way the isolation used to, pair by pair with each total DLF read and written back.
    // The manager gets the names as the design program holds them, without wave marks.
    ASSERT_TRUE(QFile::copy(m_folder.filePath(QStringLiteral("car.revo")), m_folder.filePath(QStringLiteral("old.revo"))));
    CHarloModelData* model = Model({});
    CHarloModelData* reference = m_doc.AddModel(QStringLiteral("Old"), QStringLiteral("old.revo"), {}, kCavities, 1,
                                                COctaveManager::kThirdOctave, kFirstBand, kLastBand);
    CRevoManager manager(model->GetLink(), 0);
    CRevoManager old(reference->GetLink(), 0);
    const HybridState before = ReadHybrid(manager);
    ASSERT_FALSE(before.matrix.isEmpty());

    // Two pairs of parallel lists: the names with wave marks serve the reference cuts, the plain
    // ones go to the manager. Each branch below adds to both lists of its pair, so one index means
    // the same subsystem in either.
    TagSubsystemList plates;
    TagSubsystemList cavities;
    TagSubsystemList plainPlates;
    TagSubsystemList plainCavities;
    for (const QString& name : before.names) {
        // The wave type is taken from the marked name, since RemoveWaveSign changes the string it
        // is given; that is why it works on a copy. Subsystems of other wave types enter neither
        // list.
        const int wave = CGfxUtil::GetWaveType(name);
        QString plain = name;
        CGfxUtil::RemoveWaveSign(plain);
        if (wave == CGfxUtil::kWaveFlexural) {
            plates.Add(new TAG_SUBSYSTEM{0, 0, name, -1, 0.0, 0.0});
            plainPlates.Add(new TAG_SUBSYSTEM{0, 0, plain, -1, 0.0, 0.0});
        } else if (wave == CGfxUtil::kWaveCavity) {
            cavities.Add(new TAG_SUBSYSTEM{0, 0, name, -1, 0.0, 0.0});
            plainCavities.Add(new TAG_SUBSYSTEM{0, 0, plain, -1, 0.0, 0.0});
        }
    }
    // These sizes make the chosen indexes 0 and 3, and 1 for the cavities, valid and leave
    // unchosen subsystems on both sides to cut from.
    ASSERT_GT(plates.GetSize(), 4);
    ASSERT_GT(cavities.GetSize(), 2);
    // If the names had no marks, both sides would get the same strings and the manager's handling
    // of plain names would go untested.
    ASSERT_NE(plainPlates[0]->strName, plates[0]->strName);
    CZoArray<int> chosenPlates;
    chosenPlates.Add(0);
    chosenPlates.Add(3);
    CZoArray<int> chosenCavities;
    chosenCavities.Add(1);
    manager.IsolateSubsystems(plainPlates, chosenPlates, plainCavities, chosenCavities);

    CRevoHSEAData hsea;
    ASSERT_TRUE(old.GetHSEAData(&hsea));
    const QList<double> cut(hsea.GetFreqCount(), CRevoManager::kCutClf);
    // Cuts both directions, a to b and b to a. An ASSERT inside a lambda leaves only the lambda,
    // so after a failure the loops go on, but the test is still marked as failed.
    auto cutPair = [&](const QString& a, const QString& b) {
        ASSERT_TRUE(hsea.SetClfArrayKeepTDlf(a, b, cut));
        ASSERT_TRUE(hsea.SetClfArrayKeepTDlf(b, a, cut));
    };
    auto chosen = [](const CZoArray<int>& list, int i) {
        for (int k = 0; k < list.GetSize(); ++k)
            if (list[k] == i)
                return true;
        return false;
    };
    // With plates 0 and 3 chosen this cuts 0-1, 0-2, 0-4 and so on, then 3-1, 3-2, 3-4. The pair
    // 0-3 keeps its coupling. The order of the cuts matters for a bitwise comparison, as each one
    // rewrites total DLFs and may round.
    for (int c = 0; c < chosenPlates.GetSize(); ++c)
        for (int j = 0; j < plates.GetSize(); ++j)
            if (!chosen(chosenPlates, j))
                cutPair(plates[chosenPlates[c]]->strName, plates[j]->strName);
    // Cavity 1 is cut from every unchosen plate but stays coupled to plates 0 and 3.
    for (int c = 0; c < chosenCavities.GetSize(); ++c)
        for (int j = 0; j < plates.GetSize(); ++j)
            if (!chosen(chosenPlates, j))
                cutPair(cavities[chosenCavities[c]]->strName, plates[j]->strName);
    for (int c = 0; c < chosenCavities.GetSize(); ++c)
        for (int j = 0; j < cavities.GetSize(); ++j)
            if (!chosen(chosenCavities, j))
                cutPair(cavities[chosenCavities[c]]->strName, cavities[j]->strName);

    const HybridState isolated = ReadHybrid(manager);
    const HybridState expected = ReadHybrid(old);
    ASSERT_EQ(isolated.matrix.size(), expected.matrix.size());
    // Guards against an isolation that does nothing, and shows that the matrix read here does
    // respond to the cuts.
    EXPECT_NE(isolated.matrix, before.matrix);
    qsizetype differing = 0;
    // memcmp compares the stored bits, so 0.0 and -0.0 count as different, which == would miss.
    // Counting instead of stopping at the first difference lets the message show how far the two
    // matrices are apart.
    for (qsizetype i = 0; i < expected.matrix.size(); ++i)
        if (std::memcmp(&isolated.matrix[i], &expected.matrix[i], sizeof(double)) != 0)
            ++differing;
    EXPECT_EQ(differing, 0) << "of " << expected.matrix.size() << " matrix values";
    EXPECT_TRUE(m_doc.shown.isEmpty()) << qPrintable(m_doc.shown.join(QLatin1Char('|')));
}

} // namespace

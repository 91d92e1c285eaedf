// "Calculate ETLs" from the menu on the sample design project, against real model-program
// processes: the progress window shows it, and its Cancel stops every process and leaves the
// project (in memory and on disk) as it was.
#include "HarloWinTestSupport.h"

#include "ui/CDlgProgress.h"

#include "shell/CHarloCommandTarget.h"
#include "shell/HarloAppStringIds.h"
#include "shell/HarloCommandIds.h"

#include "archive/CArchive.h"
#include "automation/CDispatch.h"
#include "core/CProgressState.h"

#include "SeaTestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

namespace {

/// The model-program processes that are children of this process.
int RevoChildren()
{
    // Walks /proc, where each process has a directory named by its pid; names that are not numbers
    // are skipped.
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open, so a failed open just means there
        // is nothing to count.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself contain spaces or parentheses, so
        // it runs from the first opening one to the last closing one.
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skipping the closing parenthesis and the space leaves the state first and the parent pid
        // second: "812 (revo) S 800 ..." gives "S" and "800". A zombie (Z) has already ended and
        // only waits to be reaped, so it is not counted.
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1) == "revo" && rest.value(1).toInt() == ::getpid() && rest.value(0) != "Z")
            ++count;
    }
    return count;
}

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Opens a private copy of the sample project for each test, with the model program registered
// under the automation key, so that a test can compare the project in memory and on disk without
// touching the examples.
class CalculationWindowTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        ASSERT_TRUE(CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"),
                                                                         QStringLiteral(REVO_PROGRAM)));
        CDispatch::SetStartTimeout(60000);
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    Path(QLatin1String(name))))
                << name;
        m_project = Path(QStringLiteral("sample-car.hlo"));
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        m_ui->answer = IHarloUserInteraction::Answer::Yes; // the long-calculation question
    }
    // Serialises the whole project into memory, so two equal snapshots mean that nothing the
    // archive stores has changed. No file is written.
    QByteArray Snapshot()
    {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(Project());
        return bytes;
    }
    QString m_project;
};

// OnCommand returns only when the calculation is over, so the cancelling has to come from a timer
// that fires while the command is still handling events.
TEST_F(CalculationWindowTest, CancelFromTheProgressWindowStopsItAndKeepsTheProject)
{
    ASSERT_TRUE(Frame().Commands().IsEnabled(HarloCmd::CalculateEtls))
        << Frame().Commands().DisabledReason(HarloCmd::CalculateEtls).toStdString();
    const QByteArray before = Snapshot();
    const QByteArray onDisk = FileHash(m_project);

    // Cancel once the items' model programs run, as a user who changed their mind.
    bool clicked = false, windowSeen = false, busySeen = false;
    // Declared after the flags its lambda captures by reference, so it is destroyed before them.
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CDlgProgress* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CDlgProgress*>(w); d && d->isVisible())
                window = d;
        // The flags gather over all ticks, since the window and the busy state are gone again by
        // the time they are checked. busySeen needs both conditions in the same tick: busy, and
        // saving disabled.
        windowSeen |= window != nullptr;
        busySeen |= CHarloCommandTarget::IsBusy() && !Frame().Commands().IsEnabled(HarloCmd::FileSave);
        // Waits for two live model programs so that Cancel has several processes to stop. The
        // clicked flag keeps later ticks from pressing the button again.
        if (window && !clicked && RevoChildren() >= 2) {
            clicked = true;
            window->CancelButton()->click();
        }
    });
    poll.start();
    Frame().OnCommand(HarloCmd::CalculateEtls);
    poll.stop();

    // Fatal, because the expectations below describe a cancelled run and mean nothing if the
    // calculation finished by itself.
    ASSERT_TRUE(clicked) << "the calculation ended before it could be cancelled: "
                         << m_ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(busySeen) << "every command waits while it runs";
    EXPECT_FALSE(CHarloCommandTarget::IsBusy());
    EXPECT_EQ(GetProgressDlg(), nullptr);
    // The sample's run is minutes at most: no warning of hours comes before it.
    EXPECT_FALSE(m_ui->messages.contains(HarloAppText(HarloAppStr::AskLongCalculation)));
    EXPECT_TRUE(m_ui->messages.contains(CProgressState::kInterrupted));
    // The user stopped it: the last message says so, not that it failed.
    EXPECT_EQ(m_ui->messages.last(), QStringLiteral("Process was cancelled. The project is unchanged."));
    // Checked straight after the command returns, without waiting, so the processes must be gone
    // by then.
    EXPECT_EQ(RevoChildren(), 0) << "every model-program process has ended";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(FileHash(m_project), onDisk);
}

TEST_F(CalculationWindowTest, WithoutATargetTheCalculationDoesNotStart)
{
    Project()->SetTargetModel(-1);
    Frame().OnCommand(HarloCmd::CalculateEtls);
    // Comparing the whole list also proves that no other message, such as the long-calculation
    // question, was recorded.
    EXPECT_EQ(m_ui->messages, QStringList{HarloAppText(HarloAppStr::MsgNoTarget)});
    EXPECT_EQ(RevoChildren(), 0);
}

} // namespace

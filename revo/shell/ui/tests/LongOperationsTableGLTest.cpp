// The model program's long operations of docs/long-operations.md that run in the 3D window, which
// draws with OpenGL: its Import CAD File of a Nastran and of an IGES file (the CAD reader's
// progress window), and a script's Copy3Dmodel waiting for the window to draw. Each is
// interrupted once per column as LongOperationsTableTest interrupts the other rows
// (LongOperationsSupport.h), and compared with an undisturbed run.
#include "LongOperationsSupport.h"

#include "CadFixtures.h"

#include "ui/CDlgCadProgress.h"
#include "ui/C3DModelView2.h"

#include "shell/CRevoCommandTarget.h"
#include "shell/RevoCommandIds.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"
#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/ICadProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMdiArea>
#include <QProgressBar>
#include <QWindow>

using namespace revo_win_test;
using namespace scripted_windows;
using namespace long_operations_test;

namespace {

class LongOperationsTableGLTest : public LongOperationsFixture {
public: // the cases use these
    /// The 3D window on the base model, opened from the View menu's command, shown in a frame of
    /// its own and the main window's current child; null when it does not open.
    QMdiSubWindow* Open3D()
    {
        m_frame->GetProjectWindow()->SetActiveTab(0);
        if (!CRevo3DModelFrame::GetOpenFrame() && !Press(RevoCmd::Open3DModel))
            return nullptr;
        CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
        auto* sub = frame ? qobject_cast<QMdiSubWindow*>(frame->parentWidget()) : nullptr;
        if (!sub)
            return nullptr;
        sub->showNormal();
        m_frame->GetMdiArea()->setActiveSubWindow(sub);
        Settle();
        return sub;
    }

    /// A CAD file of the tests' fixtures in the sample's folder, big enough for the reader to
    /// report many steps; its path, empty when it cannot be written.
    QString WriteCadFile(const QString& name, const std::string& text)
    {
        QFile file(m_env.Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return {};
        return file.fileName();
    }

    /// The 3D window's Import CAD File of `path` as the user gives it: the file chosen in the
    /// file dialog, a Nastran file's options left as they are.
    bool ImportAsUser(const QString& path)
    {
        CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
        if (!frame || !frame->GetImportCADAction()->isEnabled())
            return false;
        ModalAnswers answers([&](QDialog* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                files->selectFile(path);
            dialog->accept();
        });
        frame->GetImportCADAction()->trigger();
        return answers.seen.value(0) == QLatin1String("QFileDialog");
    }

    /// What the 3D window's model holds of imported CAD files: each file's name, its groups,
    /// and what its reader read.
    QString ImportedCad()
    {
        CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
        CZo3DCAD* cad = frame && frame->GetDocument()->GetScene() ? frame->GetDocument()->GetScene()->GetCAD() : nullptr;
        if (!cad)
            return QStringLiteral("no 3D window");
        QStringList files;
        for (int i = 0; i < cad->GetCADCount(); ++i) {
            CZo3DCADRoot* root = cad->GetCAD(i);
            QString text = QStringLiteral("%1: %2 groups").arg(root->GetName()).arg(root->GetGroupCount());
            if (auto* nastran = dynamic_cast<CNastranRoot*>(root))
                text += QStringLiteral(", %1 grids, %2 elements").arg(nastran->GetReadSummary().grids).arg(nastran->GetReadSummary().elements);
            if (auto* iges = dynamic_cast<CIGESRoot*>(root))
                text += QStringLiteral(", %1 entities, %2 curves").arg(iges->GetReadSummary().entities).arg(iges->GetReadSummary().curvesDrawn);
            files << text;
        }
        return files.isEmpty() ? QStringLiteral("none") : files.join(QLatin1Char('\n'));
    }

    /// The CAD reader's progress window while one reads, else null.
    static CDlgCadProgress* CadProgress() { return dynamic_cast<CDlgCadProgress*>(GetCadProgressDlg()); }
    /// Whether the CAD reader's bar has moved from its start.
    static bool CadStepped()
    {
        const CDlgCadProgress* progress = CadProgress();
        return progress && progress->GetBar()->value() > progress->GetBar()->minimum();
    }

    QString m_copied = QStringLiteral("not called"); ///< what the script read of its Copy3Dmodel
};

using GLCase = long_operations_test::Case<LongOperationsTableGLTest>;

QWidget* OpenClfMagnification(LongOperationsTableGLTest& t)
{
    return t.Press(RevoCmd::ClfMagnification) ? GetClfMagDialog() : nullptr;
}

/// The case of an Import CAD File: `make` gives the file's text.
GLCase ImportCase(const QString& key, const QString& name, std::function<std::string()> make)
{
    return {key,
            [name](LongOperationsTableGLTest& t) { return t.ImportAsUser(t.m_env.Path(name)); },
            [](LongOperationsTableGLTest&) -> QWidget* { return LongOperationsTableGLTest::CadProgress(); },
            [](LongOperationsTableGLTest& t) { return t.ImportedCad(); },
            OpenClfMagnification,
            true,
            [](LongOperationsTableGLTest&) { return LongOperationsTableGLTest::CadStepped(); },
            [name, make](LongOperationsTableGLTest& t) { return t.Open3D() && !t.WriteCadFile(name, make()).isEmpty(); }};
}

/// Straight lines of an IGES file, one entity each.
std::string ManyLines(int count)
{
    std::vector<CadFixtures::IgesEntity> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back({110, 0, "0.,0.," + std::to_string(i) + ".,10.,0.," + std::to_string(i) + ".;"});
    return CadFixtures::MakeIges(lines);
}

const std::vector<GLCase>& Cases()
{
    static const std::vector<GLCase> cases = {
        ImportCase(QStringLiteral("Import CAD File (Nastran)"), QStringLiteral("plate.bdf"), [] { return CadFixtures::MakePlate(20, 20); }),
        ImportCase(QStringLiteral("Import CAD File (IGES)"), QStringLiteral("lines.igs"), [] { return ManyLines(300); }),
        // A wait without progress of its own: the interruptions come at the first pump of the
        // wait. Its window is the 3D window it waits for; the script column is a second script's
        // writes while the first one's call waits.
        {QStringLiteral("Copy3Dmodel's wait"),
         [](LongOperationsTableGLTest& t) {
             QVariant copied;
             const QString path = t.DocPath();
             const QString said = LongOperationsTableGLTest::Outcome([&] { copied = t.Call(path, "Copy3Dmodel", DISPATCH_METHOD, {false, 20}); });
             t.m_copied = said + QLatin1Char(' ') + copied.toString();
             return true;
         },
         [](LongOperationsTableGLTest&) -> QWidget* {
             CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
             return frame ? frame->parentWidget() : nullptr;
         },
         [](LongOperationsTableGLTest& t) {
             const QImage image = QApplication::clipboard()->image();
             return t.m_copied + QStringLiteral(", image %1x%2 ").arg(image.width()).arg(image.height())
                    + QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()),
                                                                                             image.sizeInBytes()),
                                                                   QCryptographicHash::Sha256).toHex());
         },
         OpenClfMagnification,
         true,
         [](LongOperationsTableGLTest&) { return CZoModalLoop::IsRunning(); },
         [](LongOperationsTableGLTest& t) {
             QApplication::clipboard()->clear();
             t.m_copied = QStringLiteral("not called");
             return t.Open3D() != nullptr;
         }},
    };
    return cases;
}

} // namespace

TEST_F(LongOperationsTableGLTest, EveryTestedRowHasItsCase)
{
    const std::vector<lo::Row> rows = RevoRows(true);
    QSet<QString> keys;
    for (const GLCase& c : Cases())
        keys.insert(c.key);
    EXPECT_EQ(lo::Mismatch(rows, keys).toStdString(), "");
    // Each operation this program owns is a row of the table: none is checked by neither program.
    EXPECT_EQ(rows.size(), size_t(OperationsDrawnWithOpenGL().size()));
}

TEST_F(LongOperationsTableGLTest, NothingGetsInWhileAnOperationRuns)
{
    RunEveryColumn(Cases(), RevoRows(true));
}

// The largest plate the table's Nastran row meets in use, 1,920,996 grid points (a 204 MB file):
// read, stored and drawn, the main thread never goes long without handling events outside the
// import's run. Watched once, without interruptions: the row's case reads a small plate.
TEST_F(LongOperationsTableGLTest, ALargePlatesImportKeepsTheMainThreadHandlingEvents)
{
    ASSERT_TRUE(FreshSample());
    ASSERT_NE(Open3D(), nullptr);
    const QString name = QStringLiteral("large-plate.bdf");
    ASSERT_FALSE(WriteCadFile(name, CadFixtures::MakePlate(1385, 1385)).isEmpty());
    lo::WatchedRun watched;
    ASSERT_TRUE(ImportAsUser(m_env.Path(name)));
    EXPECT_EQ(lo::StallFailure(QStringLiteral("Import CAD File (Nastran)"), watched.Stalls()).toStdString(), "");
    Settle();
    EXPECT_TRUE(ImportedCad().startsWith(name + QLatin1Char(':')) && ImportedCad().endsWith(QLatin1String(", 1920996 grids, 1918225 elements")))
        << qPrintable(ImportedCad());
    QFile::remove(m_env.Path(name));
}

// --- what an Import CAD File holds ----------------------------------------------------------------------
// Beyond the table's columns: while the file is read the program is busy (File > Open and Save
// disabled and refused however they are given, a script's change answered busy), and the reader's
// progress is a window of the 3D window, kept above the main window whatever the user clicks
// there; the 3D window and its document, which the reader fills, stay until the read has
// returned, by whatever path they are closed meanwhile. The user's keys and clicks go through the
// X server (SeaXInput.h) and are read by the reader's own pump.

namespace {

/// A file for each reader: a Nastran plate of 3,721 grid points and IGES lines, many steps each.
struct CadFile {
    QString name;
    std::function<std::string()> make;
    bool kept; ///< what was read is kept with the model (a Nastran model is)
};

const std::vector<CadFile>& CadFiles()
{
    static const std::vector<CadFile> files = {
        {QStringLiteral("plate.bdf"), [] { return CadFixtures::MakePlate(60, 60); }, true},
        {QStringLiteral("lines.igs"), [] { return ManyLines(300); }, false}};
    return files;
}

} // namespace

TEST_F(LongOperationsTableGLTest, AnImportHoldsTheProgramBusyWithItsProgressAboveTheMainWindow)
{
    for (const CadFile& file : CadFiles()) {
        SCOPED_TRACE(file.name.toStdString());
        ASSERT_TRUE(FreshSample());
        ASSERT_NE(Open3D(), nullptr);
        ASSERT_FALSE(WriteCadFile(file.name, file.make()).isEmpty());
        const QByteArray onDisk = FileHash(m_document);
        const QByteArray data = SavedData(*m_app.GetDocument());

        bool busy = false, openOffered = true, saveOffered = true, openRan = true, saveRan = true, shownAfterClick = false;
        bool keysRead = false, clickRead = false;
        QStringList dialogs;
        QString script;
        QPointer<QWidget> parent;
        QPointer<QWindow> above;
        OnFirstStep(&CadStepped, [&] {
            CDlgCadProgress* progress = CadProgress();
            busy = CRevoCommandTarget::IsBusy();
            m_frame->UpdateCommandUi();
            openOffered = m_frame->FindAction(RevoCmd::FileOpen)->isEnabled();
            saveOffered = m_frame->FindAction(RevoCmd::FileSave)->isEnabled();
            {
                // Whatever gives them (a menu opened before, a key): the commands do not run.
                ModalAnswers answers([](QDialog* dialog) { dialog->reject(); });
                openRan = m_frame->Commands().Execute(RevoCmd::FileOpen);
                saveRan = m_frame->Commands().Execute(RevoCmd::FileSave);
                sea_x_input::Activate(m_frame);
                sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_O));
                sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_S));
                keysRead = sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
                dialogs = answers.seen;
            }
            script = Outcome([&] { Call(DocPath(), "Save", DISPATCH_METHOD); });
            parent = progress->parentWidget();
            above = progress->windowHandle() ? progress->windowHandle()->transientParent() : nullptr;
            // The user clicks the main window: the progress and its Cancel stay where he sees them.
            sea_x_input::Click(m_frame->GetMdiArea());
            clickRead = sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
            shownAfterClick = CadProgress() == progress && progress->isVisible();
        });
        ASSERT_TRUE(ImportAsUser(m_env.Path(file.name)));
        StopWatching();
        ASSERT_TRUE(m_interrupted) << "the read showed no progress step";
        Settle();

        EXPECT_TRUE(busy);
        EXPECT_FALSE(openOffered);
        EXPECT_FALSE(saveOffered);
        EXPECT_FALSE(openRan);
        EXPECT_FALSE(saveRan);
        EXPECT_TRUE(keysRead);
        EXPECT_TRUE(clickRead);
        EXPECT_EQ(dialogs, QStringList());
        EXPECT_EQ(script.toStdString(), kBusy.toStdString());
        EXPECT_EQ(parent.data(), CRevo3DModelFrame::GetOpenFrame());
        EXPECT_EQ(above.data(), m_frame->windowHandle());
        EXPECT_TRUE(shownAfterClick);
        // The read went on to its end; nothing was opened or saved meanwhile.
        EXPECT_TRUE(ImportedCad().startsWith(file.name + QLatin1Char(':'))) << qPrintable(ImportedCad());
        EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), m_document.toStdString());
        EXPECT_EQ(FileHash(m_document), onDisk);
        EXPECT_EQ(SavedData(*m_app.GetDocument()) == data, !file.kept);
        EXPECT_FALSE(CRevoCommandTarget::IsBusy());
        m_frame->UpdateCommandUi();
        EXPECT_TRUE(m_frame->FindAction(RevoCmd::FileSave)->isEnabled());
        TearDown();
    }
}

TEST_F(LongOperationsTableGLTest, The3DWindowAndItsDocumentStayUntilTheReadHasReturned)
{
    // Each way the 3D window could go while its document is filled. The program's own close waits
    // until the read has returned: the window goes then, and what the read read stays with the
    // document as after any read (`goesAfter`); the others leave the window with the read whole.
    struct Way {
        const char* name;
        std::function<QString(LongOperationsTableGLTest&)> close;
        QString said; ///< what `close` says
        bool goesAfter;
    };
    const std::vector<Way> ways = {
        {"closed by the program",
         [](LongOperationsTableGLTest&) {
             CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame();
             return frame && frame->parentWidget()->close() ? QStringLiteral("closed") : QStringLiteral("refused");
         },
         QStringLiteral("refused"), true},
        {"Ctrl+W",
         [](LongOperationsTableGLTest& t) {
             sea_x_input::Activate(t.m_frame);
             sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_W));
             return sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump) ? QStringLiteral("read")
                                                                                  : QStringLiteral("never read");
         },
         QStringLiteral("read"), false},
        {"made again on a geometry change",
         [](LongOperationsTableGLTest& t) {
             t.m_frame->Open3DModelWindow();
             return QStringLiteral("asked");
         },
         QStringLiteral("asked"), false},
        {"a script's close",
         [](LongOperationsTableGLTest& t) {
             return LongOperationsTableGLTest::Outcome([&] { t.Call(t.m_appPath, "CloseProjectFile", DISPATCH_METHOD); });
         },
         kBusy, false},
    };
    for (const CadFile& file : CadFiles()) {
        for (const Way& way : ways) {
            SCOPED_TRACE(file.name.toStdString() + ", " + way.name);
            ASSERT_TRUE(FreshSample());
            ASSERT_NE(Open3D(), nullptr);
            ASSERT_FALSE(WriteCadFile(file.name, file.make()).isEmpty());
            const QByteArray onDisk = FileHash(m_document);
            const QByteArray data = SavedData(*m_app.GetDocument());
            QPointer<CRevo3DModelFrame> frame = CRevo3DModelFrame::GetOpenFrame();
            QString said;
            bool stayedWhileReading = false;
            OnFirstStep(&CadStepped, [&] {
                said = way.close(*this);
                Settle();
                stayedWhileReading = !frame.isNull() && frame->IsImporting();
            });
            ASSERT_TRUE(ImportAsUser(m_env.Path(file.name)));
            StopWatching();
            ASSERT_TRUE(m_interrupted) << "the read showed no progress step";
            const bool stayedAfterRead = !frame.isNull() && frame->isVisible();
            const QString imported = ImportedCad();
            Settle();

            EXPECT_EQ(said.toStdString(), way.said.toStdString());
            EXPECT_TRUE(stayedWhileReading);
            // The read went on to its end with its window there.
            EXPECT_TRUE(stayedAfterRead);
            EXPECT_TRUE(imported.startsWith(file.name + QLatin1Char(':'))) << qPrintable(imported);
            ASSERT_NE(m_app.GetDocument(), nullptr);
            EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), m_document.toStdString());
            EXPECT_EQ(FileHash(m_document), onDisk);
            EXPECT_EQ(SavedData(*m_app.GetDocument()) == data, !file.kept);
            if (way.goesAfter) {
                EXPECT_TRUE(frame.isNull()) << "the program's close was lost";
            } else {
                EXPECT_EQ(CRevo3DModelFrame::GetOpenFrame(), frame.data());
                EXPECT_TRUE(ImportedCad().startsWith(file.name + QLatin1Char(':'))) << qPrintable(ImportedCad());
            }
            EXPECT_FALSE(CRevoCommandTarget::IsBusy());
            TearDown();
        }
    }
}

// --- after the read: storing and drawing ------------------------------------------------------------------
// What was read is kept with the model (a Nastran file) and drawn before the import is over; both
// are parts of the same run, named in the progress's text, with its bar short of its end. What the
// user does meanwhile is read then and refused, so nothing acts once the import is over; the
// progress's Cancel works there too and leaves nothing imported.

TEST_F(LongOperationsTableGLTest, InputAfterTheReadIsReadDuringTheImportAndDropped)
{
    struct Row {
        QString file;
        QString part; ///< the text of the import's part the user acts in
        bool cancel;  ///< the user clicks the progress's Cancel, else the 3D view and Ctrl+O
    };
    const std::vector<Row> rows = {
        {QStringLiteral("plate.bdf"), QStringLiteral("Storing"), false},
        {QStringLiteral("plate.bdf"), QStringLiteral("Drawing"), false},
        {QStringLiteral("lines.igs"), QStringLiteral("Drawing"), false},
        {QStringLiteral("plate.bdf"), QStringLiteral("Storing"), true},
        {QStringLiteral("plate.bdf"), QStringLiteral("Drawing"), true},
        {QStringLiteral("lines.igs"), QStringLiteral("Drawing"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.file + QLatin1Char(' ') + row.part + (row.cancel ? QStringLiteral(", Cancel") : QString())).toStdString());
        const auto file = std::find_if(CadFiles().begin(), CadFiles().end(), [&](const CadFile& f) { return f.name == row.file; });
        ASSERT_NE(file, CadFiles().end());
        ASSERT_TRUE(FreshSample());
        ASSERT_NE(Open3D(), nullptr);
        ASSERT_FALSE(WriteCadFile(file->name, file->make()).isEmpty());
        const QByteArray data = SavedData(*m_app.GetDocument());

        int value = -1, maximum = -1;
        bool read = false, clicked = false;
        OnFirstStep([&] { return CadProgress() && CadProgress()->GetText().startsWith(row.part); },
                    [&] {
                        CDlgCadProgress* progress = CadProgress();
                        value = progress->GetBar()->value();
                        maximum = progress->GetBar()->maximum();
                        if (row.cancel) {
                            clicked = sea_x_input::Click(progress->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
                        } else {
                            clicked = sea_x_input::Click(CRevo3DModelFrame::GetOpenFrame()->Get3DView());
                            sea_x_input::Activate(m_frame);
                            sea_x_input::Press(QKeyCombination(Qt::ControlModifier, Qt::Key_O));
                        }
                        read = sea_x_input::PumpUntilRead(sea_x_input::Mark(), ProgramPump);
                    });
        ASSERT_TRUE(ImportAsUser(m_env.Path(file->name)));
        StopWatching();
        ASSERT_TRUE(m_interrupted) << "the import let no event run while " << row.part.toStdString();
        QStringList later;
        {
            // Whatever the program kept of the input would act now.
            ModalAnswers answers([](QDialog* dialog) { dialog->reject(); });
            Settle();
            later = answers.seen;
        }
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(read) << "the input was not read while the import ran";
        EXPECT_LT(value, maximum) << "the bar was full before the import was over";
        EXPECT_EQ(later, QStringList());
        EXPECT_EQ(CadProgress(), nullptr);
        if (row.cancel) {
            EXPECT_EQ(ImportedCad().toStdString(), "none");
            EXPECT_TRUE(SavedData(*m_app.GetDocument()) == data) << "a cancelled import changed the document";
        } else {
            EXPECT_TRUE(ImportedCad().startsWith(file->name + QLatin1Char(':'))) << qPrintable(ImportedCad());
            EXPECT_EQ(SavedData(*m_app.GetDocument()) == data, !file->kept);
        }
        EXPECT_EQ(m_app.GetDocument()->GetPathName().toStdString(), m_document.toStdString());
        EXPECT_FALSE(CRevoCommandTarget::IsBusy());
        TearDown();
    }
}

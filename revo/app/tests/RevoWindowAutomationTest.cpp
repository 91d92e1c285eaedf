// The model program started by a user, driven over the session bus as a script would drive it:
// its document opens the 3D model window, and the camera block set through the document's
// automation comes back equal. Needs an X display (the tests run under a virtual X server).
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"

#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QList<double> Doubles(const QVariant& v)
{
    QList<double> out;
    for (const QVariant& item : v.toList())
        out << item.toDouble();
    return out;
}

TEST(RevoWindowAutomationTest, CameraBlockSetAndReadBackOverTheBus)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    QTemporaryDir dir;
    for (const char* ext : {"revo", "ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, dir.filePath(QStringLiteral("sample-car.") + ext)));
    QProcess revo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Mesa unloads its OpenGL driver when the display closes, and the leak checker then cannot
    // name the driver's last allocations: the program's own leaks are checked by the in-process
    // window tests, which keep the driver loaded.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    revo.setProcessEnvironment(env);
    revo.start(QStringLiteral(REVO_PROGRAM), {dir.filePath(QStringLiteral("sample-car.revo"))});
    ASSERT_TRUE(revo.waitForStarted());

    // The program enters its application object as the running object once it has started.
    CDispatch app;
    QElapsedTimer waited;
    waited.start();
    while (!app.GetActiveObject(QStringLiteral("Revo.Application")) && waited.elapsed() < 120000
           && revo.state() == QProcess::Running)
        QThread::msleep(200);
    ASSERT_NE(app.GetIDispatch(), nullptr) << "the program did not become the running object: "
                                           << revo.readAllStandardError().toStdString();
    app.SetCallTimeout(60000);
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);
    doc.SetCallTimeout(60000);

    doc.InvokeMethodByName(QStringLiteral("Click3DmodelMenu"));
    QList<double> camera = Doubles(doc.CallVariant(QStringLiteral("GetCameraInfo")));
    ASSERT_EQ(camera.size(), 18) << "no 3D window answered";

    const QList<double> mine = {-3.5, 2.5, 2.0,  0.0, 0.0, 1.0,  2.2, 0.0, 0.9,  0.0, 0.0, 1.0,
                                0.5,  35.0, 0.05, 60.0, 0.04, 0.0};
    CDispParams params;
    params.SetCount(1);
    params.SetDoubleArray(0, mine);
    doc.InvokeMethodByName(QStringLiteral("SetCameraViewpoint"), &params);
    const QList<double> back = Doubles(doc.CallVariant(QStringLiteral("GetCameraInfo")));
    ASSERT_EQ(back.size(), 18);
    // Eye, up, centre, field of view, clipping, step and type as set; the orientation (9 to 12)
    // is the one the view derives from eye, centre and up.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17})
        EXPECT_NEAR(back[i], mine[i], 1e-5) << i;
    // The block read back and set again is the same block.
    params.SetDoubleArray(0, back);
    doc.InvokeMethodByName(QStringLiteral("SetCameraViewpoint"), &params);
    const QList<double> again = Doubles(doc.CallVariant(QStringLiteral("GetCameraInfo")));
    ASSERT_EQ(again.size(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(again[i], back[i], 1e-5) << i;

    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    if (!revo.waitForFinished(60000)) {
        revo.kill();
        revo.waitForFinished();
        ADD_FAILURE() << "the program did not end when its windows were closed";
    }
    EXPECT_EQ(revo.exitCode(), 0) << revo.readAllStandardError().right(4000).toStdString();
}

} // namespace

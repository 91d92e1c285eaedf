// One-watt input-power texts: the exact bytes, the domain of the band table, reading them back
// with the element library's text readers, and where Export puts them.
#include "automation/CInputPowerFile.h"

#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoData.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The 59 seconds are there to show that the header line stops at the minute: the expected texts
// read 13:45, neither rounded up nor followed by seconds.
const QDateTime kWhen(QDate(2024, 5, 1), QTime(13, 45, 59));

// Opens without the Text flag so that "\r\n" arrives unchanged on every platform. A file that
// can't be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for the user interface: messages are kept so that a test can count them, and a
// question is answered with No at once, so no test waits for input.
class RecordingUser : public IHarloUserInteraction {
public:
    void ShowMessage(const QString& text) override { messages.append(text); }
    Answer AskYesNo(const QString&) override { return Answer::No; }
    QStringList messages;
};

// A document with a path but no project, enough for the Export tests, which need only the folder
// of the path.
class DocumentAt : public IHarloDocumentContext {
public:
    explicit DocumentAt(const QString& path) : m_path(path) {}
    CHarloProject* GetProject() const override { return nullptr; }
    QString GetPathName() const override { return m_path; }

private:
    QString m_path;
};

// Each test runs with m_user installed as the global user interaction. TearDown puts the previous
// one back before m_user is destroyed, and clears the current document so that the next test
// starts without one.
class InputPowerFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_previousUser = SetHarloUserInteraction(&m_user); }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUser);
        SetCurrentHarloDocument(nullptr);
    }
    QTemporaryDir m_dir;
    RecordingUser m_user;
    IHarloUserInteraction* m_previousUser = nullptr;
};

TEST_F(InputPowerFileTest, ThreeInputsShareOneWattInEveryBand)
{
    const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 200.0); // 100 125 160 200
    const QString path = m_dir.path() + QStringLiteral("/1W[Floor].txt");
    QString error;
    ASSERT_TRUE(CInputPowerFile::Write(path, QStringLiteral("Floor"), {"Roof", "Dash", "Door"}, bands, kWhen,
                                       QStringLiteral("2.4.1 build(77)"), &error))
        << qPrintable(error);
    // One watt over three inputs is 1/3 in each of the four bands, written with eight decimals
    // after a tab.
    const QByteArray third = "\t3.33333333e-01\t3.33333333e-01\t3.33333333e-01\t3.33333333e-01\r\n";
    // Adjacent literals are joined before any +, so the long runs are single literals, broken only
    // where the path or the value row is inserted.
    const QByteArray expected = "#@2024/05/01 13:45 Harlo 2.4.1 build(77) [Input Power Data]\r\n"
                                "# " + path.toUtf8() + "\r\n"
                                "#\r\n"
                                "#Input Power Data\r\n"
                                "[1W[Floor]]\r\n"
                                "THIRD_OCTAVE_FREQUENCY_DOMAIN\r\n"
                                "100\r\n"
                                "200\r\n"
                                "Roof\r\nDash\r\nDoor\r\n"
                                "\r\n\r\n"
                                "[Input powers]\r\n"
                                "[Input Power (W) [Roof]]\t3\r\nRoof" + third +
                                "[Input Power (W) [Dash]]\t3\r\nDash" + third +
                                "[Input Power (W) [Door]]\t3\r\nDoor" + third;
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(InputPowerFileTest, TheDomainLineFollowsTheBandTable)
{
    // The three band kinds each have their own keyword. 31.5 keeps its fraction, while whole
    // frequencies are written without a decimal point.
    const struct {
        int domain;
        double first, last;
        const char* keyword;
        const char* firstText;
        const char* lastText;
    } cases[] = {{COctaveManager::kThirdOctave, 31.5, 8000, "THIRD_OCTAVE_FREQUENCY_DOMAIN", "31.5", "8000"},
                 {COctaveManager::kOctave, 63, 4000, "OCTAVE_FREQUENCY_DOMAIN", "63", "4000"},
                 {COctaveManager::kConstantBandwidth, 50, 500, "CONSTANTBW_FREQUENCY_DOMAIN", "50", "500"}};
    for (const auto& c : cases) {
        const COctaveManager bands(c.domain, c.first, c.last);
        // MakeText separates lines with a bare "\n"; the "\r\n" appears only in the written file.
        // Indexes count from 0: 0 to 3 are the header, 4 the data set name, 8 and 9 the inputs, 12
        // "[Input powers]", and 14 the values of A. QStringList::value gives an empty string past
        // the end, so a text that is too short fails the comparison instead of crashing.
        const QStringList lines =
            CInputPowerFile::MakeText(QStringLiteral("/p"), QStringLiteral("d"), {"A", "B"}, bands, kWhen, "v")
                .split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(5), QLatin1String(c.keyword));
        EXPECT_EQ(lines.value(6), QLatin1String(c.firstText));
        EXPECT_EQ(lines.value(7), QLatin1String(c.lastText));
        // Two inputs get 0.5 W each, once per band, so the count of that number equals the number
        // of bands.
        EXPECT_EQ(lines.value(14).count(QStringLiteral("5.00000000e-01")), bands.GetFreqCount());
    }
}

TEST_F(InputPowerFileTest, NoInputsGiveNoNamesAndNoFunctions)
{
    // With no inputs there is no share to compute. Both empty lines and the "[Input powers]"
    // heading still appear, and the text ends there.
    const COctaveManager bands(COctaveManager::kOctave, 125.0, 250.0);
    EXPECT_EQ(CInputPowerFile::MakeText(QStringLiteral("/w/1W[x].txt"), QStringLiteral("x"), {}, bands, kWhen,
                                        QStringLiteral("1.0")),
              QStringLiteral("#@2024/05/01 13:45 Harlo 1.0 [Input Power Data]\n# /w/1W[x].txt\n#\n"
                             "#Input Power Data\n[1W[x]]\nOCTAVE_FREQUENCY_DOMAIN\n125\n250\n\n\n[Input powers]\n"));
}

TEST_F(InputPowerFileTest, AModelWithoutBandsWritesNothing)
{
    const QString path = m_dir.path() + QStringLiteral("/none.txt");
    QString error;
    // A default-constructed band table has no bands. Write must fail before leaving a file behind,
    // and its error must name the path.
    EXPECT_FALSE(CInputPowerFile::Write(path, QStringLiteral("x"), {"A"}, COctaveManager(), kWhen, "v", &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(InputPowerFileTest, TheTextReadsBackAsADataSetAndPowerFunctions)
{
    const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 200.0);
    const QString path = m_dir.path() + QStringLiteral("/1W[Floor].txt");
    ASSERT_TRUE(CInputPowerFile::Write(path, QStringLiteral("Floor"), {"Roof", "Dash", "Door"}, bands, kWhen,
                                       QStringLiteral("v"), nullptr));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CZoTextFile text(&file, path);
    QString line;
    // CZoData::Import expects to start at the "[1W[Floor]]" line, so the four "#" lines are read
    // off first.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(text.ReadString(line)); // the header lines
    CZoData data;
    ASSERT_TRUE(data.Import(text)) << qPrintable(text.GetError());
    EXPECT_EQ(data.GetName(), QStringLiteral("1W[Floor]"));
    EXPECT_EQ(data.GetFreqCount(), 4);
    EXPECT_EQ(data.GetSubsystemTable().Names(), (std::vector<QString>{"Roof", "Dash", "Door"}));
    // Two empty lines follow the names. Import has taken the first as the end of its table, so one
    // is left here.
    ASSERT_TRUE(text.ReadString(line));
    EXPECT_TRUE(line.isEmpty());
    ASSERT_TRUE(text.ReadString(line));
    EXPECT_EQ(line, QStringLiteral("[Input powers]"));
    // The imports share one text position, so they must run in the order the inputs were written.
    for (const char* name : {"Roof", "Dash", "Door"}) {
        CZoPowerFunc power;
        ASSERT_TRUE(power.Import(text)) << qPrintable(text.GetError());
        EXPECT_EQ(power.GetName(), QStringLiteral("Input Power (W) [%1]").arg(QLatin1String(name)));
        EXPECT_EQ(power.GetID(), CInputPowerFile::kPowerFuncType);
        EXPECT_EQ(power.GetSubsystem(), QLatin1String(name));
        ASSERT_EQ(power.GetValues().size(), 4u);
        double sum = 0;
        for (double v : power.GetValues())
            sum += v;
        // Four bands of 1/3 W sum to 4/3. Rounding to eight decimals loses about 3.3e-10 per band,
        // 1.3e-9 in all, well inside the tolerance.
        EXPECT_NEAR(sum, 4 / 3.0, 1e-8);
    }
    // Nothing may follow the last function.
    EXPECT_FALSE(text.ReadString(line));
}

TEST_F(InputPowerFileTest, ExportWritesIntoTheWorkFolderOfTheKind)
{
    // Only the path matters: car.hlo is never created, and the temporary folder starts empty, so
    // the Work folders have to be made during Export.
    DocumentAt doc(m_dir.path() + QStringLiteral("/car.hlo"));
    SetCurrentHarloDocument(&doc);
    const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 200.0);
    // Kind 1 goes to Structure, 2 to Acoustic and 0 directly into Work. In the last case the
    // slashes are dropped from the file name, "../up/x" becoming "..upx", so the file stays in its
    // folder.
    const struct {
        int kind;
        const char* dataName;
        const char* relative;
    } cases[] = {{1, "Floor", "/Work/Structure/1W[Floor].txt"},
                 {2, "Cabin", "/Work/Acoustic/1W[Cabin].txt"},
                 {0, "Any", "/Work/1W[Any].txt"},
                 {1, "../up/x", "/Work/Structure/1W[..upx].txt"}};
    for (const auto& c : cases) {
        const QString path = CInputPowerFile::Export(QString::fromUtf8(c.dataName), {"A"}, bands, c.kind);
        EXPECT_EQ(path, m_dir.path() + QLatin1String(c.relative));
        // The name inside the text keeps its slashes; only the file name is changed.
        EXPECT_TRUE(ReadAll(path).contains(QByteArray("[1W[") + c.dataName + "]]\r\n")) << c.dataName;
    }
    EXPECT_TRUE(m_user.messages.isEmpty());
}

TEST_F(InputPowerFileTest, ExportWithoutASavedProjectTellsTheUser)
{
    const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 200.0);
    // No document is set here, so there is no folder to write to: Export returns an empty path and
    // reports it through exactly one message.
    EXPECT_TRUE(CInputPowerFile::Export(QStringLiteral("Floor"), {"A"}, bands, 1).isEmpty());
    EXPECT_EQ(m_user.messages.size(), 1);
}

} // namespace

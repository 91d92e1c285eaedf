// CLF magnifications: pairs, automation members, the archive layouts and the XML file.
#include "ModelCoreTestSupport.h"

#include "model/CClfMagData.h"
#include "model/RevoStringIds.h"

#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteClfMagFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Spectrum(const char* shell1, const char* shell2, const char* domain, const char* start,
                    std::initializer_list<std::pair<const char*, const char*>> reals)
{
    QByteArray s = QByteArray("<RealSpectrum Shell1=\"") + shell1 + "\" Shell2=\"" + shell2 + "\" frequency_domain=\""
        + domain + "\" start_freq=\"" + start + "\" end_freq=\"0\"><Note/>";
    for (const auto& [freq, value] : reals)
        s += QByteArray("<Real freq=\"") + freq + "\" value=\"" + value + "\"/>";
    return s + "</RealSpectrum>";
}

QByteArray File(const QByteArray& spectra)
{
    return QByteArray("<?xlm version='1.0' encoding='utf-8'?>\n<ClfMag xml_ver=\"1\"><SpectralFunctions>") + spectra
        + "</SpectralFunctions></ClfMag>\n";
}

struct MagFixture {
    COctaveManager bands{COctaveManager::kThirdOctave, 100.0, 160.0}; // 100, 125, 160
    CZoSubsystemTable valid;
    CClfMagData data;
    MagFixture()
    {
        for (const char* n : {"A", "B", "C"})
            valid.Add(QString::fromLatin1(n));
        data.SetBands(&bands);
        data.BeginImport(&valid);
    }
};

} // namespace

TEST(ClfMagData, PairsAreUnorderedAndMarksAreStripped)
{
    CTestRevoContext context;
    MagFixture fx;
    EXPECT_EQ(fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B")), 0);
    EXPECT_EQ(fx.data.AddPair(QStringLiteral("B"), QStringLiteral("A")), 0);
    EXPECT_EQ(fx.data.GetCount(), 1);
    EXPECT_EQ(fx.data.GetFactor(QStringLiteral("A"), QStringLiteral("B"), 2), 1.0);
    EXPECT_EQ(fx.data.GetFactor(QStringLiteral("A"), QStringLiteral("C"), 0), 1.0); // no entry
    CZoFunc* f = fx.data.GetFunctionAt(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), QStringLiteral("Jct. Length [A]<->[B]"));
    EXPECT_EQ(f->GetDataCount(), 3);
    EXPECT_DOUBLE_EQ(f->DataIndex(1), 125.0);

    EXPECT_EQ(fx.data.Add(QStringLiteral("C-F"), QStringLiteral("B-E")), 1);
    EXPECT_EQ(fx.data.GetName1(1), QStringLiteral("C"));
    EXPECT_EQ(fx.data.GetName2(1), QStringLiteral("B"));
    EXPECT_EQ(fx.data.GetIndex(QStringLiteral("B"), QStringLiteral("C-F")), 1);
    EXPECT_EQ(fx.data.GetIndex(QStringLiteral("B"), QStringLiteral("C")), 1);
    EXPECT_EQ(fx.data.GetIndex(QStringLiteral("A"), QStringLiteral("C")), -1);
    fx.data.SetValue(1, 2, 1.5);
    EXPECT_EQ(fx.data.GetValue(1, 2), 1.5);
    EXPECT_EQ(fx.data.GetSubsystem(1, 1), QStringLiteral("B"));
    fx.data.Delete(QStringLiteral("A-F"), QStringLiteral("B"));
    EXPECT_EQ(fx.data.GetCount(), 1);
    EXPECT_FALSE(fx.data.DeletePair(QStringLiteral("A"), QStringLiteral("B")));
}

TEST(ClfMagData, AutomationArgumentsOutOfRangeRaiseCode3)
{
    CTestRevoContext context;
    MagFixture fx;
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    struct Case {
        const char* what;
        std::function<void()> call;
        int argument;
    };
    const Case cases[] = {
        {"Function index", [&] { fx.data.GetFunctionMember(1); }, 1},
        {"Value index", [&] { fx.data.GetValue(-1, 0); }, 1},
        {"Value band", [&] { fx.data.GetValue(0, 3); }, 2},
        {"Value put band", [&] { fx.data.SetValue(0, -1, 2.0); }, 2},
        {"Subsystem which", [&] { fx.data.GetSubsystem(0, 2); }, 2},
        {"Subsystem index", [&] { fx.data.GetSubsystem(5, 0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const CClfMagDispatchError& e) {
            EXPECT_EQ(e.m_code, 3);
            EXPECT_EQ(e.m_argument, c.argument);
            EXPECT_EQ(e.m_text, RevoStringText(RevoStr::MsgBadAutomationArgument));
        }
    }
}

TEST(ClfMagData, WrittenFileHasTheExchangeLayoutAndReadsBack)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    MagFixture fx;
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    fx.data.AddPair(QStringLiteral("C"), QStringLiteral("A"));
    fx.data.GetFunctionAt(0)->DataValue(1) = 0.123456789;
    fx.data.GetFunctionAt(1)->DataValue(2) = 2.5;
    const QString path = dir.filePath(QStringLiteral("mag.xml"));
    ASSERT_TRUE(fx.data.WriteXml(path));

    const QByteArray expected =
        "<?xlm version='1.0' encoding='utf-8'?>\r\n"
        "<ClfMag xml_ver=\"1\">\r\n"
        "\t<SpectralFunctions>\r\n"
        "\t\t<RealSpectrum Shell1=\"A\" Shell2=\"B\" frequency_domain=\"third_octave_frequency_domain\" "
        "start_freq=\"100\" end_freq=\"160\">\r\n"
        "\t\t\t<Note />\r\n"
        "\t\t\t<Real freq=\"100\" value=\"1\" />\r\n"
        "\t\t\t<Real freq=\"125\" value=\"0.123457\" />\r\n"
        "\t\t\t<Real freq=\"160\" value=\"1\" />\r\n"
        "\t\t</RealSpectrum>\r\n"
        "\t\t<RealSpectrum Shell1=\"C\" Shell2=\"A\" frequency_domain=\"third_octave_frequency_domain\" "
        "start_freq=\"100\" end_freq=\"160\">\r\n"
        "\t\t\t<Note />\r\n"
        "\t\t\t<Real freq=\"100\" value=\"1\" />\r\n"
        "\t\t\t<Real freq=\"125\" value=\"1\" />\r\n"
        "\t\t\t<Real freq=\"160\" value=\"2.5\" />\r\n"
        "\t\t</RealSpectrum>\r\n"
        "\t</SpectralFunctions>\r\n"
        "</ClfMag>\r\n";
    EXPECT_EQ(ReadFile(path), expected);

    MagFixture other;
    ASSERT_TRUE(other.data.ReadXml(path));
    ASSERT_EQ(other.data.GetCount(), 2);
    EXPECT_EQ(other.data.GetValueAt(0, 1), 0.123457); // as far as "%g" keeps it
    EXPECT_EQ(other.data.GetValueAt(1, 2), 2.5);
    EXPECT_TRUE(context.ui.asked.isEmpty());
}

TEST(ClfMagData, ReadingPlacesValuesFromTheStartBand)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.xml"));
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<double> ab; ///< factors of (A, B) afterwards; empty: no entry
    };
    const Case cases[] = {
        {"start at the second band shifts the values",
         File(Spectrum("A", "B", "third_octave_frequency_domain", "125", {{"125", "0.5"}, {"160", "0.7"}})),
         {0.5, 0.7, 1.0}},
        {"another domain changes nothing",
         File(Spectrum("A", "B", "octave_frequency_domain", "125", {{"125", "0.5"}})), {}},
        {"no Real elements skips the spectrum",
         File(Spectrum("A", "B", "third_octave_frequency_domain", "100", {})), {}},
        {"values outside the bands are dropped; absent values read 0",
         File(Spectrum("B ", "A", "third_octave_frequency_domain", "100",
                       {{"100", "2"}, {"5000", "9"}, {"160", ""}})),
         {2.0, 1.0, 0.0}},
        {"locale-free leading numbers",
         File(Spectrum("A", "B", "third_octave_frequency_domain", " 100Hz", {{"100", "1.25e+0x"}})),
         {1.25, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteClfMagFile(path, c.file);
        MagFixture fx;
        ASSERT_TRUE(fx.data.ReadXml(path)) << fx.data.GetLastError().toStdString();
        const int index = fx.data.FindPair(QStringLiteral("A"), QStringLiteral("B"));
        ASSERT_EQ(index >= 0, !c.ab.empty());
        for (size_t b = 0; b < c.ab.size(); ++b)
            EXPECT_EQ(fx.data.GetValueAt(index, int(b)), c.ab[b]) << b;
    }

    // An entry the file mentions is overwritten completely; others stay.
    MagFixture fx;
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    fx.data.GetFunctionAt(0)->SetAllValues(3.0);
    fx.data.AddPair(QStringLiteral("B"), QStringLiteral("C"));
    fx.data.GetFunctionAt(1)->SetAllValues(4.0);
    WriteClfMagFile(path, File(Spectrum("A", "B", "third_octave_frequency_domain", "160", {{"160", "0.5"}})));
    ASSERT_TRUE(fx.data.ReadXml(path));
    EXPECT_EQ(fx.data.GetValueAt(0, 0), 0.5); // the start band's value goes to band 0
    EXPECT_EQ(fx.data.GetValueAt(0, 2), 1.0);
    EXPECT_EQ(fx.data.GetValueAt(1, 1), 4.0);
}

TEST(ClfMagData, UnknownNamesAreAskedOncePerImport)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.xml"));
    const char* domain = "third_octave_frequency_domain";
    WriteClfMagFile(path, File(Spectrum("Old", "B", domain, "100", {{"100", "0.5"}})
                         + Spectrum("Old", "C", domain, "100", {{"100", "0.6"}})));

    MagFixture fx;
    context.ui.replacement = QStringLiteral("A");
    ASSERT_TRUE(fx.data.ReadXml(path));
    EXPECT_EQ(context.ui.asked, QStringList{QStringLiteral("Old")});
    EXPECT_EQ(context.ui.captions, QStringList{RevoStringText(RevoStr::ReplaceCancelCaption)});
    EXPECT_EQ(fx.data.GetValueAt(fx.data.FindPair(QStringLiteral("A"), QStringLiteral("B")), 0), 0.5);
    EXPECT_EQ(fx.data.GetValueAt(fx.data.FindPair(QStringLiteral("A"), QStringLiteral("C")), 0), 0.6);

    // A cancelled name is asked again for each spectrum that uses it, and nothing is added.
    MagFixture cancelled;
    context.ui.asked.clear();
    context.ui.replacement.clear();
    ASSERT_TRUE(cancelled.data.ReadXml(path));
    EXPECT_EQ(context.ui.asked.size(), 2);
    EXPECT_EQ(cancelled.data.GetCount(), 0);
}

TEST(ClfMagData, BadFilesFailAndKeepTheEntries)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    MagFixture fx;
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    fx.data.GetFunctionAt(0)->SetAllValues(2.0);
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    const QByteArray good = File(Spectrum("A", "B", "third_octave_frequency_domain", "100", {{"100", "0.5"}}));
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"not XML", QByteArray("just text\n")},
        {"empty", QByteArray()},
        {"no SpectralFunctions", QByteArray("<ClfMag xml_ver=\"1\"><Other/></ClfMag>")},
    };
    // A factor scales a junction length: what is not a finite number of 0 or more is refused,
    // with its line, and nothing of the file is kept (the first spectrum, which was sound, too).
    const char* const badFactors[] = {"nan", "inf", "-INFINITY", "1e999", "-0.5", "-1e-3"};
    for (const char* factor : badFactors) {
        SCOPED_TRACE(factor);
        WriteClfMagFile(path, File(Spectrum("B", "C", "third_octave_frequency_domain", "100", {{"100", "0.5"}}) + "\n"
                             + Spectrum("A", "B", "third_octave_frequency_domain", "100", {{"100", "0.5"}, {"125", factor}})));
        EXPECT_FALSE(fx.data.ReadXml(path));
        EXPECT_TRUE(fx.data.GetLastError().contains(path + QStringLiteral(", line 3"))) << fx.data.GetLastError().toStdString();
        EXPECT_TRUE(fx.data.GetLastError().contains(QString::fromLatin1(factor))) << fx.data.GetLastError().toStdString();
        EXPECT_EQ(fx.data.GetCount(), 1);
        EXPECT_EQ(fx.data.GetValueAt(0, 1), 2.0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteClfMagFile(path, c.file);
        EXPECT_FALSE(fx.data.ReadXml(path));
        EXPECT_TRUE(fx.data.GetLastError().contains(path));
        EXPECT_EQ(fx.data.GetCount(), 1);
        EXPECT_EQ(fx.data.GetValueAt(0, 0), 2.0);
    }
    EXPECT_FALSE(fx.data.ReadXml(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(fx.data.WriteXml(dir.filePath(QStringLiteral("no/such/folder/out.xml"))));
}

TEST(ClfMagData, NonAsciiNamesTravelAsUtf8)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    MagFixture fx;
    const QString roof = QString::fromUtf8("\xE5\xA4\xA9\xE4\xBA\x95"); // "天井"
    fx.valid.Add(roof);
    fx.data.AddPair(roof, QStringLiteral("A"));
    fx.data.GetFunctionAt(0)->DataValue(0) = 0.25;
    const QString path = dir.filePath(QStringLiteral("utf8.xml"));
    ASSERT_TRUE(fx.data.WriteXml(path));
    EXPECT_TRUE(ReadFile(path).contains(roof.toUtf8()));
    MagFixture other;
    other.valid.Add(roof);
    ASSERT_TRUE(other.data.ReadXml(path));
    EXPECT_EQ(other.data.GetValueAt(other.data.FindPair(roof, QStringLiteral("A")), 0), 0.25);
    EXPECT_TRUE(context.ui.asked.isEmpty());
}

TEST(ClfMagData, ArchiveLayoutsOfOldAndNewOwners)
{
    MagFixture fx;
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    fx.data.GetFunctionAt(0)->DataValue(2) = 0.75;
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        fx.data.Serialize(ar, CClfMagData::kOwnerSchemaObjects);
    }
    MagFixture read;
    read.data.AddPair(QStringLiteral("X"), QStringLiteral("Y")); // loading replaces what was there
    {
        CArchive ar(CArchive::load, &bytes);
        read.data.Serialize(ar, 16);
    }
    ASSERT_EQ(read.data.GetCount(), 1);
    EXPECT_EQ(read.data.GetValueAt(0, 2), 0.75);

    // An owner of schema 15 stored one real per pair: it stands in every band.
    QByteArray old;
    {
        CArchive ar(CArchive::store, &old);
        ar.WriteCount(2);
        ar << QStringLiteral("A") << QStringLiteral("B") << 1.5;
        ar << QStringLiteral("B") << QStringLiteral("C") << 0.5;
    }
    {
        CArchive ar(CArchive::load, &old);
        read.data.Serialize(ar, 15);
    }
    ASSERT_EQ(read.data.GetCount(), 2);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(read.data.GetValueAt(0, b), 1.5);
        EXPECT_EQ(read.data.GetValueAt(1, b), 0.5);
    }

    // A truncated archive throws and keeps the entries.
    QByteArray cut = bytes.left(bytes.size() - 3);
    CArchive ar(CArchive::load, &cut);
    EXPECT_THROW(read.data.Serialize(ar, 16), CArchiveException);
    EXPECT_EQ(read.data.GetCount(), 2);
}

TEST(ClfMagData, FileWrittenFromMarkedTableNamesReadsBackWithoutAsking)
{
    // A model's subsystem table names carry wave marks; its pairs do not.
    CTestRevoContext context;
    QTemporaryDir dir;
    COctaveManager bands{COctaveManager::kThirdOctave, 100.0, 160.0};
    CZoSubsystemTable marked;
    for (const char* n : {"Floor-E", "Floor-S", "Floor-F", "Cabin-"})
        marked.Add(QString::fromLatin1(n));
    CClfMagData written;
    written.SetBands(&bands);
    written.Add(QStringLiteral("Floor-F"), QStringLiteral("Cabin-"));
    written.GetFunctionAt(0)->DataValue(1) = 0.25;
    const QString path = dir.filePath(QStringLiteral("marked.xml"));
    ASSERT_TRUE(written.WriteXml(path));

    CClfMagData read;
    read.SetBands(&bands);
    read.BeginImport(&marked);
    ASSERT_TRUE(read.ReadXml(path)) << read.GetLastError().toStdString();
    EXPECT_TRUE(context.ui.asked.isEmpty());
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetValueAt(read.GetIndex(QStringLiteral("Floor-F"), QStringLiteral("Cabin-")), 1), 0.25);

    // A replacement the user picks from the table is kept without its mark, as pairs are.
    WriteClfMagFile(path, File(Spectrum("Old", "Cabin", "third_octave_frequency_domain", "100", {{"100", "0.5"}})));
    CClfMagData replaced;
    replaced.SetBands(&bands);
    replaced.BeginImport(&marked);
    context.ui.replacement = QStringLiteral("Floor-F");
    ASSERT_TRUE(replaced.ReadXml(path));
    EXPECT_EQ(replaced.GetName1(0), QStringLiteral("Floor"));
}

// A window listing the pairs is told of every change of the list, whoever makes it, and of
// nothing else; a watcher that is gone is simply not told.
TEST(ClfMagData, EveryChangeOfThePairListIsToldToItsWatchers)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    MagFixture fx;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    WriteClfMagFile(good, File(Spectrum("B", "C", "third_octave_frequency_domain", "100", {{"100", "0.5"}})));
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    WriteClfMagFile(bad, QByteArray("just text\n"));
    int told = 0;
    auto watch = std::make_shared<CClfMagData::ChangeNotice>([&told] { ++told; });
    fx.data.WatchChanges(watch);
    struct Step {
        const char* what;
        std::function<void(CClfMagData&)> run;
        int notices;
    };
    const Step steps[] = {
        {"a new pair", [](CClfMagData& d) { d.AddPair(QStringLiteral("A"), QStringLiteral("B")); }, 1},
        {"the same pair again", [](CClfMagData& d) { d.AddPair(QStringLiteral("B"), QStringLiteral("A")); }, 0},
        {"a new pair over automation", [](CClfMagData& d) { d.Add(QStringLiteral("A-F"), QStringLiteral("C-")); }, 1},
        {"a factor changed", [](CClfMagData& d) { d.SetValue(0, 1, 2.0); }, 0},
        {"a pair deleted", [](CClfMagData& d) { d.DeletePair(QStringLiteral("C"), QStringLiteral("A")); }, 1},
        {"a missing pair deleted", [](CClfMagData& d) { d.DeletePair(QStringLiteral("B"), QStringLiteral("C")); }, 0},
        {"a file that fails", [&bad](CClfMagData& d) { EXPECT_FALSE(d.ReplaceFromXml(bad)); }, 0},
        {"a file imported", [&good](CClfMagData& d) { EXPECT_TRUE(d.ReplaceFromXml(good)); }, 1},
        {"all cleared", [](CClfMagData& d) { d.RemoveAll(); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        told = 0;
        step.run(fx.data);
        EXPECT_EQ(told, step.notices);
    }
    EXPECT_EQ(fx.data.GetCount(), 0);
    told = 0;
    watch.reset();
    fx.data.AddPair(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(told, 0);
}

// The analytical data set: import from a model file (subsystem table, bands, trim database),
// the model text it reads and writes, the junction pass, the stored form of older schemas and
// the edits that bypass a full recalculation.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "model/CClfMagData.h"
#include "model/CHSEAAnalyticalDataFiles.h"
#include "model/CHSEAProject.h"
#include "model/CUpdateLog.h"
#include "model/IAnalyticalModelServices.h"

#include "archive/CArchive.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace asea_test;

namespace {

// Subsystem names for the small model when each shell carries only its bending field (-F). Shells
// come first in model order, then the cavities, whose names end in a bare dash. Comparisons
// against this list check the order as well as the names.
const QStringList kSingleWaveTable{"Door-L-F", "Door-R-F", "Floor-F", "Cabin-", "Outside-"};

// Gives each test its own temporary folder holding the small model file. No model text is written
// here, so a test that wants one supplies it through Import or writes the file itself.
class AseaModelDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_model = m_dir.filePath("small.ntf");
        ASSERT_TRUE(WriteFile(m_model, SmallModelNtf()));
    }

    // Imports the small model, with its text when `text` is given (written as small.dat).
    std::unique_ptr<CASEAModelData> Import(const QByteArray& text = QByteArray(), bool* ok = nullptr)
    {
        // A null array means "import without text". An empty but non-null array would still write
        // small.dat and ask for it to be read.
        if (!text.isNull())
            EXPECT_TRUE(WriteFile(m_dir.filePath("small.dat"), text));
        auto data = std::make_unique<CASEAModelData>();
        // The third argument asks for the model text. With the last one true, the import takes the
        // six octave bands 125 to 4000 Hz and needs neither a source nor a dialog.
        const bool done = data->ImportModel(m_model, nullptr, !text.isNull(), true);
        // A caller that passes ok expects a possible refusal and judges it itself; for the others
        // a failed import is reported here. The data set is returned in both cases, so its state
        // after a refusal can be checked.
        if (ok)
            *ok = done;
        else
            EXPECT_TRUE(done) << data->GetLastError().toStdString();
        return data;
    }

    static QByteArray Text(const QByteArray& rows) { return SmallModelTextHead() + rows + ClfHeader(); }
    static QByteArray ClfHeader() { return "\r\n#CLF\tSubsystem1\tSubsystem2\t125Hz\t250Hz\t500Hz\t1000Hz\t2000Hz\t4000Hz\r\n"; }

    TestContext m_context;
    QTemporaryDir m_dir;
    QString m_model;
};

// Copies the names into a QStringList so that one comparison covers count, order and spelling.
QStringList Names(const CZoSubsystemTable& t)
{
    QStringList out;
    for (const QString& n : t.Names())
        out << n;
    return out;
}

} // namespace

TEST_F(AseaModelDataTest, ImportBuildsTableFunctionsAndTrimDatabase)
{
    auto data = Import();
    EXPECT_EQ(data->GetID(), 1);
    EXPECT_EQ(data->GetName(), "Analytical SEA Model");
    EXPECT_EQ(Names(data->GetSubsystemTable()), kSingleWaveTable);
    ASSERT_EQ(data->GetFreqCount(), 6);
    EXPECT_EQ(data->GetFreq(0), 125.0);
    // The three functions differ in type, so they are cast to their common base to share the
    // checks. Without a model text they exist with the right bands but hold zeros.
    for (CZoFuncElement* f : {static_cast<CZoFuncElement*>(data->GetEtaMatrix()),
                              static_cast<CZoFuncElement*>(data->GetModalDensity()),
                              static_cast<CZoFuncElement*>(data->GetWaveNumber())}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetDataCount(), 6);
        EXPECT_EQ(f->DataIndex(5), 4000.0);
        for (double v : f->GetValues())
            EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(data->GetBandFlags(), std::vector<int32_t>(6, 1));
    ASSERT_NE(data->GetModelData(), nullptr);
    EXPECT_EQ(data->GetModelData()->GetFreqCount(), 6);

    // The shells' plates went into the trim sets: Poisson's ratio E / (2 G) - 1.
    CZoTrimDatabase* trims = data->GetTrimDatabase();
    ASSERT_NE(trims, nullptr);
    // One set for each of the shells Door-L, Door-R and Floor; the cavities get none.
    ASSERT_EQ(trims->GetTrimSetCount(), 3);
    const CZoTrimLayer* door = trims->GetTrimSet("Door-L")->GetBaseLayer(0);
    ASSERT_NE(door, nullptr);
    EXPECT_DOUBLE_EQ(door->m_dThickness, 0.001);
    EXPECT_DOUBLE_EQ(door->m_dDensity, 7850);
    // With E = 2.1e11 and G = 8e10 this is 2.1e11 / 1.6e11 - 1 = 0.3125.
    EXPECT_DOUBLE_EQ(door->m_dPoisson, 2.1e11 / (2 * 8e10) - 1);
    EXPECT_DOUBLE_EQ(door->m_dEta, CZoTrimDatabase::ETA_P);
    const CZoTrimLayer* floor = trims->GetTrimSet("Floor")->GetBaseLayer(0);
    ASSERT_NE(floor, nullptr);
    EXPECT_DOUBLE_EQ(floor->m_dThickness, 8e-4); // first layer of the composite plate
}

TEST_F(AseaModelDataTest, WaveFieldsFollowTheBaseModel)
{
    // Base model with three-wave analytical data: new data sets get all three fields.
    CHSEAProject base(QStringLiteral("Base Model"));
    auto* baseData = new CASEAModelData(&base);
    // One in-plane subsystem in the base data is enough to switch new imports to three fields. The
    // name X-E has no counterpart in the small model, so only its suffix can matter.
    baseData->GetSubsystemTable().Add("X-E");
    m_context.projects = {&base};
    auto three = Import();
    EXPECT_EQ(Names(three->GetSubsystemTable()),
              (QStringList{"Door-L-E", "Door-L-S", "Door-L-F", "Door-R-E", "Door-R-S", "Door-R-F", "Floor-E", "Floor-S",
                           "Floor-F", "Cabin-", "Outside-"}));

    // Single-wave base data, or a base model whose only data set is the one being built.
    baseData->GetSubsystemTable().Clear();
    // The table is cleared first because a leftover X-E would keep the three-wave choice.
    baseData->GetSubsystemTable().Add("X-F");
    EXPECT_EQ(Names(Import()->GetSubsystemTable()), kSingleWaveTable);
    CHSEAProject fresh(QStringLiteral("Base Model"));
    m_context.projects = {&fresh};
    // The data set joins the project before it imports, so the base model's only data set is the
    // one still being filled. Its own empty table must not be taken as an answer, and the choice
    // falls back to the single bending field.
    auto* own = new CASEAModelData(&fresh);
    ASSERT_TRUE(own->ImportModel(m_model, nullptr, false, true));
    EXPECT_EQ(Names(own->GetSubsystemTable()), kSingleWaveTable);
}

TEST_F(AseaModelDataTest, BandsComeFromSourceModelOrDialog)
{
    // Stands in for the frequency dialog. It fills in the bands whatever it answers, so a
    // cancelled import must go by the return value and not by the numbers. The counter shows how
    // often it was asked.
    struct Dialog : IAnalyticalModelServices {
        bool ConfigureFrequencies(int& d, double& s, double& e) override
        {
            ++asked;
            d = 0, s = 200, e = 400;
            return answer;
        }
        bool ExportModelCopy(CModelData&, CZoTrimDatabase&, bool) override { return true; }
        int asked = 0;
        bool answer = true;
    } dialog;

    CZoData source(QStringLiteral("src"), nullptr, 1, 0, 1000, 2000); // third octaves 1000..2000: 4 bands
    CASEAModelData fromSource;
    // No dialog is installed yet, so success here shows that the source's bands are used without
    // asking. The four bands are 1000, 1250, 1600 and 2000 Hz, and the model data takes the same
    // count.
    ASSERT_TRUE(fromSource.ImportModel(m_model, &source, false, false));
    EXPECT_EQ(fromSource.GetFreqDomainType(), 0);
    EXPECT_EQ(fromSource.GetFreqCount(), 4);
    EXPECT_EQ(fromSource.GetModelData()->GetFreqCount(), 4);

    CASEAModelData noDialog; // no dialog installed: counts as cancelled, no message
    EXPECT_FALSE(noDialog.ImportModel(m_model, nullptr, false, false));
    EXPECT_TRUE(m_context.ui.messages.isEmpty());

    // The installed pointer refers to a local object, so it must be reset before the test returns.
    // Only EXPECT checks stand between here and the reset; a failing ASSERT would return early and
    // leave the pointer dangling.
    SetAnalyticalModelServices(&dialog);
    CASEAModelData fromDialog;
    EXPECT_TRUE(fromDialog.ImportModel(m_model, nullptr, false, false));
    EXPECT_EQ(fromDialog.GetFreqCount(), 4); // 200, 250, 315, 400
    dialog.answer = false;
    CASEAModelData cancelled;
    EXPECT_FALSE(cancelled.ImportModel(m_model, nullptr, false, false));
    // Asked once for the accepted import and once for the cancelled one.
    EXPECT_EQ(dialog.asked, 2);
    SetAnalyticalModelServices(nullptr);

    CASEAModelData unreadable;
    EXPECT_FALSE(unreadable.ImportModel(m_dir.filePath("none.ntf"), nullptr, false, true));
    EXPECT_EQ(unreadable.GetModelData(), nullptr);
    // The messages are not cleared during this test, so a count of one also shows that neither
    // cancelled import produced a message. Only the unreadable model file did.
    ASSERT_EQ(m_context.ui.messages.size(), 1);
}

TEST_F(AseaModelDataTest, ReadsTheModelTextIntoModelAndSymmetricMatrix)
{
    // Rows that must be skipped are mixed with rows that must be read. The values are assigned to
    // bands by position: the wave number header names 1 to 6 Hz and the DLF header only one band,
    // yet both tables fill all six bands.
    auto data = Import(Text("<Modal Density>\tDoor-L-E\t\t9\t9\t9\t9\t9\t9\r\n" // in-plane: skipped
                            "\r\n#Wave Number\tSubsystem\t\t1Hz\t2Hz\t3Hz\t4Hz\t5Hz\t6Hz\r\n" // other frequencies
                            "<Wave Number>\tFloor-F\t\t1\t2\t3\t4\t5\t6\r\n"
                            "\r\n#Intrinsic DLF\tSubsystem\t\t125Hz\r\n"
                            "<Intrinsic DLF>\tDoor-L-F\t\t0.01\t0.01\t0.01\t0.01\t0.01\t0.01\r\n"
                            "<Intrinsic DLF>\tFloor-F\t\t0.02\t0.02\t0.02\t0.02\t0.02\t0.02\r\n")
                       + "<CLF>\tDoor-L-F\tFloor-F\t0\t0\t3e-3\t0\t5e-3\t0\r\n"
                         "<CLF>\tFloor-F\tCabin-\t1e-4\t1e-4\t1e-4\t1e-4\t1e-4\t1e-4\r\n"
                         "<CLF>\tDoor-L-E\tCabin-\t1\t1\t1\t1\t1\t1\r\n"); // in-plane: skipped
    const CModelData* model = data->GetModelData();
    EXPECT_DOUBLE_EQ(model->GetShell("Door-L")->GetArea(), 1.5);
    EXPECT_DOUBLE_EQ(model->GetShell("Door-L")->GetPerimeter(), 5);
    EXPECT_DOUBLE_EQ(model->GetShell("Door-L")->GetMass(), 12);
    EXPECT_DOUBLE_EQ(model->GetCavity("Cabin")->GetSurfaceArea(), 11);
    EXPECT_DOUBLE_EQ(model->GetCavity("Cabin")->GetVolume(), 2.5);
    EXPECT_DOUBLE_EQ(data->ExtractModalDensity("Cabin-", 5), 16);
    // Band index 2 is the third value of the row, although its header calls that column 3Hz.
    EXPECT_DOUBLE_EQ(data->ExtractWaveNumber("Floor-F", 2), 3);

    // The row holds 0, 0, 3e-3, 0, 5e-3, 0. In the downward pass band 3 takes 5e-3 from band 4,
    // and bands 1 and 0 take 3e-3 from band 2. Only band 5 has nothing above it and takes 5e-3
    // from below. With the passes swapped, band 3 would become 3e-3.
    const double filled[6] = {3e-3, 3e-3, 3e-3, 5e-3, 5e-3, 5e-3}; // gaps filled downwards, then upwards
    const CZoMatFunc* M = data->GetEtaMatrix();
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        EXPECT_NEAR(data->ExtractClf("Door-L-F", "Floor-F", b), filled[b], 1e-15);
        // The reverse CLF follows from n1 * eta12 = n2 * eta21 with modal densities in the ratio 2
        // to 4. In band 0, 3e-3 becomes 1.5e-3.
        EXPECT_NEAR(data->ExtractClf("Floor-F", "Door-L-F", b), filled[b] * 2 / 4, 1e-15); // reciprocity
        EXPECT_NEAR(data->ExtractIntrinsicDlf("Door-L-F", b), 0.01, 1e-15);
        EXPECT_NEAR(data->ExtractIntrinsicDlf("Floor-F", b), 0.02, 1e-15);
        // Total is the intrinsic DLF plus the CLFs leaving the subsystem: in band 0, 0.02 + 0.0015
        // + 0.0001 = 0.0216.
        EXPECT_NEAR(data->ExtractTotalDlf("Floor-F", b), 0.02 + filled[b] / 2 + 1e-4, 1e-15);
        // The CLFs differ by direction but the stored matrix does not, since it holds them
        // weighted with modal density. Exact equality is required, not just closeness.
        for (int r = 0; r < M->GetRowSubsystemCount(); ++r)
            for (int c = 0; c < M->GetColSubsystemCount(); ++c)
                EXPECT_EQ(M->DataValue(b, r, c), M->DataValue(b, c, r));
    }
    // The import does not mirror left to right: a CLF given for Door-L-F leaves Door-R-F
    // uncoupled.
    EXPECT_EQ(data->ExtractClf("Door-R-F", "Floor-F", 0), 0.0);

    // The junction pass: pairs of junctions without a CLF get a zero magnification entry.
    const CClfMagData& mag = data->GetClfMagData();
    // Pairs are named by shell, without the wave suffix. Door-L/Floor has a CLF from the text and
    // so gets no entry.
    EXPECT_EQ(mag.FindPair("Door-L", "Floor"), -1);
    ASSERT_GE(mag.FindPair("Floor", "Door-R"), 0);
    ASSERT_GE(mag.FindPair("Door-L", "Door-R"), 0);
    // Of the three shell pairs only the two without a CLF are entered; the cavity adds none,
    // though it is coupled to just one shell.
    EXPECT_EQ(mag.GetCount(), 2);
    // The names are given here in the opposite order to the lookup above, so a pair must be found
    // either way round.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(mag.GetFactor("Door-R", "Floor", b), 0.0);
}

// A CLF row is weighted with the modal density known when it is applied. Here that density is
// still zero, so the product is zero, and the density that follows does not bring the coupling
// back. A text must therefore list its modal densities before its CLF table.
TEST_F(AseaModelDataTest, ModalDensitiesAfterTheClfTableGiveZeroCouplings)
{
    // Built without the usual head, because the head already supplies modal densities.
    QByteArray text = "#@x [ASEA]\r\n" + ClfHeader() + "<CLF>\tDoor-L-F\tFloor-F\t1\t1\t1\t1\t1\t1\r\n"
                      "\r\n#Modal Density\tSubsystem\t\t125Hz\r\n<Modal Density>\tDoor-L-F\t\t2\t2\t2\t2\t2\t2\r\n";
    auto data = Import(text);
    EXPECT_EQ(data->ExtractModalDensity("Door-L-F", 0), 2.0);
    for (double v : data->GetEtaMatrix()->GetValues())
        EXPECT_EQ(v, 0.0);
}

TEST_F(AseaModelDataTest, RejectedTextsFailTheImportWithFileAndLine)
{
    // Each text breaks one rule, and the expected message is only a fragment. Line numbers count
    // from the start of the file; field numbers count from 1 and include the tag and the empty
    // third column, so abc after three numbers is field 7.
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    } cases[] = {
        {"unknown bending subsystem", Text("<Modal Density>\tRoof-F\t\t1\t1\t1\t1\t1\t1\r\n"), "line 16: the data set has no subsystem \"Roof-F\""},
        {"unknown shell", Text("<Shell>\tRoof\tx\t1\t1\t1\t1\r\n"), "line 16: the model has no shell \"Roof\""},
        {"cavity named as shell", Text("<Shell>\tCabin\tx\t1\t1\t1\t1\r\n"), "no shell \"Cabin\""},
        {"unknown clf subsystem", Text("") + "<CLF>\tDoor-L-F\tRoof-F\t1\t1\t1\t1\t1\t1\r\n", "line 18: the data set has no subsystem \"Roof-F\""},
        {"dlf cut short", Text("<Intrinsic DLF>\tFloor-F\t\t1\t1\r\n"), "line 16: the intrinsic DLF row has 5 fields"},
        {"bad number", Text("<Wave Number>\tFloor-F\t\t1\t1\t1\tabc\t1\t1\r\n"), "line 16: field 7"},
        {"cut before the CLF table", SmallModelTextHead(), "before its CLF table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in the shared context, so they are cleared to let each case expect
        // exactly one.
        m_context.ui.messages.clear();
        bool ok = true;
        auto data = Import(c.text, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(m_context.ui.messages.size(), 1);
        EXPECT_TRUE(m_context.ui.messages[0].contains(QLatin1String(c.message))) << m_context.ui.messages[0].toStdString();
        EXPECT_TRUE(m_context.ui.messages[0].contains(m_dir.filePath("small.dat")));
        // Nothing of the text was applied before the refusal.
        EXPECT_DOUBLE_EQ(data->GetModelData()->GetShell("Door-L")->GetArea(), 1.0);
        EXPECT_EQ(data->ExtractModalDensity("Door-L-F", 0), 0.0);
    }

    // No text at all: the file message names the path.
    QFile::remove(m_dir.filePath("small.dat"));
    m_context.ui.messages.clear();
    auto data = std::make_unique<CASEAModelData>();
    EXPECT_FALSE(data->ImportModel(m_model, nullptr, true, true));
    ASSERT_EQ(m_context.ui.messages.size(), 1);
    EXPECT_TRUE(m_context.ui.messages[0].contains(m_dir.filePath("small.dat")));
}

TEST_F(AseaModelDataTest, DatIsPreferredOverTxt)
{
    // The head already gives Door-L an area, and this later row for the same shell replaces it.
    // Areas 7 and 8 thus tell which of the two files was read.
    ASSERT_TRUE(WriteFile(m_dir.filePath("small.txt"), Text("<Shell>\tDoor-L\tx\t7\t0\t1\t1\r\n")));
    auto viaTxt = std::make_unique<CASEAModelData>();
    ASSERT_TRUE(viaTxt->ImportModel(m_model, nullptr, true, true)) << viaTxt->GetLastError().toStdString();
    EXPECT_DOUBLE_EQ(viaTxt->GetModelData()->GetShell("Door-L")->GetArea(), 7);
    // Writes small.dat beside the existing small.txt. The order matters: once the .dat exists, the
    // .txt can no longer be reached by an import.
    auto viaDat = Import(Text("<Shell>\tDoor-L\tx\t8\t0\t1\t1\r\n"));
    EXPECT_DOUBLE_EQ(viaDat->GetModelData()->GetShell("Door-L")->GetArea(), 8);
}

TEST_F(AseaModelDataTest, ExportWritesModelAndTextThatReadBackToTheSameMatrix)
{
    // The couplings use both a cavity and a second shell, and their values differ by band, so a
    // band shift or a swapped pair would show up after reading back.
    auto data = Import(Text("\r\n#Intrinsic DLF\tSubsystem\t\r\n"
                            "<Intrinsic DLF>\tDoor-L-F\t\t0.01\t0.01\t0.01\t0.01\t0.01\t0.01\r\n"
                            "<Intrinsic DLF>\tCabin-\t\t0.001\t0.001\t0.001\t0.001\t0.001\t0.001\r\n")
                       + "<CLF>\tDoor-L-F\tCabin-\t1e-3\t2e-3\t3e-3\t4e-3\t5e-3\t6e-3\r\n"
                         "<CLF>\tDoor-L-F\tDoor-R-F\t1e-2\t1e-2\t1e-2\t1e-2\t1e-2\t1e-2\r\n");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The text's path comes from the model's path by changing the extension at the end only.
    // Replacing the first ".ntf" would point to a folder that does not exist.
    ASSERT_TRUE(QDir(out.path()).mkdir("set.ntf")); // a folder whose name holds the extension
    const QString path = out.filePath("set.ntf/copy.ntf");
    ASSERT_TRUE(data->ExportDatFile(path, false)) << data->GetLastError().toStdString();
    ASSERT_TRUE(QFile::exists(path));
    QFile text(out.filePath("set.ntf/copy.dat"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    EXPECT_TRUE(bytes.startsWith("#@"));
    EXPECT_TRUE(bytes.contains(" Revo Test 1.0 [ASEA]\r\n# "));
    EXPECT_TRUE(bytes.contains("\r\n<Shell>\tDoor-L\tSteel 1.0\t1.5\t0.001\t5\t12\tNone\tNone\t\r\n"));
    // The mass agrees with area times thickness times density: 1 * 0.001 * 7850 = 7.85.
    EXPECT_TRUE(bytes.contains("\r\n<Shell>\tDoor-R\tSteel 1.0\t1\t0.001\t4\t7.85\tNone\tNone\t\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n<Cavity>\tCabin\tAir\t11\t2.5\t\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n#Modal Density\tSubsystem\t\t125Hz\t250Hz"));
    EXPECT_TRUE(bytes.contains("\r\n<CLF>\tDoor-L-F\tDoor-R-F\t0.01\t0.01"));
    EXPECT_FALSE(bytes.contains("\r\n<CLF>\tDoor-R-F\tDoor-L-F")); // each pair once
    // Equal counts mean that no line ends in a bare line feed.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    auto back = std::make_unique<CASEAModelData>();
    ASSERT_TRUE(back->ImportModel(path, nullptr, true, true)) << back->GetLastError().toStdString();
    const CZoMatFunc* a = data->GetEtaMatrix();
    const CZoMatFunc* b = back->GetEtaMatrix();
    // A matrix makes its dense values for each call: once per matrix here.
    const std::vector<double> va = a->GetValues();
    const std::vector<double> vb = b->GetValues();
    // Must stop the test on a mismatch, since the loop indexes both arrays with one counter.
    ASSERT_EQ(va.size(), vb.size());
    // The text carries a limited number of digits, so values are compared relative to their size.
    // The tiny constant keeps the bound above zero where the entry itself is zero.
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_NEAR(vb[i], va[i], 1e-5 * std::abs(va[i]) + 1e-300) << i;

    // A data set without couplings writes the CLF table's header only.
    auto bare = Import();
    const QString barePath = out.filePath("bare.ntf");
    ASSERT_TRUE(bare->ExportDatFile(barePath, true));
    QFile bareText(out.filePath("bare.dat"));
    ASSERT_TRUE(bareText.open(QIODevice::ReadOnly));
    const QByteArray bareBytes = bareText.readAll();
    EXPECT_TRUE(bareBytes.contains("\r\n#CLF\tSubsystem1\tSubsystem2\t125Hz"));
    EXPECT_FALSE(bareBytes.contains("<CLF>"));
    EXPECT_TRUE(bareBytes.endsWith("4000Hz\r\n"));

    // A data set that never imported has no model to write, so the export is refused.
    CASEAModelData empty;
    EXPECT_FALSE(empty.ExportDatFile(out.filePath("none.ntf"), false));
    // The export does not create missing folders; it reports failure.
    EXPECT_FALSE(data->ExportDatFile(out.filePath("no/such/folder/x.ntf"), false));
}

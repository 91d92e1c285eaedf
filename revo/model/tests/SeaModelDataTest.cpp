// The SEA data set: loss-factor matrix conventions, extraction, text import and export,
// disconnection, connection information, the one-watt cache and the pair-function folders.
#include "ModelCoreTestSupport.h"

#include "model/CSEAModelData.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoTextFile.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kNoValue = CZoData::kNoValue;

// Rebuilt for each use, because the edits under test write straight into the matrix. M and n point
// at functions held by data, so they are valid only while this object lives and must be fetched
// again if data gets new functions.
struct MatrixFixture {
    CSEAModelData data;
    CZoMatFunc* M = nullptr;
    CZoVecFunc* n = nullptr;
    MatrixFixture()
    {
        FillTestMatrix(data, {QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("C-")});
        M = data.GetEtaMatrix();
        n = data.GetModalDensity();
    }
};

QByteArray ExportText(CSEAModelData& data)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CZoTextFile file(&buffer, QStringLiteral("mem.txt"));
    EXPECT_TRUE(data.Export(file));
    return bytes;
}

// Returns the import result without asserting it, since the tests of truncated text expect false.
// The error text is read while the CZoTextFile still exists, and only when the caller asks for it.
bool ImportText(CSEAModelData& data, const QByteArray& bytes, QString* error = nullptr)
{
    // QBuffer takes a pointer to a non-const array, so the const input needs a copy of its own.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CZoTextFile file(&buffer, QStringLiteral("mem.txt"));
    const bool ok = data.Import(file);
    if (error)
        *error = file.GetError();
    return ok;
}

} // namespace

// Each row edits one value through the static matrix operations and checks what the conventions
// require afterwards (A = 0, B = 1, C = 2; band 1).
TEST(SeaModelDataMatrix, StoreAndGetFollowTheConventions)
{
    // The return value of edit, which says whether anything was stored, reaches check as its last
    // argument. The checks then read the matrix either raw or through the static getters.
    struct Case {
        const char* what;
        std::function<bool(CZoMatFunc*, CZoVecFunc*)> edit;
        std::function<void(const CZoMatFunc*, const CZoVecFunc*, bool)> check;
    };
    const int b = 1;
    const Case cases[] = {
        {"forced CLF 0 stores -n*1e-20 and keeps the intrinsic DLF",
         [](CZoMatFunc* M, CZoVecFunc* n) { return CSEAModelData::StoreClfValue(M, n, 0, 1, b, 0.0, true); },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool changed) {
             EXPECT_TRUE(changed);
             // The index order is band, receiver row, source column: the coupling from A (0) to B
             // (1) sits in row 1, column 0. An off-diagonal element is minus the source's modal
             // density times the CLF, which is why it is scaled with the density of subsystem 0
             // and not of 1.
             EXPECT_DOUBLE_EQ(M->DataValue(b, 1, 0), -n->DataValue(b, 0) * 1e-20);
             EXPECT_NEAR(CSEAModelData::GetIDlfValue(M, n, 0, b), 0.01, 1e-15);
         }},
        {"unforced CLF 0 changes nothing",
         [](CZoMatFunc* M, CZoVecFunc* n) { return CSEAModelData::StoreClfValue(M, n, 0, 1, b, 0.0, false); },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool changed) {
             EXPECT_FALSE(changed);
             EXPECT_DOUBLE_EQ(CSEAModelData::GetClfValue(M, n, 0, 1, b), 0.001);
         }},
        {"CLF 0.004 raises the total DLF by the difference",
         [](CZoMatFunc* M, CZoVecFunc* n) { return CSEAModelData::StoreClfValue(M, n, 0, 2, b, 0.004, false); },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool) {
             EXPECT_NEAR(CSEAModelData::GetClfValue(M, n, 0, 2, b), 0.004, 1e-15);
             // The CLF to C goes from 0.001 to 0.004, so the total must go from 0.012 to 0.015.
             // Had the diagonal stayed at 0.012, the intrinsic DLF, which is the total less the
             // outgoing CLFs, would have dropped to 0.007.
             EXPECT_NEAR(CSEAModelData::GetTDlfValue(M, n, 0, b), 0.01 + 0.001 + 0.004, 1e-15);
             EXPECT_NEAR(CSEAModelData::GetIDlfValue(M, n, 0, b), 0.01, 1e-15);
         }},
        {"stored IDLF reads back",
         [](CZoMatFunc* M, CZoVecFunc* n) { return CSEAModelData::StoreIDlfValue(M, n, 2, b, 0.05, false); },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool) {
             EXPECT_NEAR(CSEAModelData::GetIDlfValue(M, n, 2, b), 0.05, 1e-15);
             // The outgoing CLF must be untouched: a new intrinsic DLF belongs in the diagonal
             // alone.
             EXPECT_NEAR(CSEAModelData::GetClfValue(M, n, 2, 0, b), 0.001, 1e-15);
         }},
        {"TDLF -1 changes nothing",
         [](CZoMatFunc* M, CZoVecFunc* n) { return CSEAModelData::StoreTDlfValue(M, n, 1, b, -1.0); },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool changed) {
             EXPECT_FALSE(changed);
             EXPECT_NEAR(CSEAModelData::GetTDlfValue(M, n, 1, b), 0.012, 1e-15);
         }},
        {"doubling n keeps every loss factor of the subsystem",
         [](CZoMatFunc* M, CZoVecFunc* n) {
             // The matrix holds products of modal density and loss factor, so a new density has to
             // rescale the subsystem's column along with the density vector. If only the vector
             // doubled, every loss factor read back would be halved.
             return CSEAModelData::StoreModalDensityValue(M, n, 1, b, 2.0 * n->DataValue(b, 1));
         },
         [](const CZoMatFunc* M, const CZoVecFunc* n, bool changed) {
             EXPECT_TRUE(changed);
             // The density of B in band 1 starts at 2 * 2 = 4 and ends at 8.
             EXPECT_DOUBLE_EQ(n->DataValue(b, 1), 2.0 * 2 * 2);
             EXPECT_NEAR(CSEAModelData::GetClfValue(M, n, 1, 0, b), 0.001, 1e-15);
             EXPECT_NEAR(CSEAModelData::GetClfValue(M, n, 1, 2, b), 0.001, 1e-15);
             EXPECT_NEAR(CSEAModelData::GetTDlfValue(M, n, 1, b), 0.012, 1e-15);
             EXPECT_NEAR(CSEAModelData::GetIDlfValue(M, n, 1, b), 0.01, 1e-15);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture per row keeps one edit from leaking into the next, so every row can count
        // on the starting values 0.01, 0.001 and 0.012.
        MatrixFixture fx;
        // The edit is an argument of the check, so it has finished before the check reads the
        // matrix. Both get the same pointers, which is how the check sees the stored values.
        c.check(fx.M, fx.n, c.edit(fx.M, fx.n));
    }
}

TEST(SeaModelDataMatrix, ExtractionGivesNoValueOrZeroOutsideTheBands)
{
    CTestRevoContext context;
    MatrixFixture fx;
    // Bands count from zero, so the count itself is the first index past the end.
    const int count = fx.data.GetFreqCount();
    // The total DLF answers 0 for a band out of range while the other two extractions answer the
    // no-value, so callers cannot test all three the same way. None of them reports a message for
    // it.
    EXPECT_EQ(fx.data.ExtractTotalDlf(QStringLiteral("A-F"), count), 0.0);
    EXPECT_EQ(fx.data.ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F"), count), kNoValue);
    EXPECT_EQ(fx.data.ExtractIntrinsicDlf(QStringLiteral("A-F"), count), kNoValue);
    EXPECT_TRUE(context.ui.messages.isEmpty());

    // A name the matrix lacks is reported (and gives the no-value).
    EXPECT_EQ(fx.data.ExtractClf(QStringLiteral("X-F"), QStringLiteral("B-F"), 0), kNoValue);
    ASSERT_EQ(context.ui.messages.size(), 1);
    EXPECT_TRUE(context.ui.messages[0].contains(QLatin1String("X-F")));
}

TEST(SeaModelDataMatrix, ClfElementHoldsEachDirectionUnderItsSource)
{
    MatrixFixture fx;
    // Make the two directions differ.
    ASSERT_TRUE(CSEAModelData::StoreClfValue(fx.M, fx.n, 1, 0, 2, 0.007, false));
    CZoClfFunc* f = fx.data.ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetID(), ElementType::ClfFunc);
    // The position of each direction is looked up by its source name, so the test does not depend
    // on the order in which the element lists the two subsystems.
    const int a = f->GetIndex(QStringLiteral("A-F"));
    const int bIdx = f->GetIndex(QStringLiteral("B-F"));
    EXPECT_NEAR(f->DataValue(2, a), 0.001, 1e-15);    // A -> B
    EXPECT_NEAR(f->DataValue(2, bIdx), 0.007, 1e-15); // B -> A
    EXPECT_DOUBLE_EQ(f->DataIndex(2), fx.data.GetFreq(2));
}

TEST(SeaModelDataText, RoundTripAndInPlaneCouplingCap)
{
    CTestRevoContext context;
    CSEAModelData source(QStringLiteral("S"));
    // The positions used below follow this list: P-E is 0, P-S is 1, P-F is 2 and C- is 3.
    FillTestMatrix(source, {QStringLiteral("P-E"), QStringLiteral("P-S"), QStringLiteral("P-F"), QStringLiteral("C-")});
    CZoMatFunc* M = source.GetEtaMatrix();
    CZoVecFunc* n = source.GetModalDensity();
    // Every coupling small except one from the in-plane field P-E to the cavity.
    for (int f = 0; f < source.GetFreqCount(); ++f)
        for (int s = 0; s < 4; ++s)
            for (int r = 0; r < 4; ++r)
                if (r != s)
                    CSEAModelData::StoreClfValue(M, n, s, r, f, 1e-12, true);
    CSEAModelData::StoreClfValue(M, n, 0, 3, 2, 0.003, true);
    // Read after the 0.003 has been stored, so this diagonal already contains that coupling once.
    // The growth expected after the import comes on top of it.
    const double oldDiagonal = M->DataValue(2, 0, 0);

    CSEAModelData read;
    ASSERT_TRUE(ImportText(read, ExportText(source)));
    EXPECT_EQ(read.GetName(), QStringLiteral("S"));
    EXPECT_EQ(read.GetSubsystemCount(), 4);
    const CZoMatFunc* R = read.GetEtaMatrix();
    const CZoVecFunc* rn = read.GetModalDensity();
    // The matrix and the density are dereferenced from here on, so a missing function has to end
    // the test at this point.
    ASSERT_TRUE(R && rn && read.GetWaveNumber());
    EXPECT_DOUBLE_EQ(R->DataIndex(3), read.GetFreq(3));
    EXPECT_EQ(read.GetBandFlags(), std::vector<int32_t>(size_t(read.GetFreqCount()), 1));
    // The one coupling above 1e-10 ends at 1e-10; the diagonal grows by n x (old CLF + 1e-10).
    EXPECT_NEAR(CSEAModelData::GetClfValue(R, rn, 0, 3, 2), 1e-10, 1e-22);
    const double density = rn->DataValue(2, 0);
    // (the text keeps nine significant digits)
    EXPECT_NEAR(R->DataValue(2, 0, 0), oldDiagonal + density * (0.003 + 1e-10), 1e-9);
    // Couplings at or below the cap are read unchanged.
    EXPECT_NEAR(CSEAModelData::GetClfValue(R, rn, 2, 3, 2), 1e-12, 1e-24);
}

TEST(SeaModelDataText, SingleWaveDocumentDropsInPlaneFields)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> base(MakeTestProject()); // "A-F" first: single-wave
    // The project list holds plain pointers and the unique_ptr keeps ownership. The import
    // consults this document state, so the project must be listed before ImportText runs.
    context.projects.push_back(base.get());
    ASSERT_TRUE(context.IsSingleWaveModel(false));

    CSEAModelData source(QStringLiteral("S"));
    FillTestMatrix(source, {QStringLiteral("P-E"), QStringLiteral("P-S"), QStringLiteral("P-F"), QStringLiteral("C-")});
    // Taken from P-F (2) to C- (3) in the source. After the import these two are subsystems 0 and
    // 1, so the value is compared through their names and not through the old positions.
    const double clf = CSEAModelData::GetClfValue(source.GetEtaMatrix(), source.GetModalDensity(), 2, 3, 1);
    CSEAModelData read;
    ASSERT_TRUE(ImportText(read, ExportText(source)));
    ASSERT_EQ(read.GetSubsystemCount(), 2);
    EXPECT_EQ(read.GetSubsystem(0), QStringLiteral("P-F"));
    EXPECT_EQ(read.GetSubsystem(1), QStringLiteral("C-"));
    EXPECT_DOUBLE_EQ(read.ExtractClf(QStringLiteral("P-F"), QStringLiteral("C-"), 1), clf);
}

TEST(SeaModelDataText, FailedImportLeavesTheDataSetAsItWas)
{
    CSEAModelData source(QStringLiteral("S"));
    FillTestMatrix(source, {QStringLiteral("A-F"), QStringLiteral("C-")});
    const QByteArray text = ExportText(source);

    // The same target serves all three cuts, so anything a failed import left behind would also
    // show up in the next round.
    CSEAModelData target(QStringLiteral("Old"));
    // Cut inside the matrix, inside the modal density and inside the wave number.
    for (double share : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(share);
        QString error;
        // The cut keeps the leading share of the bytes; of a text of 1000 bytes the first round
        // would pass on 300. The name is checked as well as the functions and counts, because the
        // data set must not take over even the part that was read successfully.
        EXPECT_FALSE(ImportText(target, text.left(qsizetype(text.size() * share)), &error));
        EXPECT_EQ(target.GetName(), QStringLiteral("Old"));
        EXPECT_EQ(target.GetChildCount(), 0);
        EXPECT_EQ(target.GetSubsystemCount(), 0);
        EXPECT_EQ(target.GetFreqCount(), 0);
    }
}

TEST(SeaModelDataEdits, DisconnectCoversThePlateFieldsOfAThreeWaveModel)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CSEAModelData* data = project->GetASEADataBase();
    ASSERT_NE(data, nullptr);
    const QStringList names{QStringLiteral("A-E"), QStringLiteral("A-S"), QStringLiteral("A-F"),
                            QStringLiteral("B-E"), QStringLiteral("B-S"), QStringLiteral("B-F"), QStringLiteral("C-")};

    struct Case {
        const char* what;
        bool singleWave;
        // Row and column positions, in the list of names above, of the fields of A that Disconnect
        // has to cover.
        std::vector<int> plateFields;
    };
    std::unique_ptr<CHSEAProject> base(MakeTestProject()); // a single-wave base model
    for (const Case& c : {Case{"three-wave", false, {0, 1, 2}}, Case{"single-wave base", true, {2}}}) {
        SCOPED_TRACE(c.what);
        // Runs backwards because deleting a child shifts the positions of those after it. The
        // functions of the previous round must go before the matrix is filled again.
        for (int i = data->GetChildCount() - 1; i >= 0; --i) // keep the geometry model
            if (data->GetChild(i)->GetID() != ElementType::GeometryModel)
                data->DeleteChild(i, true);
        FillTestMatrix(*data, names);
        // The document's base model decides single- or three-wave.
        context.projects = {c.singleWave ? base.get() : project.get()};
        ASSERT_EQ(context.IsSingleWaveModel(false), c.singleWave);

        // Disconnect changes the matrix in place, so a full copy is needed as the reference for
        // the elements that must stay the same.
        CZoMatFunc before;
        before = *data->GetEtaMatrix();
        ASSERT_TRUE(data->Disconnect(QStringLiteral("A"), QStringLiteral("C")));
        const CZoMatFunc* M = data->GetEtaMatrix();
        for (int f = 0; f < M->GetDataCount(); ++f)
            for (int r = 0; r < 7; ++r)
                for (int s = 0; s < 7; ++s) {
                    const bool plateRow = std::count(c.plateFields.begin(), c.plateFields.end(), r) > 0;
                    const bool plateCol = std::count(c.plateFields.begin(), c.plateFields.end(), s) > 0;
                    // Position 6 is the cavity, and both directions count. The three-wave case
                    // changes 3 * 2 = 6 elements per band and the single-wave case 2, though A-E
                    // and A-S are in the matrix there too. The changed elements become exactly
                    // 1e-20, with neither the sign nor the density factor of a stored CLF, and the
                    // diagonals keep their old values.
                    const bool hit = (plateRow && s == 6) || (plateCol && r == 6);
                    EXPECT_EQ(M->DataValue(f, r, s), hit ? 1e-20 : before.DataValue(f, r, s))
                        << "band " << f << " row " << r << " col " << s;
                }
    }
    EXPECT_FALSE(data->Disconnect(QStringLiteral("A"), QStringLiteral("A")));
    EXPECT_FALSE(data->Disconnect(QStringLiteral("A"), QStringLiteral("Nowhere")));
}

TEST(SeaModelDataEdits, ConnectionInfoMapsPlainNamesToFields)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CSEAModelData* data = project->GetASEADataBase();
    CZoMatFunc* M = data->GetEtaMatrix();
    CZoVecFunc* n = data->GetModalDensity();
    // Uncouple A and C in band 0 only.
    CSEAModelData::StoreClfValue(M, n, 0, 2, 0, 0.0, true);
    // The forced zero above leaves a tiny non-zero element, as the forced store does by
    // convention; this line makes it exactly 0. The opposite element, row 0 and column 2, is left
    // as it was.
    M->DataValue(0, 2, 0) = 0.0;
    // The queries below answer from the connection information, so it is updated after the matrix
    // edit and before the first IsConnected call.
    ASSERT_TRUE(data->UpdateConnectionInfo());
    EXPECT_EQ(data->IsConnected(QStringLiteral("C"), QStringLiteral("A"), 0), 0);
    EXPECT_EQ(data->IsConnected(QStringLiteral("C"), QStringLiteral("A"), 1), 1);
    EXPECT_EQ(data->IsConnected(QStringLiteral("B"), QStringLiteral("A"), 0), 1);

    // A project subsystem the matrix lacks is named in the message.
    data->CreateConnectionInfo([] {
        // The table lists plain names without a field suffix. A can be matched to a field of the
        // matrix and Ghost cannot, which alone makes the update return false.
        CZoSubsystemTable t;
        t.Add(QStringLiteral("A"));
        t.Add(QStringLiteral("Ghost"));
        return t;
    }());
    EXPECT_FALSE(data->UpdateConnectionInfo());
    ASSERT_FALSE(context.ui.messages.isEmpty());
    EXPECT_TRUE(context.ui.messages.last().contains(QLatin1String("Ghost")));
}

TEST(SeaModelDataCache, WorkFolderHoldsOneWattVectors)
{
    CTestRevoContext context;
    CSEAModelData data(QStringLiteral("D"));
    FillTestMatrix(data, {QStringLiteral("A-F"), QStringLiteral("C-")});
    // An element of the folder's name but another type is not the folder.
    new CMElement(context.LoadString(RevoStr::WorkFolder), &data, ElementType::EnergyFunc);
    CMElement* folder = data.GetWorkFolder();
    EXPECT_EQ(folder->GetID(), ElementType::Folder);
    EXPECT_EQ(data.GetWorkFolder(), folder);

    // FindWorkFunc only looks and gives null when nothing is cached, whereas GetWorkFunc creates
    // the vector in the folder on first use.
    EXPECT_EQ(data.FindWorkFunc(QStringLiteral("A-F")), nullptr);
    CZoVecFunc* cached = data.GetWorkFunc(QStringLiteral("A-F"));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetID(), ElementType::OneWattEnergies);
    EXPECT_EQ(cached->GetParent(), folder);
    EXPECT_DOUBLE_EQ(cached->DataIndex(1), data.GetFreq(1));

    // The name differs from the cache entry's on purpose: storing must copy values and leave the
    // entry named after its source, or later lookups by that name would fail.
    CZoVecFunc solved(QStringLiteral("x"), data.GetSubsystemTable(), data.GetFreqCount());
    for (int f = 0; f < data.GetFreqCount(); ++f)
        for (int s = 0; s < 2; ++s)
            solved.DataValue(f, s) = 10.0 * f + s + 1;
    data.StoreWorkFuncBand(QStringLiteral("A-F"), &solved, 3);
    for (int f = 0; f < data.GetFreqCount(); ++f)
        EXPECT_EQ(cached->DataValue(f, 1), f == 3 ? 32.0 : 0.0);
    // A band of -1 stores every band at once, so band 5, still zero after the call for band 3, is
    // now filled.
    data.StoreWorkFuncBand(QStringLiteral("A-F"), &solved, -1);
    EXPECT_EQ(cached->DataValue(5, 0), 51.0);
    EXPECT_EQ(cached->GetName(), QStringLiteral("A-F"));
    data.StoreWorkFuncBand(QStringLiteral("A-F"), cached, 2); // itself: nothing happens
    EXPECT_EQ(cached->DataValue(2, 1), 22.0);

    // Clearing empties the folder but keeps the folder element itself. Pointers to cached vectors,
    // such as the one above, must not be used after this.
    data.ClearWorkFolder();
    EXPECT_EQ(folder->GetChildCount(), 0);
    EXPECT_EQ(data.FindWorkFunc(QStringLiteral("A-F")), nullptr);
}

TEST(SeaModelDataCopy, CopyTakesBandsTableAndFunctions)
{
    CSEAModelData source(QStringLiteral("S"));
    // Bands and domain type differ from the target's defaults, so the checks show that both are
    // taken from the source and not just the functions.
    FillTestMatrix(source, {QStringLiteral("A-F"), QStringLiteral("C-")}, 1, 125.0, 1000.0);
    CSEAModelData target(QStringLiteral("T"));
    FillTestMatrix(target, {QStringLiteral("X-F")});
    // Switches one band off so that the later check for 1 proves the copy resets the flags.
    target.SetBandFlag(0, 0);
    ASSERT_TRUE(target.CopyFrom(&source));
    EXPECT_EQ(target.GetName(), QStringLiteral("T"));
    EXPECT_EQ(target.GetFreqDomainType(), 1);
    EXPECT_EQ(target.GetFreqCount(), source.GetFreqCount());
    EXPECT_EQ(target.GetSubsystemTable(), source.GetSubsystemTable());
    ASSERT_NE(target.GetEtaMatrix(), nullptr);
    EXPECT_TRUE(*target.GetEtaMatrix() == *source.GetEtaMatrix());
    EXPECT_TRUE(*target.GetModalDensity() == *source.GetModalDensity());
    EXPECT_TRUE(*target.GetWaveNumber() == *source.GetWaveNumber());
    // The three children are the loss-factor matrix, the modal density and the wave number; the
    // target's earlier set must be replaced, not added to.
    EXPECT_EQ(target.GetChildCount(), 3); // the old functions are gone
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(target.GetBandFlag(0), 1);
    EXPECT_FALSE(target.CopyFrom(nullptr));
}

TEST(SeaModelDataModel, FaceTableLeaksAndPairFolders)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CASEAModelData* data = project->GetASEAData();
    CModelData* model = data->GetModelData();
    ASSERT_NE(model, nullptr);

    std::unique_ptr<CZoSubsystemTable> faces = data->GetCavityFaceTable(model, QStringLiteral("C"));
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->GetCount(), 3);
    EXPECT_EQ(faces->GetAt(0), QStringLiteral("A"));
    EXPECT_EQ(faces->GetAt(1), QStringLiteral("B"));
    EXPECT_EQ(faces->GetAt(2), QStringLiteral("Face 3"));
    EXPECT_EQ(data->GetCavityFaceTable(model, QStringLiteral("Nowhere")), nullptr);

    CZoTrimDatabase* db = data->GetOrCreateTrimDatabase(model);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetTrimSet(QStringLiteral("B")), nullptr);
    auto* leak = new CZoSlitLeak();
    leak->SetName(QStringLiteral("Gap"));
    // The trim set keeps this very object: FindLeak below has to return the same pointer.
    db->GetTrimSet(QStringLiteral("B"))->AddLeak(leak);
    CZoSubsystemTable leaks;
    EXPECT_EQ(data->GetLeaksBetweenCavities(QStringLiteral("C-"), QStringLiteral("D-"), model, leaks), 1);
    EXPECT_EQ(leaks.GetAt(0), context.FormatString(RevoStr::LeakBetweenCavities, {QStringLiteral("B"), QStringLiteral("Gap")}));
    // A leak is addressed as the trim set's name followed by the leak's name in angle brackets. An
    // unknown leak and a name without brackets both give null.
    EXPECT_EQ(project->FindLeak(QStringLiteral("B<Gap>")), leak);
    EXPECT_EQ(project->FindLeak(QStringLiteral("B<None>")), nullptr);
    EXPECT_EQ(project->FindLeak(QStringLiteral("NoSet")), nullptr);

    // The base class computes no pair CLFs: the mass-law function is made in its folder but not
    // handed out; the folder is found again by name.
    EXPECT_EQ(data->CSEAModelData::CalcMassLawClfs(QString(), QString(), model, nullptr), 0);
    CMElement* folder = data->GetDataFolder(RevoStr::MassLawClfFolder);
    EXPECT_EQ(folder->GetID(), ElementType::Folder);
    EXPECT_EQ(data->GetDataFolder(RevoStr::MassLawClfFolder), folder);
}

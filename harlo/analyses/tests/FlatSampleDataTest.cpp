// The flat-sample data of a material part: case naming against the cases and the files on
// disk, part and material-name rules, the storage (older layouts, damaged files, IL without
// Alpha), paths built from hostile names, and flat samples outliving a recalculation of the
// results they hang on.
#include "analyses/CMirelCalc.h"

#include "core/CFlatSampleData.h"
#include "core/CMirelData.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks flat samples at three levels: the object itself, its trip through an archive, and its
// move from an old result tree to a new one. While a test runs, the fixture is the current
// document and the current user interaction. The path it reports lies in a temporary folder, so
// the paths asked of a sample point there and the tests can put real files beside the cases. The
// Layer helper fills a layer with fixed values, so a test names only what it varies. Store and
// Load form the archive round trip, and an exception thrown while reading passes through Load to
// the test.
class FlatSample : public ::testing::Test, public IHarloDocumentContext, public IHarloUserInteraction {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The pointers that were set before are kept so that TearDown can put them back. Without
        // that, the program would go on pointing at a fixture that is destroyed after its test.
        m_previousDoc = SetCurrentHarloDocument(this);
        m_previousUi = SetHarloUserInteraction(this);
    }
    void TearDown() override
    {
        SetHarloUserInteraction(m_previousUi);
        SetCurrentHarloDocument(m_previousDoc);
    }
    CHarloProject* GetProject() const override { return nullptr; }
    // No such file is created. The path only tells where the Work folder of the case files
    // belongs.
    QString GetPathName() const override { return m_dir.filePath(QStringLiteral("p.hlo")); }
    void ShowMessage(const QString& text) override { m_shown << text; }
    Answer AskYesNo(const QString&) override { return Answer::No; }

    static CFlatSampleData::CLayer Layer(const char* part, const char* material, double thickness)
    {
        CFlatSampleData::CLayer l;
        l.partNo = QString::fromLatin1(part);
        l.materialNo = QString::fromLatin1(material);
        l.type = QStringLiteral("Felt");
        l.materialName1 = QStringLiteral("PET");
        l.thickness = thickness;
        l.worksheetPart = QStringLiteral("Floor");
        l.groupNo = QStringLiteral("G1");
        return l;
    }

    // QTemporaryDir deletes the folder and its content when the fixture is destroyed, so files
    // left by one test cannot take case names in another.
    QTemporaryDir m_dir;
    QStringList m_shown;
    IHarloDocumentContext* m_previousDoc = nullptr;
    IHarloUserInteraction* m_previousUi = nullptr;
};

QStringList CaseNames(const CFlatSampleData& d)
{
    QStringList out;
    for (int i = 0; i < d.GetCaseCount(); ++i)
        out << d.GetCase(i)->name;
    return out;
}

TEST_F(FlatSample, CasesTakeTheFirstFreeNameInOrderAndSkipFilesOnDisk)
{
    CFlatSampleData d(QStringLiteral("101"), QStringLiteral("Carpet"), QStringLiteral("Floor"), QStringLiteral("Car"),
                      QStringLiteral("Floor SYS"));
    d.AddLayer(Layer("[A]101", "M1", 2.0));
    // AddCase takes layer indexes with one thickness for each and returns the place of the new
    // case in the list. That place is not always the end, as the refilled FS02 shows below.
    EXPECT_EQ(d.AddCase({0}, {2.0}), 0);
    EXPECT_EQ(d.AddCase({0}, {3.0}), 1);
    EXPECT_EQ(d.AddCase({0}, {4.0}), 2);
    d.DeleteCase(1);
    d.DeleteCase(7); // outside: nothing
    EXPECT_EQ(CaseNames(d), (QStringList{QStringLiteral("FS01"), QStringLiteral("FS03")}));
    // FS02 is free again and lands between them.
    EXPECT_EQ(d.AddCase({0}, {5.0}), 1);
    EXPECT_EQ(CaseNames(d), (QStringList{QStringLiteral("FS01"), QStringLiteral("FS02"), QStringLiteral("FS03")}));

    // A file left on disk keeps its number taken.
    const QString path = d.GetCaseFilePath(QStringLiteral("FS02"));
    // The folders are the last three constructor arguments in reverse order. The part number and
    // part name do not appear in the path.
    EXPECT_EQ(path, m_dir.filePath(QStringLiteral("Work/Flat Samples/Floor SYS/Car/Floor/FS02.quill")));
    // The case goes first and the file is made afterwards, because deleting a case also deletes
    // its file. QFile::open creates no folders, so the folder of the path must exist by now.
    d.DeleteCase(1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // FS01 and FS03 are in the list and FS02 is on disk, so the first free name is FS04, which
    // sorts to the end at index 2.
    EXPECT_EQ(d.AddCase({0}, {1.0}), 2);
    EXPECT_EQ(d.GetCase(2)->name, QStringLiteral("FS04"));
    // Deleting a case deletes its file.
    ASSERT_TRUE(QFile::copy(path, d.GetCaseFilePath(QStringLiteral("FS04"))));
    d.DeleteCase(2);
    EXPECT_FALSE(QFile::exists(d.GetCaseFilePath(QStringLiteral("FS04"))));
}

TEST_F(FlatSample, PartsMaterialNamesAndHostileNames)
{
    CFlatSampleData d(QStringLiteral("123"), QStringLiteral("Mat"), QStringLiteral("../../x"), QStringLiteral("a/b"),
                      QStringLiteral(".."));
    // The constructor's part is already entry 0. A leading bracketed prefix is ignored in the
    // search, so "[x]123" finds "123".
    EXPECT_EQ(d.FindPart(QStringLiteral("[x]123")), 0);
    EXPECT_EQ(d.FindPart(QStringLiteral("123")), 0);
    // Brackets count as a prefix only at the front. The rest must match as a whole, so "12" does
    // not find "123" below.
    EXPECT_EQ(d.FindPart(QStringLiteral("12[3]")), -1);
    EXPECT_FALSE(d.HasPart(QStringLiteral("[x]12")));

    // The separator appears only between two names that are both filled; a single name stands
    // alone and two empty ones give an empty text.
    struct Names {
        const char* a;
        const char* b;
        const char* joined;
    } names[] = {{"PET", "Black", "PET / Black"}, {"PET", "", "PET"}, {"", "Black", "Black"}, {"", "", ""}};
    for (const Names& n : names) {
        CFlatSampleData::CLayer l = Layer("[A]123", "M", 1.0);
        l.materialName1 = QString::fromLatin1(n.a);
        l.materialName2 = QString::fromLatin1(n.b);
        d.AddLayer(l);
        EXPECT_EQ(d.GetLayerMaterialName(d.GetLayerCount() - 1), QString::fromLatin1(n.joined));
    }
    // With true the prefix is cut off and "[A]123" reads "123"; with false the stored text comes
    // back as it is.
    EXPECT_EQ(d.GetLayerPartNo(0, true), QStringLiteral("123"));
    EXPECT_EQ(d.GetLayerPartNo(0, false), QStringLiteral("[A]123"));
    // Four layers hold indexes 0 to 3, so the copy of layer 1 is appended as index 4 and keeps
    // that layer's material name.
    EXPECT_EQ(d.DuplicateLayer(1), 4);
    EXPECT_EQ(d.GetLayerMaterialName(4), QStringLiteral("PET"));

    // Names with separators and ".." stay one folder each, under the work folder.
    const QString path = QDir::cleanPath(d.GetCaseFilePath(QStringLiteral("FS01")));
    const QString work = QDir::cleanPath(m_dir.filePath(QStringLiteral("Work/Flat Samples")));
    // The added slash keeps a sibling folder whose name merely begins with "Flat Samples" from
    // passing.
    EXPECT_TRUE(path.startsWith(work + QLatin1Char('/'))) << path.toStdString();
    // Three slashes mean three folders and then the file name. An unchanged "a/b" would add a
    // level and an unchanged ".." would take one away.
    EXPECT_EQ(path.mid(work.size() + 1).count(QLatin1Char('/')), 3) << path.toStdString();
    EXPECT_EQ(CFlatSampleData::SafeFolderName(QStringLiteral(".")), QStringLiteral("_"));
    // Each forbidden character becomes one underscore, so the colon and the backslash give two.
    EXPECT_EQ(CFlatSampleData::SafeFolderName(QStringLiteral("C:\\x")), QStringLiteral("C__x"));
}

QByteArray Store(const CObject& o)
{
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar.WriteObject(&o);
    return bytes;
}

// The bytes come by value because the archive needs a pointer it may write through. The allow list
// admits only CFlatSampleData, and the returned object belongs to the caller.
std::unique_ptr<CFlatSampleData> Load(QByteArray bytes)
{
    CArchive ar(CArchive::load, &bytes);
    return std::unique_ptr<CFlatSampleData>(ar.ReadObjectAs<CFlatSampleData>(CClassAllowList{RUNTIME_CLASS(CFlatSampleData)}));
}

TEST_F(FlatSample, StorageKeepsCasesAndRefusesDamage)
{
    CFlatSampleData d(QStringLiteral("101"), QStringLiteral("Carpet"), QStringLiteral("Floor"), QStringLiteral("Car"),
                      QStringLiteral("S"));
    d.SetQuillProject(QStringLiteral("/p/car.quill"));
    d.AddLayer(Layer("[A]101", "M1", 2.0));
    d.AddLayer(Layer("[A]101", "M2", 8.0));
    // The layers are in reverse order, and 2.5 differs from layer 0's own 2.0. The round trip thus
    // shows that a case keeps its own order and thicknesses.
    d.AddCase({1, 0}, {8.0, 2.5});
    d.AddCase({0}, {3.0});
    d.GetCase(0)->note = QStringLiteral("typed");
    d.GetCase(0)->il = {1.0, 2.0};
    d.GetCase(0)->alpha = {0.1, 0.2};
    // IL without Alpha (a calculation that stopped between the two) is not stored as calculated.
    d.GetCase(1)->il = {4.0};

    std::unique_ptr<CFlatSampleData> back = Load(Store(d));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetQuillProject(), QStringLiteral("/p/car.quill"));
    EXPECT_EQ(back->GetMainPart(), QStringLiteral("Floor"));
    ASSERT_EQ(back->GetLayerCount(), 2);
    EXPECT_EQ(back->GetLayer(1).groupNo, QStringLiteral("G1"));
    ASSERT_EQ(back->GetCaseCount(), 2);
    EXPECT_EQ(back->GetCase(0)->layers, (std::vector<int>{1, 0}));
    EXPECT_EQ(back->GetCase(0)->thicknesses, (std::vector<double>{8.0, 2.5}));
    EXPECT_EQ(back->GetCase(0)->note, QStringLiteral("typed"));
    EXPECT_EQ(back->GetCase(0)->alpha, (std::vector<double>{0.1, 0.2}));
    EXPECT_FALSE(back->GetCase(1)->IsCalculated());

    // A case that names a layer beyond the list is refused.
    CFlatSampleData bad;
    bad.AddLayer(Layer("101", "M1", 1.0));
    bad.AddCase({0}, {1.0});
    // The index is changed after a valid AddCase. With one layer only index 0 exists, so 5 points
    // at nothing.
    bad.GetCase(0)->layers = {5};
    EXPECT_ANY_THROW(Load(Store(bad)));
    // A file cut in the middle fails cleanly.
    const QByteArray whole = Store(d);
    EXPECT_ANY_THROW(Load(whole.left(whole.size() / 2)));
    // A schema newer than this version reads.
    QByteArray newer;
    {
        CArchive ar(CArchive::store, &newer);
        // The byte 4 is all the archive holds, and Serialize must throw on it. It is called
        // directly on an object, so no class information comes before the byte.
        ar << uint8_t(4);
    }
    CFlatSampleData n;
    CArchive ar(CArchive::load, &newer);
    EXPECT_ANY_THROW(n.Serialize(ar));
}

TEST_F(FlatSample, OlderLayoutLoadsWithoutWorksheetAndGroup)
{
    QByteArray bytes;
    {
        // The old layout is written by hand, value by value, so order and types must match what
        // Serialize reads for version 2. The inner scope ends the writing archive before the bytes
        // are read.
        CArchive ar(CArchive::store, &bytes);
        ar << uint8_t(2);
        ar.WriteCount(1);
        ar << QStringLiteral("101") << QStringLiteral("Carpet");
        ar << QStringLiteral("Floor") << QStringLiteral("Car") << QStringLiteral("S") << QString();
        ar.WriteCount(1);
        ar << QStringLiteral("101") << QStringLiteral("M1") << QStringLiteral("Felt") << QStringLiteral("PET") << QString()
           << 4.0;
        ar.WriteCount(1);
        ar << QStringLiteral("FS01") << QString();
        ar.WriteCount(1);
        // The explicit int32_t fixes the stored width of the layer index. The count of 0 that
        // follows leaves the case without results, hence not calculated.
        ar << int32_t(0) << 4.0;
        ar.WriteCount(0);
    }
    CFlatSampleData d;
    CArchive ar(CArchive::load, &bytes);
    d.Serialize(ar);
    ASSERT_EQ(d.GetLayerCount(), 1);
    EXPECT_EQ(d.GetLayerWorksheetPart(0), QString());
    EXPECT_DOUBLE_EQ(d.GetLayerThickness(0), 4.0);
    ASSERT_EQ(d.GetCaseCount(), 1);
    EXPECT_FALSE(d.GetCase(0)->IsCalculated());
}

TEST_F(FlatSample, RecalculatedResultsKeepTheUsersFlatSamples)
{
    // Passing a parent to the constructor hangs an element in the tree. The new tree below repeats
    // the names and type numbers of this one down to the carpet.
    CMirelData old(QStringLiteral("Mirel Data - Cabin"), 1, nullptr);
    auto* t = new CMirelData(QStringLiteral("S"), 1, &old);
    auto* except = new CMirelData(QStringLiteral("Except Leaks"), 3, t);
    auto* trims = new CMirelData(QStringLiteral("All Trims [Target Cavity]"), 6, except);
    auto* kept = new CMirelData(QStringLiteral("[101]Carpet"), 10, trims);
    auto* gone = new CMirelData(QStringLiteral("[102]Mat"), 10, trims);
    // Two bands of 5.0 give the mat a size and values that can be recognised after the carry-over.
    gone->Init(2, 5.0);
    for (CMirelData* e : {kept, gone}) {
        auto flat = std::make_unique<CFlatSampleData>();
        flat->AddLayer(Layer("101", "M1", 1.0));
        e->SetFlatSample(std::move(flat));
    }
    // The element survives in a round trip with its flat sample.
    std::unique_ptr<CMElement> copy(kept->Duplicate(nullptr));
    ASSERT_TRUE(static_cast<CMirelData*>(copy.get())->GetFlatSample());
    EXPECT_EQ(static_cast<CMirelData*>(copy.get())->GetFlatSample()->GetLayerCount(), 1);

    // The new results have the carpet but no longer the mat.
    CMirelData fresh(QStringLiteral("Mirel Data - Cabin"), 1, nullptr);
    auto* t2 = new CMirelData(QStringLiteral("S"), 1, &fresh);
    auto* except2 = new CMirelData(QStringLiteral("Except Leaks"), 3, t2);
    auto* trims2 = new CMirelData(QStringLiteral("All Trims [Target Cavity]"), 6, except2);
    auto* carpet2 = new CMirelData(QStringLiteral("[101]Carpet"), 10, trims2);
    CMirelCalc::CarryFlatSamples(&old, &fresh);
    EXPECT_TRUE(carpet2->GetFlatSample());
    // The sample is moved, not copied, so the old element ends up without one.
    EXPECT_FALSE(kept->GetFlatSample());
    // The mat had no new result, so an element was added under the new trims to hold its sample.
    // It keeps the band count of 2, but its old values of 5.0 are replaced by -307.0.
    auto* mat = dynamic_cast<CMirelData*>(trims2->FindOneChild(QStringLiteral("[102]Mat"), 10));
    ASSERT_TRUE(mat);
    EXPECT_TRUE(mat->GetFlatSample());
    EXPECT_EQ(mat->GetBandCount(), 2);
    EXPECT_EQ(mat->GetValue(0), -307.0);
}

} // namespace

// Band functions: archive and text round trips of every class, the block rule of the text
// reader, damaged archives, and the column bookkeeping of vector and matrix functions.
#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixMatFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Columns are numbered in the order of the names given, which the index checks in the tests rely
// on.
CZoSubsystemTable Table(std::initializer_list<const char*> names)
{
    CZoSubsystemTable t;
    for (const char* n : names)
        t.Add(QString::fromUtf8(n));
    return t;
}

// Distinct values everywhere, so a swapped index or a lost column shows.
void Fill(CZoFuncElement& f)
{
    // Point 1, column 2 gives 0.002 + 0.5 = 0.502. Odd columns drop by 1.5, so point 0, column 1
    // gives -1.249 and both signs take part. Up to the nine entries per point of the largest
    // sample no two values coincide.
    auto value = [](int p, int k) { return 1e-3 * (p + 1) + 0.25 * k + (k % 2 ? -1.5 : 0.0); };
    // A matrix stores its entries by coupling: each entry k = r * C + c is set on its own, in
    // the nine digits of the text form (the text test rounds the other kinds through GetValues).
    auto* m = DynamicDowncast<CZoMatFunc>(&f);
    for (int p = 0; p < f.GetDataCount(); ++p) {
        f.DataIndex(p) = 100.0 * (p + 1);
        for (int k = 0; k < f.GetValuesPerPoint(); ++k)
            f.GetPointData(p)[k] = value(p, k);
        // With C = 3 columns, entry k = 5 is row 1, column 2. For other functions the loop stops
        // at its null test, and for a matrix without columns its bound is 0, so k / C never
        // divides by zero.
        const int C = m ? m->GetColSubsystemCount() : 0;
        for (int k = 0; m && k < m->GetRowSubsystemCount() * C; ++k)
            m->DataValue(p, k / C, k % C) = CZoTextFile::FormatE8(value(p, k)).toDouble();
    }
}

// Returns a separate copy that the caller owns. Bytes left over count as a failure, since a reader
// that takes less than its writer stored would shift everything after it.
std::unique_ptr<CMElement> RoundTrip(const CMElement& e)
{
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&e);
    CArchive in(CArchive::load, &buffer);
    std::unique_ptr<CMElement> copy(in.ReadObjectAs<CMElement>(CClassAllowList{RUNTIME_CLASS(CMElement)}));
    EXPECT_EQ(in.Remaining(), 0u);
    return copy;
}

// One of each class, filled, with its own extras.
struct Sample {
    const char* label;
    // Returns a new object that the caller owns, through a unique_ptr or by handing it to a
    // parent.
    std::function<CZoFuncElement*()> make;
    std::function<bool(const CZoFuncElement&, const CZoFuncElement&)> same;
};

// The == of a vector compares table and data alone, so class, name and ID are checked here as
// well. The class test matters for CZoUnfixVecFunc, which is compared as a CZoVecFunc and would
// otherwise equal a plain one with the same contents. Both pointers are tested before use, as a
// failed downcast gives null.
template <class T>
bool SameAs(const CZoFuncElement& a, const CZoFuncElement& b)
{
    const T* x = DynamicDowncast<T>(&a);
    const T* y = DynamicDowncast<T>(&b);
    return x && y && a.GetRuntimeClass() == b.GetRuntimeClass() && *x == *y && a.GetName() == b.GetName()
        && a.GetID() == b.GetID();
}

// Each sample has four points, and tests depend on it: one reads the frequency of point 3, another
// sets exactly four frequencies. No function exists until make is called, so a test gets fresh
// objects. A new band function class joins the archive, duplicate, damage and text tests through
// one entry here.
std::vector<Sample> Samples()
{
    return {
        {"CZoFunc", [] { return new CZoFunc("Spectrum", 4, nullptr, 91); }, SameAs<CZoFunc>},
        {"CZoDlfFunc", [] { return new CZoDlfFunc("Total DLF [P1-F]", "P1-F", 4, nullptr, 42); }, SameAs<CZoDlfFunc>},
        {"CZoPowerFunc", [] { return new CZoPowerFunc("Input Power (W) [P1-F]", "P1-F", 4, nullptr, 3); },
         SameAs<CZoPowerFunc>},
        {"CZoClfFunc", [] { return new CZoClfFunc("CLF [A <-> B]", "A", "B", 4, nullptr, 36); }, SameAs<CZoClfFunc>},
        {"CZoVecFunc", [] { return new CZoVecFunc("Modal Density", Table({"A", "B", "C"}), 4, nullptr, 4); },
         SameAs<CZoVecFunc>},
        {"CZoUnfixVecFunc", [] { return new CZoUnfixVecFunc("Panel ER", Table({"P1", "P2"}), 4, nullptr, 33); },
         SameAs<CZoVecFunc>},
        {"CZoCavityFunc",
         [] { return new CZoCavityFunc("Faces", "Cabin", Table({"Roof", "Floor", "Face 3"}), 4, nullptr, 71); },
         SameAs<CZoCavityFunc>},
        {"CZoCavity2Func",
         [] { return new CZoCavity2Func("Mass law", "Cabin", "Trunk", Table({"Shelf", "Seat"}), 4, nullptr, 47); },
         SameAs<CZoCavity2Func>},
        {"CZoMatFunc", [] { return new CZoMatFunc("Eta", Table({"A", "B", "C"}), Table({"A", "B", "C"}), 4, nullptr, 2); },
         SameAs<CZoMatFunc>},
        {"CZoUnfixMatFunc",
         [] { return new CZoUnfixMatFunc("Exp ERs", Table({"R1", "R2"}), Table({"C1", "C2", "C3"}), 4, nullptr, 57); },
         SameAs<CZoMatFunc>},
    };
}

TEST(BandFunctionTest, ValuesAreZeroAtCreationAndAddressedPointFirst)
{
    CZoMatFunc m("M", Table({"A", "B"}), Table({"A", "B", "C"}), 3);
    for (double v : m.GetValues())
        EXPECT_EQ(v, 0.0);
    // With 2 rows and 3 columns, point 2, row 1, column 0 lies at (2 * 2 + 1) * 3 + 0 = 15 in the
    // whole array, and at 1 * 3 + 0 = 3 within its own point.
    m.DataValue(2, 1, 0) = 7.0;
    // value(b, r, c) = data[(b*R + r)*C + c]
    EXPECT_EQ(m.GetValues()[(2 * 2 + 1) * 3 + 0], 7.0);
    EXPECT_EQ(m.GetBandData(2)[1 * 3 + 0], 7.0);

    CZoVecFunc v("n", Table({"A", "B", "C"}), 2);
    // Point 1, column 2 of three columns lies at 1 * 3 + 2 = 5.
    v.DataValue(1, 2) = 5.0;
    EXPECT_EQ(v.GetValues()[1 * 3 + 2], 5.0);
    EXPECT_EQ(v.GetIndex("C"), 2);
    EXPECT_EQ(v.GetIndex("D"), -1);
    // Rows and columns have tables of their own: C names column 2 but no row.
    EXPECT_EQ(m.GetRowIndex("C"), -1);
    EXPECT_EQ(m.GetColIndex("C"), 2);

    CZoClfFunc clf("CLF", "A", "B", 2);
    EXPECT_EQ(clf.GetIndex("A"), 0);
    EXPECT_EQ(clf.GetIndex("B"), 1);
    EXPECT_EQ(clf.GetIndex("C"), -1);
}

// A lookup has to hit a stored frequency: 45.0 lies between the bands 40 and 50 and is not rounded
// to either, and 0.0 lies below the first. A miss is checked as negative, not as one particular
// number.
TEST(BandFunctionTest, DataIndexLookupFindsBandsOnly)
{
    CZoFunc f("f", 3);
    f.DataIndex(0) = 31.5;
    f.DataIndex(1) = 40.0;
    f.DataIndex(2) = 50.0;
    EXPECT_EQ(f.GetDataIndex(31.5), 0);
    EXPECT_EQ(f.GetDataIndex(50.0), 2);
    EXPECT_LT(f.GetDataIndex(45.0), 0);
    EXPECT_LT(f.GetDataIndex(0.0), 0);
}

TEST(BandFunctionTest, EmptyAndSetAllValuesKeepPointsAndFrequencies)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.label);
        std::unique_ptr<CZoFuncElement> f(s.make());
        Fill(*f);
        f->SetAllValues(2.5);
        for (double v : f->GetValues())
            EXPECT_EQ(v, 2.5);
        f->Empty();
        EXPECT_EQ(f->GetDataCount(), 4);
        // Fill gave point 3 the frequency 100 * (3 + 1) = 400, which clearing the values must
        // leave alone.
        EXPECT_EQ(f->DataIndex(3), 400.0);
        for (double v : f->GetValues())
            EXPECT_EQ(v, 0.0);
    }
}

// The samples hang below one root, so a class that reads too much or too little also upsets the
// siblings stored after it.
TEST(BandFunctionTest, ArchiveRoundTripOfEveryClassInOneTree)
{
    CMElement root("root", nullptr, 7);
    root.GetZoStdDataList().SetString(39, "header text");
    std::vector<CZoFuncElement*> originals;
    for (const Sample& s : Samples()) {
        CZoFuncElement* f = s.make();
        Fill(*f);
        f->GetZoStdDataList().SetDouble(5, 1.25);
        root.AddChild(f);
        originals.push_back(f);
    }
    // A child below a function travels too.
    new CZoFunc("child", 2, originals[0], 15);

    std::unique_ptr<CMElement> copy = RoundTrip(root);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "root");
    EXPECT_EQ(copy->GetZoStdDataList().GetString(39), "header text");
    // The count must match before the loop, which pairs child i with original i and sample i and
    // so also checks that the order of children survives.
    ASSERT_EQ(copy->GetChildCount(), int(originals.size()));
    const std::vector<Sample> samples = Samples();
    for (size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(samples[i].label);
        auto* f = DynamicDowncast<CZoFuncElement>(copy->GetChild(int(i)));
        ASSERT_TRUE(f);
        EXPECT_TRUE(samples[i].same(*originals[i], *f));
        EXPECT_EQ(f->GetZoStdDataList().GetDouble(5), 1.25);
    }
    ASSERT_EQ(copy->GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0)->GetChild(0)->GetName(), "child");
}

TEST(BandFunctionTest, DuplicateAndAssignmentCopyTheData)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.label);
        std::unique_ptr<CZoFuncElement> f(s.make());
        Fill(*f);
        // The duplicate gets no parent, so this unique_ptr is its owner. Its name and ID must
        // match too, unlike after the assignment further down.
        std::unique_ptr<CMElement> dup(f->Duplicate(nullptr));
        auto* d = DynamicDowncast<CZoFuncElement>(dup.get());
        ASSERT_TRUE(d);
        EXPECT_TRUE(s.same(*f, *d));
    }
    CZoMatFunc a("a", Table({"A", "B"}), Table({"A", "B"}), 2);
    Fill(a);
    // Differs from a in every dimension, 1 x 1 with 5 points against 2 x 2 with 2 points, so the
    // assignment has to change the shape as well as the values.
    CZoMatFunc b("b", Table({"X"}), Table({"Y"}), 5, nullptr, 9);
    b = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.GetName(), "b"); // assignment copies data, not identity
    EXPECT_EQ(b.GetID(), 9);
    // Writing to b must not reach a, where Fill put 0.001: the two hold separate values.
    b.DataValue(0, 0, 0) = 99.0;
    EXPECT_NE(a.DataValue(0, 0, 0), 99.0);
}

// Cuts the archive at every length from 0 to one byte short of the whole, so that the data ends
// once at each possible place. A cut has to surface as CArchiveException, not as a half-read
// object.
TEST(BandFunctionTest, DamagedArchivesAreRefusedAtEveryLength)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.label);
        std::unique_ptr<CZoFuncElement> f(s.make());
        Fill(*f);
        QByteArray buffer;
        CArchive out(CArchive::store, &buffer);
        out.WriteObject(f.get());
        for (qsizetype len = 0; len < buffer.size(); ++len) {
            QByteArray cut = buffer.left(len);
            CArchive in(CArchive::load, &cut);
            // The delete frees an object that a read returns after all; the test then reports the
            // missing exception.
            EXPECT_THROW(delete in.ReadObject(CClassAllowList{RUNTIME_CLASS(CMElement)}), CArchiveException)
                << "length " << len;
        }
    }
}

// A CZoDlfFunc is a CZoFunc and comes back through the base pointer with its full class. A
// CZoVecFunc is not, so the second extraction throws.
TEST(BandFunctionTest, ExtractionOperatorReadsSpectraOnly)
{
    CZoDlfFunc dlf("Total DLF [A]", "A", 2, nullptr, 42);
    dlf.DataValue(1) = 0.5;
    CZoVecFunc vec("v", Table({"A"}), 2);
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&dlf);
    out.WriteObject(&vec);
    CArchive in(CArchive::load, &buffer);
    CZoFunc* f = nullptr;
    in >> f;
    // Takes ownership at once, because the second extraction below uses the same pointer variable.
    std::unique_ptr<CZoFunc> owned(f);
    ASSERT_TRUE(DynamicDowncast<CZoDlfFunc>(f));
    EXPECT_EQ(*static_cast<CZoDlfFunc*>(f), dlf);
    EXPECT_THROW(in >> f, CArchiveException);
}

TEST(BandFunctionTest, ArchiveWithTableNotMatchingTheValuesIsRefused)
{
    // A vector whose table was written with fewer names than its width: the reader must not
    // take values that its table cannot address.
    class CBrokenVec : public CZoVecFunc {
    public:
        using CZoVecFunc::CZoVecFunc;
        // Drops a name from the table alone. The stride stays at 2, so the archive holds two
        // columns but one name, which the width check in CZoVecFunc::Serialize rejects.
        void Break() { m_table.Delete(0); }
    };
    CBrokenVec v("v", Table({"A", "B"}), 3);
    v.Break();
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    out.WriteObject(&v); // written as CZoVecFunc
    CArchive in(CArchive::load, &buffer);
    EXPECT_THROW(delete in.ReadObject(CClassAllowList{RUNTIME_CLASS(CMElement)}), CArchiveException);
}

// --- text form -------------------------------------------------------------------------------

struct TextBuffer {
    QByteArray bytes;
    // Reads and writes bytes through its address, so bytes is declared first and outlives the
    // device.
    QBuffer device{&bytes};
};

TEST(BandFunctionTest, TextRoundTripOfEveryClass)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.label);
        std::unique_ptr<CZoFuncElement> f(s.make());
        Fill(*f);
        TextBuffer text;
        text.device.open(QIODevice::WriteOnly);
        CZoTextFile out(&text.device, "out.txt");
        ASSERT_TRUE(f->Export(out)) << out.GetError().toStdString();
        text.device.close();
        // This trips when the text has line feeds but not one CR LF pair.
        EXPECT_FALSE(text.bytes.contains("\n") && !text.bytes.contains("\r\n"));

        // Read into a fresh function of the same class made as the readers make them.
        std::unique_ptr<CZoFuncElement> back(static_cast<CZoFuncElement*>(f->GetRuntimeClass()->CreateObject()));
        // Opening again starts at the first byte, so the import sees what was just written.
        text.device.open(QIODevice::ReadOnly);
        CZoTextFile in(&text.device, "in.txt");
        // The new object has no table and no points; a vector, for example, takes both its names
        // and its count of 4 points from the text.
        ASSERT_TRUE(back->Import(in)) << in.GetError().toStdString();
        EXPECT_TRUE(in.GetError().isEmpty());
        // Frequencies are not part of the text; the reader's caller sets them.
        back->SetDataIndices(std::vector<double>{100, 200, 300, 400});
        // %.8e keeps nine digits: compare through the same rounding.
        for (double& v : f->GetValues())
            v = CZoTextFile::FormatE8(v).toDouble();
        EXPECT_TRUE(s.same(*f, *back));
    }
}

TEST(BandFunctionTest, TextOfPowerAndClfFunctionsHasTheExchangeLayout)
{
    CZoPowerFunc p("Input Power (W) [P1-F]", "P1-F", 2, nullptr, 3);
    p.DataValue(0) = 1.0 / 3.0;
    p.DataValue(1) = 1.0 / 3.0;
    CZoClfFunc c("CLF [A <-> B]", "A", "B", 2, nullptr, 36);
    c.DataValue(0, 0) = 0.01;
    c.DataValue(1, 0) = 0.02;
    c.DataValue(0, 1) = -1e-5;
    c.DataValue(1, 1) = 0.0;
    TextBuffer text;
    text.device.open(QIODevice::WriteOnly);
    CZoTextFile out(&text.device);
    ASSERT_TRUE(p.Export(out));
    ASSERT_TRUE(c.Export(out));
    // Pins the text byte by byte. One third shows the rounding to nine digits, and the CLF has one
    // line per direction: A to B from column 0, B to A from column 1, each with its values in
    // point order.
    EXPECT_EQ(text.bytes.toStdString(),
              "[Input Power (W) [P1-F]]\t3\r\n"
              "P1-F\t3.33333333e-01\t3.33333333e-01\r\n"
              "[CLF [A <-> B]]\t36\r\n"
              "A\tB\t1.00000000e-02\t2.00000000e-02\r\n"
              "B\tA\t-1.00000000e-05\t0.00000000e+00\r\n");
}

TEST(BandFunctionTest, ImportFailsOnAndConsumesTheEmptyLineEndingABlock)
{
    // Blocks as readers of grouped texts meet them: functions, an empty line, the next header.
    QByteArray bytes = "[Total DLF [A]]\t42\nA\t0.1\t0.2\n"
                       "[Total DLF [B]]\t42\r\nB\t0.3\t0.4\r\n"
                       "\r\n"
                       "[Next group]\n";
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // The first function ends its lines with LF and the second with CR LF; the reader has to
    // accept both.
    CZoTextFile in(&device);
    std::vector<std::unique_ptr<CZoDlfFunc>> read;
    for (;;) {
        // Two points are set beforehand, so a value line must carry two numbers after its name.
        auto f = std::make_unique<CZoDlfFunc>(QString(), QString(), 2, nullptr, 42);
        // The failure at the empty line is how the loop learns that the block is over. The error
        // text stays empty, which lets a caller tell this end from a damaged text.
        if (!f->Import(in))
            break;
        read.push_back(std::move(f));
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->GetSubsystem(), "B");
    // The name keeps its inner brackets; just the outer pair belongs to the header.
    EXPECT_EQ(read[1]->GetName(), "Total DLF [B]");
    EXPECT_DOUBLE_EQ(read[1]->DataValue(1), 0.4);
    EXPECT_FALSE(in.HasError()); // an ending block is no error
    QString next;
    // The empty line is already consumed, so this read yields the following header and not a
    // blank.
    ASSERT_TRUE(in.ReadString(next));
    EXPECT_EQ(next, "[Next group]");
}

TEST(BandFunctionTest, MalformedFunctionTextIsRefusedWithoutChangingTheFunction)
{
    // The function has two points, so a line needs two names and two values, and the second line
    // must name the pair in reverse. The last case still has a readable type, 3 cut from 36, so
    // its refusal has to come from what is lacking after it.
    const struct {
        const char* label;
        const char* text;
    } cases[] = {
        {"no type", "[CLF [A <-> B]]\nA\tB\t1\t2\nB\tA\t3\t4\n"},
        {"no brackets", "CLF\t36\nA\tB\t1\t2\nB\tA\t3\t4\n"},
        {"too few values", "[CLF]\t36\nA\tB\t1\nB\tA\t3\t4\n"},
        {"too many values", "[CLF]\t36\nA\tB\t1\t2\t3\nB\tA\t3\t4\n"},
        {"not a number", "[CLF]\t36\nA\tB\t1\tx\nB\tA\t3\t4\n"},
        {"not finite", "[CLF]\t36\nA\tB\t1\tnan\nB\tA\t3\t4\n"},
        {"reverse line of another pair", "[CLF]\t36\nA\tB\t1\t2\nA\tC\t3\t4\n"},
        {"file ends inside", "[CLF]\t36\nA\tB\t1\t2\n"},
        {"last line short of a value", "[CLF]\t36\nA\tB\t1\t2\nB\tA\t3"},
        {"header cut short", "[CLF]\t3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bytes(c.text);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        CZoTextFile in(&device, "clf.txt");
        CZoClfFunc f("old", "X", "Y", 2, nullptr, 36);
        // This value, the old name and the old pair are markers: after a failed import none may
        // have changed, even where the first value line was read without trouble.
        f.DataValue(0, 0) = 9.0;
        EXPECT_FALSE(f.Import(in));
        EXPECT_TRUE(in.GetError().startsWith("clf.txt")) << in.GetError().toStdString();
        EXPECT_EQ(f.GetName(), "old");
        EXPECT_EQ(f.GetSubsystem(0), "X");
        EXPECT_EQ(f.DataValue(0, 0), 9.0);
    }
}

TEST(BandFunctionTest, VectorAndMatrixTextIsMatchedByName)
{
    // The writer's table order differs from the reader's, and the writer holds a name the
    // reader's table lacks: values land by name and the extra name is skipped.
    CZoVecFunc v("n", Table({"C", "A", "X"}), 2, nullptr, 4);
    CZoMatFunc m("M", Table({"C", "A", "X"}), Table({"C", "A", "X"}), 2, nullptr, 2);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 3; ++i) {
            // Each value tells its place: point 1, column 1 of the vector holds 10 + 1 + 1 = 12,
            // and point 1, row 0, column 1 of the matrix holds 100 + 0 + 1 + 1 = 102.
            v.DataValue(p, i) = 10 * p + i + 1;
            for (int j = 0; j < 3; ++j)
                m.DataValue(p, i, j) = 100 * p + 10 * i + j + 1;
        }
    m.DataValue(0, 1, 1) = 0.0;
    m.DataValue(1, 1, 1) = 0.0; // an all-zero entry is not written
    TextBuffer text;
    text.device.open(QIODevice::WriteOnly);
    CZoTextFile out(&text.device);
    ASSERT_TRUE(v.Export(out));
    ASSERT_TRUE(m.Export(out));
    // The fields are type 2, three rows, three columns and 8 entries: one of the nine, (A, A), is
    // zero at both points.
    EXPECT_TRUE(text.bytes.contains("[M]\t2\t3\t3\t8\r\n"));
    text.device.close();

    text.device.open(QIODevice::ReadOnly);
    CZoTextFile in(&text.device);
    CZoVecFunc v2("", Table({"A", "B", "C"}), 2, nullptr, 4);
    CZoMatFunc m2("", Table({"A", "B", "C"}), Table({"A", "B", "C"}), 2, nullptr, 2);
    m2.SetAllValues(-1.0); // stale values must not survive an import
    ASSERT_TRUE(v2.Import(in)) << in.GetError().toStdString();
    ASSERT_TRUE(m2.Import(in)) << in.GetError().toStdString();
    // A was column 1 for the writer, which gave it 12 at point 1, and is column 0 for the reader.
    EXPECT_EQ(v2.DataValue(1, 0), 12.0); // A
    EXPECT_EQ(v2.DataValue(1, 1), 0.0);  // B: not in the text
    EXPECT_EQ(v2.DataValue(1, 2), 11.0); // C
    EXPECT_EQ(m2.DataValue(1, 2, 0), 102.0); // (C, A)
    // The writer had A as row 1 and C as column 0, so point 0 held 10 + 0 + 1 = 11.
    EXPECT_EQ(m2.DataValue(0, 0, 2), 11.0);  // (A, C)
    EXPECT_EQ(m2.DataValue(0, 0, 0), 0.0);   // (A, A) was all zero
    EXPECT_EQ(m2.DataValue(0, 1, 1), 0.0);   // B unknown to the writer

    // A function without tables takes those of the text.
    text.device.seek(0);
    // A second reader starts on the same device after the seek, and the two functions must be read
    // in the order in which they were written.
    CZoTextFile again(&text.device);
    CZoVecFunc v3;
    CZoMatFunc m3;
    ASSERT_TRUE(v3.Import(again));
    ASSERT_TRUE(m3.Import(again));
    EXPECT_EQ(v3.GetSubsystemTable(), v.GetSubsystemTable());
    EXPECT_EQ(v3.GetDataCount(), 2);
    EXPECT_EQ(m3.GetRowTable(), m.GetRowTable());
    // The text holds no frequencies, so both sides get the same ones before they are compared.
    m3.SetDataIndices({0, 0});
    CZoMatFunc expected("M", Table({"C", "A", "X"}), Table({"C", "A", "X"}), 2);
    expected = m;
    expected.SetDataIndices({0, 0});
    EXPECT_EQ(m3, expected);
}

TEST(BandFunctionTest, NewTablesKeepValuesByName)
{
    CZoVecFunc v("v", Table({"A", "B", "C"}), 2);
    Fill(v);
    // Fill put 0.002 + 0.25 - 1.5 = -1.248 here.
    const double b1 = v.DataValue(1, 1);
    // B moves from column 1 to 2 and C from 2 to 0; D is new and gets zeros, and A is dropped.
    v.SetSubsystemTable(Table({"C", "D", "B"}));
    EXPECT_EQ(v.GetSubsystemCount(), 3);
    EXPECT_EQ(v.DataValue(1, 2), b1);
    EXPECT_EQ(v.DataValue(1, 1), 0.0);

    CZoUnfixVecFunc u("u", Table({"P1", "P2"}), 2);
    u.DataValue(0, 0) = 1.0;
    u.DataValue(0, 1) = 2.0;
    // A name already present returns its column without a second one being added, so P3 gets
    // number 2 next.
    EXPECT_EQ(u.AddSubsystem("P2"), 1);
    EXPECT_EQ(u.AddSubsystem("P3"), 2);
    u.DataValue(0, 2) = 4.0;
    EXPECT_EQ(u.GetTotal(0), 7.0);
    // Removing P1 takes its 1.0 out of the total, 7 - 1 = 6, and moves P2 to column 0.
    EXPECT_TRUE(u.DeleteSubsystem(0));
    EXPECT_EQ(u.GetSubsystem(0), "P2");
    EXPECT_EQ(u.GetTotal(0), 6.0);
    // The function has two points, and a point beyond them has a total of zero.
    EXPECT_EQ(u.GetTotal(5), 0.0);
    double totals[2] = {-1, -1};
    EXPECT_TRUE(u.GetTotal(totals, 2));
    EXPECT_EQ(totals[0], 6.0);
    // Three sums are more than the function has points, and more than the array has room for.
    EXPECT_FALSE(u.GetTotal(totals, 3));
    EXPECT_FALSE(u.DeleteSubsystem(7));

    CZoUnfixMatFunc m("m", Table({"R1"}), Table({"C1"}), 2);
    m.DataValue(1, 0, 0) = 3.0;
    EXPECT_EQ(m.AddRow("R2"), 1);
    EXPECT_EQ(m.AddCol("C2"), 1);
    m.DataValue(1, 1, 1) = 5.0;
    // The 3.0 must still be found under R1 and C1 after the matrix has grown from 1 x 1 to 2 x 2.
    EXPECT_EQ(m.DataValue(1, 0, 0), 3.0);
    // R2 becomes row 0 and brings its 5.0 along; its entry in column C1 was never set and reads
    // zero.
    EXPECT_TRUE(m.DeleteRow(0));
    EXPECT_EQ(m.GetRowSubsystemCount(), 1);
    EXPECT_EQ(m.DataValue(1, 0, 1), 5.0);
    EXPECT_EQ(m.DataValue(1, 0, 0), 0.0);
}

} // namespace

TEST(BandFunctionTest, SizesAreCountedIn64BitsAndRefusedBeyondAnyModel)
{
    // 46,341 names make a matrix whose point would need more values than an int can count.
    CZoSubsystemTable many;
    // 46,341 squared is 2,147,488,281, just above the largest 32-bit int, 2,147,483,647, while
    // 46,340 squared would still fit.
    for (int i = 0; i < 46341; ++i)
        many.Add(QString::number(i));
    EXPECT_THROW(CZoMatFunc("M", many, many, 1), std::bad_alloc);
    CZoMatFunc small("M", CZoSubsystemTable(), CZoSubsystemTable(), 1);
    // The refused call must leave the function as it was, still without values per point.
    EXPECT_THROW(small.SetTables(many, many), std::bad_alloc);
    EXPECT_EQ(small.GetValuesPerPoint(), 0);

    struct Case {
        // The first case needs 31 million values, below the limit of 2^28 = 268,435,456. The third
        // has a width of 400 million, which fits an int but not the limit. In the last, 2^40 *
        // 2^40 = 2^80 would wrap to 0, so a test of the bare product would let it pass.
        uint64_t points;
        uint64_t width;
        bool fits;
    } cases[] = {
        {31, 1000 * 1000, true},                    // a large real model
        {1, 46341ull * 46341ull, false},            // the width overflows an int
        {31, 20000ull * 20000ull, false},           // beyond 2^28 values
        {uint64_t(1) << 40, uint64_t(1) << 40, false}, // the product would wrap 64 bits
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(CZoFuncElement::CheckSize(c.points, c.width, QStringLiteral("matrix \"M\""), error), c.fits)
            << c.points << " x " << c.width;
        // A message must appear exactly when the size is refused, and it begins with the
        // description passed in.
        EXPECT_EQ(error.isEmpty(), c.fits) << error.toStdString();
        if (!c.fits)
            EXPECT_TRUE(error.startsWith(QStringLiteral("matrix \"M\""))) << error.toStdString();
    }

    // A text naming that many rows and columns is refused before its matrix is made.
    QByteArray text = "[M]\t2\t46341\t46341\t0\n#Rows";
    QByteArray names;
    for (int i = 0; i < 46341; ++i)
        names += '\t' + QByteArray::number(i);
    text += names + "\n#Cols" + names + "\n";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    CZoTextFile in(&device, "m.txt");
    CZoMatFunc read;
    // With one point set, the size to be checked is 1 times 46,341 squared; the header announces 0
    // entries, so no value line could supply a point count.
    read.SetDataCount(1);
    EXPECT_FALSE(read.Import(in));
    EXPECT_TRUE(in.GetError().contains(QStringLiteral("more than a real model has"))) << in.GetError().toStdString();
}

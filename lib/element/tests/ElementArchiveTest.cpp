// Archives of element trees: a round trip keeps everything, and a damaged archive is refused
// cleanly at whatever byte the damage sits.
#include "element/CMElement.h"
#include "element/CZoStringList.h"
#include "element/CZoSubsystemTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// An element with tables as fields and a string list stored as an owned object.
class CTableElement : public CMElement {
    DECLARE_SERIAL(CTableElement)
public:
    CTableElement(const QString& name = QString(), CMElement* parent = nullptr, int typeId = 0)
        : CMElement(name, parent, typeId) {}
    ~CTableElement() override { delete m_notes; }

    CZoSubsystemTable m_table;
    CZoStringList m_lines;
    CZoStringList* m_notes = nullptr; // owned, may be null
    std::vector<double> m_values;

    void Serialize(CArchive& ar) override
    {
        CMElement::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteSchema(1);
            m_table.Serialize(ar);
            m_lines.Serialize(ar);
            ar.WriteObject(m_notes);
            ar.WriteDoubles(m_values);
        } else {
            ar.ReadSchema(1, "CTableElement");
            m_table.Serialize(ar);
            m_lines.Serialize(ar);
            delete m_notes;
            m_notes = nullptr;
            m_notes = ar.ReadObjectAs<CZoStringList>(CClassAllowList{RUNTIME_CLASS(CZoStringList)});
            ar.ReadDoubles(m_values);
        }
    }
};
IMPLEMENT_SERIAL(CTableElement, CMElement)

std::unique_ptr<CMElement> MakeTree()
{
    auto root = std::make_unique<CMElement>(QStringLiteral("Project"), nullptr, 0);
    CZoStdDataList& d = root->GetZoStdDataList();
    d.SetInt(1, -12);
    d.SetUInt(2, 0xFFFFFFF0u);
    d.SetLong(257, -(int64_t(1) << 40));
    d.SetDouble(3, -307.0);
    d.SetString(39, QStringLiteral("Header ü"));

    auto* data = new CTableElement(QStringLiteral("Hybrid data"), root.get(), 48);
    for (const char* n : {"Roof-F", "Floor-F", "Cabin", "Roof-F"})
        data->m_table.Add(QString::fromLatin1(n));
    data->m_lines.Add(QStringLiteral("line 1"));
    data->m_lines.Add(QString());
    data->m_notes = new CZoStringList;
    data->m_notes->Add(QStringLiteral("note"));
    data->m_values = {0.5, -307.0, 1e-9};
    data->GetZoStdDataList().SetString(30, QStringLiteral("/tmp/path"));

    auto* folder = new CMElement(QStringLiteral("QELT Leak CLFs"), data, 70);
    auto* clf = new CMElement(QStringLiteral("Cabin -> Roof"), folder, 86);
    clf->GetZoStdDataList().SetDouble(7, 0.25);
    new CTableElement(QStringLiteral("Empty tables"), clf, 36); // null notes, empty tables
    new CMElement(QString(), root.get(), 2);
    return root;
}

/// Compares two trees field by field; reports the first difference.
void ExpectSameTree(const CMElement& a, const CMElement& b, const QString& path = QString())
{
    const std::string where = (path + QLatin1Char('/') + a.GetName()).toStdString();
    ASSERT_STREQ(a.GetRuntimeClass()->m_lpszClassName, b.GetRuntimeClass()->m_lpszClassName) << where;
    EXPECT_EQ(a.GetName(), b.GetName()) << where;
    EXPECT_EQ(a.GetID(), b.GetID()) << where;
    EXPECT_TRUE(a.GetZoStdDataList() == b.GetZoStdDataList()) << where;
    if (const auto* ta = DynamicDowncast<CTableElement>(&a)) {
        const auto* tb = DynamicDowncast<CTableElement>(&b);
        EXPECT_TRUE(ta->m_table == tb->m_table) << where;
        EXPECT_TRUE(ta->m_lines == tb->m_lines) << where;
        ASSERT_EQ(ta->m_notes == nullptr, tb->m_notes == nullptr) << where;
        if (ta->m_notes) {
            EXPECT_TRUE(*ta->m_notes == *tb->m_notes) << where;
        }
        EXPECT_EQ(ta->m_values, tb->m_values) << where;
        // The lookup index is rebuilt on reading.
        for (int i = 0; i < tb->m_table.GetCount(); ++i)
            EXPECT_EQ(tb->m_table.GetIndex(tb->m_table[i]), ta->m_table.GetIndex(ta->m_table[i])) << where;
    }
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount()) << where;
    for (int i = 0; i < a.GetChildCount(); ++i) {
        EXPECT_EQ(b.GetChild(i)->GetParent(), &b) << where;
        ExpectSameTree(*a.GetChild(i), *b.GetChild(i), path + QLatin1Char('/') + a.GetName());
    }
}

const QString kKind = QStringLiteral("Test.Elements");

QByteArray Store(const CMElement& root)
{
    QByteArray buf;
    CArchive ar(CArchive::store, &buf);
    ar.WriteHeader(kKind);
    ar.WriteObject(&root);
    return buf;
}

/// Reads an archive as a document would: a tree, or a CArchiveException.
std::unique_ptr<CMElement> Load(QByteArray buf)
{
    CArchive ar(CArchive::load, &buf);
    ar.ReadHeader(kKind);
    std::unique_ptr<CMElement> root(ar.ReadObjectAs<CMElement>(CClassAllowList{RUNTIME_CLASS(CMElement)}));
    if (!root)
        ar.Fail(QStringLiteral("no element"));
    if (ar.Remaining() != 0)
        ar.Fail(QStringLiteral("data after the end"));
    return root;
}

TEST(ElementArchive, RoundTripGivesAnEqualTree)
{
    const auto tree = MakeTree();
    const QByteArray bytes = Store(*tree);
    const auto read = Load(bytes);
    ASSERT_TRUE(read);
    ExpectSameTree(*tree, *read);
    // Storing the read tree gives the same bytes: nothing was lost or reordered.
    EXPECT_EQ(Store(*read), bytes);

    // Reading into an element that already holds children replaces them.
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    tree->GetChild(0)->Serialize(out);
    CTableElement target(QStringLiteral("old"));
    new CMElement(QStringLiteral("stale"), &target);
    CArchive in(CArchive::load, &buf);
    target.Serialize(in);
    ExpectSameTree(*tree->GetChild(0), target);
}

TEST(ElementArchive, ChildOfADisallowedClassIsRefused)
{
    // A string list where a child element must stand.
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out.WriteHeader(kKind);
    out << uint8_t(1) << QStringLiteral("CMElement") << uint16_t(1) << QStringLiteral("root") << int32_t(0);
    CZoStdDataList().Serialize(out);
    out.WriteCount(1);
    CZoStringList list;
    out.WriteObject(&list);
    EXPECT_THROW(Load(buf), CArchiveException);
}

/// Every read of a damaged archive must end in a tree or a CArchiveException; anything else
/// (a crash, another exception, a leak under LeakSanitizer, a huge allocation) fails.
int ExpectCleanOutcome(const QByteArray& bytes, const char* what, qsizetype pos)
{
    try {
        auto root = Load(bytes);
        return root ? 1 : 0;
    } catch (const CArchiveException&) {
        return 0;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << " at " << pos << ": " << e.what();
    }
    return 0;
}

TEST(ElementArchive, DamagedArchivesFailCleanly)
{
    const auto tree = MakeTree();
    const QByteArray good = Store(*tree);
    ASSERT_GT(good.size(), 200);

    // Cut at every length: a shorter file is never a complete document.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_EQ(ExpectCleanOutcome(good.left(n), "truncated", n), 0) << "truncated at " << n;

    // Damage every byte in several ways. Much damage still reads (a changed character of a
    // name, a changed value); damage to the magic never does.
    int refused = 0;
    for (qsizetype pos = 0; pos < good.size(); ++pos) {
        for (int mode = 0; mode < 4; ++mode) {
            QByteArray bad = good;
            const uint8_t old = uint8_t(bad[pos]);
            const uint8_t now = mode == 0 ? uint8_t(old ^ 0xFF)
                              : mode == 1 ? uint8_t(0xFF)
                              : mode == 2 ? uint8_t(old + 1)
                                          : uint8_t(0x00);
            if (now == old)
                continue;
            bad[pos] = char(now);
            const int ok = ExpectCleanOutcome(bad, "damaged", pos);
            refused += 1 - ok;
            if (pos < 8) {
                EXPECT_EQ(ok, 0) << "damaged magic accepted at " << pos;
            }
        }
    }
    EXPECT_GT(refused, good.size()); // most structural bytes are checked

    // Bytes inserted in the middle of the data shift everything after them.
    for (qsizetype pos = 0; pos < good.size(); pos += 7) {
        QByteArray bad = good;
        bad.insert(pos, "\xFF\x01", 2);
        ExpectCleanOutcome(bad, "inserted", pos);
    }
}

} // namespace

/*
 * Writes values, strings, arrays and object graphs through a storing CArchive and reads them back
 * through a loading one, over the same byte buffer, file or device. Damaged, foreign or hand-built
 * data must end in CArchiveException, and refused reads of nodes must free whatever they had
 * built, which the instance count in CTestNode makes visible. Plain values carry no names or types
 * in the data, so a test must read in exactly the order it wrote. For objects, the allow list
 * passed to the read decides which classes it accepts.
 */
#include "archive/CArchive.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A small serialisable family: CTestNode may hold an owned child and a shared reference.
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    static inline uint16_t s_writeSchema = 1; // lets a test write a "newer" file
    // Constructions minus destructions, with CTestLeaf counted through its base. Tests take a
    // snapshot before a read and compare afterwards, because their own nodes are still alive and
    // the count is then not zero.
    static inline int s_live = 0;
    CTestNode() { ++s_live; }
    ~CTestNode() override
    {
        // Deletes the whole chain below, since the child's destructor does the same. m_shared must
        // stay untouched: it may point at this very child, which would then be deleted twice.
        delete m_child;
        --s_live;
    }
    int32_t m_value = 0;
    CTestNode* m_child = nullptr;  // owned
    CObject* m_shared = nullptr;   // not owned: a reference to an object written earlier

    // Stores schema, value, child and reference, and loads them in that order; the hand-built
    // streams further down depend on it. The child precedes the reference so that a reference to
    // the child names an object already read.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteSchema(s_writeSchema);
            ar << m_value;
            ar.WriteObject(m_child);
            ar.WriteObject(m_shared);
        } else {
            // 1 is the newest schema this reader takes; the class name goes into the message for a
            // newer one.
            ar.ReadSchema(1, "CTestNode");
            ar >> m_value;
            // Goes into the member at once, so that if reading the reference throws, this node
            // already owns the child and frees it when destroyed.
            m_child = ar.ReadObjectAs<CTestNode>(CClassAllowList{RUNTIME_CLASS(CTestNode)});
            m_shared = ar.ReadObjectRef(CClassAllowList{RUNTIME_CLASS(CObject)});
        }
    }
};
IMPLEMENT_SERIAL(CTestNode, CObject)

class CTestLeaf : public CTestNode {
    // Adds no data and inherits Serialize, so its record has the layout of a CTestNode under
    // another class name. It shows that a list naming a base admits what derives from it.
    DECLARE_SERIAL(CTestLeaf)
};
IMPLEMENT_SERIAL(CTestLeaf, CTestNode)

class COtherObject : public CObject {
    // Shares only CObject with CTestNode, so a list naming just CTestNode must refuse it.
    DECLARE_SERIAL(COtherObject)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteSchema(1);
        else
            ar.ReadSchema(1, "COtherObject");
    }
};
IMPLEMENT_SERIAL(COtherObject, CObject)

const CClassAllowList kNodes{RUNTIME_CLASS(CTestNode)};

// Returns what a second archive reads from the bytes of the first. The check on what remains fails
// a reader that takes fewer bytes than were written, even when the value itself comes out right.
template <class T>
T RoundTrip(T v)
{
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out << v;
    CArchive in(CArchive::load, &buf);
    T r{};
    in >> r;
    EXPECT_EQ(in.Remaining(), 0u);
    return r;
}

TEST(Archive, PrimitivesRoundTripAtTheirLimits)
{
    EXPECT_EQ(RoundTrip(true), true);
    EXPECT_EQ(RoundTrip(false), false);
    EXPECT_EQ(RoundTrip(std::numeric_limits<int8_t>::min()), std::numeric_limits<int8_t>::min());
    EXPECT_EQ(RoundTrip(std::numeric_limits<uint8_t>::max()), std::numeric_limits<uint8_t>::max());
    EXPECT_EQ(RoundTrip(std::numeric_limits<int16_t>::min()), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(RoundTrip(std::numeric_limits<uint16_t>::max()), std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(RoundTrip(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundTrip(std::numeric_limits<uint32_t>::max()), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(RoundTrip(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(RoundTrip(std::numeric_limits<uint64_t>::max()), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(RoundTrip(-0.1f), -0.1f);
    EXPECT_EQ(RoundTrip(-307.0), -307.0);
    // The smallest subnormal turns to zero if it passes through a float, so only an exact copy of
    // all eight bytes succeeds.
    EXPECT_EQ(RoundTrip(std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::denorm_min());
    // -0.0 compares equal to 0.0, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(RoundTrip(-0.0)));

    // Fixed little-endian layout: the same bytes on every machine.
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out << int32_t(0x01020304) << uint16_t(0xA0B0);
    // The low byte goes first, 0x01020304 as 04 03 02 01 and 0xA0B0 as B0 A0, with no padding
    // between the two values.
    EXPECT_EQ(buf, QByteArray("\x04\x03\x02\x01\xB0\xA0", 6));
}

TEST(Archive, StringsAndArraysRoundTrip)
{
    // 254 is the largest length that fits the single count byte; 255 needs the long form. The last
    // text takes three UTF-8 bytes a character, 210000 bytes in all.
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("Kabine ü 日本語 \u00e9"),
                             QString(254, QLatin1Char('x')), QString(255, QLatin1Char('y')), // count escape
                             QString(70000, QChar(0x3042))};
    for (const QString& s : texts)
        EXPECT_EQ(RoundTrip(s), s) << s.size();

    const std::vector<double> doubles{0.0, -307.0, 1e300, -1e-300};
    const std::vector<int32_t> ints{0, -1, std::numeric_limits<int32_t>::max()};
    const std::vector<QString> strings{QStringLiteral("Roof"), QString(), QStringLiteral("Floor-F")};
    std::vector<double> bigDoubles(1000);
    for (size_t i = 0; i < bigDoubles.size(); ++i)
        bigDoubles[i] = double(i) * 0.5;
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out.WriteDoubles(doubles);
    out.WriteInts(ints);
    out.WriteStrings(strings);
    out.WriteDoubles({});
    out.WriteDoubles(bigDoubles);
    CArchive in(CArchive::load, &buf);
    // This vector starts with an element so that reading the stored empty array has to clear it;
    // an empty target would hide a reader that leaves old contents behind.
    std::vector<double> d, empty{1.0}, big;
    std::vector<int32_t> n;
    std::vector<QString> s;
    in.ReadDoubles(d);
    in.ReadInts(n);
    in.ReadStrings(s);
    in.ReadDoubles(empty);
    in.ReadDoubles(big);
    EXPECT_EQ(d, doubles);
    EXPECT_EQ(n, ints);
    EXPECT_EQ(s, strings);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(big, bigDoubles);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, TextsAreStoredAsTheirUtf8Bytes)
{
    // Short ASCII texts take a path of their own: every kind must give the bytes of its UTF-8
    // form after its length (one byte below 255, else 255 and eight bytes).
    const QString texts[] = {QString(),
                             QStringLiteral("CZoVecFunc"),
                             QString(254, QLatin1Char('x')),
                             QString(255, QLatin1Char('x')),
                             QString(256, QLatin1Char('y')),
                             QString(257, QLatin1Char('z')),
                             QString(255, QLatin1Char('a')) + QStringLiteral("\u00fc"),
                             QStringLiteral("Kabine \u00fc \u65e5\u672c"),
                             QString(300, QChar(0x00e9))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        QByteArray buf;
        CArchive out(CArchive::store, &buf);
        out << text;
        // The stored length counts UTF-8 bytes, not characters: 300 times U+00E9 is 600 bytes, so
        // its record starts FF 58 02 and six zero bytes.
        const QByteArray utf8 = text.toUtf8();
        QByteArray expected;
        // 255 itself marks the long form, so one byte serves only lengths up to 254. A text of 255
        // bytes starts with FF, then FF and seven zero bytes as the 64-bit length, low byte first.
        if (utf8.size() < 255) {
            expected.append(char(utf8.size()));
        } else {
            expected.append(char(0xFF));
            for (int b = 0; b < 8; ++b)
                expected.append(char((uint64_t(utf8.size()) >> (8 * b)) & 0xFF));
        }
        expected.append(utf8);
        EXPECT_EQ(buf, expected);
        CArchive in(CArchive::load, &buf);
        QString read;
        in >> read;
        EXPECT_EQ(read, text);
    }
}

TEST(Archive, MalformedPrimitivesAndCountsAreRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        void (*read)(CArchive&);
    };
    // The huge count is 0x7FFFFFFFFFFFFFFF, which times eight bytes overflows 64 bits, so a plain
    // product cannot be compared with the data's size. The string count is 4294967296 with nothing
    // behind it, and must be refused before room is made for that many. Literals are split after
    // \x05 and \x03 because a hex escape would swallow the digits and letters a to f that follow
    // it.
    const Case cases[] = {
        {"truth value 2", QByteArray("\x02", 1), [](CArchive& a) { bool b; a >> b; }},
        {"short int", QByteArray("\x01\x02", 2), [](CArchive& a) { int32_t v; a >> v; }},
        {"string longer than the data", QByteArray("\x05" "abc", 4), [](CArchive& a) { QString s; a >> s; }},
        {"huge 64-bit count", QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9), [](CArchive& a) { std::vector<double> v; a.ReadDoubles(v); }},
        {"count beyond the data", QByteArray("\x03" "12345678" "12345678", 17), [](CArchive& a) { std::vector<double> v; a.ReadDoubles(v); }},
        {"string count beyond the data", QByteArray("\xFF\x00\x00\x00\x00\x01\x00\x00\x00", 9), [](CArchive& a) { std::vector<QString> v; a.ReadStrings(v); }},
        {"empty", QByteArray(), [](CArchive& a) { uint8_t v; a >> v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are const while the archive takes a pointer to a changeable buffer, so each
        // case reads from a copy.
        QByteArray buf = c.bytes;
        CArchive in(CArchive::load, &buf);
        EXPECT_THROW(c.read(in), CArchiveException);
    }
}

TEST(Archive, NumbersThatAreNotFiniteAreNeitherStoredNorRead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Stored: refused, single or in an array.
    for (double bad : {nan, inf, -inf}) {
        QByteArray buf;
        CArchive out(CArchive::store, &buf);
        EXPECT_THROW(out << bad, CArchiveException) << bad;
        EXPECT_THROW(out << float(bad), CArchiveException) << bad;
        // One bad element is enough to refuse the array, even behind a good one.
        EXPECT_THROW(out.WriteDoubles({1.0, bad}), CArchiveException) << bad;
    }
    // Read: a file holding one is damaged.
    for (double bad : {nan, inf, -inf}) {
        // The archive will not write such a value, so its bytes are taken straight from memory; on
        // a little-endian machine that is the archive's own layout.
        QByteArray single(reinterpret_cast<const char*>(&bad), sizeof bad);
        CArchive one(CArchive::load, &single);
        double v = 7.0;
        EXPECT_THROW(one >> v, CArchiveException);
        // A refused read must not touch its target, so the earlier 7.0 has to survive.
        EXPECT_EQ(v, 7.0);
        QByteArray array;
        CArchive out(CArchive::store, &array);
        out.WriteDoubles({1.0, 2.0});
        // Overwrites the last eight bytes, which hold the 2.0. The count of two stays correct, so
        // the bad element is the only reason left to refuse the array.
        array.replace(array.size() - int(sizeof bad), int(sizeof bad), single);
        CArchive in(CArchive::load, &array);
        std::vector<double> values{3.0};
        EXPECT_THROW(in.ReadDoubles(values), CArchiveException);
        EXPECT_EQ(values, std::vector<double>{3.0}) << "the vector is left as it was";
    }
    // A copy in memory carries whatever the object holds.
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    // The check is on by default, as the cases above show, so the writer and the reader both have
    // to switch it off.
    out.SetFiniteOnly(false);
    out << nan;
    CArchive in(CArchive::load, &buf);
    in.SetFiniteOnly(false);
    double v = 0.0;
    in >> v;
    // NaN is not equal to itself, so EXPECT_EQ could not succeed here.
    EXPECT_TRUE(std::isnan(v));
}

TEST(Archive, HeaderChecksMagicVersionAndKind)
{
    QByteArray good;
    {
        CArchive out(CArchive::store, &good);
        out.WriteHeader(QStringLiteral("Revo.Document"));
    }
    {
        QByteArray buf = good;
        CArchive in(CArchive::load, &buf);
        EXPECT_NO_THROW(in.ReadHeader(QStringLiteral("Revo.Document")));
    }
    // Takes the buffer by value so that the good header stays intact for the next variant. Looking
    // for a fragment of the message makes sure the header was refused for the expected cause and
    // not for another.
    auto expectRefused = [](QByteArray buf, const QString& kind, const char* fragment) {
        CArchive in(CArchive::load, &buf);
        try {
            in.ReadHeader(kind);
            ADD_FAILURE() << "accepted: " << fragment;
        } catch (const CArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    };
    // The header itself is intact; the message has to name the kind that was asked for.
    expectRefused(good, QStringLiteral("Harlo.Document"), "Harlo.Document");
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    expectRefused(badMagic, QStringLiteral("Revo.Document"), "not a document");
    QByteArray newer = good;
    // The version sits at offset 8. With one more than kFormatVersion there, the reader must
    // report a newer file rather than a foreign one.
    newer[8] = char(CArchive::kFormatVersion + 1);
    expectRefused(newer, QStringLiteral("Revo.Document"), "newer version");
    expectRefused(good.left(5), QStringLiteral("Revo.Document"), "too short");
}

TEST(Archive, ObjectsOfClassesOutsideTheAllowListAreRefused)
{
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    COtherObject other;
    CTestLeaf leaf;
    leaf.m_value = 7;
    // Both objects are locals, so writing must not take ownership of them.
    out.WriteObject(&other);
    out.WriteObject(&leaf);
    out.WriteObject(nullptr);

    const int live = CTestNode::s_live;
    CArchive in(CArchive::load, &buf);
    // The first record is the COtherObject, which is not derived from CTestNode.
    EXPECT_THROW(in.ReadObject(kNodes), CArchiveException);
    // Start again: a derived class passes its base's list, and null stays null.
    CArchive again(CArchive::load, &buf);
    // Objects can only be read in sequence, so the first is read with a list that admits it, to
    // reach the leaf behind it. The caller owns the result and deletes it.
    delete again.ReadObject(CClassAllowList{RUNTIME_CLASS(COtherObject)});
    std::unique_ptr<CTestNode> node(again.ReadObjectAs<CTestNode>(kNodes));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->IsKindOf(RUNTIME_CLASS(CTestLeaf)));
    EXPECT_EQ(node->m_value, 7);
    EXPECT_EQ(again.ReadObject(kNodes), nullptr);
    node.reset();
    EXPECT_EQ(CTestNode::s_live, live);

    // ReadObjectAs with a list wider than its type refuses the object without leaking it.
    QByteArray buf2;
    // Objects are known per archive: a new one writes the same object in full again instead of as
    // a reference.
    CArchive out2(CArchive::store, &buf2);
    out2.WriteObject(&other);
    CArchive in2(CArchive::load, &buf2);
    EXPECT_THROW(in2.ReadObjectAs<CTestNode>(CClassAllowList{RUNTIME_CLASS(CObject)}), CArchiveException);
}

TEST(Archive, UnknownClassAndUnknownTagAreRefused)
{
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    // Tag 1 announces a whole object, and its class name follows. The name has to match a
    // registered class before anything can be created.
    out << uint8_t(1) << QStringLiteral("CNoSuchClass");
    CArchive in(CArchive::load, &buf);
    EXPECT_THROW(in.ReadObject(CClassAllowList{RUNTIME_CLASS(CObject)}), CArchiveException);

    // The tags used in these tests are 0 for null, 1 for an object and 2 for a reference; 7 is
    // none of them.
    QByteArray tag("\x07", 1);
    CArchive in2(CArchive::load, &tag);
    EXPECT_THROW(in2.ReadObject(CClassAllowList{RUNTIME_CLASS(CObject)}), CArchiveException);

    CObject plain; // no serial form
    QByteArray buf3;
    CArchive out3(CArchive::store, &buf3);
    EXPECT_THROW(out3.WriteObject(&plain), CArchiveException);
}

TEST(Archive, ReferencesOnlyWhereAPlaceAcceptsThem)
{
    // root -> child, and root's shared pointer refers to the child written before.
    auto root = std::make_unique<CTestNode>();
    root->m_child = new CTestNode;
    root->m_child->m_value = 5;
    root->m_shared = root->m_child;
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    out.WriteObject(root.get());

    // root and its child are alive at this point and are part of the count.
    const int live = CTestNode::s_live;
    CArchive in(CArchive::load, &buf);
    std::unique_ptr<CTestNode> read(in.ReadObjectAs<CTestNode>(kNodes));
    ASSERT_TRUE(read && read->m_child);
    // Compares addresses: the reference must lead to the loaded child itself, not to a second
    // copy.
    EXPECT_EQ(read->m_shared, read->m_child);
    EXPECT_EQ(read->m_child->m_value, 5);
    read.reset();
    EXPECT_EQ(CTestNode::s_live, live);

    // The same object written twice: the second is a reference, which an owning read refuses
    // (else it would get two owners).
    QByteArray twice;
    CArchive out2(CArchive::store, &twice);
    out2.WriteObject(root.get());
    out2.WriteObject(root.get());
    CArchive in2(CArchive::load, &twice);
    std::unique_ptr<CObject> first(in2.ReadObject(kNodes));
    // Marks where the second record starts. The archive that throws is not used again; in3 repeats
    // the first read and must arrive at the same place before it takes the record as a reference.
    const size_t at = in2.Position();
    EXPECT_THROW(in2.ReadObject(kNodes), CArchiveException);
    CArchive in3(CArchive::load, &twice);
    std::unique_ptr<CObject> first3(in3.ReadObject(kNodes));
    EXPECT_EQ(in3.Position(), at);
    // The returned pointer is not owned, so first3 remains the only owner.
    EXPECT_EQ(in3.ReadObjectRef(kNodes), first3.get());
    // A reference whose class the place does not allow is refused too.
    CArchive in4(CArchive::load, &twice);
    std::unique_ptr<CObject> first4(in4.ReadObject(kNodes));
    EXPECT_THROW(in4.ReadObjectRef(CClassAllowList{RUNTIME_CLASS(COtherObject)}), CArchiveException);

    // A reference to an object not read yet is refused.
    const int before = CTestNode::s_live;
    QByteArray self;
    CArchive out5(CArchive::store, &self);
    // Follows the order Serialize reads: object tag, class name, schema 1, value 0, null child,
    // then a reference to number 1. At that moment the only node in the stream is still being
    // read.
    out5 << uint8_t(1) << QStringLiteral("CTestNode") << uint16_t(1) << int32_t(0) << uint8_t(0)
         << uint8_t(2) << uint32_t(1);
    CArchive in5(CArchive::load, &self);
    EXPECT_THROW(in5.ReadObject(kNodes), CArchiveException);
    EXPECT_EQ(CTestNode::s_live, before) << "nothing half-read survives";
}

TEST(Archive, ReferencesKeepTheirObjectsAmongThousands)
{
    // Thousands of nodes, each referring to one written before it (nulls between them take no
    // number): every reference must come back as the object it named.
    constexpr int kCount = 5000;
    std::vector<std::unique_ptr<CTestNode>> nodes;
    for (int i = 0; i < kCount; ++i) {
        nodes.push_back(std::make_unique<CTestNode>());
        nodes.back()->m_value = i;
        if (i > 0)
            nodes.back()->m_shared = nodes[size_t((i * 7919) % i)].get();
    }
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    for (const auto& node : nodes) {
        out.WriteObject(node.get());
        out.WriteObject(nullptr);
    }
    // Written again, all of them are references, in any order.
    for (int i = kCount - 1; i >= 0; i -= 3)
        out.WriteObject(nodes[size_t(i)].get());

    CArchive in(CArchive::load, &buf);
    // References read later point to these nodes without owning them, so the vector has to keep
    // every node alive until the last comparison.
    std::vector<std::unique_ptr<CTestNode>> read;
    for (int i = 0; i < kCount; ++i) {
        read.emplace_back(in.ReadObjectAs<CTestNode>(kNodes));
        ASSERT_TRUE(read.back());
        // The null written after each node has to be consumed here, or the next object read would
        // get it instead.
        EXPECT_EQ(in.ReadObjectRef(kNodes), nullptr);
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(read[size_t(i)]->m_value, i);
        EXPECT_EQ(read[size_t(i)]->m_shared, i > 0 ? read[size_t((i * 7919) % i)].get() : nullptr) << "node " << i;
    }
    // Has to step exactly like the writing loop: 4999, 4996 and so on down to 1, which is 1667
    // references, after which no byte may remain.
    for (int i = kCount - 1; i >= 0; i -= 3)
        EXPECT_EQ(in.ReadObjectRef(kNodes), read[size_t(i)].get()) << "node " << i;
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, NewerSchemaIsRefused)
{
    CTestNode node;
    QByteArray buf;
    // Serialize takes the number from this static while writing, so it can go back to 1 straight
    // after WriteObject. Left at 2, it would make later tests write nodes they cannot read.
    CTestNode::s_writeSchema = 2;
    CArchive out(CArchive::store, &buf);
    out.WriteObject(&node);
    CTestNode::s_writeSchema = 1;
    CArchive in(CArchive::load, &buf);
    try {
        // Frees the object in case it is accepted after all, before the failure is recorded.
        delete in.ReadObject(kNodes);
        ADD_FAILURE() << "a newer schema was read";
    } catch (const CArchiveException& e) {
        EXPECT_NE(std::string(e.what()).find("CTestNode has schema 2"), std::string::npos) << e.what();
    }
}

TEST(Archive, DeepNestingIsRefusedWithoutOverflow)
{
    // Hand-built: each node holds the next as its owned child.
    QByteArray buf;
    CArchive out(CArchive::store, &buf);
    // Goes five levels past the limit. Each level of the data costs a nested ReadObject and
    // Serialize call, so without a limit the data would decide how much stack is used.
    const int depth = CArchive::kMaxDepth + 5;
    // Each turn stops after the value, where the child's tag belongs, so the bytes of the next
    // turn are read as that child.
    for (int i = 0; i < depth; ++i)
        out << uint8_t(1) << QStringLiteral("CTestNode") << uint16_t(1) << int32_t(i);
    const int live = CTestNode::s_live;
    CArchive in(CArchive::load, &buf);
    EXPECT_THROW(in.ReadObject(kNodes), CArchiveException);
    // Every ancestor is only half read when the limit strikes, and all of them have to be freed on
    // the way out.
    EXPECT_EQ(CTestNode::s_live, live);
}

TEST(Archive, FilesSaveAndLoadThroughTheHelpers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("model.doc"));
    CTestNode node;
    node.m_value = 42;
    // An empty string means success; a failure returns its text.
    ASSERT_EQ(SaveArchiveFile(path, QStringLiteral("Test.Document"), node), QString());

    QString error;
    std::unique_ptr<CObject> read(LoadArchiveFile(path, QStringLiteral("Test.Document"), kNodes, &error));
    ASSERT_TRUE(read) << error.toStdString();
    // The list admits only CTestNode and classes derived from it, so the static cast is valid.
    EXPECT_EQ(static_cast<CTestNode*>(read.get())->m_value, 42);

    // Errors name the file; nothing is returned.
    EXPECT_EQ(LoadArchiveFile(path, QStringLiteral("Other.Document"), kNodes, &error), nullptr);
    EXPECT_TRUE(error.contains(path));
    {
        // The block closes the file, so the extra byte is written out before the next load reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    EXPECT_EQ(LoadArchiveFile(path, QStringLiteral("Test.Document"), kNodes, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("after the end")));
    EXPECT_EQ(LoadArchiveFile(dir.filePath(QStringLiteral("none")), QStringLiteral("Test.Document"), kNodes, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SaveArchiveFile(dir.filePath(QStringLiteral("no/such/folder/x.doc")), QStringLiteral("Test.Document"), node).isEmpty());
}

/// A device whose bytes end before the size it gives, as a file shortened while it is read.
class CShortenedDevice : public QBuffer {
public:
    // QBuffer ignores setData once it is open, so the bytes are set here, before a caller opens
    // the device.
    CShortenedDevice(const QByteArray& data, qint64 claimed) : m_claimed(claimed) { setData(data); }
    // Only the reported size changes; reads still end with the real bytes.
    qint64 size() const override { return m_claimed; }

private:
    qint64 m_claimed;
};

// A device archive reads through a window of about a chunk: values, strings and arrays that lie
// across the window's edges, and blocks larger than it, read as from a whole buffer; a device
// that ends early is refused wherever it ends.
TEST(Archive, ADeviceReadsLikeItsBytesWhateverTheWindowsEdges)
{
    QByteArray bytes("junk!"); // the archive starts at the device's position
    const qsizetype prefix = bytes.size();
    {
        QByteArray body;
        CArchive out(CArchive::store, &body);
        out.WriteHeader(QStringLiteral("Test.Document"));
        std::vector<double> big(300000); // 2.4 MB: larger than a window
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = double(i) * 0.5;
        // The records grow from 11 to 15 bytes, a four-byte number, a length byte and 6 to 10
        // characters, so window edges fall at changing places inside them. The large block then
        // follows directly on small values.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 40000; ++i)
                out << int32_t(i) << QStringLiteral("name %1").arg(i);
            out.WriteDoubles(big);
        }
        bytes += body;
    }
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves only this lambda,
    // so the count of finished rounds tells the caller whether it got through.
    auto readAll = [&](const QByteArray& data, int* rounds) {
        // Shortened data still claims the full size, so the shortage shows only when a read runs
        // dry; longer data claims its own size.
        CShortenedDevice device(data, std::max(data.size(), bytes.size()));
        device.open(QIODevice::ReadOnly);
        device.seek(prefix);
        CArchive in(&device);
        in.ReadHeader(QStringLiteral("Test.Document"));
        *rounds = 0;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 40000; ++i) {
                int32_t v = -1;
                QString name;
                in >> v >> name;
                ASSERT_EQ(v, i);
                ASSERT_EQ(name, QStringLiteral("name %1").arg(i));
            }
            std::vector<double> big;
            in.ReadDoubles(big);
            ASSERT_EQ(big.size(), 300000u);
            for (size_t i = 0; i < big.size(); i += 997)
                ASSERT_EQ(big[i], double(i) * 0.5);
            // Steps of 997 end at index 299100, so the last element is checked separately.
            ASSERT_EQ(big.back(), double(big.size() - 1) * 0.5);
            ++*rounds;
        }
        // Gives 0 for the complete bytes and 1 when one extra byte follows them.
        EXPECT_EQ(in.Remaining(), size_t(device.size() - bytes.size()));
    };
    int rounds = 0;
    readAll(bytes, &rounds);
    EXPECT_EQ(rounds, 3);
    readAll(bytes + "x", &rounds); // trailing data shows as what remains
    EXPECT_EQ(rounds, 3);

    // Shortened in the header, in the first window, inside a large block and by one byte.
    const qsizetype firstBlock = bytes.indexOf(QByteArray("name 39999")) + 100;
    for (const qsizetype cut : {qsizetype(prefix + 6), qsizetype(prefix + 100000), firstBlock, bytes.size() - 1}) {
        try {
            readAll(bytes.left(cut), &rounds);
            ADD_FAILURE() << "a device cut at " << cut << " was read";
        } catch (const CArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find("unexpected end of data"), std::string::npos) << e.what();
        }
    }
}

} // namespace

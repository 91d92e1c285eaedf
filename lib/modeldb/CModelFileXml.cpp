// The ".xml" form of the model file: the records of the text form as elements, grouped by set:
//   <SeaModel format="1"> <Bands/> <Materials/> <CrossSections/> <Functions/> <Treatments/>
//   <Subsystems/> <Junctions/> <Leaks/> <Geometry/> </SeaModel>
// Layers and parts stand inside their owner; a junction lists its subsystems as
// <Subsystem name=""/> children; number lists are space-separated.

#include "modeldb/CModelFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>

namespace {

using Record = CModelFile::Record;
using Field = CModelFile::Field;

// Ties a record keyword to its element name and to the set element it stands in. Reader and writer
// share the table, which keeps the two directions in step.
struct TagInfo {
    const char* keyword;
    const char* tag;
    const char* container; ///< null for records nested in an owner
};

// A record kind needs its row here to pass through XML. One with a null container also needs its
// tag in NestedTag, or the reader rejects it and the writer finds no owner for it.
const TagInfo kTags[] = {
    {"FLUID", "Fluid", "Materials"},
    {"SOLID", "IsotropicSolid", "Materials"},
    {"FOAM", "Foam", "Materials"},
    {"FIBER", "Fiber", "Materials"},
    {"MATERIAL", "Material", "Materials"},
    {"UNIFORM", "UniformPlate", "CrossSections"},
    {"COMPOSITE", "CompositePlate", "CrossSections"},
    {"LAYER", "Layer", nullptr},
    {"SPECTRUM", "Spectrum", "Functions"},
    {"FUNCTION", "Function", "Functions"},
    {"LAYERED", "Layered", "Treatments"},
    {"USERDEFINED", "UserDefined", "Treatments"},
    {"MULTIPLE", "Multiple", "Treatments"},
    {"TRIMLAYER", "TrimLayer", nullptr},
    {"PART", "Part", nullptr},
    {"SHELL", "Shell", "Subsystems"},
    {"CAVITY", "Cavity", "Subsystems"},
    {"FACE", "Face", "Subsystems"},
    {"LINEJUNCTION", "LineJunction", "Junctions"},
    {"POINTJUNCTION", "PointJunction", "Junctions"},
    {"AREAJUNCTION", "AreaJunction", "Junctions"},
    {"UDJUNCTION", "UserDefinedJunction", "Junctions"},
    {"LEAK", "Leak", "Leaks"},
    {"VERTEX", "Vertex", "Geometry"},
    {"FACET", "Facet", "Geometry"},
};
// The set elements Read accepts below the root, besides Bands. A container named in kTags must be
// listed here too, or a file that WriteXml produced could not be read again.
const char* const kContainers[] = {"Materials", "CrossSections", "Functions", "Treatments", "Subsystems",
                                   "Junctions", "Leaks", "Geometry"};

/// Records named by a number: the attribute is "number", not "name".
bool IsNumbered(const char* keyword)
{
    return std::strcmp(keyword, "FACE") == 0 || std::strcmp(keyword, "VERTEX") == 0 || std::strcmp(keyword, "FACET") == 0;
}

// Gives null for keywords without a row, such as BANDS, TREATMENTS and END, which WriteXml handles
// before it asks.
const TagInfo* ByKeyword(const QString& kw)
{
    for (const TagInfo& t : kTags)
        if (kw == QLatin1String(t.keyword))
            return &t;
    return nullptr;
}

const TagInfo* ByTag(const char* tag)
{
    for (const TagInfo& t : kTags)
        if (std::strcmp(tag, t.tag) == 0)
            return &t;
    return nullptr;
}

/// The records nested in an owner element, by the owner's keyword.
const char* NestedTag(const QString& ownerKeyword)
{
    // An owner kind takes one kind of nested element. Read checks children against this tag, and
    // WriteXml files the owner under it.
    if (ownerKeyword == QLatin1String("COMPOSITE"))
        return "Layer";
    if (ownerKeyword == QLatin1String("LAYERED"))
        return "TrimLayer";
    if (ownerKeyword == QLatin1String("MULTIPLE"))
        return "Part";
    return nullptr;
}

// An XML attribute does not show whether its value is a list, as the brackets do in the text form,
// so the attribute name decides. center="0 1 2" becomes three items, while an attribute not named
// here stays one text.
bool IsNumberList(const char* key)
{
    static const char* const keys[] = {"center", "normal", "settings", "freqs", "values", "at", "vertices"};
    return std::any_of(std::begin(keys), std::end(keys), [key](const char* k) { return std::strcmp(k, key) == 0; });
}

// The result is a temporary, so its constData() holds only until the end of the calling statement.
// That is enough for pugixml, which copies names and values when they are set.
QByteArray Utf8(const QString& s)
{
    return s.toUtf8();
}

// Turns the parsed document into the flat record sequence that the text form also yields. pugixml
// nodes know just their byte offset, so the reader keeps a table of line starts to give records
// and errors a line number.
class XmlReader {
public:
    XmlReader(const QByteArray& data, const QString& path)
        : m_path(path)
    {
        m_lineStarts.push_back(0);
        for (qsizetype i = 0; i < data.size(); ++i)
            if (data[i] == '\n')
                m_lineStarts.push_back(i + 1);
    }

    int LineOf(ptrdiff_t offset) const
    {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), qsizetype(offset));
        return int(it - m_lineStarts.begin());
    }

    [[noreturn]] void Fail(const pugi::xml_node& node, const QString& what) const
    {
        throw CModelFile::Error(QStringLiteral("%1:%2: element <%3>: %4")
                                    .arg(m_path)
                                    .arg(LineOf(node.offset_debug()))
                                    .arg(QString::fromUtf8(node.name()), what));
    }

    // Turns the attributes into fields in document order, except the one called nameAttr, which
    // becomes the record's name. With a null nameAttr the record stays unnamed and an attribute
    // "name" would be an ordinary field.
    Record MakeRecord(const pugi::xml_node& node, const char* keyword, const char* nameAttr) const
    {
        Record r;
        r.keyword = QString::fromLatin1(keyword);
        r.element = QString::fromUtf8(node.name());
        r.line = LineOf(node.offset_debug());
        for (const pugi::xml_attribute& a : node.attributes()) {
            if (nameAttr && std::strcmp(a.name(), nameAttr) == 0) {
                r.name = QString::fromUtf8(a.value());
                r.hasName = true;
                continue;
            }
            Field f;
            if (IsNumberList(a.name())) {
                f.isList = true;
                // Skipping empty parts lets "1  2" with two blanks give two items, and an empty
                // attribute an empty list.
                f.items = QString::fromUtf8(a.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            } else {
                f.text = QString::fromUtf8(a.value());
            }
            r.fields.emplace_back(QString::fromUtf8(a.name()), std::move(f));
        }
        // Only a missing attribute fails here; name="" passes and gives an empty name.
        if (nameAttr && !r.hasName)
            Fail(node, QStringLiteral("missing attribute \"%1\"").arg(QLatin1String(nameAttr)));
        return r;
    }

    // Rejects child elements, which would otherwise be dropped unnoticed. Other child nodes, such
    // as text, are passed over.
    void Leaf(const pugi::xml_node& node) const
    {
        for (const pugi::xml_node& c : node.children())
            if (c.type() == pugi::node_element)
                Fail(c, QStringLiteral("unexpected element inside <%1>").arg(QString::fromUtf8(node.name())));
    }

    // Emits SEAMODEL first, then the contents in document order, then END. Elements outside the
    // known structure throw with their line.
    std::vector<Record> Read(const pugi::xml_document& doc) const
    {
        std::vector<Record> out;
        const pugi::xml_node root = doc.document_element();
        if (std::strcmp(root.name(), "SeaModel") != 0)
            Fail(root, QStringLiteral("a model file's root element is <SeaModel>"));
        out.push_back(MakeRecord(root, "SEAMODEL", nullptr));
        for (const pugi::xml_node& node : root.children()) {
            if (node.type() != pugi::node_element)
                continue;
            if (std::strcmp(node.name(), "Bands") == 0) {
                Leaf(node);
                out.push_back(MakeRecord(node, "BANDS", nullptr));
                continue;
            }
            const char* container = nullptr;
            for (const char* c : kContainers)
                if (std::strcmp(node.name(), c) == 0)
                    container = c;
            if (!container)
                Fail(node, QStringLiteral("unknown element"));
            // Set elements have no record that could carry attributes, so an attribute on one is
            // an error rather than a silent loss.
            if (node.first_attribute())
                Fail(node, QStringLiteral("unknown attribute \"%1\"").arg(QString::fromUtf8(node.first_attribute().name())));
            // Treatments is the one set that gets a record of its own, even when it is empty.
            // WriteXml creates the element again from that record, so an empty set is kept.
            if (std::strcmp(container, "Treatments") == 0) {
                Record set;
                set.keyword = QStringLiteral("TREATMENTS");
                set.element = QStringLiteral("Treatments");
                set.line = LineOf(node.offset_debug());
                out.push_back(std::move(set));
            }
            for (const pugi::xml_node& item : node.children()) {
                if (item.type() != pugi::node_element)
                    continue;
                const TagInfo* info = ByTag(item.name());
                // Catches three cases: an unknown tag, a nested tag such as <Layer> outside its
                // owner, and a tag in the wrong set, such as <Shell> in <Leaks>. The null test
                // must come before strcmp.
                if (!info || !info->container || std::strcmp(info->container, container) != 0)
                    Fail(item, QStringLiteral("unknown element in <%1>").arg(QLatin1String(container)));
                Record rec = MakeRecord(item, info->keyword, IsNumbered(info->keyword) ? "number" : "name");
                const QString ownerName = rec.name;
                const char* nested = NestedTag(rec.keyword);
                const bool junction = std::strcmp(info->container, "Junctions") == 0;
                std::vector<Record> children;
                for (const pugi::xml_node& sub : item.children()) {
                    if (sub.type() != pugi::node_element)
                        continue;
                    if (junction && std::strcmp(sub.name(), "Subsystem") == 0) {
                        Leaf(sub);
                        const pugi::xml_attribute a = sub.attribute("name");
                        // The name must exist and the first attribute must have no successor,
                        // which together leave "name" as the sole attribute.
                        if (!a || sub.first_attribute().next_attribute())
                            Fail(sub, QStringLiteral("a <Subsystem> has exactly one attribute \"name\""));
                        // The first <Subsystem> creates the field and later ones add to it:
                        // children named A and B end up as subsystems=("A","B"), as in the text
                        // form.
                        auto it = std::find_if(rec.fields.begin(), rec.fields.end(),
                                               [](const auto& f) { return f.first == QLatin1String("subsystems"); });
                        if (it == rec.fields.end()) {
                            Field f;
                            f.isList = true;
                            f.quoted = true;
                            rec.fields.emplace_back(QStringLiteral("subsystems"), std::move(f));
                            // emplace_back may move the vector's storage, so the iterator is taken
                            // anew.
                            it = rec.fields.end() - 1;
                        }
                        it->second.items << QString::fromUtf8(a.value());
                        continue;
                    }
                    if (!nested || std::strcmp(sub.name(), nested) != 0)
                        Fail(sub, QStringLiteral("unexpected element inside <%1>").arg(QString::fromUtf8(item.name())));
                    Leaf(sub);
                    // A nested element has no name attribute to read, so the record takes its
                    // owner's name. In the flat sequence this name is the link by which WriteXml
                    // finds the owner again.
                    Record child = MakeRecord(sub, ByTag(nested)->keyword, nullptr);
                    child.name = ownerName;
                    child.hasName = true;
                    children.push_back(std::move(child));
                }
                // The owner goes out before its nested records, which WriteXml relies on. They
                // wait in children until then, because the owner may still gain subsystems during
                // the loop.
                out.push_back(std::move(rec));
                for (Record& c : children)
                    out.push_back(std::move(c));
            }
        }
        Record end;
        end.keyword = QStringLiteral("END");
        end.element = QStringLiteral("SeaModel");
        // The count of line starts is the number of the last line; after a closing LF that is the
        // empty line behind it.
        end.line = int(m_lineStarts.size());
        out.push_back(std::move(end));
        return out;
    }

private:
    QString m_path;
    std::vector<qsizetype> m_lineStarts;
};

// The node is a light handle passed by value, so changes reach the document. Number lists are
// joined with single blanks, the separator MakeRecord splits at. For a quoted list the key is not
// written, since the reader supplies "subsystems" itself.
void SetAttributes(pugi::xml_node node, const Record& r)
{
    for (const auto& [key, f] : r.fields) {
        if (f.isList) {
            if (f.quoted) // string lists are the junctions' subsystems
                for (const QString& s : f.items)
                    node.append_child("Subsystem").append_attribute("name").set_value(Utf8(s).constData());
            else
                node.append_attribute(Utf8(key).constData()).set_value(Utf8(f.items.join(QLatin1Char(' '))).constData());
        } else {
            node.append_attribute(Utf8(key).constData()).set_value(Utf8(f.text).constData());
        }
    }
}

} // namespace

std::vector<Record> CModelFile::ParseXml(const QByteArray& data, const QString& path)
{
    pugi::xml_document doc;
    // Fixing the encoding to UTF-8 keeps pugixml from converting the buffer, so its offsets fit
    // the line starts counted in data.
    const pugi::xml_parse_result res = doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default,
                                                       pugi::encoding_utf8);
    // Built before the result is tested, because the error message needs LineOf too.
    XmlReader reader(data, path);
    if (!res)
        throw Error(QStringLiteral("%1:%2: not a well-formed XML file (%3)")
                        .arg(path)
                        .arg(reader.LineOf(res.offset))
                        .arg(QString::fromUtf8(res.description())));
    return reader.Read(doc);
}

// Builds the tree in one pass over the records. Set elements appear in the order of their first
// use, not in the order of kContainers.
QByteArray CModelFile::WriteXml(const std::vector<Record>& records)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("SeaModel");
    std::map<std::string, pugi::xml_node> containers;
    // The tag belongs to the key because owners of different kinds may share a name: a COMPOSITE
    // and a LAYERED both called "A" are filed under Layer and TrimLayer.
    std::map<std::pair<std::string, QString>, pugi::xml_node> owners; // (nested tag, owner name)
    for (const Record& r : records) {
        if (r.keyword == QLatin1String("SEAMODEL")) {
            SetAttributes(root, r);
            continue;
        }
        if (r.keyword == QLatin1String("END"))
            continue;
        if (r.keyword == QLatin1String("BANDS")) {
            SetAttributes(root.append_child("Bands"), r);
            continue;
        }
        // Returns the set element, creating it below the root on first use, so records of one set
        // end up together even when they are scattered in the input.
        auto container = [&](const char* name) {
            auto it = containers.find(name);
            if (it == containers.end())
                it = containers.emplace(name, root.append_child(name)).first;
            return it->second;
        };
        if (r.keyword == QLatin1String("TREATMENTS")) {
            container("Treatments");
            continue;
        }
        const TagInfo* info = ByKeyword(r.keyword);
        // A keyword without a row in kTags is left out of the file without an error.
        if (!info)
            continue;
        pugi::xml_node node;
        if (!info->container) {
            // The owner must have come earlier in the records; a nested record without one is
            // skipped.
            const auto it = owners.find({info->tag, r.name});
            if (it == owners.end())
                continue;
            node = it->second.append_child(info->tag);
        } else {
            node = container(info->container).append_child(info->tag);
            node.append_attribute(IsNumbered(info->keyword) ? "number" : "name")
                .set_value(Utf8(r.name).constData());
            // Registers the node for the nested records that follow. A second owner of the same
            // kind and name replaces the first, so later nested records go to the newer one.
            if (const char* nested = NestedTag(r.keyword))
                owners[{nested, r.name}] = node;
        }
        SetAttributes(node, r);
    }
    // pugixml may deliver the text in several chunks, so write() appends.
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    // Written text uses CR LF; attribute values carry their own line breaks escaped.
    writer.out.replace("\n", "\r\n");
    return writer.out;
}

/*
 * Keeps the layers and cases of a flat sample, names new cases, maps each case to a file in the
 * work folder and stores the whole set in an archive. Cases refer to layers by index, so the layer
 * list has to hold every index a case uses; loading checks this. AddCase and DeleteCase both go
 * through GetCaseFilePath, which makes the folder as a side effect and throws when it cannot.
 * Loading fills a separate object and moves its members over at the end.
 */
#include "core/CFlatSampleData.h"

#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloUserInteraction.h"

#include <QDir>
#include <QFile>

IMPLEMENT_SERIAL(CFlatSampleData, CObject)

namespace {

QString Stripped(const QString& text)
{
    // "[A]123" becomes "123". A text with an opening bracket and no closing one is returned whole.
    if (!text.startsWith(QLatin1Char('[')))
        return text;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    return close < 0 ? text : text.mid(close + 1);
}

} // namespace

CFlatSampleData::CFlatSampleData() = default;

CFlatSampleData::CFlatSampleData(const QString& partNo, const QString& partName, const QString& mainPart,
                                 const QString& modelName, const QString& systemName)
    : m_partNumbers{partNo}, m_partNames{partName}, m_modelName(modelName), m_systemName(systemName),
      m_mainPart(mainPart)
{
}

CFlatSampleData::~CFlatSampleData() = default;

int CFlatSampleData::FindPart(const QString& text) const
{
    // Only the argument is stripped; the stored part numbers are compared as they stand, so a
    // number stored with its tag is not found.
    return int(m_partNumbers.indexOf(Stripped(text)));
}

QString CFlatSampleData::GetLayerPartNo(int i, bool strip) const
{
    const QString& no = m_layers[size_t(i)].partNo;
    return strip ? Stripped(no) : no;
}

QString CFlatSampleData::GetLayerMaterialName(int i) const
{
    const CLayer& l = m_layers[size_t(i)];
    // The separator appears only when both names are there; with one name missing the other stands
    // alone, and with both missing the result is empty.
    if (!l.materialName1.isEmpty() && !l.materialName2.isEmpty())
        return QStringLiteral("%1 / %2").arg(l.materialName1, l.materialName2);
    return l.materialName1.isEmpty() ? l.materialName2 : l.materialName1;
}

int CFlatSampleData::DuplicateLayer(int i)
{
    const CLayer copy = m_layers[size_t(i)];
    m_layers.push_back(copy);
    return int(m_layers.size()) - 1;
}

int CFlatSampleData::FindCase(const QString& name) const
{
    for (size_t i = 0; i < m_cases.size(); ++i) {
        if (m_cases[i]->name == name)
            return int(i);
    }
    return -1;
}

QString CFlatSampleData::SafeFolderName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        static const QString kReserved = QStringLiteral("/\\:*?\"<>|");
        // Control characters are replaced along with the reserved ones, one for one: "a/b:c"
        // becomes "a_b_c".
        out += (c.unicode() < 0x20 || kReserved.contains(c)) ? QLatin1Char('_') : c;
    }
    // Trimming comes before the test for empty, so a name of nothing but blanks also ends as "_".
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

QString CFlatSampleData::GetCaseFilePath(const QString& name) const
{
    const QString folder = GetWorkFolder(0) + QStringLiteral("/Flat Samples/") + SafeFolderName(m_systemName)
                           + QLatin1Char('/') + SafeFolderName(m_modelName) + QLatin1Char('/')
                           + SafeFolderName(m_mainPart);
    // The folder is made on every request for a path, also when a caller only wants to know
    // whether the file exists.
    if (!QDir().mkpath(folder)) {
        HarloUser().ShowMessage(QStringLiteral("Failed to create the directory.\n[%1]").arg(folder));
        throw CHarloUserException();
    }
    return folder + QLatin1Char('/') + SafeFolderName(name) + QStringLiteral(".quill");
}

int CFlatSampleData::AddCase(const std::vector<int>& layers, const std::vector<double>& thicknesses)
{
    QString name;
    // A number is free only when neither a case in memory nor a file on disk has it, so a file
    // left behind by a deleted case is not taken over. The two digits are a minimum: after FS99
    // comes FS100.
    for (int b = 1;; ++b) {
        name = QString::asprintf("FS%02d", b);
        if (FindCase(name) < 0 && !QFile::exists(GetCaseFilePath(name)))
            break;
    }
    auto c = std::make_unique<CCase>();
    c->name = name;
    c->layers = layers;
    c->thicknesses = thicknesses;
    // Keeps one thickness per layer: missing ones become 0 and surplus ones are dropped. Three
    // layers with thicknesses {5} give {5, 0, 0}.
    c->thicknesses.resize(c->layers.size(), 0.0);
    size_t at = 0;
    // The order is that of the texts, not of the numbers, so FS100 stands before FS11. Indexes of
    // later cases move up by one.
    while (at < m_cases.size() && m_cases[at]->name.compare(name) <= 0)
        ++at;
    m_cases.insert(m_cases.begin() + qsizetype(at), std::move(c));
    return int(at);
}

void CFlatSampleData::DeleteCase(int i)
{
    if (i < 0 || size_t(i) >= m_cases.size())
        return;
    // The path is taken before the case goes, since it needs the case's name. If the folder cannot
    // be made, this throws and the case is still in the list.
    const QString path = GetCaseFilePath(m_cases[size_t(i)]->name);
    if (QFile::exists(path))
        QFile::remove(path); // a file that cannot go stays; the case goes all the same
    m_cases.erase(m_cases.begin() + i);
}

void CFlatSampleData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema;
        ar.WriteCount(uint64_t(m_partNumbers.size()));
        // value(i) gives an empty name when there are fewer names than numbers, so the pairs stay
        // complete for loading.
        for (qsizetype i = 0; i < m_partNumbers.size(); ++i)
            ar << m_partNumbers[i] << m_partNames.value(i);
        ar << m_mainPart << m_modelName << m_systemName << m_quillProject;
        ar.WriteCount(m_layers.size());
        for (const CLayer& l : m_layers) {
            ar << l.partNo << l.materialNo << l.type << l.materialName1 << l.materialName2 << l.thickness
               << l.worksheetPart << l.groupNo;
        }
        ar.WriteCount(m_cases.size());
        for (const auto& c : m_cases) {
            ar << c->name << c->note;
            ar.WriteCount(c->layers.size());
            for (size_t k = 0; k < c->layers.size(); ++k)
                ar << int32_t(c->layers[k]) << (k < c->thicknesses.size() ? c->thicknesses[k] : 0.0);
            // IL and Alpha travel as pairs: a case with one and not the other counts as not calculated.
            const bool paired = c->il.size() == c->alpha.size();
            ar.WriteCount(paired ? c->il.size() : 0);
            if (paired) {
                for (size_t k = 0; k < c->il.size(); ++k)
                    ar << c->il[k] << c->alpha[k];
            }
        }
        return;
    }

    // Older layouts differ only in the layers' last two texts.
    const uint8_t schema = ReadHarloSchemaByte(ar, kSchema, "CFlatSampleData");
    // Everything is read aside first: a damaged object leaves this one as it was.
    CFlatSampleData read;
    const uint64_t parts = ar.ReadCount(2);
    for (uint64_t i = 0; i < parts; ++i) {
        QString no, name;
        ar >> no >> name;
        read.m_partNumbers << no;
        read.m_partNames << name;
    }
    ar >> read.m_mainPart >> read.m_modelName >> read.m_systemName >> read.m_quillProject;
    const uint64_t layers = ar.ReadCount(5 + 8);
    read.m_layers.resize(size_t(layers));
    for (CLayer& l : read.m_layers) {
        ar >> l.partNo >> l.materialNo >> l.type >> l.materialName1 >> l.materialName2 >> l.thickness;
        if (schema >= 3)
            ar >> l.worksheetPart >> l.groupNo;
    }
    const uint64_t cases = ar.ReadCount(4);
    for (uint64_t i = 0; i < cases; ++i) {
        auto c = std::make_unique<CCase>();
        ar >> c->name >> c->note;
        const uint64_t k = ar.ReadCount(12);
        for (uint64_t j = 0; j < k; ++j) {
            int32_t index = 0;
            double thickness = 0.0;
            ar >> index >> thickness;
            // GetLayer does not check its index, so a bad one is refused while reading. With 3
            // layers the valid indexes are 0 to 2; a sample without layers can have only cases
            // without layers.
            if (index < 0 || uint64_t(index) >= layers)
                ar.Fail(QStringLiteral("flat-sample case \"%1\" refers to layer %2 of %3")
                            .arg(c->name.left(32))
                            .arg(index)
                            .arg(layers));
            c->layers.push_back(index);
            c->thicknesses.push_back(thickness);
        }
        const uint64_t m = ar.ReadCount(16);
        for (uint64_t j = 0; j < m; ++j) {
            double il = 0.0, alpha = 0.0;
            ar >> il >> alpha;
            c->il.push_back(il);
            c->alpha.push_back(alpha);
        }
        read.m_cases.push_back(std::move(c));
    }
    m_partNumbers = std::move(read.m_partNumbers);
    m_partNames = std::move(read.m_partNames);
    m_mainPart = std::move(read.m_mainPart);
    m_modelName = std::move(read.m_modelName);
    m_systemName = std::move(read.m_systemName);
    m_quillProject = std::move(read.m_quillProject);
    m_layers = std::move(read.m_layers);
    m_cases = std::move(read.m_cases);
}

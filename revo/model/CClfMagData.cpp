/*
 * Keeps, for pairs of subsystem names, one factor per frequency band that scales the junction
 * length between the two, and looks it up whichever way round the names are given. A pair without
 * an entry reads as 1.0, so callers need not ask first whether it exists. The automation members
 * check their arguments or strip wave marks and then hand over to the plain entry methods, which
 * call the registered watchers when the set of pairs changes. Entries travel through the project
 * archive and through an XML file; both readers collect and check their input before the stored
 * pairs change. The bands have to be set before entries are made or read, because a new entry
 * takes the size and centre frequencies of its function from them.
 */
#include "CClfMagData.h"

#include "IRevoProjectContext.h"
#include "IRevoUserInteraction.h"
#include "RevoStringIds.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "element/CZoFunc.h"
#include "element/CZoTextFile.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"

#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

IMPLEMENT_SERIAL(CClfMag, CObject)
IMPLEMENT_SERIAL(CClfMagData, CObject)

namespace {

// The multi-argument form of arg fills both places in one pass, so a name that itself contains
// "%1" or "%2" is not expanded again.
QString FunctionName(const QString& name1, const QString& name2)
{
    return QStringLiteral("Jct. Length [%1]<->[%2]").arg(name1, name2);
}

// Works on its own copy because the wave sign is removed in place; the caller's name stays as it
// was.
QString StripMark(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

QString AttributeText(const pugi::xml_node& node, const char* name)
{
    // A missing attribute reads as empty text, since pugixml returns an empty value for a null
    // attribute.
    QString text = QString::fromUtf8(node.attribute(name).value());
    // Trailing white space only; leading blanks belong to the name.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

/// The leading number of a text as the C library's atof reads it (0 when there is none), but
/// without regard to the locale. A number too large for a double reads as infinity, as atof
/// has it, and one too small as 0.
double LeadingNumber(const char* text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here: "
    // +2.5" gives 2.5.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    if (*text == '+')
        ++text;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    // The text "1e999" has a positive exponent and gives infinity, "-1e999" gives minus infinity,
    // and "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here: the sign of the exponent tells which way.
        const char* e = std::find_if(text, result.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = e + 1 < result.ptr && e[1] == '-';
        const double huge = std::numeric_limits<double>::infinity();
        return tiny ? 0.0 : (*text == '-' ? -huge : huge);
    }
    // Text that does not begin with a number, such as "abc" or an empty attribute, ends here as 0.
    return result.ec == std::errc() ? value : 0.0;
}

/// Line of a node in the file, for messages.
int LineOf(const QByteArray& bytes, const pugi::xml_node& node)
{
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0)
        return 0;
    return int(bytes.left(qsizetype(std::min<ptrdiff_t>(offset, bytes.size()))).count('\n')) + 1;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// --- CClfMag ---------------------------------------------------------------------------------------

CClfMag::CClfMag(const QString& name1, const QString& name2, const COctaveManager* bands)
    : m_name1(name1), m_name2(name2)
{
    // Without bands the entry has names but no function. The readers of GetFunction therefore have
    // to allow for null.
    if (!bands)
        return;
    const int count = bands->GetFreqCount();
    m_function = std::make_unique<CZoFunc>(FunctionName(name1, name2), count, nullptr, -1);
    for (int i = 0; i < count; ++i) {
        m_function->DataIndex(i) = bands->GetFreq(i);
        // A factor of 1.0 leaves the junction length unchanged, so adding a pair alters no result
        // until a value is set.
        m_function->DataValue(i) = 1.0;
    }
}

CClfMag::~CClfMag() = default;

void CClfMag::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_name1 << m_name2;
        ar.WriteObject(m_function.get());
        return;
    }
    // Everything is read into locals and assigned last, so an exception half way leaves the
    // entry's names and function as they were.
    ar.ReadSchema(kSchema, "CClfMag");
    QString name1;
    QString name2;
    ar >> name1 >> name2;
    std::unique_ptr<CZoFunc> function(ar.ReadObjectAs<CZoFunc>(CClassAllowList{RUNTIME_CLASS(CZoFunc)}));
    m_name1 = name1;
    m_name2 = name2;
    m_function = std::move(function);
}

// --- CClfMagData: entries ---------------------------------------------------------------------------

CClfMagData::CClfMagData() = default;
CClfMagData::~CClfMagData() = default;

// A linear search in which the order of the two names does not matter: an entry A, B is found for
// B, A as well. Names are compared exactly, so one with a wave mark does not match the same name
// without it; callers strip marks beforehand.
int CClfMagData::FindPair(const QString& name1, const QString& name2) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CClfMag& e = *m_entries[i];
        if ((e.GetName1() == name1 && e.GetName2() == name2) || (e.GetName1() == name2 && e.GetName2() == name1))
            return int(i);
    }
    return -1;
}

// Returns the index of the pair, old or new. An existing entry keeps its factors and the name
// order it was first added with, and no notice goes out for it.
int CClfMagData::AddPair(const QString& name1, const QString& name2)
{
    const int index = FindPair(name1, name2);
    if (index >= 0)
        return index;
    // Entries are held by pointer, so a CZoFunc handed out earlier stays valid when the vector
    // grows.
    m_entries.push_back(std::make_unique<CClfMag>(name1, name2, m_bands));
    PairsChanged();
    return GetCount() - 1;
}

CZoFunc* CClfMagData::GetFunction(const QString& name1, const QString& name2) const
{
    return GetFunctionAt(FindPair(name1, name2));
}

// Accepts any index, so the -1 of FindPair can be passed straight in and comes out as null. The
// function still belongs to its entry and dies with it.
CZoFunc* CClfMagData::GetFunctionAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[size_t(index)]->GetFunction() : nullptr;
}

double CClfMagData::GetFactor(const QString& name1, const QString& name2, int band) const
{
    return GetValueAt(FindPair(name1, name2), band);
}

double CClfMagData::GetValueAt(int index, int band) const
{
    const CZoFunc* f = GetFunctionAt(index);
    // Without an entry (or outside its bands) a pair is not magnified.
    return f && band >= 0 && band < f->GetDataCount() ? f->DataValue(band) : 1.0;
}

QString CClfMagData::GetName1(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[size_t(index)]->GetName1() : QString();
}

QString CClfMagData::GetName2(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[size_t(index)]->GetName2() : QString();
}

bool CClfMagData::DeletePair(const QString& name1, const QString& name2)
{
    const int index = FindPair(name1, name2);
    if (index < 0)
        return false;
    // The entries behind the deleted one move down by one, so indices kept from before are no
    // longer good.
    m_entries.erase(m_entries.begin() + index);
    PairsChanged();
    return true;
}

void CClfMagData::RemoveAll()
{
    m_entries.clear();
    PairsChanged();
}

// Only a weak reference is kept: the caller has to hold the notice for as long as it wants to be
// called. Expired ones are cleared out here, at the next registration.
void CClfMagData::WatchChanges(const std::shared_ptr<ChangeNotice>& notice)
{
    std::erase_if(m_watchers, [](const std::weak_ptr<ChangeNotice>& w) { return w.expired(); });
    m_watchers.push_back(notice);
}

void CClfMagData::PairsChanged()
{
    // A copy: a notice may add a watcher.
    const std::vector<std::weak_ptr<ChangeNotice>> watchers = m_watchers;
    // Locking each notice keeps it alive during its own call, and one that was released by an
    // earlier notice in the same round is skipped.
    for (const std::weak_ptr<ChangeNotice>& weak : watchers)
        if (std::shared_ptr<ChangeNotice> notice = weak.lock(); notice && *notice)
            (*notice)();
}

// --- automation members -------------------------------------------------------------------------------

void CClfMagData::CheckIndex(int index, int argument) const
{
    // The argument number is the 1-based position of the offending parameter in the automation
    // call, so the caller learns which one was refused.
    if (index < 0 || index >= GetCount())
        throw CClfMagDispatchError(kBadArgumentCode, argument, RevoContext().LoadString(RevoStr::MsgBadAutomationArgument));
}

void CClfMagData::CheckBand(int band, int argument) const
{
    // With no bands set the count is 0 and every band is refused.
    const int count = m_bands ? m_bands->GetFreqCount() : 0;
    if (band < 0 || band >= count)
        throw CClfMagDispatchError(kBadArgumentCode, argument, RevoContext().LoadString(RevoStr::MsgBadAutomationArgument));
}

int CClfMagData::Add(const QString& name1, const QString& name2)
{
    return AddPair(StripMark(name1), StripMark(name2));
}

void CClfMagData::Delete(const QString& name1, const QString& name2)
{
    // A pair that is not there is passed over silently; the result of DeletePair is not reported.
    DeletePair(StripMark(name1), StripMark(name2));
}

int CClfMagData::GetIndex(const QString& name1, const QString& name2) const
{
    return FindPair(StripMark(name1), StripMark(name2));
}

CZoFunc* CClfMagData::GetFunctionMember(int index) const
{
    CheckIndex(index, 1);
    return GetFunctionAt(index);
}

// Unlike GetValueAt, which answers 1.0 for an unknown pair or band, this throws when either lies
// outside its range.
double CClfMagData::GetValue(int index, int band) const
{
    CheckIndex(index, 1);
    CheckBand(band, 2);
    return GetValueAt(index, band);
}

void CClfMagData::SetValue(int index, int band, double value)
{
    CheckIndex(index, 1);
    CheckBand(band, 2);
    CZoFunc* f = GetFunctionAt(index);
    // CheckBand tests against the current bands, while a function keeps the band count it was made
    // or read with. A band valid for the model but beyond the function is ignored.
    if (f && band < f->GetDataCount())
        f->DataValue(band) = value;
}

QString CClfMagData::GetSubsystem(int index, int16_t which) const
{
    CheckIndex(index, 1);
    if (which != 0 && which != 1)
        throw CClfMagDispatchError(kBadArgumentCode, 2, RevoContext().LoadString(RevoStr::MsgBadAutomationArgument));
    return which == 0 ? GetName1(index) : GetName2(index);
}

// --- archive ------------------------------------------------------------------------------------------

void CClfMagData::Serialize(CArchive& ar, int ownerSchema)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_entries.size());
        for (const auto& e : m_entries)
            ar.WriteObject(e.get());
        return;
    }
    // Filled aside and moved in at the end, so a read that throws leaves the present pairs alone
    // and watchers get a single notice for the whole list.
    std::vector<std::unique_ptr<CClfMag>> entries;
    if (ownerSchema >= kOwnerSchemaObjects) {
        const uint64_t count = ar.ReadCount(1);
        for (uint64_t i = 0; i < count; ++i) {
            std::unique_ptr<CClfMag> e(ar.ReadObjectAs<CClfMag>(CClassAllowList{RUNTIME_CLASS(CClfMag)}));
            if (!e)
                ar.Fail(QStringLiteral("an empty CLF magnification entry"));
            entries.push_back(std::move(e));
        }
    } else {
        // Older files kept one factor per pair for all bands.
        const uint64_t count = ar.ReadCount(sizeof(double));
        for (uint64_t i = 0; i < count; ++i) {
            QString name1;
            QString name2;
            double value = 1.0;
            ar >> name1 >> name2 >> value;
            // The single old factor is spread over the current bands: 2.0 becomes 2.0 in each of
            // them. This is why m_bands has to be set before such a file is read.
            auto e = std::make_unique<CClfMag>(name1, name2, m_bands);
            if (CZoFunc* f = e->GetFunction())
                f->SetAllValues(value);
            entries.push_back(std::move(e));
        }
    }
    m_entries = std::move(entries);
    PairsChanged();
}

// --- XML file -----------------------------------------------------------------------------------------

QString CClfMagData::DomainToText(int domainType)
{
    switch (domainType) {
    case COctaveManager::kThirdOctave:
        return QStringLiteral("third_octave_frequency_domain");
    case COctaveManager::kOctave:
        return QStringLiteral("octave_frequency_domain");
    case COctaveManager::kConstantBandwidth:
        return QStringLiteral("constantbw_frequency_domain");
    default:
        return QString();
    }
}

// Compares with the texts of DomainToText, so reading and writing cannot drift apart. An unknown
// text gives -1.
int CClfMagData::TextToDomain(const QString& text)
{
    for (int domain : {COctaveManager::kThirdOctave, COctaveManager::kOctave, COctaveManager::kConstantBandwidth})
        if (text == DomainToText(domain))
            return domain;
    return -1;
}

// Starts an import with no remembered replacements. The table is borrowed, not copied, and has to
// outlive the reading; null means that names are accepted as they stand.
void CClfMagData::BeginImport(const CZoSubsystemTable* validNames)
{
    m_validNames = validNames;
    m_replaced.Clear();
    m_replacements.Clear();
}

bool CClfMagData::WriteXml(const QString& path) const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ClfMag");
    root.append_attribute("xml_ver") = "1";
    pugi::xml_node functions = root.append_child("SpectralFunctions");
    const QString domain = DomainToText(m_bands ? m_bands->GetDomainType() : -1);
    for (const auto& e : m_entries) {
        const CZoFunc* f = e->GetFunction();
        const int count = f ? f->GetDataCount() : 0;
        // The model's centre frequency goes first and the function's own abscissa serves only for
        // bands the model does not have. The reader finds its bands again through these
        // frequencies.
        auto centre = [&](int i) { return m_bands && i < m_bands->GetFreqCount() ? m_bands->GetFreq(i) : f->DataIndex(i); };
        pugi::xml_node spectrum = functions.append_child("RealSpectrum");
        spectrum.append_attribute("Shell1") = Utf8(e->GetName1()).c_str();
        spectrum.append_attribute("Shell2") = Utf8(e->GetName2()).c_str();
        spectrum.append_attribute("frequency_domain") = Utf8(domain).c_str();
        const double start = count ? centre(0) : (m_bands ? m_bands->GetStartFreq() : 0.0);
        const double end = count ? centre(count - 1) : (m_bands ? m_bands->GetEndFreq() : 0.0);
        spectrum.append_attribute("start_freq") = Utf8(CZoTextFile::FormatG(start)).c_str();
        spectrum.append_attribute("end_freq") = Utf8(CZoTextFile::FormatG(end)).c_str();
        spectrum.append_child("Note");
        for (int i = 0; i < count; ++i) {
            pugi::xml_node real = spectrum.append_child("Real");
            real.append_attribute("freq") = Utf8(CZoTextFile::FormatG(centre(i))).c_str();
            real.append_attribute("value") = Utf8(CZoTextFile::FormatG(f->DataValue(i))).c_str();
        }
    }

    std::ostringstream body;
    doc.save(body, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // The program's text files end their lines with CR LF.
    QByteArray text = QByteArray(kProlog) + '\n' + QByteArray::fromStdString(body.str());
    // Existing CR LF pairs are reduced to LF first; replacing LF directly would turn them into CR
    // CR LF.
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");

    // The system's own reason reaches the user ("No space left on device"), which a partial
    // write through QSaveFile loses.
    const QString why = CAtomicFile::Write(path, text);
    // The reason is recorded even though writing is const; on success it is empty and clears an
    // earlier error.
    const_cast<CClfMagData*>(this)->m_lastError = why;
    return why.isEmpty();
}

// Settles a name from the file in order of effort: exact match, match without wave mark, an answer
// already given in this import, and only then a question to the user. False means the user
// cancelled.
bool CClfMagData::MapSubsystemName(QString& name)
{
    if (!m_validNames || m_validNames->GetIndex(name) >= 0)
        return true;
    // Pairs are kept (and written) without the wave mark the table's names carry ("Floor" for
    // "Floor-F"), so a file this program wrote must find its names without asking.
    for (int i = 0; i < m_validNames->GetCount(); ++i)
        if (StripMark(m_validNames->GetAt(i)) == name)
            return true;
    // The two tables are read side by side: the position of a name in m_replaced is the position
    // of its answer in m_replacements.
    const int replaced = m_replaced.GetIndex(name);
    if (replaced >= 0) {
        name = m_replacements.GetAt(replaced);
        return true;
    }
    QString chosen;
    // A cancelled question is not remembered, so the same name in a later spectrum is asked about
    // again.
    if (!RevoContext().UserInteraction().ChooseReplacementSubsystem(
            *m_validNames, name, RevoContext().LoadString(RevoStr::ReplaceCancelCaption), chosen))
        return false;
    chosen = StripMark(chosen);
    m_replaced.Add(name);
    m_replacements.Add(chosen);
    name = chosen;
    return true;
}

// Merges the file into the present pairs: those it does not mention stay. ReplaceFromXml is the
// way to have only the file's pairs.
bool CClfMagData::ReadXml(const QString& path)
{
    try {
        return ReadXmlFile(path);
    } catch (const std::bad_alloc&) {
        m_lastError = QStringLiteral("%1: not enough memory to read the file").arg(path);
        return false;
    }
}

bool CClfMagData::ReplaceFromXml(const QString& path)
{
    // A file that fails half way must not cost the pairs the user had.
    CClfMagData read;
    // The bands come before the reading, since without them each spectrum would be skipped. The
    // temporary object has no watchers, so the pairs added to it notify nobody.
    read.SetBands(m_bands);
    read.BeginImport(m_validNames);
    const bool ok = read.ReadXml(path);
    m_lastError = read.GetLastError();
    if (ok) {
        // The former entries move into the temporary and are destroyed on return, so functions
        // obtained before the call must not be used after it.
        m_entries.swap(read.m_entries);
        PairsChanged();
    }
    return ok;
}

bool CClfMagData::ReadXmlFile(const QString& path)
{
    m_lastError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        const qsizetype offset = std::min<qsizetype>(qsizetype(parsed.offset), bytes.size());
        const int line = int(bytes.left(offset).count('\n')) + 1;
        m_lastError = QStringLiteral("%1, line %2: %3").arg(path).arg(line).arg(QString::fromUtf8(parsed.description()));
        return false;
    }
    if (!doc.document_element()) {
        m_lastError = QStringLiteral("%1: the file has no root element").arg(path);
        return false;
    }
    const pugi::xml_node functions =
        doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "SpectralFunctions") == 0; });
    if (!functions) {
        m_lastError = QStringLiteral("%1: no \"SpectralFunctions\" element").arg(path);
        return false;
    }

    // Everything is read and checked first: a refused file changes nothing.
    struct Spectrum {
        QString name1;
        QString name2;
        std::vector<std::pair<int, double>> values; ///< (band from 0, factor)
    };
    std::vector<Spectrum> read;
    for (pugi::xml_node spectrum = functions.first_child(); spectrum; spectrum = spectrum.next_sibling()) {
        if (spectrum.type() != pugi::node_element)
            continue;
        Spectrum entry{AttributeText(spectrum, "Shell1"), AttributeText(spectrum, "Shell2"), {}};
        // A spectrum for another kind of band division is skipped without an error; a file holding
        // nothing else still reads as a success.
        if (!m_bands || TextToDomain(AttributeText(spectrum, "frequency_domain")) != m_bands->GetDomainType())
            continue;
        const int start = m_bands->GetIndex(LeadingNumber(spectrum.attribute("start_freq").value()));
        if (start < 0)
            continue; // a start the model has no band for places nothing
        bool anyReal = false;
        for (pugi::xml_node real = spectrum.child("Real"); real; real = real.next_sibling("Real")) {
            anyReal = true;
            const int band = m_bands->GetIndex(LeadingNumber(real.attribute("freq").value()));
            const double value = LeadingNumber(real.attribute("value").value());
            // A factor scales a junction length: it is a finite number, 0 or more.
            if (!std::isfinite(value) || value < 0.0) {
                m_lastError = QStringLiteral("%1, line %2: the factor \"%3\" of %4 <-> %5 is not a finite number of 0 "
                                             "or more")
                                  .arg(path)
                                  .arg(LineOf(bytes, real))
                                  .arg(QString::fromUtf8(real.attribute("value").value()).left(40), entry.name1.left(64),
                                       entry.name2.left(64));
                return false;
            }
            // Positions count from the spectrum's start band: with the start at band 3, a
            // frequency at band 5 is kept as 2. Files written here start at band 0, where both
            // counts agree. Frequencies without a band, or before the start, become negative and
            // are dropped when the values are placed.
            entry.values.emplace_back(band < 0 ? -1 : band - start, value);
        }
        if (anyReal)
            read.push_back(std::move(entry));
    }

    for (Spectrum& entry : read) {
        // Cancelling drops this one pair and the import goes on; after a cancelled first name the
        // second is not asked about.
        if (!MapSubsystemName(entry.name1) || !MapSubsystemName(entry.name2))
            continue;
        // The pair may exist already, or two names may have been mapped to the same replacement;
        // the later spectrum then overwrites the earlier one.
        CZoFunc* f = GetFunctionAt(AddPair(entry.name1, entry.name2));
        if (!f)
            continue;
        // Bands the file does not give must not keep factors from before: if it covers bands 0 to
        // 2 of 5, bands 3 and 4 end at 1.0.
        f->SetAllValues(1.0);
        for (const auto& [band, value] : entry.values)
            if (band >= 0 && band < f->GetDataCount())
                f->DataValue(band) = value;
    }
    return true;
}

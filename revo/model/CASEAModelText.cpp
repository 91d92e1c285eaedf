/*
 * Turns the tab-separated model text into typed rows and writes such a text from a model and its
 * data set. Reading runs from Read through ClassifyLine, which picks a row kind by its tag, to
 * ParseRow, which cuts out names and numbers; the rows are only collected here, not applied. Write
 * produces the same layout in the order shells, cavities, modal densities, wave numbers, intrinsic
 * DLFs, CLFs. The two directions share the field positions and the "#CLF" heading, which Read
 * demands as proof that the text got as far as its last table, so a change to one side has to be
 * matched in the other.
 */
#include "model/CASEAModelText.h"

#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Tested in this order: the first tag a line holds decides its kind. The modal density and
// intrinsic DLF tags lack their ">" so that longer spellings of them match too.
struct Tag {
    // Searched for anywhere in the line, not just at its start.
    const char* text;
    CASEAModelText::RowKind kind;
};
constexpr Tag kTags[] = {
    {"<Shell>", CASEAModelText::kShell},
    {"<Cavity>", CASEAModelText::kCavity},
    {"<Modal Density", CASEAModelText::kModalDensity},
    {"<Wave Number>", CASEAModelText::kWaveNumber},
    {"<Intrinsic DLF", CASEAModelText::kIntrinsicDlf},
    {"<CLF>", CASEAModelText::kClf},
};

// Used for the wording of ParseRow's error; a value outside the listed kinds gives an empty
// string.
const char* KindName(CASEAModelText::RowKind kind)
{
    switch (kind) {
    case CASEAModelText::kShell: return "shell";
    case CASEAModelText::kCavity: return "cavity";
    case CASEAModelText::kModalDensity: return "modal density";
    case CASEAModelText::kWaveNumber: return "wave number";
    case CASEAModelText::kIntrinsicDlf: return "intrinsic DLF";
    case CASEAModelText::kClf: return "CLF";
    }
    return "";
}

// A non-finite value never goes into the file (a reader could not take it back).
QString G(double v)
{
    return CZoTextFile::FormatG(std::isfinite(v) ? v : 0.0);
}

} // namespace

int CASEAModelText::ClassifyLine(const QString& line)
{
    // Blank lines and "#" lines give -1, so the stamp lines and column headings that Write emits
    // are passed over by Read instead of being parsed as rows.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return -1;
    for (const Tag& tag : kTags)
        if (line.contains(QLatin1String(tag.text)))
            return tag.kind;
    return -1;
}

// Splits one line at its tabs and converts the fields its kind needs; fields beyond those are
// ignored. The names and earlier values are already stored when a later number fails, so after
// false the row is only partly filled and must be dropped. The line number is left for the caller
// to set.
bool CASEAModelText::ParseRow(const QString& line, RowKind kind, int bandCount, Row& row, QString& error)
{
    const QList<QStringView> fields = QStringView(line).split(QLatin1Char('\t'));
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].size() > kMaxFieldLength) {
            error = QStringLiteral("field %1 is longer than %2 characters").arg(i + 1).arg(kMaxFieldLength);
            return false;
        }

    // Field numbers (from 1) of the values each kind takes.
    std::vector<int> valueFields;
    switch (kind) {
    // Field 1 is the tag, so these are area, perimeter and mass; field 5, the thickness, is
    // written but not read back. A row "<Shell>, Door, Steel, 1.2, 0.001, 4.4, 9.4" gives the
    // values 1.2, 4.4 and 9.4.
    case kShell: valueFields = {4, 6, 7}; break;
    case kCavity: valueFields = {4, 5}; break;
    case kModalDensity:
    case kWaveNumber:
    case kIntrinsicDlf:
    case kClf:
        // Spectrum rows start their values at field 4 as well: CLF rows hold the second name in
        // field 3, the others leave it empty.
        for (int b = 0; b < bandCount; ++b)
            valueFields.push_back(4 + b);
        break;
    }
    // The lists ascend, so the last entry is the highest field needed: 7 for a shell, 5 for a
    // cavity, 13 for a spectrum of 10 bands. The lower bound of 2, or 3 for a CLF, keeps the name
    // accesses below in range when there are no bands.
    const int needed = std::max(kind == kClf ? 3 : 2, valueFields.empty() ? 0 : valueFields.back());
    if (fields.size() < needed) {
        error = QStringLiteral("the %1 row has %2 fields, %3 expected (the row is cut short)")
                    .arg(QLatin1String(KindName(kind)))
                    .arg(fields.size())
                    .arg(needed);
        return false;
    }

    row.kind = kind;
    row.name1 = fields[1].toString();
    row.name2 = kind == kClf ? fields[2].toString() : QString();
    row.values.assign(valueFields.size(), 0.0);
    for (size_t i = 0; i < valueFields.size(); ++i) {
        // Field numbers count from 1, the split list from 0.
        const QStringView field = fields[valueFields[i] - 1];
        if (field.trimmed().isEmpty())
            continue; // an empty number reads as 0
        if (!CZoTextFile::ParseDouble(field, row.values[i])) {
            error = QStringLiteral("field %1 (\"%2\") is not a number").arg(valueFields[i]).arg(field.left(40));
            return false;
        }
    }
    return true;
}

QString CASEAModelText::MakeTextPath(const QString& modelFile)
{
    // Only the file's own extension changes: a folder whose name holds ".ntf" stays as it is.
    const QString suffix = QFileInfo(modelFile).suffix();
    // Without an extension there is nothing to replace, so the whole ending is appended; otherwise
    // the dot is kept and just the suffix after it is swapped, "a.ntf/car.ntf" becoming
    // "a.ntf/car.dat".
    if (suffix.isEmpty())
        return modelFile + QStringLiteral(".dat");
    return modelFile.left(modelFile.size() - suffix.size()) + QStringLiteral("dat");
}

QString CASEAModelText::FindTextPath(const QString& modelFile)
{
    const QString dat = MakeTextPath(modelFile);
    if (CGfxUtil::FileExist(dat))
        return dat;
    // MakeTextPath ends its result in ".dat" in both branches, so dropping four characters removes
    // exactly that ending. When neither file exists the ".dat" path is returned, and that is the
    // name a later open error reports.
    const QString txt = dat.left(dat.size() - 4) + QStringLiteral(".txt");
    return CGfxUtil::FileExist(txt) ? txt : dat;
}

// Stops at the first bad row, with the rows before it still in m_rows, so the rows count only when
// the result is true. m_fileError is set when the file cannot be opened or read, and stays false
// when its content is refused.
bool CASEAModelText::Read(const QString& path, int bandCount)
{
    m_rows.clear();
    m_error.clear();
    m_fileError = false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        m_fileError = true;
        return false;
    }
    CZoTextFile text(&file, path);
    // A text the program wrote, cut inside a row, would read a cut number as another one.
    if (const QString cut = text.CheckStampedWhole(); !cut.isEmpty()) {
        m_error = cut;
        return false;
    }
    bool clfTable = false;
    QString line;
    while (text.ReadString(line)) {
        const int lineNo = text.GetLineNumber();
        // Must be tested before ClassifyLine, which discards "#" lines. Write emits this heading
        // even when there are no couplings, so a text without CLF rows still passes.
        if (line.startsWith(QLatin1String("#CLF\t")) || line == QLatin1String("#CLF"))
            clfTable = true;
        const int kind = ClassifyLine(line);
        if (kind < 0)
            continue;
        Row row;
        QString why;
        if (!ParseRow(line, RowKind(kind), bandCount, row, why)) {
            m_error = QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(why);
            return false;
        }
        // Kept with the row so that a problem found when it is applied can still be traced to its
        // line.
        row.line = lineNo;
        m_rows.push_back(std::move(row));
    }
    // Checked before the CLF table test, since a read error also ends the loop and would otherwise
    // be reported as a text that stops too early.
    if (text.HasError()) {
        m_error = text.GetError();
        m_fileError = true;
        return false;
    }
    const int lineNo = text.GetLineNumber();
    if (!clfTable) {
        m_error = QStringLiteral("%1, line %2: the file ends before its CLF table").arg(path).arg(lineNo);
        return false;
    }
    return true;
}

// Returns false at the first write that fails, leaving what was written so far in the file.
// Missing parts of the data do not fail it: their rows are left out, while the shell, cavity,
// intrinsic DLF and CLF headings are still written.
bool CASEAModelText::Write(CZoTextFile& file, const CModelData& model, CZoData& data, const QString& versionStamp,
                           const QString& textPath, const QDateTime& when)
{
    auto write = [&](const QString& s) { return file.WriteString(s); };

    if (!write(QStringLiteral("#@%1 %2 [ASEA]\n# %3\n#\n")
                   .arg(when.toString(QStringLiteral("MM/dd/yyyy HH:mm")), versionStamp, textPath)))
        return false;

    // Shells and cavities, in the order of the model's subsystem set.
    if (!write(QStringLiteral("\n#Shell\tName\tPhysical Properties\tArea [m2]\tThickness [m]\tPerimeter [m]\t"
                              "Mass [kg]\tTreatment Face +Z\tTreatment Face -Z\n")))
        return false;
    const CModelSubsystemSet* set = model.GetSubsystemSet();
    if (set) {
        for (CMElement* e : set->GetShellsList()) {
            const auto* shell = DynamicDowncast<CModelShell>(e);
            if (!shell)
                continue;
            const CModelXSection* xs = model.GetXSection(shell->GetXSection());
            if (!write(QStringLiteral("<Shell>\t%1\t%2\t%3\t%4\t%5\t%6\tNone\tNone\t\n")
                           .arg(shell->GetName(), shell->GetXSection(), G(shell->GetArea()),
                                G(xs ? xs->GetThickness() : 0.0), G(shell->GetPerimeter()), G(shell->GetMass()))))
                return false;
        }
    }
    if (!write(QStringLiteral("\n#Cavity\tName\tFluid\tSurface Area [m2]\tVolume [m3]\n")))
        return false;
    if (set) {
        for (CMElement* e : set->GetSubsystemsList(6)) {
            const auto* cavity = DynamicDowncast<CModelCavity>(e);
            if (!cavity)
                continue;
            if (!write(QStringLiteral("<Cavity>\t%1\t%2\t%3\t%4\t\n")
                           .arg(cavity->GetName(), cavity->GetFluid(), G(cavity->GetSurfaceArea()),
                                G(cavity->GetVolume()))))
                return false;
        }
    }

    // Modal densities and wave numbers, as the data set holds them.
    auto writeSpectrum = [&](const CZoVecFunc* f, const char* tag) {
        // A function the data set lacks is left out together with its heading and does not count
        // as a failure.
        if (!f)
            return true;
        QString header = QStringLiteral("\n#%1\tSubsystem\t").arg(f->GetName());
        for (int b = 0; b < f->GetDataCount(); ++b)
            header += QStringLiteral("\t%1Hz").arg(G(f->DataIndex(b)));
        if (!write(header + QLatin1Char('\n')))
            return false;
        for (int s = 0; s < f->GetSubsystemCount(); ++s) {
            // The tab that ends this prefix and the one before each value leave field 3 empty,
            // which puts the first band in field 4, where ParseRow looks for it.
            QString row = QStringLiteral("%1\t%2\t").arg(QLatin1String(tag), f->GetSubsystem(s));
            for (int b = 0; b < f->GetDataCount(); ++b)
                row += QLatin1Char('\t') + G(f->DataValue(b, s));
            if (!write(row + QLatin1Char('\n')))
                return false;
        }
        return true;
    };
    if (!writeSpectrum(data.GetModalDensity(), "<Modal Density>") || !writeSpectrum(data.GetWaveNumber(), "<Wave Number>"))
        return false;

    // Intrinsic DLFs of every subsystem whose DLF can be extracted.
    const int bands = data.GetFreqCount();
    QString header = QStringLiteral("\n#Intrinsic DLF\tSubsystem\t");
    for (int b = 0; b < bands; ++b)
        header += QStringLiteral("\t%1Hz").arg(G(data.GetFreq(b)));
    if (!write(header + QLatin1Char('\n')))
        return false;
    // At least one element, so the pointer handed to ExtractIntrinsicDlf refers to real storage
    // even with no bands.
    std::vector<double> values(size_t(std::max(bands, 1)), 0.0);
    for (int s = 0; s < data.GetSubsystemCount(); ++s) {
        const QString name = data.GetSubsystem(s);
        if (!data.ExtractIntrinsicDlf(name, values.data(), bands))
            continue;
        QString row = QStringLiteral("<Intrinsic DLF>\t%1\t").arg(name);
        for (int b = 0; b < bands; ++b)
            row += QLatin1Char('\t') + G(values[size_t(b)]);
        if (!write(row + QLatin1Char('\n')))
            return false;
    }

    // CLFs: each coupled pair once, the earlier subsystem as the source.
    const CZoMatFunc* M = data.GetEtaMatrix();
    const CZoVecFunc* n = data.GetModalDensity();
    header = QStringLiteral("\n#CLF\tSubsystem1\tSubsystem2");
    if (M)
        for (int b = 0; b < M->GetDataCount(); ++b)
            header += QStringLiteral("\t%1Hz").arg(G(M->DataIndex(b)));
    if (!write(header + QLatin1Char('\n')))
        return false;
    if (M && n) {
        const int count = std::min(M->GetRowSubsystemCount(), M->GetColSubsystemCount());
        // The matrix and the modal density may differ in band count; the smaller one keeps both
        // accesses in range.
        const int points = std::min(M->GetDataCount(), n->GetDataCount());
        for (int i = 0; i + 1 < count; ++i) {
            // Column i is the source, and its modal density is looked up by name because the
            // function may order its subsystems differently from the matrix.
            const int ni = n->GetIndex(M->GetColSubsystem(i));
            // The receivers of column i by ascending row; a pair without a coupling is not written.
            for (int32_t k : M->GetColCouplings(i)) {
                const int j = M->GetCouplingRow(k);
                // Skips the diagonal and the reverse direction, which leaves one row per pair, and
                // rows beyond the shared count.
                if (j <= i || j >= count)
                    continue;
                const double* values = M->GetCouplingValues(k);
                bool coupled = false;
                // One nonzero band is enough to write the pair; its zero bands are then written as
                // 0.
                for (int b = 0; b < points && !coupled; ++b)
                    coupled = values[b] != 0.0;
                if (!coupled)
                    continue;
                // The receiver's name comes from the column list at a row index, which relies on
                // rows and columns listing the subsystems in the same order.
                QString row = QStringLiteral("<CLF>\t%1\t%2").arg(M->GetColSubsystem(i), M->GetColSubsystem(j));
                for (int b = 0; b < points; ++b) {
                    const double density = ni >= 0 ? n->DataValue(b, ni) : 0.0;
                    // The matrix holds a coupling as minus the source's modal density times the
                    // CLF, so this undoes it: an entry of -0.002 with a density of 0.5 gives
                    // 0.004. A source with no density, or one missing from the function, gets 0
                    // instead of a division by zero.
                    row += QLatin1Char('\t') + G(density != 0.0 ? -values[b] / density : 0.0);
                }
                if (!write(row + QLatin1Char('\n')))
                    return false;
            }
        }
    }
    return true;
}

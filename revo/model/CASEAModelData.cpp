/*
 * Builds an analytical SEA data set from a geometry model file and applies later edits to its
 * loss-factor matrix. An import loads the model, fixes the frequency bands, makes the subsystem
 * table and the functions sized by it, may fill them from the model text and then gets the trim
 * database. Matrix entries are loss factors times modal density, with CLFs negated off the
 * diagonal, so modal densities must be there before loss factors. The functions, trims and cavity
 * data hang in one element tree and are mostly found by name or type.
 */
#include "model/CASEAModelData.h"

#include "model/CClfMagData.h"
#include "model/CHSEAAnalyticalDataFiles.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelLookups.h"
#include "model/CUpdateLog.h"
#include "model/IAnalyticalModelServices.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoReadWhileHandlingEvents.h"
#include "model/RevoStringIds.h"

#include "archive/CAtomicFile.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFile.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/ModelTypes.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <functional>

IMPLEMENT_SERIAL(CASEAModelData, CSEAModelData)

namespace {

// Trim sets and the columns of the cavity functions are named without a wave sign, so subsystem
// names pass through here before such a lookup. The copy is needed because RemoveWaveSign changes
// its argument in place.
QString PlainName(const QString& name)
{
    QString plain = name;
    CGfxUtil::RemoveWaveSign(plain);
    return plain;
}

// The initial cavity IDLF a data set without trim database falls back on.
double DefaultInitCavityIDlf()
{
    // The value is read from a temporary database once and then kept for the rest of the run, so
    // the fallback does not build a database at each call.
    static const double value = CZoTrimDatabase().GetInitCavityIDlf();
    return value;
}

// Writes the band frequencies into the index column of a function. The loop stops at the smaller
// of the two counts, so a function with fewer or more bands than the data set is not overrun.
void SetBandAxis(CZoFuncElement* f, const CZoData& data)
{
    for (int b = 0; b < f->GetDataCount() && b < data.GetFreqCount(); ++b)
        f->DataIndex(b) = data.GetFreq(b);
}

// Writes the plate of a shell (thickness and isotropic material) into the first layer of a
// base-layer list; nothing for other cross-sections or materials.
void CopyShellToLayer(const CModelData& model, const QString& shellName,
                      const std::vector<std::unique_ptr<CZoTrimLayer>>& layers)
{
    if (layers.empty() || !layers.front())
        return;
    const CModelShell* shell = model.GetShell(shellName);
    if (!shell)
        return;
    const CModelXSection* xs = model.GetXSection(shell->GetXSection());
    double thickness = 0.0;
    QString material;
    if (const auto* uniform = dynamic_cast<const CModelUniformPlateXSection*>(xs)) {
        thickness = uniform->GetThickness();
        material = uniform->GetMaterial();
    } else if (const auto* composite = dynamic_cast<const CModelCompositPlateXSection*>(xs)) {
        // Of a composite plate just the first layer counts, because one trim layer has room for a
        // single thickness and material.
        const CModelLayer* first = composite->GetLayer(0);
        if (!first)
            return;
        thickness = first->GetThickness();
        material = first->GetMaterial();
    } else {
        return;
    }
    // The material is resolved before the first write, so the trim layer is either filled as a
    // whole or left as it was.
    const auto* solid = dynamic_cast<const CModelIsotropicSolid*>(model.GetMaterial(material));
    if (!solid)
        return;
    CZoTrimLayer& layer = *layers.front();
    layer.m_dThickness = thickness;
    layer.m_dDensity = solid->GetDensity();
    layer.m_dE = solid->GetYoungsModulus();
    layer.m_dG = solid->GetShearModulus();
    layer.m_dPoisson = solid->GetPoissonRatio(); // E / (2 G) - 1, 0 without a shear modulus
    // The loss factor is the trim database's constant and not a property of the model's material.
    // ApplyPlateLossFactors works on the Ep functions, not on this field.
    layer.m_dEta = CZoTrimDatabase::ETA_P;
    layer.m_dA = layer.m_dB = layer.m_dC = 0.0;
}

// c replaces d unless they agree within 1 % (or c is no value, or d is negative).
bool TakeLossFactor(double c, double& d)
{
    // The tests are negated comparisons so that NaN fails them too: a c or d that is not a number
    // leaves d alone, as does a c of zero, which would otherwise be a divisor.
    if (!(c > 0.0) || !(d >= 0.0))
        return false;
    // With c = 0.02 a d of 0.0199 gives 0.995 and stays, while 0.019 gives 0.95 and is replaced. A
    // d of zero gives 0, so an unset loss factor is taken over.
    const double ratio = d / c;
    if (ratio > 0.99 && ratio < 1.01)
        return false;
    d = c;
    return true;
}

} // namespace

CASEAModelData::CASEAModelData(CMElement* parent)
    : CSEAModelData(QStringLiteral("Analytical SEA Model"), parent, 1), m_clfMag(std::make_unique<CClfMagData>())
{
    m_clfMag->SetBands(&GetOctaveManager());
}

// Defaulted here, where CClfMagData is a complete type, as the unique pointer needs that to delete
// it.
CASEAModelData::~CASEAModelData() = default;

// While Lookups() is there, the model found first is kept in it and later calls skip the tree
// search. A failed search stores null, which reads as not searched yet, so the next call looks
// again. The message about a missing model appears just for callers that pass report.
CModelData* CASEAModelData::GetModelData(bool report) const
{
    if (Lookups() && Lookups()->ownModel)
        return Lookups()->ownModel;
    auto* model = DynamicDowncast<CModelData>(FindOne(ElementType::GeometryModel, true));
    if (Lookups())
        Lookups()->ownModel = model;
    if (!model && report)
        RevoContext().Message(RevoStr::MsgNoGeometryModel);
    return model;
}

// --- import ---------------------------------------------------------------------------------------

bool CASEAModelData::BuildsSingleWave() const
{
    // This data set may already hang below the base model while it is being built.
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    const CSEAModelData* baseData = base ? base->GetASEADataBase(false) : nullptr;
    // With no base data set yet, or when this is the base itself, there is nothing to follow and
    // single wave is chosen. BuildSubsystemTable then makes one flexural subsystem for a shell
    // instead of three.
    if (!baseData || baseData == this)
        return true;
    return RevoContext().IsSingleWaveModel(false);
}

// Reads into a model without a parent and hangs it below this data set after the read has
// succeeded. On failure the unique pointer deletes the half-read model, so the tree never shows
// it; its error text is copied into m_lastError before that.
CModelData* CASEAModelData::LoadModelFile(const QString& path)
{
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    CRevoWaitCursor wait(ui);
    auto model = std::make_unique<CModelData>(nullptr);
    if (!RevoReadWhileHandlingEvents(ui, [&model, &path] { return model->ReadModelInfo(path, 0); })) {
        m_lastError = model->GetLastError();
        RevoContext().UserInteraction().ShowMessage(
            RevoContext().FormatString(RevoStr::MsgModelFileUnreadable) + QLatin1Char('\n') + m_lastError,
            IRevoUserInteraction::kIconError);
        return nullptr;
    }
    return static_cast<CModelData*>(AddChild(model.release()));
}

// Wraps ReadModel so that running out of memory at some step of the import ends in a message and
// false instead of an exception at the caller. Other exceptions pass through.
bool CASEAModelData::ImportModel(const QString& path, CMElement* source, bool readText, bool modelBands)
{
    try {
        return ReadModel(path, source, readText, modelBands);
    } catch (const std::bad_alloc&) {
        m_lastError = QStringLiteral("%1: not enough memory to read the model").arg(path);
        RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kIconError);
        return false;
    }
}

bool CASEAModelData::ReadModel(const QString& path, CMElement* source, bool readText, bool modelBands)
{
    m_lastError.clear();
    CModelData* model = LoadModelFile(path);
    if (!model)
        return false;
    // The model is read; what follows looks its subsystems up by name many times.
    CModelSubsystemSet::CIndexScope index(model->GetSubsystemSet());

    int domain = -1;
    double start = 0.0;
    double end = 0.0;
    // The bands have three possible sources in falling order of precedence: the data set given as
    // source, the model file if its text is read or its bands are asked for, and last the
    // services, which let them be configured. A source that is not a CZoData counts as none.
    if (const auto* sourceData = DynamicDowncast<CZoData>(source)) {
        domain = sourceData->GetFreqDomainType();
        start = sourceData->GetStartFreq();
        end = sourceData->GetEndFreq();
    } else if (readText || modelBands) {
        domain = model->GetFreqDomainType();
        start = model->GetStartFreq();
        end = model->GetEndFreq();
    } else {
        IAnalyticalModelServices* services = AnalyticalModelServices();
        // Missing services end the import in the same way as a cancelled choice: false, with
        // m_lastError still empty from the clear at the start.
        if (!services || !services->ConfigureFrequencies(domain, start, end))
            return false; // cancelled: no message
    }
    // The bands must be set before BuildSubsystemTable, which sizes the vectors and the matrix by
    // GetFreqCount(). The model gets the same bands so that both agree.
    SetFreqInfo(domain, start, end);
    model->SetFreqInfo(domain, start, end);
    // The magnification data has to know the new bands before MarkJunctionPairsWithoutClf adds
    // functions to it further down.
    m_clfMag->SetBands(&GetOctaveManager());

    if (!BuildSubsystemTable(model))
        return false;
    if (readText) {
        if (!ReadDatFile())
            return false;
        // The text decides which pairs couple; a pair the geometry joins but the text leaves out
        // stays uncoupled through every update, which the user has to hear of.
        const QStringList uncoupled = MarkJunctionPairsWithoutClf();
        if (!uncoupled.isEmpty()) {
            // Keeps the message readable for a large model: 23 uncoupled pairs show as 20 lines
            // and "... and 3 more", while exactly 20 are listed without that last line.
            constexpr int kListed = 20;
            QStringList lines = uncoupled.mid(0, kListed);
            if (uncoupled.size() > kListed)
                lines << QStringLiteral("... and %1 more").arg(uncoupled.size() - kListed);
            RevoContext().UserInteraction().ShowMessage(
                RevoContext().FormatString(RevoStr::MsgJunctionPairsUncoupled,
                                           {CASEAModelText::FindTextPath(model->GetFileName()), lines.join(QLatin1Char('\n'))}),
                IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        }
    }
    if (!GetOrCreateTrimDatabase(model))
        return false;
    // Runs after the trim database is there, since it writes the plate thickness and material of
    // the shells into the base layers of that database's trim sets.
    UpdateTrimSetsFromShells();
    // SetEtaMatrixClfs passes over zero and negative values in a band whose flag is off, as not
    // calculated. A fresh import therefore starts with the flags of all bands on.
    SetAllBandFlags(1);
    return true;
}

// Makes the subsystem table and, sized by it, new modal density, wave number and matrix functions.
// The checks come first: if the model has no subsystems or the matrix would be too large, the
// method returns with the earlier table and functions untouched.
bool CASEAModelData::BuildSubsystemTable(CModelData* model)
{
    const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr;
    if (!set) {
        m_lastError = QStringLiteral("%1: the model has no subsystems").arg(model ? model->GetFileName() : QString());
        RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kIconError);
        return false;
    }
    const bool singleWave = BuildsSingleWave();
    // The matrix is sized by the model file's subsystems: checked before it is made. It holds
    // only its couplings, but a solver may still make one band as a block.
    const uint64_t count = uint64_t(set->GetShellsList().GetSize()) * (singleWave ? 1 : 3)
                           + uint64_t(set->GetSubsystemsList(ModelSubsystemKind::Cavity).GetSize());
    QString tooLarge;
    // With three waves for a shell, 100 shells and 10 cavities give 310 subsystems and 96100
    // entries; with a single wave it is 110 and 12100. The count is 64 bits wide so that the
    // square does not wrap: 70000 subsystems need 4.9e9 entries, more than 32 bits hold.
    if (!CZoFuncElement::CheckSize(1, count * count,
                                   QStringLiteral("the loss-factor matrix of %1 subsystems").arg(count), tooLarge)) {
        m_lastError = QStringLiteral("%1: %2").arg(model->GetFileName(), tooLarge);
        RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kIconError);
        return false;
    }
    CZoSubsystemTable& table = GetSubsystemTable();
    table.Clear();
    // A shell enters as -E, -S and -F in this order, or as -F alone, and the cavities follow after
    // the shells with a bare "-". MarkJunctionPairsWithoutClf puts the same endings on plain names
    // to find them in the matrix, so both places must change together.
    for (CMElement* shell : set->GetShellsList()) {
        if (!singleWave) {
            table.Add(shell->GetName() + QStringLiteral("-E"));
            table.Add(shell->GetName() + QStringLiteral("-S"));
        }
        table.Add(shell->GetName() + QStringLiteral("-F"));
    }
    for (CMElement* cavity : set->GetSubsystemsList(ModelSubsystemKind::Cavity))
        table.Add(cavity->GetName() + QStringLiteral("-"));

    // Functions of an earlier build go, so that lookups by type find the new ones.
    for (int type : {ElementType::ModalDensity, ElementType::WaveNumber, ElementType::EtaMatrix})
        while (CMElement* old = FindOneChild(type))
            DeleteChild(old, true);

    const int bands = GetFreqCount();
    // The table must be complete by now, because the three functions are created from it. Passing
    // this as parent puts them into the element tree, where GetModalDensity, GetWaveNumber and
    // GetEtaMatrix look for them; that is why the pointers are not kept here.
    auto* n = new CZoVecFunc(RevoContext().FormatString(RevoStr::ModalDensityName), table, bands, this,
                             ElementType::ModalDensity);
    auto* k = new CZoVecFunc(RevoContext().FormatString(RevoStr::WaveNumberName), table, bands, this,
                             ElementType::WaveNumber);
    auto* M = new CZoMatFunc(RevoContext().FormatString(RevoStr::EtaMatrixName), table, table, bands, this,
                             ElementType::EtaMatrix);
    SetBandAxis(n, *this);
    SetBandAxis(k, *this);
    SetBandAxis(M, *this);
    return true;
}

// --- model text -------------------------------------------------------------------------------------

bool CASEAModelData::ReadDatFile()
{
    m_lastError.clear();
    const CModelData* model = GetModelData(true);
    if (!model) {
        m_lastError = RevoContext().FormatString(RevoStr::MsgNoGeometryModel);
        return false;
    }
    QString modelFile = model->GetFileName();
    // A document may name its model file relative to itself (the shipped samples do).
    if (!modelFile.isEmpty() && QFileInfo(modelFile).isRelative()) {
        const QString document = RevoContext().GetDocumentPath();
        // With the document /work/demo and the model file models/car this gives /work/models/car.
        // For a document that has no path yet the relative name is used as it stands.
        if (!document.isEmpty())
            modelFile = QFileInfo(document).dir().filePath(modelFile);
    }
    const QString path = CASEAModelText::FindTextPath(modelFile);
    CASEAModelText text;
    // The number of bands goes into the parser, so the data set's bands must be set before the
    // text is read. The reading runs inside the helper that keeps the program handling its events
    // meanwhile.
    if (!RevoReadWhileHandlingEvents(RevoContext().UserInteraction(), [&text, &path, bands = GetFreqCount()] { return text.Read(path, bands); })) {
        m_lastError = text.GetError();
        // A file that could not be read gets the general message with its path. An error in the
        // content shows the parser's own text, which says more about the place.
        if (text.IsFileError())
            RevoContext().Message(RevoStr::MsgTextFileError, QStringList{path}, IRevoUserInteraction::kIconError);
        else
            RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kIconError);
        return false;
    }
    if (!ApplyRows(path, text.GetRows())) {
        RevoContext().UserInteraction().ShowMessage(m_lastError, IRevoUserInteraction::kIconError);
        return false;
    }
    return true;
}

// Goes over the rows twice, first to check the names and then to apply them in the order of the
// text. That order counts: DLF and CLF rows are multiplied by the modal density stored at that
// moment, so the modal density row of a subsystem has to come before them.
bool CASEAModelData::ApplyRows(const QString& path, const std::vector<CASEAModelText::Row>& rows)
{
    // Every name is checked before anything is applied, so that a rejected text leaves the model
    // and the matrix as they were.
    const CModelData* model = GetModelData(false);
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* k = GetWaveNumber();
    const CZoMatFunc* M = GetEtaMatrix();
    auto fail = [&](const CASEAModelText::Row& row, const QString& why) {
        m_lastError = QStringLiteral("%1, line %2: %3").arg(path).arg(row.line).arg(why);
        return false;
    };
    // Rows with a name that is not classed as flexural are neither checked here nor applied by the
    // row readers. A text with in-plane rows can thus be read into a single-wave data set, which
    // has no subsystems for them.
    auto takes = [](const QString& name) { return CGfxUtil::GetWaveType(name, 0) == CGfxUtil::kWaveFlexural; };
    // A large model's text has tens of thousands of rows: the program handles its events now and
    // then while they are checked and applied.
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    int handled = 0;
    // The counter runs on through both passes, so events are handled at every 256th row of the
    // total. A text of 200 rows does so once, at the 56th row of the second pass.
    const auto nowAndThen = [&ui, &handled] {
        if (++handled % 256 == 0)
            ui.PumpMessages();
    };
    for (const CASEAModelText::Row& row : rows) {
        nowAndThen();
        switch (row.kind) {
        case CASEAModelText::kShell:
            if (!model || !dynamic_cast<const CModelShell*>(model->GetSubsystemSet()
                                                               ? model->GetSubsystemSet()->GetSubsystem(row.name1)
                                                               : nullptr))
                return fail(row, QStringLiteral("the model has no shell \"%1\"").arg(row.name1));
            break;
        case CASEAModelText::kCavity:
            if (!model || !dynamic_cast<const CModelCavity*>(model->GetSubsystemSet()
                                                                ? model->GetSubsystemSet()->GetSubsystem(row.name1)
                                                                : nullptr))
                return fail(row, QStringLiteral("the model has no cavity \"%1\"").arg(row.name1));
            break;
        case CASEAModelText::kModalDensity:
        case CASEAModelText::kWaveNumber: {
            const CZoVecFunc* target = row.kind == CASEAModelText::kModalDensity ? n : k;
            if (takes(row.name1) && (!target || target->GetIndex(row.name1) < 0))
                return fail(row, QStringLiteral("the data set has no subsystem \"%1\"").arg(row.name1));
            break;
        }
        case CASEAModelText::kIntrinsicDlf:
            if (takes(row.name1) && (!M || !n || GetSubsystemTable().GetIndex(row.name1) < 0))
                return fail(row, QStringLiteral("the data set has no subsystem \"%1\"").arg(row.name1));
            break;
        case CASEAModelText::kClf:
            if (takes(row.name1) && takes(row.name2)) {
                for (const QString& name : {row.name1, row.name2})
                    if (!M || !n || GetSubsystemTable().GetIndex(name) < 0)
                        return fail(row, QStringLiteral("the data set has no subsystem \"%1\"").arg(name));
            }
            break;
        }
    }
    for (const CASEAModelText::Row& row : rows) {
        nowAndThen();
        bool ok = true;
        switch (row.kind) {
        case CASEAModelText::kShell: ok = ReadShellRow(row); break;
        case CASEAModelText::kCavity: ok = ReadCavityRow(row); break;
        case CASEAModelText::kModalDensity:
        case CASEAModelText::kWaveNumber: ok = ReadSpectrumRow(row); break;
        case CASEAModelText::kIntrinsicDlf: ok = ReadIntrinsicDlfRow(row); break;
        case CASEAModelText::kClf: ok = ReadClfRow(row); break;
        }
        if (!ok)
            return fail(row, m_lastError);
    }
    return true;
}

bool CASEAModelData::ReadShellRow(const CASEAModelText::Row& row)
{
    const CModelData* model = GetModelData(false);
    CModelShell* shell = model ? model->GetShell(row.name1) : nullptr;
    if (!shell || row.values.size() < 3) {
        m_lastError = QStringLiteral("the model has no shell \"%1\"").arg(row.name1);
        return false;
    }
    // The columns are area, perimeter and mass in this order, and further ones are ignored. The
    // shell belongs to the loaded model itself, so the values from the text replace those read
    // from the model file.
    shell->SetArea(row.values[0]);
    shell->SetPerimeter(row.values[1]);
    shell->SetMass(row.values[2]);
    return true;
}

bool CASEAModelData::ReadCavityRow(const CASEAModelText::Row& row)
{
    const CModelData* model = GetModelData(false);
    CModelCavity* cavity = model ? model->GetCavity(row.name1) : nullptr;
    if (!cavity || row.values.size() < 2) {
        m_lastError = QStringLiteral("the model has no cavity \"%1\"").arg(row.name1);
        return false;
    }
    // The surface area comes first and the volume second; swapping them would go unnoticed, as
    // both are plain numbers.
    cavity->SetSurfaceArea(row.values[0]);
    cavity->SetVolume(row.values[1]);
    return true;
}

bool CASEAModelData::ReadSpectrumRow(const CASEAModelText::Row& row)
{
    if (CGfxUtil::GetWaveType(row.name1, 0) != CGfxUtil::kWaveFlexural)
        return true; // in-plane fields are not read
    CZoVecFunc* target = row.kind == CASEAModelText::kModalDensity ? GetModalDensity() : GetWaveNumber();
    const int s = target ? target->GetIndex(row.name1) : -1;
    if (s < 0) {
        m_lastError = QStringLiteral("the data set has no subsystem \"%1\"").arg(row.name1);
        return false;
    }
    // The shortest of the three counts sets the limit. A row of 18 values in a data set of 21
    // bands fills the first 18 and leaves the other three as they are.
    const int bands = std::min({GetFreqCount(), target->GetDataCount(), int(row.values.size())});
    for (int b = 0; b < bands; ++b)
        target->DataValue(b, s) = row.values[size_t(b)];
    return true;
}

// Adds the intrinsic DLF of a subsystem to its diagonal entry, weighted with the modal density.
// The matrix and the modal density are separate functions, so the column is looked up in each of
// them and s must not be used in place of sn.
bool CASEAModelData::ReadIntrinsicDlfRow(const CASEAModelText::Row& row)
{
    if (CGfxUtil::GetWaveType(row.name1, 0) != CGfxUtil::kWaveFlexural)
        return true;
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    const int s = M ? M->GetColIndex(row.name1) : -1;
    const int sn = n ? n->GetIndex(row.name1) : -1;
    if (s < 0 || sn < 0 || GetSubsystemTable().GetIndex(row.name1) < 0) {
        m_lastError = QStringLiteral("the data set has no subsystem \"%1\"").arg(row.name1);
        return false;
    }
    const int bands = std::min({GetFreqCount(), M->GetDataCount(), n->GetDataCount(), int(row.values.size())});
    // A modal density of 2 and a DLF of 0.01 add 0.02. The value is added and not assigned because
    // the CLF rows put their share into the same diagonal entry, whichever of the two comes first.
    for (int b = 0; b < bands; ++b)
        M->DataValue(b, s, s) += row.values[size_t(b)] * n->DataValue(b, sn);
    return true;
}

// Replaces zeros by the nearest value above them and, where there is none above, by the last one
// below. 0, 0, 3, 0, 5, 0, 0 becomes 3, 3, 3, 5, 5, 0, 0 in the downward pass and 3, 3, 3, 5, 5,
// 5, 5 in the upward one. A list of zeros stays so, which leaves the pair uncoupled.
void CASEAModelData::GapFill(std::vector<double>& values) const
{
    const int count = int(values.size());
    for (int b = count - 2; b >= 0; --b)
        if (values[size_t(b)] == 0.0)
            values[size_t(b)] = values[size_t(b + 1)];
    for (int b = 1; b < count; ++b)
        if (values[size_t(b)] == 0.0)
            values[size_t(b)] = values[size_t(b - 1)];
}

// Adds one coupling to the matrix in both directions, using the CLF from name1 to name2 and the
// modal density of name1. Rows of the same pair add up, since the entries are changed and not
// assigned.
bool CASEAModelData::ReadClfRow(const CASEAModelText::Row& row)
{
    if (CGfxUtil::GetWaveType(row.name1, 0) != CGfxUtil::kWaveFlexural
        || CGfxUtil::GetWaveType(row.name2, 0) != CGfxUtil::kWaveFlexural)
        return true;
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    for (const QString& name : {row.name1, row.name2})
        if (!M || !n || M->GetColIndex(name) < 0 || M->GetRowIndex(name) < 0
            || GetSubsystemTable().GetIndex(name) < 0) {
            m_lastError = QStringLiteral("the data set has no subsystem \"%1\"").arg(name);
            return false;
        }
    const int i1 = M->GetColIndex(row.name1);
    const int i2 = M->GetColIndex(row.name2);
    const int n1 = n->GetIndex(row.name1);
    if (n1 < 0) {
        m_lastError = QStringLiteral("the data set has no modal density of \"%1\"").arg(row.name1);
        return false;
    }
    std::vector<double> values(row.values);
    // A short row is padded with zeros, which GapFill then replaces: three non-zero values in a
    // data set of five bands give the last two bands the third value. A row that is too long is
    // cut.
    values.resize(size_t(GetFreqCount()), 0.0);
    GapFill(values);
    const int bands = std::min({GetFreqCount(), M->GetDataCount(), n->GetDataCount()});
    for (int b = 0; b < bands; ++b) {
        // By reciprocity n1 times the CLF from 1 to 2 equals n2 times the CLF back, so one product
        // serves both directions. With n1 = 0.5 and a CLF of 0.04, x is 0.02: both off-diagonal
        // entries fall by 0.02 and both diagonals rise by 0.02. The column sums stay the same, and
        // they are what holds the intrinsic DLF.
        const double x = n->DataValue(b, n1) * values[size_t(b)];
        M->DataValue(b, i1, i2) -= x;
        M->DataValue(b, i2, i1) -= x;
        M->DataValue(b, i1, i1) += x;
        M->DataValue(b, i2, i2) += x;
    }
    return true;
}

// Compares the pairs joined by the model's junctions with the couplings in the matrix. A joined
// pair without an entry gets a magnification function of zeros and a line in the returned list. It
// has to run after the CLF rows are applied, as before that each joined pair would look uncoupled.
QStringList CASEAModelData::MarkJunctionPairsWithoutClf()
{
    QStringList uncoupled;
    const CModelData* model = GetModelData(false);
    const CModelJunctionSet* junctions = model ? model->GetJunctionSet() : nullptr;
    const CZoMatFunc* M = GetEtaMatrix();
    if (!junctions || !M || M->GetDataCount() == 0)
        return uncoupled;
    auto marked = [&](const QString& name) {
        const CModelSubsystem* sub = model->GetSubsystem(name);
        if (!sub)
            return QString();
        // Junctions name their subsystems without a wave sign, the matrix with one. The endings
        // are those BuildSubsystemTable gives: -F for a structural subsystem and "-" for a cavity.
        return name + (sub->IsStructural() ? QStringLiteral("-F") : QStringLiteral("-"));
    };
    for (int j = 0; j < junctions->GetJunctionCount(); ++j) {
        const CModelJunction* junction = junctions->GetJunction(j);
        if (!junction)
            continue;
        const CZoSubsystemTable& names = junction->GetSubsystemTable();
        for (int a = 0; a < names.GetCount(); ++a) {
            // Starting at a + 1 visits an unordered pair once: four subsystems at a junction make
            // six pairs, not twelve. One direction is enough because ReadClfRow writes both.
            for (int b = a + 1; b < names.GetCount(); ++b) {
                const int ia = M->GetColIndex(marked(names[a]));
                const int ib = M->GetRowIndex(marked(names[b]));
                // Looking at band 0 is enough, since GapFill carries the lowest value of a row
                // down to that band. Pairs with a subsystem that is not in the matrix are passed
                // over.
                if (ia < 0 || ib < 0 || M->DataValue(0, ib, ia) != 0.0)
                    continue;
                // A pair that has a magnification function already keeps it and is not reported.
                // This also means that two subsystems meeting at several junctions are listed
                // once, under the first of them.
                if (m_clfMag->FindPair(names[a], names[b]) >= 0)
                    continue;
                const int index = m_clfMag->AddPair(names[a], names[b]);
                if (CZoFunc* f = m_clfMag->GetFunctionAt(index))
                    f->SetAllValues(0.0);
                uncoupled << QStringLiteral("%1: [%2] - [%3]").arg(junction->GetName(), names[a], names[b]);
            }
        }
    }
    return uncoupled;
}

bool CASEAModelData::ExportDatFile(const QString& modelPath, bool xml)
{
    m_lastError.clear();
    const QString textPath = CASEAModelText::MakeTextPath(modelPath);
    CModelData* model = GetModelData(true);
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!model || !trims)
        return false;

    // The services prepare the model for export by working on these copies, so the document's own
    // model and trims stay as they are. The copies have no parent and are deleted by their unique
    // pointers at whichever return is taken.
    std::unique_ptr<CModelData> modelCopy(static_cast<CModelData*>(model->Duplicate(nullptr)));
    std::unique_ptr<CZoTrimDatabase> trimCopy(static_cast<CZoTrimDatabase*>(trims->Duplicate(nullptr)));
    if (!modelCopy || !trimCopy)
        return false;
    if (IAnalyticalModelServices* services = AnalyticalModelServices())
        if (!services->ExportModelCopy(*modelCopy, *trimCopy, xml)) {
            m_lastError = QStringLiteral("the model could not be prepared for export");
            return false;
        }
    const QString stamp = RevoContext().GetVersionStamp();
    // The text is made in memory, because nothing may be written to disk before both the text and
    // the model file are complete. The path given to the text file object does not open that file.
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    CZoTextFile file(&text, textPath);
    if (!CASEAModelText::Write(file, *modelCopy, *this, stamp, QFileInfo(textPath).absoluteFilePath(),
                               QDateTime::currentDateTime())) {
        m_lastError = file.HasError() ? file.GetError() : QStringLiteral("%1: the model text could not be made").arg(textPath);
        return false;
    }
    // The text describes that model file: the two are replaced together or not at all, so a disk
    // that fills up half way leaves the old pair.
    m_lastError = CAtomicFile::WriteSet({{modelPath, CModelFile::ToBytes(*modelCopy, stamp, xml)}, {textPath, text.data()}});
    // WriteSet reports by its error text, so an empty string means that both files were replaced.
    return m_lastError.isEmpty();
}

// --- cavity data --------------------------------------------------------------------------------------

CZoUnfixVecFunc* CASEAModelData::FindCavityTDlfLeftoverData() const
{
    return DynamicDowncast<CZoUnfixVecFunc>(
        FindOne(RevoContext().FormatString(RevoStr::CavityTDlfLeftover), -1, true));
}

// An existing function comes back as it is, values and band count included. A new one has a column
// for each cavity, named without a wave sign. The result is null without a model, a subsystem set
// or a cavity, so callers have to test it.
CZoUnfixVecFunc* CASEAModelData::CreateCavityTDlfLeftoverData()
{
    if (CZoUnfixVecFunc* existing = FindCavityTDlfLeftoverData())
        return existing;
    const CModelData* model = GetModelData(false);
    const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr;
    if (!set)
        return nullptr;
    CZoSubsystemTable cavities;
    for (CMElement* c : set->GetSubsystemsList(ModelSubsystemKind::Cavity))
        cavities.Add(c->GetName());
    if (cavities.GetCount() == 0)
        return nullptr;
    auto* f = new CZoUnfixVecFunc(RevoContext().FormatString(RevoStr::CavityTDlfLeftover), cavities, GetFreqCount(),
                                  this, ElementType::TotalDlf);
    SetBandAxis(f, *this);
    return f;
}

CZoUnfixVecFunc* CASEAModelData::FindInitialCavityIDlfData() const
{
    // Within an update it is searched for once: the update makes it at most, never deletes it.
    if (Lookups() && Lookups()->initialCavityIDlf)
        return DynamicDowncast<CZoUnfixVecFunc>(Lookups()->initialCavityIDlf);
    CMElement* found = FindOne(RevoContext().FormatString(RevoStr::InitialCavityIDlf), -1, true);
    // A search that found nothing stores null and thereby does not block later ones: a function
    // made further on in the same update is found by the next call.
    if (Lookups())
        Lookups()->initialCavityIDlf = found;
    return DynamicDowncast<CZoUnfixVecFunc>(found);
}

// Makes the function if it is missing and sets it to the initial value in any case. Values an
// existing function held are overwritten, so this also serves as a reset; use
// GetInitialCavityIDlfData to get the function with its values kept.
CZoUnfixVecFunc* CASEAModelData::CreateInitialCavityIDlfData()
{
    CZoUnfixVecFunc* f = FindInitialCavityIDlfData();
    if (!f) {
        const CModelData* model = GetModelData(false);
        const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr;
        CZoSubsystemTable cavities;
        if (set)
            for (CMElement* c : set->GetSubsystemsList(ModelSubsystemKind::Cavity))
                cavities.Add(c->GetName());
        if (cavities.GetCount() == 0)
            return nullptr;
        f = new CZoUnfixVecFunc(RevoContext().FormatString(RevoStr::InitialCavityIDlf), cavities, GetFreqCount(), this,
                                ElementType::IntrinsicDlf);
    }
    if (f->GetDataCount() != GetFreqCount())
        f->SetDataCount(GetFreqCount());
    SetBandAxis(f, *this);
    const CZoTrimDatabase* trims = GetTrimDatabase();
    f->SetAllValues(trims ? trims->GetInitCavityIDlf() : DefaultInitCavityIDlf());
    return f;
}

CZoUnfixVecFunc* CASEAModelData::GetInitialCavityIDlfData()
{
    if (CZoUnfixVecFunc* own = FindInitialCavityIDlfData())
        return own;
    // Without a function of its own the data set takes a copy of the base model's, hung below this
    // one, so that later edits here do not reach the base. A function with default values is made
    // when the base has none either.
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    const CASEAModelData* baseData = base ? base->GetASEAData(false) : nullptr;
    if (baseData && baseData != this)
        if (const CZoUnfixVecFunc* theirs = baseData->FindInitialCavityIDlfData())
            return static_cast<CZoUnfixVecFunc*>(theirs->Duplicate(this));
    return CreateInitialCavityIDlfData();
}

// Reads the spectrum of one cavity in the same order of precedence as GetInitialCavityIDlfData,
// but creates nothing, so it can be called on a const data set. The result always has
// GetFreqCount() values.
void CASEAModelData::GetInitialCavityIDlf(std::vector<double>& out, const QString& cavity) const
{
    const int bands = GetFreqCount();
    out.assign(size_t(bands), 0.0);
    const CZoUnfixVecFunc* f = FindInitialCavityIDlfData();
    if (!f) {
        const CHSEAProject* base = RevoContext().GetModelProject(0);
        const CASEAModelData* baseData = base ? base->GetASEAData(false) : nullptr;
        if (baseData && baseData != this)
            f = baseData->FindInitialCavityIDlfData();
    }
    const int column = f ? f->GetIndex(PlainName(cavity)) : -1;
    // A function with fewer bands than the data set is not used in part: all bands then get the
    // default, so that a spectrum never mixes stored and default values.
    if (column >= 0 && f->GetDataCount() >= bands) {
        for (int b = 0; b < bands; ++b)
            out[size_t(b)] = f->DataValue(b, column);
        return;
    }
    const CZoTrimDatabase* trims = GetTrimDatabase();
    std::fill(out.begin(), out.end(), trims ? trims->GetInitCavityIDlf() : DefaultInitCavityIDlf());
}

// Gives a face function to each cavity that has a face table and no function yet, and leaves
// present functions with their values. The names below the folder are gathered once in a hash,
// because a tree search for every cavity would grow with the square of their number.
void CASEAModelData::CreateCavityFaceFuncs()
{
    CModelData* model = GetModelData(false);
    if (!model)
        return;
    CModelSubsystemSet::CIndexScope index(model->GetSubsystemSet());
    CSEAModelLookupScope lookups(*this); // the junctions of each cavity, indexed once
    CMElement* folder = GetDataFolder(RevoStr::CavityFaceFuncFolder);
    // What FindCavityFaceFunc would find, by name: the first element of each name below the
    // face folder in tree order, kept in step with the functions made here (appended last).
    QHash<QString, CMElement*> existing;
    const CMElement* searched = FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncFolder), -1, true);
    if (searched) {
        const std::function<void(const CMElement*)> visit = [&](const CMElement* e) {
            for (CMElement* child : e->GetChildren()) {
                // The test keeps the first element of a name, as insert would replace it by a
                // later one and the hash would then differ from what a search by name returns.
                if (!existing.contains(child->GetName()))
                    existing.insert(child->GetName(), child);
                visit(child);
            }
        };
        visit(searched);
    }
    bool madeFindable = false; // whether the functions made here lie below the searched folder
    // Climbs from the folder the functions are made in to see whether it is, or lies below, the
    // folder that FindCavityFaceFunc searches. If it does not, new functions stay out of the hash,
    // since a search would not find them.
    for (const CMElement* e = folder; e && searched; e = e->GetParent())
        madeFindable = madeFindable || e == searched;
    for (int s = 0; s < GetSubsystemCount(); ++s) {
        QString cavity = GetSubsystem(s);
        if (CGfxUtil::GetWaveType(cavity, 1) != CGfxUtil::kWaveCavity)
            continue;
        CGfxUtil::RemoveWaveSign(cavity);
        const QString name = RevoContext().FormatString(RevoStr::CavityFaceFuncName, QStringList{PlainName(cavity)});
        // An element of this name but of another type does not count as a face function, which
        // matches FindCavityFaceFunc: it too takes the first of the name and then tests the type.
        if (DynamicDowncast<CZoCavityFunc>(existing.value(name, nullptr)))
            continue;
        std::unique_ptr<CZoSubsystemTable> faces = GetCavityFaceTable(model, cavity);
        if (!faces)
            continue;
        auto* f = new CZoCavityFunc(RevoContext().FormatString(RevoStr::CavityFaceFuncName, QStringList{cavity}), cavity,
                                    *faces, GetFreqCount(), folder, ElementType::ClfFunc);
        SetBandAxis(f, *this);
        if (madeFindable && !existing.contains(f->GetName()))
            existing.insert(f->GetName(), f);
    }
}

CZoCavityFunc* CASEAModelData::FindCavityFaceFunc(const QString& cavity) const
{
    const CMElement* folder = FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncFolder), -1, true);
    if (!folder)
        return nullptr;
    return DynamicDowncast<CZoCavityFunc>(
        folder->FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncName, QStringList{PlainName(cavity)}), -1,
                        true));
}

// Sets the functions directly below the folder to zero but keeps the elements, so pointers to them
// stay valid. Functions nested deeper are not touched.
void CASEAModelData::ResetCavityFaceFuncs()
{
    CMElement* folder = FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncFolder), -1, true);
    if (!folder)
        return;
    for (CMElement* child : folder->GetChildren())
        if (auto* f = DynamicDowncast<CZoFuncElement>(child))
            f->SetAllValues(0.0);
}

// --- edits ----------------------------------------------------------------------------------------------

void CASEAModelData::UpdateTrimSetsFromShells()
{
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims)
        return;
    for (int i = 0; i < trims->GetTrimSetCount(); ++i)
        UpdateTrimSetFromShell(trims->GetTrimSet(i));
}

// Finds the shell by the name of the trim set and copies its plate into the base layers of the set
// and of every trim on both faces. Each map is marked as changed without comparing old and new
// values, so a call counts as an edit even when the plate is the same.
void CASEAModelData::UpdateTrimSetFromShell(CZoTrimMapSet* set)
{
    const CModelData* model = GetModelData(false);
    if (!set || !model)
        return;
    const QString name = set->GetName();
    CopyShellToLayer(*model, name, set->GetBaseLayers());
    for (int face = 0; face < 2; ++face) {
        CZoTrimMap* map = set->GetTrimMap(face);
        if (!map)
            continue;
        for (int t = 0; t < map->GetTrimCount(); ++t)
            if (const CZoTrim* trim = map->GetTrim(t))
                CopyShellToLayer(*model, name, trim->GetBaseLayers());
        map->SetChanged(true);
    }
}

// The opposite way of UpdateTrimSetFromShell: plate data goes from the trim sets into the model. A
// null or empty database has nothing to copy and counts as success. Shells may share a
// cross-section or material by name, and then the set handled last decides its values.
bool CASEAModelData::CopyTrimPropertiesToModel(CZoTrimDatabase* database)
{
    if (!database || database->GetTrimSetCount() == 0)
        return true;
    CModelData* model = GetModelData(false);
    if (!model)
        return false;
    for (int i = 0; i < database->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = database->GetTrimSet(i);
        CModelShell* shell = set ? model->GetShell(set->GetName()) : nullptr;
        if (!shell)
            return false;
        shell->SetArea(set->GetArea());
        shell->SetPerimeter(set->GetPerimeter());
        shell->SetMass(set->GetMass());
        // Area, perimeter and mass are copied for any cross-section. Thickness and material need a
        // base layer and a uniform or composite plate; a set without these is no error and the
        // loop goes on.
        const CZoTrimLayer* layer = set->GetBaseLayer(0);
        if (!layer)
            continue;
        CModelXSection* xs = model->GetXSection(shell->GetXSection());
        QString material;
        if (auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(xs)) {
            uniform->SetThickness(layer->m_dThickness);
            material = uniform->GetMaterial();
        } else if (auto* composite = dynamic_cast<CModelCompositPlateXSection*>(xs)) {
            CModelLayer* first = composite->GetLayer(0);
            if (!first)
                continue;
            first->SetThickness(layer->m_dThickness);
            material = first->GetMaterial();
        } else {
            continue;
        }
        auto* solid = dynamic_cast<CModelIsotropicSolid*>(model->GetMaterial(material));
        if (!solid)
            return false;
        // Young's modulus is not copied from the layer; the shear modulus is worked out from the
        // material's own. With E = 210e9 and a Poisson's ratio of 0.3 it is 210e9 * 0.5 / 1.3,
        // about 80.8e9.
        solid->SetDensity(layer->m_dDensity);
        // A Poisson's ratio of -1 or less has no shear modulus; the material keeps its own.
        if (layer->m_dPoisson + 1.0 > 0.0)
            solid->SetShearModulus(solid->GetYoungsModulus() * 0.5 / (layer->m_dPoisson + 1.0));
    }
    return true;
}

// Takes loss factors from a spectrum into the trim sets and tells through changed whether a value
// moved by about 1 % or more. A spectrum with another number of bands than the data set is
// ignored, since its values could not be matched by band index.
void CASEAModelData::ApplyPlateLossFactors(bool& changed, const CZoVecFunc& spectrum, bool skipFreqDependentE)
{
    changed = false;
    const int bands = GetFreqCount();
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims || spectrum.GetDataCount() != bands)
        return;
    auto apply = [&](CZoTrimMapSet* set, int column) {
        // TakeLossFactor stands to the left of the || here and below for a reason: with the flag
        // first, the short circuit would skip all bands after the first change.
        if (CZoFunc* ep = set->GetEp())
            for (int b = 0; b < bands && b < ep->GetDataCount(); ++b)
                changed = TakeLossFactor(spectrum.DataValue(b, column), ep->DataValue(b)) || changed;
        for (int face = 0; face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            if (!map)
                continue;
            // Kept for each face on its own, so that a map whose trims all agreed within the
            // tolerance is not marked as changed.
            bool mapChanged = false;
            for (int t = 0; t < map->GetTrimCount(); ++t) {
                CZoFunc* ep = map->GetTrim(t) ? map->GetTrim(t)->GetEp() : nullptr;
                if (!ep)
                    continue;
                for (int b = 0; b < bands && b < ep->GetDataCount(); ++b)
                    mapChanged = TakeLossFactor(spectrum.DataValue(b, column), ep->DataValue(b)) || mapChanged;
            }
            if (mapChanged) {
                map->SetChanged(true);
                changed = true;
            }
        }
    };
    for (int i = 0; i < spectrum.GetSubsystemCount(); ++i) {
        const QString name = PlainName(spectrum.GetSubsystem(i));
        CZoTrimMapSet* set = trims->GetTrimSet(name);
        if (!set)
            continue;
        const CZoTrimLayer* plate = set->GetBaseLayer(0);
        if (skipFreqDependentE && plate && plate->IsEDependsOnFreq())
            continue;
        apply(set, i);
        QString mirrored = spectrum.GetSubsystem(i);
        // The mirrored subsystem gets this column if the spectrum has none for it; otherwise its
        // own column is applied when the loop comes to it. The name keeps its wave sign for this
        // test and loses it for the trim set lookup.
        if (!CGfxUtil::GetSymmetricSubsystem(mirrored) || spectrum.GetIndex(mirrored) >= 0)
            continue;
        if (CZoTrimMapSet* other = trims->GetTrimSet(PlainName(mirrored)))
            apply(other, i);
    }
}

// Applies one logged edit to the matrix. The result tells ApplyUpdateLog whether the record stays:
// 0 drops it, for an unknown subsystem, a band out of range, a value that is not finite or one
// that changes nothing. m_oldValue receives the value found before the edit.
int CASEAModelData::ApplyUpdate(CUpdateRecord* record)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!record || !M || !n)
        return 0;
    const int band = record->m_band;
    if (band < 0 || band >= GetFreqCount() || band >= M->GetDataCount() || band >= n->GetDataCount()
        || !std::isfinite(record->m_newValue))
        return 0;
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    const bool symmetric = options && options->m_symmetricCopy != 0;
    const double value = record->m_newValue;

    // The pairs (or the subsystem) the record reaches: its own and, with symmetric copy, the
    // mirrored one; all are checked before anything changes.
    auto mirrored = [](const QString& name) {
        QString m = name;
        CGfxUtil::GetSymmetricSubsystem(m);
        return m;
    };
    const int kind = record->m_kind;
    if (kind == CUpdateRecord::kDirectClf || kind == CUpdateRecord::kDirectClf2) {
        struct Pair {
            int s, r, ns;
        };
        std::vector<Pair> pairs;
        auto addPair = [&](const QString& a, const QString& b) {
            const Pair p{M->GetColIndex(a), M->GetRowIndex(b), n->GetIndex(a)};
            if (p.s < 0 || p.r < 0 || p.ns < 0 || a == b)
                return false;
            // A pair already listed is accepted without a second entry, so a pair that mirrors
            // onto itself does not make the whole update fail.
            for (const Pair& q : pairs)
                if (q.s == p.s && q.r == p.r)
                    return true;
            pairs.push_back(p);
            return true;
        };
        if (!addPair(record->m_first, record->m_second))
            return 0;
        const double old = ExtractClf(record->m_first, record->m_second, band);
        record->m_oldValue = old;
        if (value == old)
            return 0;
        // The test holds for a modal density of zero as well. Returning 1 keeps the record in the
        // log although the matrix does not change.
        if (-n->DataValue(band, pairs.front().ns) * value >= 0.0)
            return 1; // a CLF of 0 or less leaves the matrix alone
        if (symmetric && !addPair(mirrored(record->m_first), mirrored(record->m_second)))
            return 0;
        // A zero entry means no coupling, and an edit cannot create one. All pairs are tested
        // before the first write, so an uncoupled mirrored pair also keeps the original one from
        // being changed.
        for (const Pair& p : pairs)
            if (M->DataValue(band, p.r, p.s) == 0.0) {
                RevoContext().Message(RevoStr::MsgNotCoupled,
                                      QStringList{M->GetColSubsystem(p.s), M->GetRowSubsystem(p.r),
                                                  CGfxUtil::GetManipulatedFrequencyString(GetFreq(band))},
                                      IRevoUserInteraction::kIconError);
                return 0;
            }
        // With a modal density of 2, going from a CLF of 0.01 to 0.03 turns the entry from -0.02
        // into -0.06 and raises the source's diagonal by 0.04. The column sum and with it the
        // intrinsic DLF stay the same. The entry for the way back is not touched.
        for (const Pair& p : pairs) {
            const double x = -n->DataValue(band, p.ns) * value;
            const double entry = M->DataValue(band, p.r, p.s);
            M->DataValue(band, p.r, p.s) = x;
            M->DataValue(band, p.s, p.s) += entry - x;
        }
        SetModified();
        ClearWorkFolder();
        return 1;
    }
    if (kind == CUpdateRecord::kTotalDlf) {
        std::vector<std::pair<int, int>> fields; // matrix index, modal density index
        auto addField = [&](const QString& name) {
            const int s = M->GetColIndex(name);
            const int ns = n->GetIndex(name);
            if (s < 0 || ns < 0 || M->GetRowIndex(name) != s)
                return false;
            for (const auto& f : fields)
                if (f.first == s)
                    return true;
            fields.emplace_back(s, ns);
            return true;
        };
        if (!addField(record->m_first))
            return 0;
        const double old = ExtractTotalDlf(record->m_first, band);
        record->m_oldValue = old;
        // A total DLF that is not positive would make the matrix unsolvable.
        if (value == old || !(value > 0.0))
            return 0;
        if (symmetric && !addField(mirrored(record->m_first)))
            return 0;
        // The diagonal is the total DLF times the modal density, so it is assigned and not added
        // to: 0.05 with a modal density of 2 gives 0.1. The CLFs in the column stay, which leaves
        // the whole difference to the intrinsic DLF.
        for (const auto& [s, ns] : fields)
            M->DataValue(band, s, s) = n->DataValue(band, ns) * value;
        SetModified();
        ClearWorkFolder();
        return 1;
    }
    return 0;
}

int CASEAModelData::ApplyUpdateLog(CUpdateLog* log)
{
    if (!log)
        return 0;
    int applied = 0;
    // The index moves on just when a record stays, because after a removal the next record has
    // taken its place. Records are applied in log order, so a later edit of the same value sees
    // the result of the earlier one.
    for (int i = 0; i < log->GetUpdateCount();) {
        if (ApplyUpdate(log->GetUpdate(i)) != 0) {
            ++applied;
            ++i;
        } else {
            log->RemoveUpdate(i);
        }
    }
    ClearWorkFolder();
    return applied;
}

// Stores calculated CLFs band by band. Positive values go in whatever the band flag says; NaN, or
// a value of zero or less in a band that is off, is skipped. The remaining values of zero or less
// are stored if negative parameters are allowed; otherwise the old CLF stays and the band is
// counted as kept.
bool CASEAModelData::SetEtaMatrixClfs(const QString& source, const QString& receiver, const double* values, int count)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    const int s = M ? M->GetColIndex(source) : -1;
    const int r = M ? M->GetColIndex(receiver) : -1;
    if (!M || !n || !values || s < 0 || r < 0)
        return false;
    bool changed = false;
    int kept = 0;
    for (int b = 0; b < count; ++b) {
        const double value = values[b];
        if (value > 0.0) {
            changed |= StoreClfValue(M, n, s, r, b, value, false);
        } else if (std::isnan(value) || !GetBandFlag(b)) {
            continue; // nothing was calculated there
        } else if (m_bAllowNegativeSEAParams) {
            changed |= StoreClfValue(M, n, s, r, b, value, true);
        } else if (GetClfValue(M, n, s, r, b) >= kPresentClf) {
            ++kept; // only a coupling that is there can be wrong by staying
        }
    }
    NoteKeptClf(source, receiver, kept);
    return changed;
}

// Collects one line for a source and receiver, such as "[A-F] -> [B-F]: 3 band(s)", in m_keptClfs.
// A count of zero adds nothing, so callers need not test it.
void CASEAModelData::NoteKeptClf(const QString& source, const QString& receiver, int bands)
{
    if (bands > 0)
        m_keptClfs << QStringLiteral("[%1] -> [%2]: %3 band(s)").arg(source, receiver).arg(bands);
}

bool CASEAModelData::SetEtaMatrixDlfs(const QString& name, const double* values, int count)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || M->GetColIndex(name) < 0)
        return false;
    return StoreIDlfSpectrum(M, n, M->GetColIndex(name), values, count, false);
}

// --- queries -----------------------------------------------------------------------------------------

bool CASEAModelData::IsSymmetricModel() const
{
    // Looks at left-hand names alone: each must have its mirrored partner in the table. A
    // right-hand name without a partner does not matter, and a model with no left-hand name at all
    // is not symmetric.
    const CZoSubsystemTable& table = GetConnectionTable();
    bool any = false;
    for (int i = 0; i < table.GetCount(); ++i) {
        QString name = table.GetAt(i);
        if (CGfxUtil::GetLeftRight(name) != CGfxUtil::kLeft)
            continue;
        any = true;
        if (!CGfxUtil::GetSymmetricSubsystem(name) || table.GetIndex(name) < 0)
            return false;
    }
    return any;
}

bool CASEAModelData::IsConnectedInAnyBand(const QString& name1, const QString& name2)
{
    for (int b = GetFreqCount() - 1; b >= 0; --b)
        if (IsConnected(name1, name2, b) != 0)
            return true;
    return false;
}

// --- CLF magnification file -------------------------------------------------------------------------

bool CASEAModelData::ExportClfMagXml(const QString& path) const
{
    return m_clfMag->WriteXml(path);
}

bool CASEAModelData::ImportClfMagXml(const QString& path)
{
    // The bands and the subsystem table have to be handed over before the file is read, so that
    // the import can use both.
    m_clfMag->SetBands(&GetOctaveManager());
    m_clfMag->BeginImport(&GetSubsystemTable());
    return m_clfMag->ReplaceFromXml(path);
}

// --- archive -----------------------------------------------------------------------------------------

void CASEAModelData::Serialize(CArchive& ar)
{
    // The base class part comes first in the stream and must be read first. The steps below rely
    // on the model and trim database being loaded by then.
    CSEAModelData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        m_clfMag->Serialize(ar, kSchema);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CASEAModelData");
    // Older archives hold an object here that is no longer used. It still has to be read, or all
    // that follows would be taken from the wrong position; the allow list admits just this class.
    if (schema <= kSchemaLegacyFiles)
        delete ar.ReadObjectAs<CHSEAAnalyticalDataFiles>(CClassAllowList{RUNTIME_CLASS(CHSEAAnalyticalDataFiles)});
    // Archives up to this schema have their trims brought up to date from the model after loading.
    // If either one is missing the step is left out and loading goes on.
    if (schema <= kSchemaTrimUpdate) {
        CZoTrimDatabase* trims = GetTrimDatabase();
        if (const CModelData* model = GetModelData(true); trims && model)
            trims->Update(*model);
    }
    m_clfMag->SetBands(&GetOctaveManager());
    // Archives before this schema hold no magnification data, so nothing may be read from the
    // stream; clearing keeps values from before the load from surviving.
    if (schema < kSchemaClfMag)
        m_clfMag->RemoveAll();
    else
        m_clfMag->Serialize(ar, schema);
}

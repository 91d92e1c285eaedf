/*
 * Keeps the document's ordered list of model projects; index 0 is the base model that the others
 * are checked against, compared with and updated from. Projects come in by import, copy, append or
 * loading, and carry a copy index through which a copy's history finds its source again. A copied
 * or added model is built outside the list and joins it once the steps that can refuse it are
 * done, while a base model has to stand in the list during its own import. The remove and detach
 * methods announce a project to the element watch before it goes.
 */
#include "shell/CRevoProject.h"

#include "shell/CRevoElementWatch.h"
#include "shell/CHybridModelBuilder.h"
#include "shell/CRevoDoc.h"
#include "shell/IRevoDocHost.h"
#include "shell/RevoShellStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAScaling.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int kTypeAnalytical = 1;
constexpr int kTypeComparison = 36;
constexpr int kTypeSelfAdjusting = 41;
constexpr int kTypeResult = 51;
constexpr int kTypeInputPower = 60;
constexpr int kHistoryKindRevo = 2;
/// A model project stores more than this in a file; counts are checked against it.
constexpr size_t kMinProjectBytes = 8;

QString Format(const char* format, const QString& arg)
{
    return QString::fromLatin1(format).arg(arg);
}

IRevoProjectContext& Context()
{
    return RevoContext();
}

} // namespace

CRevoProject::CRevoProject() : m_pOptions(std::make_unique<CHSEAOptions>())
{
}

// Clearing the list explicitly, instead of leaving it to the vector, gives each project its notice
// to the element watch before it is freed.
CRevoProject::~CRevoProject()
{
    RemoveAllModelProjects();
}

// --- index access and lookups ------------------------------------------------------------------

CHSEAProject* CRevoProject::GetModelProject(int i) const
{
    if (i < 0 || i >= GetModelProjectCount())
        return nullptr;
    return m_modelProjects[size_t(i)].get();
}

CHSEAProject* CRevoProject::FindModelProject(const QString& name) const
{
    for (const auto& p : m_modelProjects)
        if (p->GetName() == name)
            return p.get();
    return nullptr;
}

// Compares addresses only and never looks into the project, so null or a project outside the list
// simply gives -1.
int CRevoProject::IndexOfModelProject(const CHSEAProject* project) const
{
    if (!project)
        return -1;
    for (size_t i = 0; i < m_modelProjects.size(); ++i)
        if (m_modelProjects[i].get() == project)
            return int(i);
    return -1;
}

bool CRevoProject::RemoveModelProjectAt(int i)
{
    // The project is freed when `gone` leaves scope, after the list has closed the gap.
    std::unique_ptr<CHSEAProject> gone = DetachModelProjectAt(i);
    return gone != nullptr;
}

// Ownership passes to the caller, and dropping the result deletes the project. Later projects move
// down by one, so an index kept from before is stale, and detaching index 0 makes the next project
// the base model.
std::unique_ptr<CHSEAProject> CRevoProject::DetachModelProjectAt(int i)
{
    if (i < 0 || i >= GetModelProjectCount())
        return nullptr;
    // Windows bound to the model project or its data let go before it leaves the document.
    CRevoElementWatch::Instance().ElementDeleting(m_modelProjects[size_t(i)].get());
    std::unique_ptr<CHSEAProject> p = std::move(m_modelProjects[size_t(i)]);
    m_modelProjects.erase(m_modelProjects.begin() + i);
    return p;
}

void CRevoProject::RemoveAllModelProjects()
{
    // Last first, so that a model project never outlives the one it was copied from in the list.
    while (!m_modelProjects.empty()) {
        CRevoElementWatch::Instance().ElementDeleting(m_modelProjects.back().get());
        m_modelProjects.pop_back();
    }
}

// Takes ownership. A project that already has a copy index keeps it and uses up no number; only a
// negative index is replaced by the next running number. The returned pointer stays good while the
// list grows, since the vector moves the owning pointers and not the projects.
CHSEAProject* CRevoProject::AppendModelProject(std::unique_ptr<CHSEAProject> project)
{
    if (!project)
        return nullptr;
    if (project->GetCopyIndex() < 0)
        project->SetCopyIndex(m_nNextModelNumber++);
    m_modelProjects.push_back(std::move(project));
    return m_modelProjects.back().get();
}

// The first match in list order wins when two projects carry the same number.
CHSEAProject* CRevoProject::FindModelProjectByCopyIndex(int n) const
{
    for (const auto& p : m_modelProjects)
        if (p->GetCopyIndex() == n)
            return p.get();
    return nullptr;
}

// Finds the nearest ancestor still in the list. If model 5 was copied from 3 and 3 from 1, and 3
// has since been removed, the first level finds nothing and the second answers with 1. Null means
// no ancestor is left, or the history has an entry of another kind.
CHSEAProject* CRevoProject::FindSourceModelProject(CHSEAProject* m) const
{
    if (!m)
        return nullptr;
    const CMElement* history = m->GetProjectHistory();
    CHSEAProject* current = m;
    // Each level of a copied history holds the history of its source as first child; a chain is
    // finite because the history is a tree.
    while (history && history->GetChildCount() > 0) {
        const auto* child = DynamicDowncast<CProjectHistory>(history->GetChild(0));
        if (!child || child->GetID() != kHistoryKindRevo)
            return nullptr;
        CHSEAProject* found = FindModelProjectByCopyIndex(int(child->GetCopyIndex()));
        // A level that leads back to the project just looked at is not a source, so the walk goes
        // one level deeper.
        if (found && found != current)
            return found;
        current = found;
        history = child;
    }
    return nullptr;
}

bool CRevoProject::IsInputSubsystem(const QString& name) const
{
    return m_inputSubsystems.GetIndex(name) >= 0;
}

// Only wave type 0 of the first subsystem decides. The count is tested first so that subsystem 0
// is not asked of an empty model.
bool CRevoProject::IsSingleWaveModel(bool recursive) const
{
    const CASEAModelData* data = GetBaseASEAData(recursive);
    if (!data || data->GetSubsystemCount() == 0)
        return false;
    return CGfxUtil::GetWaveType(data->GetSubsystem(0), 0) == CGfxUtil::kWaveFlexural;
}

// Null when the list is empty or model 0 has no analytical data; AddModelProject and
// CheckCompatible take that as having no base to work against.
CASEAModelData* CRevoProject::GetBaseASEAData(bool recursive) const
{
    CHSEAProject* base = GetModelProject(0);
    if (!base)
        return nullptr;
    CMElement* e = recursive ? base->FindOne(kTypeAnalytical, true) : base->FindOneChild(kTypeAnalytical);
    return DynamicDowncast<CASEAModelData>(e);
}

// --- building and changing the list --------------------------------------------------------------

CHSEAProject* CRevoProject::CreateBaseModelProject(const QString& path, int readText, int keep, int modelBands)
{
    auto project = std::make_unique<CHSEAProject>(kBaseModelName);
    // The new model reads as model 0 while it is imported (readers ask the document for the base
    // model); the old list is kept aside and comes back when the import fails.
    std::vector<std::unique_ptr<CHSEAProject>> previous;
    previous.swap(m_modelProjects);
    m_modelProjects.push_back(std::move(project));
    CHSEAProject* p = m_modelProjects.back().get();

    // There is no base to pass for a base model, hence the null second argument.
    CASEAModelData* data = p->ImportASEAData(path, nullptr, false, readText, keep, modelBands);
    if (!data) {
        m_modelProjects.clear();
        m_modelProjects.swap(previous);
        return nullptr;
    }
    data->CreateCavityFaceFuncs();
    data->CreateCavityTDlfLeftoverData();
    // The symmetric-copy option and the running number change only after the import has succeeded,
    // so the failure path above has just the list to restore.
    m_pOptions->SetSymmetricCopy(data->IsSymmetricModel() ? 1 : 0);
    p->SetCopyIndex(m_nNextModelNumber++);
    // Until here the old projects could still come back; now they are freed, last first as in
    // RemoveAllModelProjects.
    while (!previous.empty())
        previous.pop_back();
    return p;
}

CHSEAProject* CRevoProject::AddModelProject(const QString& path, bool copyTrims)
{
    CASEAModelData* base = GetBaseASEAData();
    if (!base)
        return nullptr;
    // The number is read here but advanced only at the end, so a refused file uses none up: with 4
    // as the next number, a failed import leaves 4 for the next attempt. Each early return frees
    // the unfinished project.
    const int n = m_nNextModelNumber;
    auto project = std::make_unique<CHSEAProject>(QString::fromLatin1(kModelNameFormat).arg(n));
    CASEAModelData* data = project->ImportASEAData(path, base, copyTrims, 0, 0, 0);
    if (!data)
        return nullptr;
    data->SetName(QString::fromLatin1(kAnalyticalNameFormat).arg(n));
    // The new project is not in the list yet, so the comparison still runs against model 0.
    // Couplings are left out here; bands, subsystem count and names must agree.
    if (!CheckCompatible(data, false))
        return nullptr;
    data->CreateCavityFaceFuncs();
    project->SetCopyIndex(n);
    ++m_nNextModelNumber;
    m_modelProjects.push_back(std::move(project));
    return m_modelProjects.back().get();
}

CHSEAProject* CRevoProject::CopyModelProject(int i, bool rebuild)
{
    CHSEAProject* source = GetModelProject(i);
    if (!source)
        return nullptr;
    CASEAModelData* sourceData = source->GetASEAData();
    if (!sourceData)
        return nullptr;

    auto copy = std::make_unique<CHSEAProject>(Format(kCopyNameFormat, source->GetName()));
    // The copied history brings the source's items; the copy's own number is set after it.
    copy->CopyFrom(*source);
    copy->SetCopyIndex(m_nNextModelNumber);
    // The analytical data is duplicated separately from CopyFrom. If that fails, the copy is
    // dropped and neither the list nor the running number has changed.
    CMElement* duplicate = sourceData->Duplicate(copy.get());
    if (!duplicate)
        return nullptr;
    // The cavity leftover data that came along from the source is deleted from the duplicate,
    // through its parent because it need not be a direct child.
    if (auto* dup = DynamicDowncast<CASEAModelData>(duplicate)) {
        if (CMElement* leftover = dup->FindCavityTDlfLeftoverData())
            leftover->GetParent()->DeleteChild(leftover);
    }
    ++m_nNextModelNumber;
    m_modelProjects.push_back(std::move(copy));
    CHSEAProject* p = m_modelProjects.back().get();
    // The copy is already in the list when its hybrid model is built, so it can be found by index
    // from there on.
    if (rebuild)
        BuildHybridModel(p, true);
    p->UpdateSubsystemTables();
    if (p->GetPanelProtection())
        p->GetPanelProtection()->Attach(p);
    if (p->GetTrimPartsProtection())
        p->GetTrimPartsProtection()->Attach(p);
    return p;
}

// Tests bands, subsystem count, subsystem names and, on request, couplings, and stops at the first
// difference, which is shown to the user. Missing data or a missing base model gives false without
// a message. Nothing in either model is changed.
bool CRevoProject::CheckCompatible(CSEAModelData* data, bool checkCouplings)
{
    CASEAModelData* base = GetBaseASEAData();
    if (!data || !base)
        return false;
    // The message names what differs: a user (or a client, which gets the text) must know which
    // bands, subsystem or pair to look at.
    auto fail = [](int id, const QString& what) {
        const QString text = Context().LoadString(id) + QLatin1Char('\n') + what;
        Context().UserInteraction().ShowMessage(text, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return false;
    };
    auto bands = [](const CZoData& d) {
        return QStringLiteral("%1 bands from %2 to %3 Hz")
            .arg(d.GetFreqCount())
            .arg(QString::number(d.GetStartFreq()), QString::number(d.GetEndFreq()));
    };
    // The frequencies are compared exactly, without a tolerance.
    if (data->GetFreqCount() != base->GetFreqCount() || data->GetStartFreq() != base->GetStartFreq()
        || data->GetEndFreq() != base->GetEndFreq())
        return fail(RevoShellStr::MsgBandsDiffer,
                    QStringLiteral("The model has %1, the base model %2.").arg(bands(*data), bands(*base)));
    if (data->GetSubsystemCount() != base->GetSubsystemCount())
        return fail(RevoShellStr::MsgSubsystemsDiffer, QStringLiteral("The model has %1 subsystems, the base model %2.")
                                                           .arg(data->GetSubsystemCount())
                                                           .arg(base->GetSubsystemCount()));

    const CZoMatFunc* B = base->GetEtaMatrix();
    const CZoMatFunc* M = data->GetEtaMatrix();
    // Without a loss-factor matrix in the base there are no names or couplings to compare, so
    // equal bands and counts are enough.
    if (!B)
        return true;
    if (!M)
        return fail(RevoShellStr::MsgSubsystemsDiffer, QStringLiteral("The model has no loss-factor matrix."));
    const CZoVecFunc* n = data->GetModalDensity();
    // The coupling test reads the first band of both matrices, so each must hold at least one.
    const bool couplings = checkCouplings && B->GetDataCount() > 0 && M->GetDataCount() > 0;
    auto missing = [&](const QString& name) {
        return fail(RevoShellStr::MsgSubsystemsDiffer,
                    QStringLiteral("The base model's subsystem \"%1\" is not in the model.").arg(name));
    };
    // Each pair (i, j > i) of the base must be in the new model: its row name and column name.
    const int rows = B->GetRowSubsystemCount();
    const int cols = B->GetColSubsystemCount();
    // Only pairs above the diagonal count, so the last row and the first column are not needed.
    // For a 3 by 3 matrix, rows 0 and 1 and columns 1 and 2 are looked up, which covers (0,1),
    // (0,2) and (1,2).
    for (int i = 0; i < rows && i + 1 < cols; ++i)
        if (M->GetRowIndex(B->GetRowSubsystem(i)) < 0)
            return missing(B->GetRowSubsystem(i));
    for (int j = 1; j < cols && rows > 0; ++j)
        if (M->GetColIndex(B->GetColSubsystem(j)) < 0)
            return missing(B->GetColSubsystem(j));
    if (!couplings)
        return true;
    // Uncoupled in the base model: the new model must not couple the pair either. Only the new
    // model's couplings can hold anything.
    QStringList pairs;
    for (int k = 0; k < M->GetCouplingCount(); ++k) {
        // The two models may list their subsystems in different orders, so the new model's indexes
        // are translated to the base's by name.
        const int i = B->GetRowIndex(M->GetRowSubsystem(M->GetCouplingRow(k)));
        const int j = B->GetColIndex(M->GetColSubsystem(M->GetCouplingCol(k)));
        // Leaves out names the base does not know, the diagonal and the lower half, and pairs the
        // base couples too. A column that is not found gives -1, which the `j <= i` test also
        // catches.
        if (i < 0 || j <= i || B->DataValue(0, i, j) != 0.0)
            continue;
        const QString& colName = B->GetColSubsystem(j);
        const int nIndex = n ? n->GetIndex(colName) : -1;
        const double density = (n && nIndex >= 0 && n->GetDataCount() > 0) ? n->DataValue(0, nIndex) : 0.0;
        const double entry = M->GetCouplingValues(k)[0];
        // The matrix entry is divided by the column subsystem's modal density. An entry of 0.002
        // at density 0.5 gives 0.004 and counts as coupled; 1e-17 at density 0.1 gives 1e-16 and
        // is taken as zero. With no density, a nonzero entry becomes infinite, so it is still
        // named.
        const double clf = density != 0.0 ? std::fabs(entry / density) : (entry != 0.0 ? HUGE_VAL : 0.0);
        // Written as a negation so that a NaN, which fails every comparison, is named as a
        // coupling too.
        if (!(clf < 1e-15))
            pairs << QStringLiteral("\"%1\" and \"%2\"").arg(B->GetRowSubsystem(i), colName);
    }
    if (pairs.isEmpty())
        return true;
    constexpr int kPairsNamed = 3; // enough to find the cause; the count tells the rest
    QString what = QStringLiteral("The model couples %1").arg(pairs.mid(0, kPairsNamed).join(QStringLiteral(", ")));
    // With five offending pairs the text names three and ends with "and 2 more pairs".
    if (pairs.size() > kPairsNamed)
        what += QStringLiteral(" and %1 more pairs").arg(pairs.size() - kPairsNamed);
    return fail(RevoShellStr::MsgSubsystemsDiffer, what + QStringLiteral(", which the base model does not couple."));
}

bool CRevoProject::ImportModelDataFile(CHSEAProject* project, const QString& path)
{
    // The project must be in this document's list; null or a detached project is turned away
    // before anything is read.
    if (!project || IndexOfModelProject(project) < 0)
        return false;
    IRevoUserInteraction& ui = Context().UserInteraction();
    CRevoWaitCursor wait(ui);
    // The data set and the one-watt sets of the file are one read: all count or none.
    CZoData::CCreationScope scope;

    // From here the data set already belongs to the project, so later failures have to go through
    // `refuse`, which deletes it again.
    CMElement* element = project->ImportDataFile(path, false);
    if (!element)
        return false;
    // A file refused after its data set was added takes the data set back out.
    auto refuse = [&](const QString& reason) {
        project->DeleteChild(element);
        if (!reason.isEmpty())
            Context().Message(RevoShellStr::MsgDataFileNotRead, {path, reason},
                              IRevoUserInteraction::kOk | IRevoUserInteraction::kIconError);
        return false;
    };
    auto* data = DynamicDowncast<CSEAModelData>(element);
    // CheckCompatible has already told the user what differs; the empty reason keeps `refuse` from
    // showing a second message.
    if (!data || !CheckCompatible(data, true))
        return refuse(QString());

    // The same file carries the input subsystems and the one-watt input powers as text. Both are
    // read completely before anything changes, so a file that fails halfway changes nothing more.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("not enough memory to read the file"));
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    file.close();

    CZoSubsystemTable sources;
    std::vector<std::unique_ptr<C1WInputPowerData>> powers;
    try {
        const bool hasModel = project->GetModelData() != nullptr;
        QString text = QString::fromUtf8(bytes);
        // A carriage return left at the end of a line would become part of the subsystem name and
        // make the lookup below fail.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QStringList lines = text.split(u'\n');
        for (const QString& line : lines) {
            if (!line.startsWith(kSourceLineHead))
                continue;
            const QString name = line.mid(kSourceLineHead.size());
            // Names the project does not know are passed over without failing the import, and a
            // project without model data keeps none.
            if (hasModel && project->GetSubsystem(name))
                sources.Add(name);
        }

        // The second pass reads the same bytes from memory, so both passes see one state of the
        // file even if it changes on disk meanwhile.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        CZoTextFile reader(&buffer, path);
        const int domain = data->GetFreqDomainType();
        // The one-watt sets take their frequency range from the data set just read; without bands
        // both limits stay 0.
        const double first = data->GetFreqCount() > 0 ? data->GetFreq(0) : 0.0;
        const double last = data->GetFreqCount() > 0 ? data->GetFreq(data->GetFreqCount() - 1) : 0.0;
        QString line;
        // Import reads on from the line after the section heading, and the search resumes where it
        // stops, so a file may hold several sections. One incomplete section refuses the whole
        // file.
        while (reader.ReadString(line)) {
            if (line != kOneWattSection)
                continue;
            auto set = std::make_unique<C1WInputPowerData>(QString(), nullptr, kTypeInputPower, domain, first, last);
            if (!set->Import(reader))
                return refuse(reader.HasError() ? reader.GetError()
                                                : QStringLiteral("line %1: the one-watt input powers are incomplete")
                                                      .arg(reader.GetLineNumber()));
            set->SortByName();
            powers.push_back(std::move(set));
        }
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("not enough memory to read the file"));
    }

    // No refusal can follow from here on, so this is the first point at which the project's other
    // contents may change.
    scope.Commit();
    // Replaces the whole table instead of adding to it: a file that names no known source leaves
    // it empty.
    m_inputSubsystems = sources;
    for (auto& set : powers) {
        // A set of the same name is replaced. The removal is announced while the old set still
        // exists, and it is deleted afterwards. If two sections of the file share a name, the
        // later one stays.
        if (CMElement* old = project->FindOneChild(set->GetName())) {
            Context().NotifyElementRemoving(0, old);
            project->DeleteChild(old);
        }
        CMElement* added = project->AddChild(set.release());
        Context().NotifyElementAdded(0, added);
    }
    return true;
}

// The host does the work; a project that is not tied to a document gives false.
bool CRevoProject::ImportHybridModel()
{
    return m_pDoc && m_pDoc->GetHost().ImportHybridModel(*m_pDoc);
}

bool CRevoProject::ApplyUserDataSets(const CMElementList& list, CHSEAModelData* hybrid)
{
    if (!hybrid)
        return false;
    hybrid->ClearWorkFolder();
    for (CMElement* e : list) {
        auto* general = DynamicDowncast<CHSEAGeneralData>(e);
        // A set that holds no target responses has nothing to apply (its input powers are
        // used as they stand); counting it as a failure would stop the sets after it.
        if (!general || !general->HoldsTargetResponses())
            continue;
        // The first failure ends the run, and sets applied before it stay applied. The caller must
        // not take false to mean that the hybrid model is unchanged.
        if (!general->UpdateAllData(nullptr, 0, hybrid))
            return false;
        if (auto* owner = DynamicDowncast<CHSEAProject>(general->GetParent()))
            Context().NotifyElementAdded(IndexOfModelProject(owner), general);
    }
    return true;
}

// Index 0 is refused because the base cannot be updated from itself. Both models need analytical
// and hybrid data, and this is checked before anything is changed.
bool CRevoProject::UpdateModifiedModel(int i)
{
    if (i <= 0)
        return false;
    CHSEAProject* base = GetModelProject(0);
    CHSEAProject* model = GetModelProject(i);
    if (!base || !model)
        return false;
    CASEAModelData* baseA = base->GetASEAData();
    CHSEAModelData* baseH = base->GetHSEAData();
    CASEAModelData* modelA = model->GetASEAData();
    CHSEAModelData* modelH = model->GetHSEAData();
    if (!baseA || !baseH || !modelA || !modelH)
        return false;
    // The order matters: cavity values come from the base first, scaling and the matrix check then
    // work on them, and the results are recalculated last from the finished hybrid data.
    if (!modelH->UpdateCavitiesFromBase(baseA, baseH))
        return false;
    CHSEAScaling(this).Execute(model);
    modelH->CheckEtaMatrix(false, 1);
    model->RecalcResults(modelH, 0);
    return true;
}

// --- comparisons ---------------------------------------------------------------------------------

CZoUnfixVecFunc* CRevoProject::CompareClf(int i, const QString& source, const QString& receiver)
{
    return MakeComparison(i, Context().FormatString(RevoShellStr::CompareClfName, {source, receiver}), 0, source,
                          receiver);
}

CZoUnfixVecFunc* CRevoProject::CompareIDlf(int i, const QString& subsystem)
{
    return MakeComparison(i, Context().FormatString(RevoShellStr::CompareIDlfName, {subsystem}), 1, subsystem, {});
}

CZoUnfixVecFunc* CRevoProject::CompareTDlf(int i, const QString& subsystem)
{
    return MakeComparison(i, Context().FormatString(RevoShellStr::CompareTDlfName, {subsystem}), 2, subsystem, {});
}

// Kind 0 compares coupling loss factors between a and b, 1 intrinsic and 2 total damping loss
// factors of a alone. It puts four spectra side by side, and null means a missing model, a missing
// data set or a spectrum that could not be extracted.
CZoUnfixVecFunc* CRevoProject::MakeComparison(int i, const QString& name, int kind, const QString& a, const QString& b)
{
    CHSEAProject* base = GetModelProject(0);
    CHSEAProject* model = GetModelProject(i);
    if (!base || !model)
        return nullptr;
    // This order must match columnNames below, since spectrum k is written to the column named k.
    CSEAModelData* sets[4] = {base->GetASEADataBase(), base->GetHSEADataBase(), model->GetASEADataBase(),
                              model->GetHSEADataBase()};
    for (CSEAModelData* s : sets)
        if (!s)
            return nullptr;
    CSEAModelData* thisH = sets[3];
    const int count = thisH->GetFreqCount();

    // All four spectra are extracted before the table is looked up or made, so a failure leaves an
    // earlier comparison as it was.
    std::vector<double> spectra[4];
    for (int k = 0; k < 4; ++k) {
        spectra[k].assign(size_t(std::max(count, 0)), 0.0);
        if (count <= 0)
            continue;
        bool ok = false;
        switch (kind) {
        case 0:
            ok = sets[k]->ExtractClf(a, b, spectra[k].data(), count);
            break;
        case 1:
            ok = sets[k]->ExtractIntrinsicDlf(a, spectra[k].data(), count);
            break;
        default:
            ok = sets[k]->ExtractTotalDlf(a, spectra[k].data(), count);
            break;
        }
        if (!ok)
            return nullptr;
    }

    // A comparison of the same name is filled again instead of duplicated. A new one is made as a
    // child of this model's hybrid data, and only then are its frequencies written.
    auto* func = DynamicDowncast<CZoUnfixVecFunc>(thisH->FindOneChild(name, kTypeComparison));
    if (!func) {
        CZoSubsystemTable columns;
        for (const QString& c : {kBaseASEA, kBaseHSEA, kThisASEA, kThisHSEA})
            columns.Add(c);
        func = new CZoUnfixVecFunc(name, columns, count, thisH, kTypeComparison);
        for (int p = 0; p < count; ++p)
            func->DataIndex(p) = thisH->GetFreq(p);
    }
    // A reused table may have fewer rows than the model has bands now, so writing stops at the
    // shorter of the two.
    const int points = std::min(count, func->GetDataCount());
    const QString columnNames[4] = {kBaseASEA, kBaseHSEA, kThisASEA, kThisHSEA};
    for (int k = 0; k < 4; ++k) {
        const int column = func->AddSubsystem(columnNames[k]);
        for (int p = 0; p < points; ++p)
            func->DataValue(p, column) = spectra[k][size_t(p)];
    }
    return func;
}

// --- progress step counts --------------------------------------------------------------------------

int CRevoProject::CountAdjustSteps(CMElement* element, bool withSubsystems) const
{
    // Both the data and the self-adjusting matrix fall back to the base model's when the element
    // has none of its own; with no hybrid data in either, the count is 0.
    CHSEAProject* base = GetModelProject(0);
    CSEAModelData* data = nullptr;
    if (auto* project = DynamicDowncast<CHSEAProject>(element))
        data = project->GetHSEADataBase();
    if (!data && base)
        data = base->GetHSEADataBase();
    if (!data)
        return 0;
    int steps = withSubsystems ? data->GetSubsystemCount() : 0;
    auto* matrix = DynamicDowncast<CZoMatFunc>(data->FindOneChild(kTypeSelfAdjusting));
    if (!matrix && base && base->GetHSEADataBase())
        matrix = DynamicDowncast<CZoMatFunc>(base->GetHSEADataBase()->FindOneChild(kTypeSelfAdjusting));
    if (matrix)
        steps += 3 * matrix->GetColSubsystemCount();
    return steps;
}

int CRevoProject::CountChangedPairs(int i)
{
    CHSEAProject* base = GetModelProject(0);
    CHSEAProject* model = i > 0 ? GetModelProject(i) : nullptr;
    CSEAModelData* baseA = base ? base->GetASEADataBase() : nullptr;
    CSEAModelData* modelA = model ? model->GetASEADataBase() : nullptr;
    if (!baseA || !modelA)
        return 0;
    // The pair search fills two tables, and the size of the first is the count. Index 0 gives 0,
    // since the base has nothing to differ from.
    CZoSubsystemTable plates, partners;
    CHybridModelBuilder::FindChangedPairs(*baseA, *modelA, plates, partners, m_pOptions->m_symmetricCopy != 0,
                                          HybridBuildServices());
    return plates.GetCount();
}

int CRevoProject::CountHybridBuildSteps(int i, bool rebuild)
{
    // Estimates the progress steps of a build; 0 when no rebuild is wanted, for the base itself,
    // or when needed data is missing.
    if (!rebuild || i <= 0)
        return 0;
    CHSEAProject* base = GetModelProject(0);
    CHSEAProject* model = GetModelProject(i);
    if (!base || !model || !model->GetASEAData() || !base->GetASEAData() || !base->GetHSEAData())
        return 0;
    int steps = 0;
    const int mode = m_pDoc ? m_pDoc->GetHybridBuildMode() : 1;
    if (mode != 0) {
        // With 3 changed pairs, 22 adjusting steps and 5 entries in the cavity face folder, this
        // gives 6 + 22 + 5 = 33. In mode 0 only the 22 would count. A project without a document
        // is treated as mode 1.
        steps = 2 * CountChangedPairs(i) + CountAdjustSteps(base, true);
        if (CMElement* folder = model->GetASEAData()->FindOneChild(Context().LoadString(RevoStr::CavityFaceFuncFolder)))
            steps += folder->GetChildCount();
    } else {
        steps = CountAdjustSteps(base, true);
    }
    bool remerged = false;
    if (m_pDoc && m_pDoc->GetPendingRemerge())
        remerged = m_pDoc->OfferRemergeOf(model);
    // Results add steps only when the document did not take the model for a remerge. A model
    // without hybrid data of its own is counted by the base's.
    if (!remerged) {
        CMElementList results;
        CSEAModelData* data = model->GetHSEADataBase();
        if (!data)
            data = base->GetHSEADataBase();
        steps += model->FindResultDataOf(data, results);
    }
    return steps;
}

// --- file ------------------------------------------------------------------------------------------

void CRevoProject::Serialize(CArchive& ar)
{
    // Storing and loading must keep the same sequence: options, running number, project count,
    // projects, input subsystems. A change to one branch needs the same change in the other.
    if (ar.IsStoring()) {
        m_pOptions->Serialize(ar);
        ar << int32_t(m_nNextModelNumber);
        ar.WriteCount(m_modelProjects.size());
        for (const auto& p : m_modelProjects)
            ar.WriteObject(p.get());
        m_inputSubsystems.Serialize(ar);
        return;
    }
    m_pOptions->Serialize(ar);
    int32_t next = 0;
    ar >> next;
    if (next < 0)
        ar.Fail(QStringLiteral("the next model number is negative"));
    m_nNextModelNumber = next;
    const uint64_t count = ar.ReadCount(kMinProjectBytes);
    // The present projects go only after the number and the count have been read, so a failure in
    // either leaves the list standing.
    RemoveAllModelProjects();
    for (uint64_t i = 0; i < count; ++i) {
        // The allow list limits what the archive may create here to model projects.
        std::unique_ptr<CHSEAProject> p(ar.ReadObjectAs<CHSEAProject>(CClassAllowList{RUNTIME_CLASS(CHSEAProject)}));
        if (!p)
            ar.Fail(QStringLiteral("model project %1 is missing").arg(i));
        // A stored project without a number takes its position in the file: the third one gets 2.
        if (p->GetCopyIndex() < 0)
            p->SetCopyIndex(int64_t(i));
        m_modelProjects.push_back(std::move(p));
    }
    m_inputSubsystems.Serialize(ar);
}

// Each project may have a panel protection, a trim parts protection, both or neither; their counts
// are added up.
int CRevoProject::CountLegacyPasswords() const
{
    int count = 0;
    for (const auto& p : m_modelProjects) {
        if (const CModelProtection* panels = p->GetPanelProtection())
            count += panels->CountLegacyPasswords();
        if (const CModelProtection* parts = p->GetTrimPartsProtection())
            count += parts->CountLegacyPasswords();
    }
    return count;
}

int CRevoProject::ConvertLegacyPasswords()
{
    // One table serves all conversions, so entries made for one project are there for the next.
    QHash<QString, QString> records;
    int converted = 0;
    for (const auto& p : m_modelProjects) {
        if (CModelProtection* panels = p->GetPanelProtection())
            converted += panels->ConvertLegacyPasswords(&records);
        if (CModelProtection* parts = p->GetTrimPartsProtection())
            converted += parts->ConvertLegacyPasswords(&records);
    }
    return converted;
}

// Exchanges the contents without copying, so pointers to model projects stay valid but now belong
// to the other object. m_pDoc is not exchanged: each object stays with its own document. No
// removal is announced to the element watch.
void CRevoProject::Swap(CRevoProject& other) noexcept
{
    m_modelProjects.swap(other.m_modelProjects);
    m_pOptions.swap(other.m_pOptions);
    std::swap(m_nNextModelNumber, other.m_nNextModelNumber);
    std::swap(m_inputSubsystems, other.m_inputSubsystems);
}

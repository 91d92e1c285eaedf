/*
 * Holds a chain of three remote objects, the application, its project and that project's model
 * project, and forwards typed calls to them by member name. Connect and OpenProjectFile fill the
 * chain from the top down, and the closing methods let it go from the bottom up. Queries on the
 * model project pass through ModelProjectOfProject, which settles what a missing link means.
 * Results that are themselves objects reach the caller's proxy through Fill.
 */
#include "framework/CHSEASysWrapper.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "framework/CZoCOMObject.h"

const QString CHSEASysWrapper::kClassName = QStringLiteral("Corvel.Application");

CHSEASysWrapper::~CHSEASysWrapper()
{
    // The destructor body runs before the base class is destroyed, so this reference goes before
    // the project and the application held there.
    m_modelProject.ReleaseDispatch();
}

bool CHSEASysWrapper::Connect()
{
    // An existing connection returns at once, so the project and model project are not fetched
    // again here.
    if (HasApplication())
        return true;
    if (!CreateApp(kClassName))
        return false;
    m_project = FetchAppProjectFile();
    // An application without an open project is still a successful connection; the model project
    // is then simply not asked for.
    if (HasProject())
        m_modelProject = m_project.GetDispatch(QStringLiteral("Project"));
    return true;
}

void CHSEASysWrapper::SetVisible(bool show)
{
    CheckApp();
    CDispParams params(1);
    params.SetBool(0, show);
    m_app.InvokeMethodByName(QStringLiteral("Visible"), &params);
}

bool CHSEASysWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CHSEASysWrapper::OpenProjectFile(const QString& path)
{
    CheckApp();
    CDispParams params(1);
    params.SetString(0, path);
    // The returned object replaces the held project even when it is empty, so a failed open does
    // not keep the earlier project.
    m_project = m_app.CallDispatch(QStringLiteral("OpenProjectFile"), &params);
    if (!HasProject()) {
        // The model project belongs to the project just replaced; kept, it would outlive its
        // parent and HasModelProject would still say true.
        m_modelProject.ReleaseDispatch();
        return false;
    }
    m_modelProject = GetProjectDispatch().GetDispatch(QStringLiteral("Project"));
    // False can also mean that the project came back without a model project; m_project then stays
    // held.
    return HasModelProject();
}

bool CHSEASysWrapper::Save()
{
    return SaveProjectObject();
}

CDispatch CHSEASysWrapper::GetProjectFile()
{
    return GetAppProjectFileProperty();
}

QString CHSEASysWrapper::GetProjectPath()
{
    return GetProjectDispatch().GetString(QStringLiteral("Path"));
}

void CHSEASysWrapper::Quit()
{
    // This has to precede ReleaseAll, which drops m_app and with it the application to ask.
    AskOwnedAppToQuit(QStringLiteral("Quit"));
    // Everything is let go first, so no "Close" reaches an application that is ending.
    ReleaseAll();
    // HasProject is false by now, so this sends nothing and just repeats the two releases.
    CloseProject();
}

void CHSEASysWrapper::CloseProject()
{
    // "Close" needs the driver, so it is sent before the releases below.
    if (HasProject())
        m_project.InvokeMethodByName(QStringLiteral("Close"));
    m_modelProject.ReleaseDispatch();
    m_project.ReleaseDispatch();
}

// Lets the references go without sending "Close", child before parent; CloseProject is the variant
// that tells the sibling.
void CHSEASysWrapper::ReleaseAll()
{
    m_modelProject.ReleaseDispatch();
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

CDispatch CHSEASysWrapper::GetModelProject() const
{
    return RequireModelProject();
}

const CDispatch& CHSEASysWrapper::RequireModelProject() const
{
    if (!HasModelProject())
        throw COleDispatchException(kProjectNotAvailable,
                                    QStringLiteral("HSEA_COM:Model Project not available"));
    return m_modelProject;
}

CDispatch CHSEASysWrapper::GetModelProjectDispatch() const
{
    return GetProjectDispatch().GetDispatch(QStringLiteral("Project"));
}

bool CHSEASysWrapper::GetProject(CZoCOMObject* proxy) const
{
    // Fetched before the proxy is tested, so a missing project throws even when the proxy is null.
    CDispatch project = GetProjectDispatch();
    if (!proxy)
        return false;
    return Fill(proxy, project.GetDispatch(QStringLiteral("Project")));
}

QString CHSEASysWrapper::GetVersion() const
{
    return GetAppDispatch().GetString(QStringLiteral("Version"));
}

// There are three outcomes: no project gives false and leaves the output alone, a project without
// its model project throws, and otherwise the held driver is assigned and the answer is true.
// Callers turn the false into their own empty result.
bool CHSEASysWrapper::ModelProjectOfProject(CDispatch* modelProject) const
{
    if (!HasProject())
        return false;
    *modelProject = RequireModelProject();
    return true;
}

bool CHSEASysWrapper::Fill(CZoCOMObject* proxy, CDispatch object)
{
    // An empty object is refused before the proxy is touched, so a failed query leaves the proxy's
    // earlier object attached.
    if (!object.GetIDispatch())
        return false;
    proxy->AttachDispatch(std::move(object));
    return true;
}

QString CHSEASysWrapper::GetMainTargetSubsystem() const
{
    CDispatch model;
    if (!ModelProjectOfProject(&model))
        return QString();
    return model.GetString(QStringLiteral("MainTargetSubsystem"));
}

long CHSEASysWrapper::GetTargetSubsystemList(QStringList* list) const
{
    // Cleared up front and filled at the very end, so an exception while the names are read leaves
    // the caller an empty list, not a partial one. A null list is allowed when just the count is
    // wanted.
    if (list)
        list->clear();
    CDispatch model;
    if (!ModelProjectOfProject(&model))
        return 0;
    CDispatch names = model.CallDispatch(QStringLiteral("GetTargetSubsystemList"));
    if (!names.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("HSEASys_COM:GetTargetSubsystemList"));
    QStringList out;
    const long n = names.GetLong(QStringLiteral("Count"));
    // Items are numbered from 0: a Count of 3 reads items 0, 1 and 2.
    for (long i = 0; i < n; ++i) {
        CDispParams at(1);
        at.SetLong(0, i);
        out.append(names.GetString(QStringLiteral("Item"), &at));
    }
    if (list)
        *list = out;
    return long(out.size());
}

bool CHSEASysWrapper::GetASEAModelData(CZoCOMObject* proxy) const
{
    CDispatch model;
    // The project test runs first, so a project lacking its model project throws even for a null
    // proxy.
    if (!ModelProjectOfProject(&model) || !proxy)
        return false;
    // The analytical model data is a remote element list: its first element is the data set.
    CDispatch elements = model.GetDispatch(QStringLiteral("ASEAModelData"));
    // The order matters: Count is asked only once the list object is known to exist.
    if (!elements.GetIDispatch() || elements.GetLong(QStringLiteral("Count")) <= 0)
        return false;
    CDispParams first(1);
    first.SetLong(0, 0);
    return Fill(proxy, elements.GetDispatch(QStringLiteral("Item"), &first));
}

bool CHSEASysWrapper::ExportData(const QString& path, const CZoCOMObject& proxy, bool flag) const
{
    CDispatch model;
    if (!ModelProjectOfProject(&model))
        return false;
    // The argument list keeps the object alive until the call returns.
    const CDispatch object = proxy.GetDispatch();
    CDispParams params(3);
    params.SetString(0, path);
    params.SetDispatch(1, object);
    params.SetBool(2, flag);
    // Taken as a variant because the type of the answer matters: a numeric 1 would convert to
    // true, yet it fails the VT_BOOL test.
    const QVariant answer = model.CallVariant(QStringLiteral("ExportData"), &params);
    // Only a boolean true counts: any other answer, also a nonzero number, is a failure.
    return CAutoVariant::VarTypeOf(answer) == VT_BOOL && answer.toBool();
}

bool CHSEASysWrapper::ImportData(const QString& path, CZoCOMObject* proxy, bool flag) const
{
    CDispatch model;
    if (!ModelProjectOfProject(&model) || !proxy)
        return false;
    CDispParams params(2);
    params.SetString(0, path);
    params.SetBool(1, flag);
    const QVariant answer = model.CallVariant(QStringLiteral("ImportData"), &params);
    // A number, a text or a boolean answer ends here with the proxy untouched; an answer of the
    // right type that holds no object is turned down by Fill.
    if (answer.userType() != qMetaTypeId<CDispatch>())
        return false;
    return Fill(proxy, answer.value<CDispatch>());
}

bool CHSEASysWrapper::FindOneName(const QString& name, long number, bool flag,
                                  CZoCOMObject* proxy) const
{
    CDispatch model;
    if (!ModelProjectOfProject(&model) || !proxy)
        return false;
    CDispParams params(3);
    params.SetString(0, name);
    params.SetLong(1, number);
    params.SetBool(2, flag);
    return Fill(proxy, model.CallDispatch(QStringLiteral("FindOneName"), &params));
}

bool CHSEASysWrapper::AddUserDefineData(const QString& name, short kind, CZoCOMObject* proxy) const
{
    // This goes to the project itself, so a missing model project does not matter here.
    CDispatch project = GetProjectDispatch();
    if (!proxy)
        return false;
    CDispParams params(2);
    params.SetString(0, name);
    params.SetShort(1, kind);
    return Fill(proxy, project.CallDispatch(QStringLiteral("AddUserDefineData"), &params));
}

bool CHSEASysWrapper::ReplaceASEAModel(const QString& path, bool flag1, bool flag2) const
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(3);
    params.SetString(0, path);
    params.SetBool(1, flag1);
    params.SetBool(2, flag2);
    return project.CallBool(QStringLiteral("ReplaceASEAModel"), &params);
}

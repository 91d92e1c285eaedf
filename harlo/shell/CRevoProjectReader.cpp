/*
 * Both readers take the same path: they point a local manager at the file, get the wrapper, read,
 * and then quit in a separate try block that is reached after success and failure alike. Results
 * go into the caller's object as they are read, so a false return can leave part of them there.
 */
#include "shell/CRevoProjectReader.h"

#include "shell/HarloDlgStringIds.h"

#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoSEAData.h"
#include "automation/CRevoWrapper.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoCOMObject.h"
#include "automation/CDispatch.h"

bool CRevoProjectReader::ReadTargets(const QString& path, CRevoProjectTargets& out)
{
    CRevoManager manager(nullptr, 0);
    manager.SetVisible(false);
    manager.SetProjectFilePath(path);
    bool ok = false;
    try {
        CRevoWrapper& revo = manager.GetRevoWrapper(true, false);
        CRevoModelProject model;
        // Without a model project 0 the result is false, and no message is shown from here.
        if (revo.GetModelProject(0, &model)) {
            CRevoHSEAData hsea;
            if (model.GetHSEAData(&hsea)) {
                CZoCOMObject tdlf, er;
                // Both measurements must be fetched and carry a dispatch object. When the hybrid
                // data cannot be had, the flag keeps the value the caller passed in.
                out.hasExpData = hsea.GetExpTDlfData(&tdlf) && tdlf.HasDispatch() && hsea.GetExpErData(&er)
                                 && er.HasDispatch();
            }
            out.defaultTarget = revo.GetDefaultTargetSubsystem(2);
            QStringList names;
            model.GetSubsystemList(2, &names);
            out.cavities = names;
            ok = true;
        }
    } catch (const CHarloUserException&) {
        ok = false; // the manager has said why
    } catch (const std::exception& e) {
        HarloUser().ShowMessage(QString::fromLocal8Bit(e.what()));
        ok = false;
    }
    // A quit that fails must not change the result already held in ok.
    try {
        manager.QuitRevo();
    } catch (const std::exception&) {
    }
    return ok;
}

bool CRevoProjectReader::ReadModelProjects(const QString& path, std::vector<std::pair<int, QString>>& out)
{
    if (path.isEmpty())
        return false;
    CRevoManager manager(nullptr, 0);
    manager.SetVisible(false);
    manager.SetProjectFilePath(path);
    bool ok = false;
    try {
        CRevoWrapper& revo = manager.GetRevoWrapper(true, false);
        const long count = revo.GetModelProjectCount();
        for (long i = 0; i < count; ++i) {
            CRevoModelProject model;
            // Entries are appended without clearing the list. With projects 0 and 2 present out of
            // 3, the indexes added are 0 and 2, so a position in the list is not a project index.
            if (revo.GetModelProject(i, &model))
                out.emplace_back(int(i), revo.GetModelProjectName(i));
        }
        ok = true;
    } catch (const CHarloUserException&) {
        ok = false;
    } catch (const std::exception&) {
        HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgRevoNotStarted));
        ok = false;
    }
    try {
        manager.QuitRevo();
    } catch (const std::exception&) {
    }
    return ok;
}

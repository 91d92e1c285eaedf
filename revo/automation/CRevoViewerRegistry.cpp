/*
 * Connects contribution viewers with the rest of the program through hooks that others install:
 * close listeners, a clipboard writer and window callbacks. The hooks are kept in function-local
 * statics and start empty. Without window callbacks the viewer notifications do nothing, while
 * copying without a writer raises an error. Deleting a result leads to CloseAll, which tells the
 * listeners and then closes the viewers kind by kind.
 */
#include "automation/CRevoViewerRegistry.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"

#include "automation/CRevoDocAuto.h"
#include "automation/CRevoElementAuto.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"

#include <vector>

void CRevoViewerRegistry::InstallCloseHandler()
{
    // CRevoViewerMap::Register runs this for each viewer it registers, so it repeats; the handler
    // captures nothing and is the same each time.
    CHSEAResultData::SetCloseViewersHandler([](CHSEAResultData* gone) { CloseAll(gone); });
}

namespace {

std::vector<std::function<void(const CHSEAResultData*)>>& Listeners()
{
    // Built on first use, so a listener can be added even while other static objects are still
    // being set up.
    static std::vector<std::function<void(const CHSEAResultData*)>> listeners;
    return listeners;
}

} // namespace

void CRevoViewerRegistry::AddCloseListener(std::function<void(const CHSEAResultData*)> listener)
{
    Listeners().push_back(std::move(listener));
}

void CRevoViewerRegistry::CloseAll(const CHSEAResultData* result)
{
    // Listeners hear of the result before the viewers below are closed. A listener must not add
    // another one from here, as growing the vector would invalidate this loop.
    for (const auto& listener : Listeners())
        listener(result);
    CRevoCavPcViewAuto::Close(result);
    CRevoCavIcViewAuto::Close(result);
    CRevoCavPcPartViewAuto::Close(result);
    CRevoIcViewAuto::Close(result);
    CRevoPcViewAuto::Close(result);
}

unsigned CRevoViewerRegistry::NextSerial()
{
    static unsigned serial = 1;
    // The first viewer gets 1, the next 2. PostClose compares the number: a close posted for
    // serial 7 leaves serial 8 open if that one has since taken its place on the same result.
    return serial++;
}

std::function<void(CMElement*)> CRevoViewerRegistry::MakeAnnounce(CHSEAResultData* result, CRevoDoc* doc)
{
    // The returned function is empty here, and calling an empty std::function throws, so callers
    // have to test it first.
    if (!doc || !result)
        return {};
    // Both pointers are captured raw, so the function must not be called once the document or the
    // result is gone. The project's index is looked up at each call, so it follows changes in the
    // project list; it is -1 when the result's parent is not a model project.
    return [doc, result](CMElement* element) {
        CHSEAProject* project = DynamicDowncast<CHSEAProject>(result->GetParent());
        const int index = project ? doc->GetProject().IndexOfModelProject(project) : -1;
        doc->NotifyElementAdded(index, element);
    };
}

std::function<void(CMElement*)> CRevoViewerRegistry::MakeAnnounce(CHSEAResultData* result, CRevoDocAuto* owner)
{
    return MakeAnnounce(result, owner ? owner->GetDocument() : nullptr);
}

int CRevoViewerRegistry::DefaultWeighting()
{
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    // Option value 1 gives 1; any other value, or no active options, gives 0.
    return options && options->m_weightingFilter == 1 ? 1 : 0;
}

// Makes an object of the matching type with the same name and size, then assigns the contents. A
// null or a function of neither type fails both casts and gives null.
CAutoObject* CRevoViewerRegistry::CopyShown(const CZoFuncElement* shown, const CMElement* source)
{
    if (const auto* vec = dynamic_cast<const CZoVecFunc*>(shown)) {
        auto copy = std::make_unique<CZoVecFunc>(vec->GetName(), vec->GetSubsystemTable(), vec->GetDataCount());
        *copy = *vec;
        return CRevoElementAuto::MakeOwned(std::move(copy), source);
    }
    if (const auto* func = dynamic_cast<const CZoFunc*>(shown)) {
        auto copy = std::make_unique<CZoFunc>(func->GetName(), func->GetDataCount());
        *copy = *func;
        return CRevoElementAuto::MakeOwned(std::move(copy), source);
    }
    return nullptr;
}

namespace {
CRevoViewerRegistry::ClipboardWriter& Writer()
{
    static CRevoViewerRegistry::ClipboardWriter writer;
    return writer;
}
} // namespace

void CRevoViewerRegistry::SetClipboardWriter(ClipboardWriter writer)
{
    Writer() = std::move(writer);
}

bool CRevoViewerRegistry::CopyCurrentData(const QString& text, std::initializer_list<const CMElement*> sources)
{
    // A copy is an export: a locked model's results stay in the program.
    for (const CMElement* source : sources)
        CRevoAutoArgs::CheckExportAllowed(CRevoElementAuto::ModelProjectOf(source), QStringLiteral("CopyCurrentData"));
    // Tested after the export checks, so a locked model raises its own error even where no writer
    // is installed.
    if (!Writer())
        CRevoAutoArgs::ThrowNotAvailable(QStringLiteral("CopyCurrentData"));
    return Writer()(text);
}

namespace {
CRevoViewerRegistry::ViewerWindows& Windows()
{
    static CRevoViewerRegistry::ViewerWindows windows;
    return windows;
}
} // namespace

void CRevoViewerRegistry::SetViewerWindows(ViewerWindows windows)
{
    // Replaces all three callbacks together; one left empty in the new set is switched off.
    Windows() = std::move(windows);
}

void CRevoViewerRegistry::ViewerOpened(CAutoObject* viewer, const CHSEAResultData* result)
{
    // Each callback is tested on its own, since a set may be only partly filled.
    if (Windows().show)
        Windows().show(viewer, result);
}

void CRevoViewerRegistry::ViewerClosing(const CAutoObject* viewer)
{
    // Forget calls this from the viewer's destructor, so the callback must be finished with the
    // pointer when it returns.
    if (Windows().close)
        Windows().close(viewer);
}

void CRevoViewerRegistry::ViewerChanged(const CAutoObject* viewer)
{
    if (Windows().refresh)
        Windows().refresh(viewer);
}

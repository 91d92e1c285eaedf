// The project of model projects hands its hybrid builds to CHybridModelBuilder with the document's
// settings (build mode, symmetric copy, pending re-merge).
#include "CRevoProject.h"

#include "CHybridModelBuilder.h"
#include "CRevoDoc.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

CHSEAModelData* CRevoProject::BuildHybridModel(CHSEAProject* project, bool baseAdjust)
{
    // The settings are gathered afresh for each build, so a change of the document's build mode or
    // the symmetric-copy option takes effect with the next one.
    CHybridModelBuilder::Settings settings;
    settings.buildMode = m_pDoc ? m_pDoc->GetHybridBuildMode() : 0;
    settings.symmetric = GetOptions().m_symmetricCopy != 0;
    // The callback is set only while the document has a re-merge pending; without a document the
    // build runs in mode 0 and this step is skipped.
    if (m_pDoc && m_pDoc->GetPendingRemerge()) {
        CRevoDoc* doc = m_pDoc;
        settings.remerge = [doc](CHSEAProject* m) { return doc->OfferRemergeOf(m); };
    }
    IRevoUserInteraction& ui = m_pDoc ? m_pDoc->UserInteraction() : RevoContext().UserInteraction();
    CHybridModelBuilder builder(GetModelProject(0), settings, HybridBuildServices(), ui);
    // A project outside the list goes to the builder with index -1.
    return builder.Build(project, IndexOfModelProject(project), baseAdjust);
}

CHSEAModelData* CRevoProject::BuildHybridModelAt(int i, bool baseAdjust)
{
    // An index out of range gives null here, so no builder is made for it.
    CHSEAProject* project = GetModelProject(i);
    return project ? BuildHybridModel(project, baseAdjust) : nullptr;
}

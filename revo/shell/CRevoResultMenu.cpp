/*
 * Fills the result popups and turns a chosen command id back into a result. Both directions call
 * ListResults and cap the list alike, so entry i is the block's base id plus i in each. No list is
 * kept between the two calls: the id is resolved against the results present at that moment, so
 * the project and its results must be unchanged since the popup was filled.
 */
#include "shell/CRevoResultMenu.h"

#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "element/ElementTypes.h"

#include <algorithm>

int CRevoResultMenu::BlockOf(int firstItemId)
{
    if (firstItemId < RevoCmd::ResultFirst || firstItemId > RevoCmd::ResultLast)
        return -1;
    // Drops the last two digits: 9237 - 37 gives block 9200.
    return firstItemId - firstItemId % 100;
}

bool CRevoResultMenu::HasAllResults(int block)
{
    return block >= RevoCmd::ResultEnergy && block <= RevoCmd::ResultSpl;
}

std::vector<CHSEAResultData*> CRevoResultMenu::ListResults(const CHSEAProject* project, int block)
{
    std::vector<CHSEAResultData*> out;
    if (!project)
        return out;
    CMElementList found;
    project->Find(ElementType::ResultData, found, true);
    const bool hybridOnly =
        block == RevoCmd::ResultCavityInputContribution || block == RevoCmd::ResultInputContribution;
    for (CMElement* e : found) {
        auto* result = dynamic_cast<CHSEAResultData*>(e);
        if (!result)
            continue;
        // For the two hybrid-only blocks a result whose base data is analytical is skipped, so the
        // same result can have a different index in different blocks.
        if (hybridOnly && dynamic_cast<CASEAModelData*>(result->FindBaseModelData()))
            continue;
        out.push_back(result);
    }
    return out;
}

std::vector<CRevoResultMenu::Item> CRevoResultMenu::BuildMenu(int block, const CHSEAProject* project)
{
    const std::vector<CHSEAResultData*> results = ListResults(project, block);
    if (results.empty())
        return {Item{block, kNoResultText, false, false}};
    const int listed = std::min<int>(int(results.size()), kMaxResults);
    std::vector<Item> items;
    if (HasAllResults(block)) {
        // Shown first but numbered after the last result: with three results in block 9000 they
        // get 9000 to 9002 and this entry 9003. At the cap of 99 it gets offset 99, still inside
        // the block.
        items.push_back(Item{block + listed, kAllResultsText, true, false});
        items.push_back(Item{0, QString(), true, true});
    }
    for (int i = 0; i < listed; ++i)
        items.push_back(Item{block + i, results[size_t(i)]->GetName(), true, false});
    return items;
}

CRevoResultMenu::Target CRevoResultMenu::Resolve(int id, const CHSEAProject* project)
{
    Target t;
    const int block = BlockOf(id);
    if (block < 0 || !project)
        return t;
    const std::vector<CHSEAResultData*> results = ListResults(project, block);
    const int listed = std::min<int>(int(results.size()), kMaxResults);
    const int entry = id - block;
    t.block = block;
    t.message = block == RevoCmd::ResultEnergyRatio ? RevoCmd::MsgSelectSubsystemPair : RevoCmd::MsgSelectSubsystem;
    if (entry < listed) {
        t.kind = Target::EKind::Result;
        // `listed > 0` matters for an empty list, where entry 0 would otherwise equal `listed` and
        // count as "All Results".
        t.result = results[size_t(entry)];
    } else if (entry == listed && listed > 0 && HasAllResults(block)) {
        t.kind = Target::EKind::AllResults;
        t.result = results.front();
    }
    // An id past the entries keeps its block but asks for no message.
    if (t.kind == Target::EKind::None)
        t.message = 0;
    return t;
}

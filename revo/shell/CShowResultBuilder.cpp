/*
 * Maps a command id to a kind of function and then gets that function from the object that can
 * make it: the element itself, its parent project or the document's project. ActionOf fills kind,
 * mode and variant, and Build switches on the kind and passes the other two on where they matter.
 * Build returns null instead of reporting an error, so a wrong element, a missing document and a
 * command without a function look alike to the caller.
 */
#include "shell/CShowResultBuilder.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "model/CASEAModelData.h"
#include "model/CHSEADominantPathData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoUnfixVecFunc.h"

using EKind = CShowResultBuilder::EKind;

CShowResultBuilder::Action CShowResultBuilder::ActionOf(int id)
{
    // Ids in the 2400s and 2500s often share an action, but their last digits do not always
    // correspond: 2406 is CavityAC while 2506 is ResultClf, and 2407 goes with 2508.
    switch (id) {
    case 2401: case 2501: return {EKind::Clf};
    case 2402: case 2502: return {EKind::IntrinsicDlf};
    case 2403: case 2503: return {EKind::TotalDlf};
    case 2404: case 2504: return {EKind::MassLawClf};
    case 2405: case 2505: return {EKind::LeakClf};
    case 2406: return {EKind::CavityAC, 0, 0};
    case 2408: return {EKind::CavityAC, 0, 1};
    case 2407: case 2508: return {EKind::CavityIL, 0, 0};
    case 2409: case 2510: return {EKind::CavityIL, 0, 1};
    // Here the tens digit picks the mode and the last digit the variant, so 2421 becomes mode 1,
    // variant 1, and 2412 becomes mode 0, variant 2.
    case 2410: return {EKind::CavityTL, 0, 0};
    case 2411: return {EKind::CavityTL, 0, 1};
    case 2412: return {EKind::CavityTL, 0, 2};
    case 2420: return {EKind::CavityTL, 1, 0};
    case 2421: return {EKind::CavityTL, 1, 1};
    case 2422: return {EKind::CavityTL, 1, 2};
    case 2506: return {EKind::ResultClf};
    case 2507: return {EKind::CavityACLeftover, 0, 0};
    case 2509: return {EKind::CavityACLeftover, 0, 1};
    case 2534: return {EKind::UserData};
    case 2556: return {EKind::CompareClf};
    case 2557: return {EKind::CompareIDlf};
    case 2558: return {EKind::CompareTDlf};
    case 9000: return {EKind::Energy};
    case 9100: return {EKind::EnergyRatio};
    case 9200: case 9300: return {EKind::ShowData};
    case 9400: return {EKind::DominantPath};
    case 9500: case 9600: case 9700: case 9800: case 9900: case 10000: case 10100: return {EKind::Viewer};
    default: return {};
    }
}

bool CShowResultBuilder::IsComparisonCommand(int id)
{
    return id == 9000 || id == 9100 || id == 9200 || id == 9300;
}

CMElement* CShowResultBuilder::Build(const Action& action, CMElement* element, CRevoDoc* doc, int modelIndex,
                                     const QString& name1, const QString& name2)
{
    if (!element)
        return nullptr;
    // The element is tried in each role up front, and each case checks the pointers it needs. The
    // project is the element's parent; modelIndex matters only to the three comparison kinds.
    auto* data = DynamicDowncast<CZoData>(element);
    auto* sea = DynamicDowncast<CSEAModelData>(element);
    auto* result = DynamicDowncast<CHSEAResultData>(element);
    auto* project = DynamicDowncast<CHSEAProject>(element->GetParent());
    switch (action.kind) {
    case EKind::Clf:
        return data ? data->ExtractClf(name1, name2) : nullptr;
    case EKind::IntrinsicDlf:
        return data ? data->ExtractIntrinsicDlf(name1) : nullptr;
    case EKind::TotalDlf:
        return data ? data->ExtractTotalDlf(name1) : nullptr;
    case EKind::MassLawClf:
        // The Get call has to succeed first; its result is only tested, and the element to show
        // comes from the Find call with the same names.
        if (!sea || !sea->GetMassLawClfData(name1, name2))
            return nullptr;
        return sea->FindMassLawClfData(name1, name2);
    case EKind::LeakClf:
        if (!sea || !sea->GetLeakClfData(name1, name2))
            return nullptr;
        return sea->FindLeakClfData(name1, name2);
    case EKind::CavityAC:
        return sea && project ? project->MakeCavityACData(sea, name1, nullptr, action.variant != 0) : nullptr;
    case EKind::CavityACLeftover: {
        if (!sea || !project || !doc)
            return nullptr;
        // The leftover data is taken from model project 0, whatever modelIndex says. If that
        // project or its data is missing, leftover stays null and the call equals the plain
        // CavityAC one.
        CHSEAProject* base = doc->GetProject().GetModelProject(0);
        CASEAModelData* analytical = base ? base->GetASEAData() : nullptr;
        CMElement* leftover = analytical ? analytical->FindCavityTDlfLeftoverData() : nullptr;
        return project->MakeCavityACData(sea, name1, leftover, action.variant != 0);
    }
    case EKind::CavityIL:
        return sea && project ? project->MakeCavityILData(sea, name1, action.variant != 0) : nullptr;
    case EKind::CavityTL:
        return sea && project ? project->MakeCavityTLData(sea, name1, action.mode, action.variant) : nullptr;
    case EKind::UserData: {
        auto* user = DynamicDowncast<CHSEAGeneralData>(element);
        return user ? user->AddUserFunction(name1, name2) : nullptr;
    }
    case EKind::CompareClf:
        return doc ? doc->GetProject().CompareClf(modelIndex, name1, name2) : nullptr;
    case EKind::CompareIDlf:
        return doc ? doc->GetProject().CompareIDlf(modelIndex, name1) : nullptr;
    case EKind::CompareTDlf:
        return doc ? doc->GetProject().CompareTDlf(modelIndex, name1) : nullptr;
    case EKind::Energy:
        return result ? result->GetEnergyData(name1) : nullptr;
    case EKind::EnergyRatio:
        return result ? result->GetEnergyRatioData(name1, name2) : nullptr;
    case EKind::DominantPath:
        return result ? static_cast<CMElement*>(result->MakeDominantPaths(name1, 1, -1)) : nullptr;
    case EKind::ResultClf:
        return CSEAModelData::MakeResultClfData(element, name1, name2);
    // There is no default label, so a compiler can warn when a new kind is not handled; the return
    // after the switch covers values outside the enum.
    case EKind::ShowData:
    case EKind::Viewer:
    case EKind::None:
        return nullptr;
    }
    return nullptr;
}

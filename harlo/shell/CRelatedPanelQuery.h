// Which plates are connected to a structural SYSTEM's inputs, as the model program's hybrid SEA
// model of the model knows it: a plate is related when the coupling loss factor between an
// input's and the plate's bending-wave subsystems is positive in some band. One model-program
// process serves every question of one dialog and ends with the last copy of the query.
#pragma once

#include "shell/CDlgMakeUserParts.h"

class CRevoProject;

class CRelatedPanelQuery {
public:
    /// A query on the model program's project of `link` (model source kind `kind`).
    static CDlgMakeUserParts::RelatedQuery Make(CRevoProject* link, int kind);
};

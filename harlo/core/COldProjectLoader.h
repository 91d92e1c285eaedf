// Reads projects of the first file format (project schemas 0 to 2), in which one project held
// exactly the models "Target", "Default" and "CC" and kept their SYSTEMs, ETLs and SPLs in
// project-level groups with one column per model, and rebuilds the current tree from them.
// It only reads: old schemas are never written.
#pragma once

#include <cstdint>

class CArchive;
class CHarloProject;
class CHarloSystem;
class CHarloModelData;
class CMElement;

class COldProjectLoader {
public:
    /// Reads the rest of a project object whose schema byte `schema` (0..2) was just read, into
    /// `project` (an empty root as the archive made it). Throws CArchiveException on a damaged
    /// file; the caller discards the project then.
    static void Load(CArchive& ar, CHarloProject& project, int schema);

    /// Column of a model in the old per-model functions: "Default" 0, "Target" 1, "CC" 2.
    static constexpr int kColumnDefault = 0;
    static constexpr int kColumnTarget = 1;
    static constexpr int kColumnCC = 2;

    // Element type ids of the old layout.
    static constexpr int kOldLinkGroupType = 88;
    static constexpr int kOldCCLinkType = 99;
    static constexpr int kOldSystemGroupType = 92;
    static constexpr int kOldCCSystemGroupType = 100;
    static constexpr int kOldFlankingEtlType = 97;
    static constexpr int kOldSystemEtlType = 98;
    static constexpr int kOldInsulationType = 101;
    static constexpr int kOldAbsorptionTargetType = 102;
    static constexpr int kOldAbsorptionSourceType = 103;
    static constexpr int kOldDroppedType1 = 94;
    static constexpr int kOldDroppedType2 = 95;

    /// Moves the old per-model functions under a duplicated SYSTEM into its new ETL functions,
    /// taking column `column`.
    static void ConvertSystemFunctions(CHarloSystem& system, int column, const CHarloModelData& model);
};

// The name-mapping tables of a design project: for each of six kinds (0 acoustic SYSTEMs,
// 1 input powers, 2 parts, 3 leaks, 4 target cavities, 5 structural SYSTEMs) every model holds
// a list of names of equal length, and row r of each list names that model's counterpart of
// the common name in row r of the default model's (model 1's) list; an empty entry means the
// model has none. This class builds the default lists, appends and matches the names of the
// other models by edit distance, keeps the SYSTEM lists in step, sorts and purges rows. Every
// operation that adds, deletes or swaps a row does so in every model's list of that kind.
#pragma once

#include <QString>

#include <vector>

class CHarloProject;
class CZoStringList;

class CNameMapping {
public:
    static constexpr int kAcousticSystems = 0;
    static constexpr int kInputPowers = 1;
    static constexpr int kParts = 2;
    static constexpr int kLeaks = 3;
    static constexpr int kTargetCavities = 4;
    static constexpr int kStructuralSystems = 5;
    static constexpr int kKindCount = 6;
    /// The model whose lists hold the common names.
    static constexpr int kDefaultModel = 1;

    explicit CNameMapping(CHarloProject& project) : m_project(project) {}

    /// Rebuilds what is missing in all six kinds, then purges empty rows. A kind whose lists
    /// already hold names (mapped before, by hand or automatically) is left alone.
    void UpdateNameMapping();
    /// Deletes, per kind, the rows that are empty in every model.
    void PurgeNameMappingRows();
    /// Sorts the rows of each kind by the default model's names; empty rows go last.
    void SortNameMappingRows();
    /// Appends `name` to the SYSTEM list (kind 1: structural, else acoustic) of every model,
    /// unless the default model's list holds it.
    void AddMappingName(const QString& name, int kind);
    /// Deletes `name` from the SYSTEM list of the kind in every model and, with
    /// `deleteSystems`, the SYSTEM of that name; nothing when the default list lacks it.
    void RemoveMappingName(const QString& name, bool deleteSystems, int kind);

    /// The default list of a kind, when it holds no name yet: emptied in every model, filled
    /// from the default model and sorted (the linked target cavity first for kind 4).
    void BuildDefaultNameList(int kind);
    void BuildDefaultTargetCavityNames() { BuildDefaultNameList(kTargetCavities); }

    // Mapping model m onto the default model.
    void MapInputPowerNames(int m) { MapModelNames(m, kInputPowers); }
    void MapPartNames(int m) { MapModelNames(m, kParts); }
    void MapLeakNames(int m) { MapModelNames(m, kLeaks); }
    void MapTargetCavityNames(int m) { MapModelNames(m, kTargetCavities); }
    /// Kinds 1 to 4: prepare m's list, append m's names as new rows and match them.
    void MapModelNames(int m, int kind);
    /// Sizes m's list to the default list's rows, all empty; false (nothing done) when m's
    /// list already holds a name or the default list has no rows.
    bool PrepareModelNameList(int m, int kind);
    /// Matches m's list against the default list, then against the lists of models 0..m-1.
    void MatchModelRows(int m, int kind);
    /// SYSTEM lists (kind 0 or 5): m's list and m's SYSTEM names follow the default list.
    void SyncSystemNames(int m, int kind);

    /// For each named row i of `source`, the nearest name (edit distance of the lower-case
    /// texts) among the rows of `list` is swapped into row i, unless that row was already
    /// taken at a distance no greater; ties go to the first row.
    static void MatchNameRows(const CZoStringList& source, CZoStringList& list);
    /// Levenshtein distance of two byte strings when it is at most `limit`, else limit + 1.
    static int BoundedEditDistance(const QByteArray& a, const QByteArray& b, int limit);

    /// The byte positions of a pattern of at most 64 bytes, for BitEditDistance.
    struct Pattern {
        quint64 peq[256];
        int length = 0;
        bool Set(const QByteArray& text);
    };
    /// Levenshtein distance of a pattern of at most 64 bytes and a text, 64 cells at a time
    /// (the bit-vector method of Myers and Hyyro).
    static int BitEditDistance(const Pattern& pattern, const QByteArray& text);

private:
    /// The names model m brings for a kind (step "appending" of the mapping).
    std::vector<QString> ModelNames(int m, int kind, const CZoStringList& current) const;
    /// The default model's names for a kind, before sorting.
    std::vector<QString> DefaultNames(int kind) const;
    void SwapRows(int kind, int a, int b);

    CHarloProject& m_project;
};

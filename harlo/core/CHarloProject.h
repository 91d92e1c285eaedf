// The root of a design project's element tree: the model group with its models (model 0
// "Target" and model 1 "Default" are never deleted), the project-wide keyed settings and the
// progress level that enables the project commands.
#pragma once

#include "core/HarloRecords.h"
#include "element/CMElement.h"

#include <QString>

class CHarloModelData;
class CHarloSystemGroup;
class COctaveManager;
class CZoStringList;

class CHarloProject : public CMElement {
    DECLARE_SERIAL(CHarloProject)
public:
    static constexpr uint8_t kSchema = 3;

    /// With `build` a new project: level 10, the model group, "Target" and "Default".
    /// Without it an empty root, as the archive makes it.
    explicit CHarloProject(bool build = false);
    ~CHarloProject() override;

    // Models
    CMElement* GetModelGroup() const { return m_pModelGroup; }
    int GetModelCount() const;
    /// The i-th model, null outside 0..count-1.
    CHarloModelData* GetModel(int i) const;
    /// Gives the model the next free model ID, appends it and raises its level to 40; returns its index.
    int AddModel(CHarloModelData* model);
    /// The model of that name, else a new one named `name` (or "Model ID#%d" for a null name).
    CHarloModelData* GetOrAddModel(const QString& name);
    /// Deletes the i-th model; refuses 0 and 1.
    void DeleteModel(int i);
    int FindModelById(int id) const;
    /// Index of the first model of exactly that name, -1 for a null name or none.
    int FindModel(const QString& name) const;
    /// The structural (kind 1) or acoustic SYSTEM group of model i, null when absent.
    CHarloSystemGroup* GetSystemGroup(int kind, int i) const;
    /// Exchanges two models' positions; IDs and display orders stay with the positions.
    void SwapModels(int a, int b);

    // Frequency ranges
    /// Takes model 1's band table as the project's bands.
    void RefreshFreqBands();
    COctaveManager* GetFreqBands() const { return m_pBands; }
    int GetFreqRangeStart(int kind) const;
    int GetFreqRangeEnd(int kind) const;
    void SetFreqRange(int kind, int first, int last);
    /// Maps model 1's band range onto every other model by nearest centre frequency.
    void SyncFreqRange(int kind);
    double GetFreqLower(int kind) const;
    double GetFreqUpper(int kind) const;
    /// Stores the centres of the bands the two frequencies snap to (smaller one as lower).
    void SetFreqLimits(int kind, double f1, double f2);
    int GetFreqLowerIndex(int kind) const;
    int GetFreqUpperIndex(int kind) const;

    // Name mapping (the lists are owned by the models)
    /// Name list `kind` (0..5) of model i, null when absent.
    CZoStringList* GetNameList(int kind, int i) const;
    /// Clears list `kind` of every model; a kind outside 0..5 clears all six.
    void ClearNameLists(int kind);
    /// Maps a common name to model i's name; false when unknown or unmapped (out untouched when unknown).
    bool MapName(QString& out, int i, int kind, const QString& name) const;

    // Keyed settings
    int GetSortMode() const;
    void SetSortMode(int v);
    int GetCompareModel() const;
    void SetCompareModel(int v);
    double GetErrorLimit() const;
    void SetErrorLimit(double v);
    int GetManualScale() const;
    void SetManualScale(int v);
    void GetScaleRange(double& min, double& max) const;
    void SetScaleRange(double min, double max);
    /// Clamped into 0..count-1.
    int GetReferenceModel() const;
    /// Stored only for a valid model index.
    void SetReferenceModel(int i);
    int GetLeftRightAveraging() const;
    void SetLeftRightAveraging(int v);
    /// The main target cavity: an index in model 1's cavity list, -1 for none.
    int GetTargetModel() const;
    void SetTargetModel(int v);
    int GetHorizontalAxis() const;
    void SetHorizontalAxis(int v);
    int GetShowErrorBars() const;
    void SetShowErrorBars(int v);
    double GetThicknessStep() const;
    void SetThicknessStep(double v);
    int GetFixColorRange() const;
    void SetFixColorRange(int v);
    int GetColorRangeMin() const;
    void SetColorRangeMin(int v);
    int GetColorRangeMax() const;
    void SetColorRangeMax(int v);
    int GetMakeCorvelProject() const;
    void SetMakeCorvelProject(int v);
    int GetCalcAllCavities() const;
    void SetCalcAllCavities(int v);
    int GetModelSortMode() const;
    void SetModelSortMode(int v);

    // Session state, not stored
    int GetCurrentSource() const { return m_nCurrentSource; }
    void SetCurrentSource(int i) { m_nCurrentSource = i; }
    /// The averaging ranges the calculations registered (sorted by them).
    CZoArray<AVEIFREQ>& GetAverageFreqRanges() { return m_aveFreqs; }
    const CZoArray<AVEIFREQ>& GetAverageFreqRanges() const { return m_aveFreqs; }

    void Serialize(CArchive& ar) override;

    /// Reads the rest of a project of schema 1 or 2 (the old project format) after its schema byte.
    using OldFormatLoader = void (*)(CArchive& ar, CHarloProject& project, int schema);
    /// Installs the loader of the old project format; without one such files are refused.
    static void SetOldFormatLoader(OldFormatLoader loader);
    static OldFormatLoader GetOldFormatLoader();
    /// Restores the model group pointer and the bands after the tree was built or replaced.
    void AttachModelGroup();

    /// Reads a project object written by Serialize; null on a null object.
    friend CArchive& operator>>(CArchive& ar, CHarloProject*& project);

private:
    CMElement* m_pModelGroup = nullptr; // a child, owned through the tree
    COctaveManager* m_pBands = nullptr; // model 1's, borrowed
    int m_nCurrentSource = -1;
    CZoArray<AVEIFREQ> m_aveFreqs;
};

// Progress level (key 262) of a project or a model.
int GetProgressLevel(const IZoStdDataAccessor* element);
/// Stores the level, also lowering it.
void SetProgressLevel(IZoStdDataAccessor* element, int level);
/// Stores the level only when it is higher than the current one; returns whether it did.
bool RaiseProgressLevel(IZoStdDataAccessor* element, int level);

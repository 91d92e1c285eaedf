// The part-level (L6) results of the two models an acoustic design sheet compares: the material
// parts that have results in the SYSTEMs' TL/IL/absorption trees, merged across the two models
// by their row in the models' part-name lists and put in the user's display order, and for one
// part at a time its result, its materials from the post-processor and its thickness file. It
// has no window; the L6 results bar owns one, and the thickness map and the L6 windows make
// their own. Its models and SYSTEMs are held by guards: they read null once deleted, and a model
// is found at its position of the moment.
#pragma once

#include "automation/CModelOutputParts.h"
#include "analyses/CL6SheetPair.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;
class CMElement;
class CMirelData;
class CQuillWrapper;
class CTakPart;
class CTakPartsGroup;
class CZoStringList;

/// A part of the bar: its row in the models' part-name lists (the same part in every model),
/// its display name and, per slot, its position in the names collected for that slot.
struct TAG_OUTPUTPART {
    int row = -1;
    QString name;
    int index[2] = {-1, -1};
};

/// The same for any number of models (one index per listed model).
using TAG_OUTPUTPART2 = CModelOutputPart;

/// How the builder reaches the post-processor: the program's wrapper with a project open
/// (throws CHarloUserException after its message when it cannot), and its end. Installed by
/// the program; without it the materials and thickness files cannot be had.
struct L6QuillAccess {
    std::function<CQuillWrapper&(const QString& projectPath)> open;
    std::function<void()> quit;
};

class CMakeL6Results {
public:
    // Element types of the TL/IL/absorption tree that the builder reads.
    static constexpr int kWholeSystem = 1;
    static constexpr int kExceptLeaks = 3;
    static constexpr int kTrimsTarget = 6;        ///< "All Trims [Target Cavity]"
    static constexpr int kTrimsSource = 16;       ///< "All Trims [Source Cavity]"
    static constexpr int kIlTargetWhole = 14;     ///< IL without the coverage effect, target side
    static constexpr int kAlphaTargetWhole = 15;
    static constexpr int kIlSourceWhole = 18;
    static constexpr int kAlphaSourceWhole = 19;
    /// The part-name list of the name mapping.
    static constexpr int kPartNames = 2;

    static inline const QString kImportFailed = QStringLiteral("Failed to read parts material data from Quill."); // 2213
    static inline const QString kNoQuillProject = QStringLiteral("Quill project file is not set in the model [%1]."); // 2214
    static inline const QString kPartNotInSystem = QStringLiteral("The material part [%1] is no in this SYSTEM of [%2]."); // 2215
    static inline const QString kNotCalculated = QStringLiteral("L5 results of [%1] in [%2] are not calculated."); // 2218
    static inline const QString kExportFailed = QStringLiteral("Failed to Export Tdist.\n[%1]"); // 2190
    static inline const QString kImporting = QStringLiteral("Importing Quill material database....");

    /// Binds the current project; both slots empty.
    CMakeL6Results();
    explicit CMakeL6Results(CHarloProject* project);
    virtual ~CMakeL6Results();

    static L6QuillAccess& QuillAccess();

    CHarloProject* GetProject() const { return m_pProject; }
    /// Stores the slot's model index (its model, null for -1) and SYSTEM.
    void SetModel(int slot, int modelIndex, CHarloSystem* system);
    /// The slot model's position now; -1 when none was set or it is gone.
    int GetModelIndex(int slot) const;
    CHarloModelData* GetModel(int slot) const;
    CHarloSystem* GetSystem(int slot) const;
    /// Whether a model or SYSTEM that was set is gone since.
    bool HasLostData() const;
    /// Called (on the destroying thread, while it is going) when a set model or SYSTEM goes.
    void SetGoneNotice(std::function<void()> gone);
    /// The slot model's post-processor project; empty when none is set.
    QString GetQuillProjectPath(int slot) const;

    /// Rebuilds the bar's output parts (parts that cover their SYSTEM); their count.
    int MakeOutputParts();
    const std::vector<TAG_OUTPUTPART>& GetOutputParts() const { return m_parts; }

    /// Part names per slot from the whole-SYSTEM results: target side into a, source side into b.
    void AddPartEtlFuncs(QStringList a[2], QStringList b[2], bool includeAll) const;
    /// Merges the two slots' names into `parts` by their row in the name list of `kind`.
    void AddSheetOutputParts(std::vector<TAG_OUTPUTPART>& parts, const QStringList lists[2], int kind) const;
    /// Orders by the Default model's display orders; unordered parts go last, the rest stable.
    void SortByDisplayOrder(std::vector<TAG_OUTPUTPART>& parts) const;
    /// Merges the names of any number of models (`lists` parallel to `models`).
    void AddModelOutputParts(std::vector<TAG_OUTPUTPART2>& parts, const std::vector<QStringList>& lists, int kind,
                             const std::vector<int>& models) const;

    /// The display order of a part name in the Default model's ETL-part list; 0 when none.
    int GetDisplayOrder(const QString& name) const;
    /// The slot model's part name at the row; empty (after message 2215) when it has none.
    QString GetModelPartName(int slot, int row) const;
    /// The part's "All Trims" result in the slot (target side, else source side); null when none.
    CMirelData* GetPartResult(int slot, int row) const;
    /// The SYSTEM part (post-processor worksheet) that carries most of the part's area; empty
    /// when no candidate has any.
    QString GetMainWorksheetPart(int slot, int row) const;
    /// The part's result with its flat sample, made from the post-processor worksheets when the
    /// part has none with layers; null (after a message) when it cannot be had.
    CMirelData* MakeFlatSample(int slot, int row);
    /// The SYSTEM's part materials from the post-processor, once per SYSTEM; a failed import
    /// leaves no group behind, so the next call tries again.
    bool ImportPartMaterials(int slot);
    /// The part's thickness-distribution file in the work folder, exported when missing or older
    /// than the post-processor project; empty (after a message) on failure.
    QString GetTdistFile(int slot, int row);

    /// The file the part's thickness distribution is kept in: "<work>/<project title>_<part>.txt"
    /// with both names made safe, so the path stays inside the work folder.
    static QString TdistFilePath(const QString& workFolder, const QString& quillProject, const QString& worksheetPart);

private:
    static int Slot(int slot) { return CL6SheetPair::Slot(slot); }
    /// The whole-SYSTEM "Except Leaks" element of the slot's SYSTEM; null when any step is missing.
    const CMElement* ExceptLeaks(int slot) const;
    static void AddPartNames(QStringList& list, const CMElement* exceptLeaks, int group, bool includeAll);
    double GetWorksheetPartArea(int slot, const QString& partName, const QString& candidate) const;
    void ReadQuillWorksheets(CQuillWrapper& quill, CTakPartsGroup& group, const QStringList& names);
    QString ExportTdistFile(int slot, const QString& projectPath, int row);

    CHarloProject* m_pProject = nullptr;
    CL6SheetPair m_pair;
    std::vector<TAG_OUTPUTPART> m_parts;
};

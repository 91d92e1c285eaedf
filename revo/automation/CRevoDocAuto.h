// The automation object of the model document: the 79 members through which a client (the
// design program, a user's script) reads and changes the open document's model projects, and an
// 80th, the design program's fast path of CopyModelProject. The member table is a wire format: its order gives the dispatch ids. Members check and convert
// their arguments in argument order (CRevoAutoArgs), find the model project by index and hand
// the work to the document and its model data. Members that act on windows the program does not
// have (the automation server runs without them) give their "no window" answer; in a program
// with windows they act on the main window's active child window (the 3D model window). Those whose
// importer or command this program lacks raise "not available".
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>
#include <QVariant>

#include <array>
#include <map>
#include <memory>

class CHSEAProject;
class CMElement;
class CRevoDoc;
class CRevoElementAuto;
class CSEAModelData;

/// The 3D view's camera: 17 reals (element 12 the view angle in degrees) and the camera type.
struct RevoCameraInfo {
    std::array<float, 17> values{};
    int type = 0;
};

class CRevoDocAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    /// Single-precision conversions of the camera's view angle, made from pi as a single.
    static const float kDegToRad;
    static const float kRadToDeg;

    explicit CRevoDocAuto(CRevoDoc* doc);
    ~CRevoDocAuto() override;

    CRevoDoc* GetDocument() const { return m_pDoc; }
    /// True while this object lives: objects that point into the document without being an
    /// element's object (the parts of a trim) hold it to fail cleanly once the document is gone.
    std::shared_ptr<const bool> AliveToken() const { return m_alive; }
    /// The analytical or hybrid data set of that serial number in any model project; null when
    /// none.
    CSEAModelData* FindModelDataBySerial(int serial) const;

    // --- objects of elements ---------------------------------------------------------------------
    /// The object of an element of the tree (one per element while a client holds it); null for
    /// a null element.
    CRevoElementAuto* ElementObject(CMElement* element);
    /// True when `element` is one of the document's model projects or lies below one.
    bool IsLiveElement(const CMElement* element) const;
    /// The same for an element held across calls: it must also still be the element that was
    /// handed out (`lifeId`, CMElement::GetLifeId), not a later one at its address.
    bool IsLiveElement(const CMElement* element, quint64 lifeId) const;
    void ForgetElementObject(CRevoElementAuto* object);
    /// The object a client holds for `element`, null when none (none is made).
    CRevoElementAuto* FindElementObject(const CMElement* element) const;
    /// The elements of the subtree at `root` leave the tree: their objects are let go, so that
    /// they fail from now on even if a later element takes an address of theirs.
    void ForgetSubtree(const CMElement* root);
    /// An object whose element has just joined the tree becomes that element's object.
    void AdoptElementObject(CRevoElementAuto* object);

    // --- process-wide answers of the post-processor import (not stored, -1 asks) -----------------
    static int ForceDefaultAirgapValue();
    static int ForceDefaultSeptumValue();
    /// Both back to -1, as an import that asks afresh does.
    static void ResetForceDefaults();

    // --- the camera array --------------------------------------------------------------------------
    /// 18 reals: the record's values with element 12 in radians, then the type.
    static QList<double> CameraToArray(const RevoCameraInfo& info);
    /// From such an array (at least 18 elements): the direction 9..11 normalised (all tiny: 0),
    /// element 12 back to degrees, the type truncated toward zero.
    static RevoCameraInfo CameraFromArray(const QList<double>& values);

    // --- members, in table order ---------------------------------------------------------------
    QString FilePathName() const;                                            // 1
    QString AppVersion() const;                                              // 2
    int ModelProjectCount() const;                                           // 3
    CRevoElementAuto* BaseModelProject();                                    // 4
    CAutoObject* InputSubsystemTable();                                      // 5
    bool IsInputSubsystem(const QString& name);                              // 6
    CRevoElementAuto* CopyModelProject(int index, const QString& name, bool rebuild); // 7
    bool Save();                                                             // 8
    bool SaveAs(const QString& path);                                        // 9
    CRevoElementAuto* ModelProject(int index);                               // 10
    void RemoveModelProject(int index);                                      // 11
    QString ImportInputPowerFile(const QString& path, const QVariant& index, const QVariant& update); // 12
    QString GetDefaultTargetSubsystem(int kind);                             // 13
    CRevoElementAuto* GetInputPowerData(const QString& name, const QVariant& index); // 14
    bool ImportQuillFromFile(const QString& path, int index, const QVariant& worksheets);  // 15
    bool ImportQuillFromFile2(const QString& path, int index, const QVariant& worksheets); // 16
    bool ImportQuillFromIDispatch(const QVariant& app, int index, const QVariant& worksheets); // 17
    bool ImportQuillFromIDispatch2(const QVariant& app, int index, const QString& cavity);    // 18
    bool ImportQuillFromIDispatch3(const QVariant& app, int index, const QVariant& mirror,
                                   const QVariant& worksheets);              // 19
    bool ImportQuillOutputExcelFile(const QString& path, int index);         // 20
    bool ImportQuillOutputFromExcelWorkbook(const QVariant& workbook, int index); // 21
    void UpdateModelProject(int index, const QVariant& resetTrimFlags);      // 22
    void UpdateASEAData(int index);                                          // 23
    void UpdateHSEAData(int index, bool flag);                               // 24
    CRevoElementAuto* AddRealInputPowerData(const QString& name);            // 25
    CRevoElementAuto* Add1WInputPowerData(const QString& name, const QString& source); // 26
    void UpdateSelfAdjustingParams();                                        // 27
    bool ExportASEAModel(int index, const QString& path);                    // 28
    int ModelFileType(int index);                                            // 29
    CRevoElementAuto* NewProject1(const QString& file, const QVariant& text1, const QVariant& text2); // 30
    CRevoElementAuto* NewProject2(const QString& file, const QVariant& model, const QVariant& text1,
                                  const QVariant& text2);                    // 31
    CRevoElementAuto* NewProject4(const QString& file, const QVariant& text1, const QVariant& text2); // 32
    bool ImportHSEAModel(const QString& file, const QVariant& model);        // 33
    int GetForceDefaultAirgap() const;                                       // 34
    void SetForceDefaultAirgap(int value);
    int GetForceDefaultSeptum() const;                                       // 35
    void SetForceDefaultSeptum(int value);
    CRevoElementAuto* CavityTDlfLeftoverData();                              // 36
    CRevoElementAuto* InitialCavityIDlfData();                               // 37
    /// Whether InitialCavityIDlfData would make the function: the base model has none.
    bool MakesInitialCavityIDlfData() const;
    int ResultMenuCount() const;                                             // 38
    QString ResultMenuName(int i) const;                                     // 39
    int ResltCalcIcMenuId(int i) const;                                      // 40
    int ResltCalcPcMenuId(int i) const;                                      // 41
    bool Show3DWindow(int show);                                             // 42
    bool ShowAllCavities(bool show);                                         // 43
    bool ShowAllShells(bool show);                                           // 44
    bool CopyColorbar(const QVariant& wait);                                 // 45, 55
    bool Copy3Dmodel(const QVariant& byFrame, const QVariant& wait);         // 46, 56
    bool CameraType(int type);                                               // 47
    bool ViewPoint(int view);                                                // 48
    bool ClickShowTrim();                                                    // 49
    bool SelectFreq(int band);                                               // 50
    bool SetCompositionPolicy();                                             // 51
    void ResetCompositionPolicy();                                           // 52
    void SetActiveTab(int index);                                            // 53
    void ClickResltMenu(int id, const QString& targets);                     // 54
    bool SpinMoveXY(int x, int y);                                           // 57
    bool MoveXY(int x, int y);                                               // 58
    bool MoveZ(int z);                                                       // 59
    void Click3DmodelMenu();                                                 // 60
    void SetTrimInfoPermissionCode(int code);                                // 61
    bool ExportJunctionAdjustment(int index, const QString& path);           // 62
    bool ImportJunctionAdjustment(int index, const QString& path);           // 63
    void ShowColorBar(int show);                                             // 64
    bool DesktopCornerColorBar(int corner);                                  // 65
    QVariant GetCameraInfo();                                                // 66
    void SetCameraViewpoint(const QVariant& camera);                         // 67
    float GetOrthoCameraWidth() const;                                       // 68
    void SetOrthoCameraWidth(float value);
    float GetOrthoCameraHeight() const;                                      // 69
    void SetOrthoCameraHeight(float value);
    bool ExportHSEAModel(int index, const QString& path);                    // 70
    bool ReplaceHSEAModel(int index, const QString& path);                   // 71
    void ReplaceHSEASrcGClfs(int index, int kind);                           // 72
    void UpdateExpTDLFData(int index);                                       // 73
    int CopyModelProjectRng(int index, bool rebuild);                        // 74
    int UpdateHSEADataRng(int index, bool flag);                             // 75
    int ImportQuillFromIDispatchRng(const QVariant& app, const QVariant& worksheets); // 76
    int UpdateSelfAdjustingParamsRng();                                      // 77
    int UpdateASEADataRng(int index);                                        // 78
    int NewProject1Rng(const QString& file, const QVariant& text1, const QVariant& text2); // 79
    /// 80, a fast path of the design program: CopyModelProject, the copy's index, the type ids
    /// of the source's children (GetChildIDs) and the copy's GetTrimOutline in one call; an
    /// empty array outside the model projects.
    QVariantList CopyModelProjectData(int index, const QString& name, bool rebuild);

    /// The permission code last handed to the trim library; 0 before any.
    static int TrimInfoPermissionCode();

private:
    int Count() const;
    CHSEAProject* Project(int index) const;
    /// The checks of the post-processor imports 15 to 21 up to the import itself.
    /// After a post-processor import: the symmetric copy is switched off and the document marked;
    /// true. A failed import raises the importer's reason (code 4) after the source file.
    bool FinishQuillImport(const QString& member, const QString& source, int result);
    void CheckQuillImport(const QString& member, bool hasSource, int index, int listPosition,
                          const QVariant* worksheets, const QString& noAseaText);
    /// Removes and deletes every input-power data set (type 60) of that name below `project`,
    /// except `keep`.
    void DeleteInputPowerSets(int projectIndex, CHSEAProject* project, const QString& name, CMElement* keep);
    CRevoElementAuto* AddInputPowerData(const QString& name, const QString* source);
    bool IsSafeOutputPath(const QString& path) const;
    void CheckNotLocked(CHSEAProject* project, const QString& member) const;

    CRevoDoc* m_pDoc;
    std::map<const CMElement*, CRevoElementAuto*> m_elementObjects;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

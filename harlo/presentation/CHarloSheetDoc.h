// The document of a design sheet (acoustic or structural): one SYSTEM, by its common name, in
// several models side by side. It owns nothing of the project tree; the sheet reads every value
// from the models' SYSTEMs when it fills its grid. The routing (CHarloApp::OpenSheetWindow)
// stores the SYSTEM name, the kind and the model indexes in the route data. Once none of its
// models has the SYSTEM any more (Delete SYSTEM) the sheet closes: it never turns to another.
#pragma once

#include "shell/CHarloResultDoc.h"

class CHarloModelData;
class CHarloProject;
class CHarloSystem;

class CHarloSheetDoc : public CHarloResultDoc {
public:
    /// A model that came from the Fennic sibling with this element type can go to the FEM.
    static constexpr int kFemModelType = 130;
    static constexpr int kFennicSource = 2;

    CHarloSheetDoc() = default;

    /// The project of the current project document (null when none is open).
    CHarloProject* GetProject() const;
    /// Stores the SYSTEM's common name and the kind (1 structural, anything else acoustic).
    void SetSystem(const QString& name, int kind);
    const QString& GetSystemName() const { return GetRouteData().systemName; }
    int GetKind() const { return GetRouteData().kind; }
    bool IsStructural() const { return GetKind() == 1; }
    void SetModels(const CZoArray<int>& models) { RouteData().models = models; }
    const CZoArray<int>& GetModels() const { return GetRouteData().models; }
    int GetModelCount() const { return GetRouteData().models.GetSize(); }
    /// The project index of the i-th model, -1 outside.
    int GetModelIndex(int i) const;
    /// The project model of the i-th model index; null outside.
    CHarloModelData* GetModel(int i) const;
    /// The SYSTEM of the sheet's name in the i-th model (mapped); null when it has none.
    CHarloSystem* GetSystem(int i) const;
    /// Model indexes of the sheet whose model is a Fennic FEM model; returns their count.
    int GetFemModels(CZoArray<int>& list) const;

    bool IsLost() const override { return m_gone || CHarloResultDoc::IsLost(); }
    /// False (and lost from then on) once none of its models has the SYSTEM that one of them had.
    bool Renew() override;

private:
    bool m_hadSystem = false;
    bool m_gone = false;
};

// Shared pieces of the model-core tests: a context that tests answer (messages, replacement
// choices, progress texts recorded), settings in a temporary folder, and a small model project
// built in memory: shells "A" and "B", cavities "C" and "D", third-octave bands 100 to 400 Hz.
#pragma once

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "settings/CSettingsStore.h"

#include <QBuffer>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

class CTestUserInteraction : public IRevoUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned) override
    {
        messages << text;
        return answer;
    }
    bool ChooseReplacementSubsystem(const CZoSubsystemTable&, const QString& notFound, const QString& cancelCaption,
                                    QString& chosen) override
    {
        asked << notFound;
        captions << cancelCaption;
        if (replacement.isEmpty())
            return false;
        chosen = replacement;
        return true;
    }
    void SetProgressRange(int low, int high) override { ranges.emplace_back(low, high); }
    void BeginProgress() override { ++begun; }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void StepProgress() override { ++steps; }
    void EndProgress() override { ++ended; }
    void PumpMessages() override {}
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }

    int answer = kIdOk;
    QString replacement; ///< the name the replacement dialog picks; empty: Cancel
    QStringList messages;
    QStringList asked;
    QStringList captions;
    QStringList statusTexts;
    std::vector<std::pair<int, int>> ranges;
    int begun = 0;
    int steps = 0;
    int ended = 0;
    int waits = 0;
};

/// Installs itself for its lifetime; settings live in a temporary folder.
class CTestRevoContext : public IRevoProjectContext {
public:
    CTestRevoContext() : m_scope(this)
    {
        CSettingsStore::SetRootPath(m_settingsDir.path());
    }
    ~CTestRevoContext() override { CSettingsStore::SetRootPath(QString()); }

    CHSEAProject* GetModelProject(int index) const override
    {
        return index >= 0 && size_t(index) < projects.size() ? projects[size_t(index)] : nullptr;
    }
    int IndexOfModelProject(const CHSEAProject* project) const override
    {
        for (size_t i = 0; i < projects.size(); ++i)
            if (projects[i] == project)
                return int(i);
        return -1;
    }
    CHSEAOptions* GetActiveOptions() const override { return nullptr; }
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return documentPath; }
    IRevoUserInteraction& UserInteraction() const override { return ui; }

    std::vector<CHSEAProject*> projects; ///< not owned
    QString documentPath;
    mutable CTestUserInteraction ui;

private:
    QTemporaryDir m_settingsDir;
    CRevoContextScope m_scope;
};

/// The geometry model: shells A (face 1) and B (face 2) and an opening (face 3), all between
/// cavities C and D.
inline CModelData* MakeTestModel(CMElement* parent)
{
    auto* model = new CModelData(parent);
    model->SetFreqInfo(0, 100.0, 400.0);
    CModelSubsystemSet* set = model->GetSubsystemSet(1);
    auto* a = set->AddShell(new CModelShell(QStringLiteral("A")));
    a->SetArea(1.0);
    a->SetPerimeter(4.0);
    auto* b = set->AddShell(new CModelShell(QStringLiteral("B")));
    b->SetArea(2.0);
    b->SetPerimeter(6.0);
    auto* c = set->AddCavity(new CModelCavity(QStringLiteral("C")));
    c->SetVolume(10.0);
    auto* d = set->AddCavity(new CModelCavity(QStringLiteral("D")));
    d->SetVolume(20.0);
    int number = 1;
    for (const char* shell : {"A", "B", ""}) {
        auto* face = set->AddFace(new CModelFace(QStringLiteral("Face %1").arg(number)));
        face->SetNumber(number++);
        face->SetShell(QString::fromLatin1(shell));
        face->SetArea(1.0);
        face->SetCavityPositive(QStringLiteral("C"));
        face->SetCavityNegative(QStringLiteral("D"));
    }
    return model;
}

/// Fills a data set's table with `names` and makes M (diagonal TDLF 0.01, CLF 0.001 between
/// every pair), n (1 + subsystem index, times the band number) and k (band + 1).
inline void FillTestMatrix(CSEAModelData& data, const QStringList& names, int domain = 0, double start = 100.0,
                           double end = 400.0)
{
    data.SetFreqInfo(domain, start, end);
    data.GetSubsystemTable().Clear();
    for (const QString& n : names)
        data.GetSubsystemTable().Add(n);
    const CZoSubsystemTable& t = data.GetSubsystemTable();
    const int bands = data.GetFreqCount();
    auto* M = new CZoMatFunc(QStringLiteral("Loss Factor Matrix"), t, t, bands, &data, ElementType::EtaMatrix);
    auto* n = new CZoVecFunc(QStringLiteral("Modal Density"), t, bands, &data, ElementType::ModalDensity);
    auto* k = new CZoVecFunc(QStringLiteral("Wave Number"), t, bands, &data, ElementType::WaveNumber);
    for (int f = 0; f < bands; ++f) {
        M->DataIndex(f) = n->DataIndex(f) = k->DataIndex(f) = data.GetFreq(f);
        for (int s = 0; s < t.GetCount(); ++s) {
            n->DataValue(f, s) = (1.0 + s) * (f + 1);
            k->DataValue(f, s) = f + 1.0;
        }
    }
    for (int f = 0; f < bands; ++f)
        for (int s = 0; s < t.GetCount(); ++s) {
            M->DataValue(f, s, s) = n->DataValue(f, s) * 0.01;
            for (int r = 0; r < t.GetCount(); ++r)
                if (r != s) {
                    M->DataValue(f, r, s) = -n->DataValue(f, s) * 0.001;
                    M->DataValue(f, s, s) += n->DataValue(f, s) * 0.001;
                }
        }
    data.SetAllBandFlags(1);
}

/// A model project "P" with analytical data over the test model (single-wave names A-F, B-F, C-,
/// D-) and its matrix.
inline CHSEAProject* MakeTestProject(const QString& name = QStringLiteral("P"))
{
    auto* project = new CHSEAProject(name);
    auto* data = new CASEAModelData(project);
    MakeTestModel(data);
    FillTestMatrix(*data, {QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("C-"), QStringLiteral("D-")});
    project->UpdateSubsystemTables();
    return project;
}

/// An experimental SEA data file over the test model (MakeTestProject); `marker` is the marker
/// line, and only the first `matrices` of its three result matrices are written.
inline QByteArray ExperimentalFile(const CHSEAProject& project, const QString& marker, int matrices = 3)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CZoTextFile file(&buffer, "exp.txt");
    file.WriteString("#@01/02/2024 10:00 Revo [Exp]\n# exp.txt\n#\n" + marker + "\n");
    CZoData bands("Exp", nullptr, -1, 0, 100.0, 400.0);
    for (const char* n : {"A-F", "B-F", "C-", "D-"})
        bands.GetSubsystemTable().Add(n);
    bands.Export(file);
    const CZoSubsystemTable& t = bands.GetSubsystemTable();
    const int nb = bands.GetFreqCount();
    CZoMatFunc m("Exp Matrix", t, t, nb);
    for (int b = 0; b < nb; ++b)
        for (int s = 0; s < 4; ++s)
            m.DataValue(b, s, s) = 0.01 * (s + 1);
    m.Export(file);
    CZoVecFunc unused("Unused", t, nb);
    CZoVecFunc plates("Plate DLF", t, nb);
    unused.Export(file);
    plates.Export(file);
    const CZoSubsystemTable& all = project.GetSubsystemTable();
    const std::pair<const char*, int> kinds[] = {{"Exp ERs", nb}, {"Exp ER Flags", 1}, {"Exp Coherence", nb}};
    for (int k = 0; k < matrices; ++k) {
        CZoUnfixMatFunc f(kinds[k].first, all, all, kinds[k].second);
        f.SetAllValues(0.5 + k);
        f.Export(file);
    }
    return bytes;
}

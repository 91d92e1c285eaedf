// What the L6 window tests share: the application with the sheet, L6 and part-performance windows
// registered (offscreen), the sample design project copied to a private folder and opened, and
// part results of "Felt" and "Carpet" in the first acoustic SYSTEM of models 1 and 2 with
// thickness values, a flat sample and the part's materials.
#pragma once

#include "analyses/ui/CDlgShowL6Results.h"
#include "analyses/ui/L6Windows.h"
#include "analyses/ui/MirelWindows.h"

#include "analyses/CMakeL6Results.h"
#include "analyses/tests/L6Fixture.h"
#include "analyses/tests/L6SampleParts.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/tests/ElementTestFixtures.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "framework/CZoDocument.h"
#include "gfx/COctaveManager.h"
#include "presentation/CTdistMapDoc.h"
#include "settings/CSettingsStore.h"
#include "shell/CHarloDocument.h"
#include "ui/CHarloSheetFrame.h"
#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryWindows.h"

#include "SeaTestPaths.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace l6_win_test {

inline const QString kOut = QStringLiteral(SEA_BINARY_DIR);

class L6WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        RegisterSheetWindows(*m_app);
        RegisterL6Windows(*m_app);
        RegisterMirelWindows(*m_app);
        if (RegisterSummary())
            RegisterSummaryWindows(*m_app);
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_app->GetMainFrame()->resize(1400, 900);
        m_app->GetMainFrame()->show();
        m_ui = std::make_unique<RecordingUi>();
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    m_dir.filePath(QLatin1String(name))));
        ASSERT_NE(m_app->OpenDocumentFile(m_dir.filePath(QStringLiteral("sample-car.hlo"))), nullptr);
        BuildResults();
    }
    void TearDown() override
    {
        CloseL6ResultsDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        m_ui.reset();
        CTdistMapDoc::TdistFileProvider() = nullptr;
        CHarloSheetFrame::L6ResultsBar() = CHarloSheetFrame::L6Bar();
        CMakeL6Results::QuillAccess() = L6QuillAccess();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }
    /// Whether the summary windows are the program's own (their templates are made with the frame).
    virtual bool RegisterSummary() const { return false; }
    CHarloProject* Project() { return m_app->GetHarloDoc()->GetProject(); }

    /// Part results of "Felt" (row 1) and "Carpet" (row 2) in the first acoustic SYSTEM of the
    /// sample's models 1 and 2, with thickness values, a flat sample and the part's materials.
    void BuildResults()
    {
        CHarloProject* project = Project();
        ASSERT_GE(project->GetModelCount(), 2);
        m_models[0] = 1;
        m_models[1] = project->GetModelCount() > 2 ? 2 : 0;
        L6SampleParts::NameParts(*project);
        for (int slot = 0; slot < 2; ++slot) {
            CHarloModelData* model = project->GetModel(m_models[slot]);
            CHarloSystem* system = L6SampleParts::AcousticSystem(model, slot == 1 ? m_system[0] : nullptr);
            ASSERT_TRUE(system);
            m_system[slot] = system;
            const COctaveManager* bands = model->GetOctaveManager();
            ASSERT_TRUE(bands);
            L6SampleParts::FeltAndCarpet(system, bands, slot);
            auto* datum = new CTakPart(system->GetOrAddPartsGroup());
            datum->SetPart(QStringLiteral("12"), QStringLiteral("Felt"));
            auto* m1 = new CTakPartMaterial(datum);
            m1->SetLabels(QStringLiteral("M1"), QStringLiteral("Felt M1"), QString());
            m1->GetProperty(0) = 60.0;
        }
    }

    /// "Felt" gets flat-sample cases FS01 and FS02 in the first model, FS01 only in the second;
    /// IL rises by 1 dB a band in the first model from 10 and 20 dB, by 1.5 dB from 14 dB in the
    /// second.
    void AddFlatSampleCases()
    {
        const int bands = Project()->GetFreqBands()->GetFreqCount();
        const auto addCase = [&](int slot, double il, double slope) {
            auto* felt = static_cast<CMirelData*>(m_system[slot]->GetMirelPartFunc(QStringLiteral("Felt"), 6));
            ASSERT_TRUE(felt && felt->GetFlatSample());
            CFlatSampleData* sample = felt->GetFlatSample();
            CFlatSampleData::CCase* c = sample->GetCase(sample->AddCase({0, 1}, {2.0, 10.0}));
            for (int b = 0; b < bands; ++b) {
                c->il.push_back(il + slope * b);
                c->alpha.push_back(std::min(0.9, 0.05 * (b + 1)));
            }
        };
        addCase(0, 10.0, 1.0);
        addCase(0, 20.0, 1.0);
        addCase(1, 14.0, 1.5);
    }

    template <class T>
    T* Frame() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = w->findChild<T*>())
                return f;
        return nullptr;
    }
    /// The design sheet of the first SYSTEM over both models, brought up to date; null if it did
    /// not open.
    CHarloSheetFrame* OpenSheetOfBothModels()
    {
        CZoArray<int> models;
        models.Add(m_models[0]);
        models.Add(m_models[1]);
        if (!m_app->OpenSheetWindow(m_system[0]->GetName(), models, 2))
            return nullptr;
        CHarloSheetFrame* sheet = nullptr;
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* f = qobject_cast<CHarloSheetFrame*>(w))
                sheet = f;
        if (sheet)
            sheet->OnUpdateSheet();
        return sheet;
    }
    CDlgShowL6Results* OpenBar()
    {
        CDlgShowL6Results* bar = ShowL6ResultsDialog(m_app->GetMainFrame());
        for (int slot = 0; slot < 2; ++slot)
            bar->SetModel(slot, m_models[slot], m_system[slot]);
        return bar;
    }
    static void Save(QWidget* w, const char* name)
    {
        w->show();
        // The charts lay themselves out, and let their former axes go, on the next events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(kOut + QLatin1Char('/') + QLatin1String(name))) << name;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
    int m_models[2] = {1, 2};
    CHarloSystem* m_system[2] = {nullptr, nullptr};
};

} // namespace l6_win_test

// What the summary window tests share: the application with its main frame and the summary
// windows registered (under Qt's offscreen platform), a settings root of their own, recorded
// messages, a design sheet stand-in that records what it was opened for, and the sample design
// project copied to a private folder.
#pragma once

#include "ui/CEtlGraphFrame.h"
#include "ui/CSummaryFrame.h"
#include "ui/CSummaryView.h"
#include "ui/SheetWindows.h"
#include "ui/SummaryWindows.h"

#include "presentation/CSummaryDoc.h"

#include "ui/CHarloWinApp.h"
#include "ui/CMainFrame.h"

#include "shell/CHarloDocument.h"

#include "core/CHarloDoc.h"
#include "core/tests/ElementTestFixtures.h"
#include "framework/CZoDocument.h"
#include "framework/IZoFrame.h"
#include "settings/CSettingsStore.h"

#include "SeaTestPaths.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

/// What the design sheet was asked to show.
struct SheetRequest {
    QString system;
    std::vector<int> models;
    int kind = 0;
};

/// A window-less frame for the sheet stand-in.
class RecordingFrame : public IZoFrame {
public:
    explicit RecordingFrame(CZoDocument& doc) : m_doc(doc) {}
    CZoDocument* GetDocument() const override { return &m_doc; }
    QString GetViewClass() const override { return QStringLiteral("CHarloSheetViewAc"); }
    void SetCaption(const QString&) override {}
    void InitialUpdate(bool) override {}
    void Activate() override {}
    void CloseFrame() override { delete this; }

private:
    CZoDocument& m_doc;
};

class SummaryWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
        m_app = std::make_unique<CHarloWinApp>();
        RegisterSummaryWindows(*m_app);
        RegisterEtlWindows(*m_app);
        if (RegisterRealSheets())
            RegisterSheetWindows(*m_app);
        else
            RecordSheetRequests();
        ASSERT_TRUE(m_app->CreateMainFrame());
        m_ui = std::make_unique<RecordingUi>();
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        CZoDocument::SetSaveQuestion([](CZoDocument&) { return CZoDocument::kSaveNo; });
    }
    /// Whether the design sheets, power contributions and thickness maps are the program's own
    /// windows rather than the recording stand-in of the sheet.
    virtual bool RegisterRealSheets() const { return false; }
    void RecordSheetRequests()
    {
        m_app->SetResultDocumentFactory(CHarloApp::kSheetAc, [this] {
            sheetRequests.push_back({});
            return std::make_unique<CHarloResultDoc>();
        });
        m_app->SetFrameFactory(CHarloApp::kSheetAc, [this](CZoDocTemplate&, CZoDocument& doc) -> IZoFrame* {
            const auto& data = static_cast<CHarloResultDoc&>(doc).GetRouteData();
            sheetRequests.back() = {data.systemName, std::vector<int>(data.models.begin(), data.models.end()), data.kind};
            return new RecordingFrame(doc);
        });
    }
    void TearDown() override
    {
        m_app.reset();
        m_ui.reset();
        CZoDocument::SetSaveQuestion({});
        CSettingsStore::SetRootPath(QString());
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CHarloProject* Project() { return m_app->GetHarloDoc() ? m_app->GetHarloDoc()->GetProject() : nullptr; }

    /// The sample design project (with its model-program document) in the test's folder, open.
    void OpenSample()
    {
        for (const char* name : {"sample-car.hlo", "sample-car.revo", "sample-car-input.txt"})
            ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/") + QLatin1String(name),
                                    Path(QLatin1String(name))))
                << name;
        m_project = Path(QStringLiteral("sample-car.hlo"));
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
    }
    QByteArray ProjectFileHash() const
    {
        QFile file(m_project);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }
    /// The open summary window of the kind, null when none.
    CSummaryFrame* SummaryFrame(int kind = 2) const
    {
        // Closed windows go first (they are deleted later than they close).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* w : m_app->GetMainFrame()->GetMdiArea()->subWindowList()) {
            auto* f = qobject_cast<CSummaryFrame*>(w);
            if (f && f->GetSummaryDoc().GetKind() == kind)
                return f;
        }
        return nullptr;
    }
    CSummaryFrame* OpenSummary(int kind = 2)
    {
        m_app->OpenSummary(kind);
        return SummaryFrame(kind);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHarloWinApp> m_app;
    std::unique_ptr<RecordingUi> m_ui;
    QString m_project;
    std::vector<SheetRequest> sheetRequests;
};

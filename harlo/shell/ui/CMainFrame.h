// The design program's main window: the menu bound to the command ids, the bar of the file
// buttons and the project-wide selections every result window depends on (dialog 5288: the
// frequency range of the current kind of analysis, the target cavity and an optional source
// cavity), the MDI area with the project window and the result windows, and the status bar.
// Commands run through CHarloCommandTarget, whose rules enable the menu items when a menu opens
// and the bars as the program idles. Closing it asks the project whether it may close.
#pragma once

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"

#include "framework/CZoWinApp.h"

#include <QMainWindow>

#include <functional>
#include <map>

class CHarloDocument;
class CHarloProject;
class CHarloFrame;
class CHarloTableView;
class CSXButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

class CMainFrame : public QMainWindow, public IHarloMainWindow, public IZoMainWindow, public IHarloCommandUi {
    Q_OBJECT
public:
    /// Dialog bar 5288: the file buttons, the frequency range, the target and the source cavity.
    class CMyDialogBar : public QWidget {
    public:
        static constexpr int kDialogId = 5288;
        explicit CMyDialogBar(QWidget* parent);
        std::map<int, CSXButton*> buttons;  ///< 57600, 57601, 57603, 57664
        QLabel* kindLabel;                  ///< 1377
        QComboBox* lower;                   ///< 1101
        QComboBox* upper;                   ///< 1103
        QComboBox* target;                  ///< 1143, sorted
        QCheckBox* changeSource;            ///< 1123
        QComboBox* source;                  ///< 1145, sorted
    };

    explicit CMainFrame(CHarloApp& app);
    ~CMainFrame() override;

    CHarloCommandTarget& Commands() { return m_commands; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    CMyDialogBar* GetBar() const { return m_bar; }
    QToolBar* GetBarHolder() const { return m_barHolder; }
    /// The action of a command id; null when no menu carries it.
    QAction* FindAction(int id) const;
    /// Runs a command as its menu item does.
    void OnCommand(int id);
    /// Enabled states, tips and check marks of every menu item and bar control.
    void UpdateCommandUi();
    /// The band-range kind of the window last activated (0 none, 1 structural, 2 acoustic).
    int GetCurrentKind() const { return m_nCurrentKind; }

    // The bar's selections.
    void FillFreqRange();
    void OnFreqRangeChanged();
    void FillTargets();
    void OnTargetChanged();
    void UpdateSourceControls();
    void OnChangeSource();
    void FillSources();
    void OnSourceChanged();
    /// A sibling's exit notice: the connected Fennic sibling's with code 16 quits it.
    void OnSiblingMessage(int code, long processId);

    /// A new project window for `doc` in the MDI area.
    CHarloFrame* CreateProjectFrame(CHarloDocument& doc);
    /// The project windows open now.
    std::vector<CHarloFrame*> ProjectFrames() const;
    /// Opens a dropped file as the project (the open one may be saved first).
    bool OpenDroppedFile(const QString& path);

    /// Replaces the open-file dialog and the browser (tests).
    void SetOpenFileAsker(std::function<QString()> ask) { m_askOpen = std::move(ask); }
    void SetUrlOpener(std::function<void(const QUrl&)> open) { m_opener = std::move(open); }

    // --- IHarloMainWindow ------------------------------------------------------------------------
    bool IsVisible() const override { return isVisible(); }
    void ShowWindow() override;
    void HideWindow() override { hide(); }
    qint64 Handle() const override;
    void OnProjectChanged(int kind) override;
    void FillClientArea(IZoFrame* frame) override;
    void RefreshTitle() override;
    qint64 GetClientHandle() const override;
    void SetClientHandle(qint64 handle) override { m_clientHandle = handle; }
    void Close() override { close(); }

    // --- IZoMainWindow -----------------------------------------------------------------------------
    void OnLanguageChanged() override {}
    IZoFrame* GetActiveFrame() const override;

    // --- IHarloCommandUi ---------------------------------------------------------------------------
    void FillFrameState(CHarloCommandState& state) const override;
    int GetSelectedModel() override;
    void ShowAbout() override;
    void ShowUserGuide() override;
    QString AskOpenDocument() override;
    void RunFrameCommand(int id) override;
    QObject* ProgressParent() override { return this; }
    void OpenUrl(const QUrl& url) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    QAction* AddCommand(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys = {});
    void FillRecentFiles();
    void FillWindowList();
    CHarloFrame* ActiveProjectFrame() const;
    CHarloTableView* ActiveTable() const;
    CHarloProject* Project() const;

    CHarloApp& m_app;
    CHarloCommandTarget m_commands;
    QMdiArea* m_mdiArea;
    CMyDialogBar* m_bar;
    QToolBar* m_barHolder;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QList<QAction*> m_windowActions;
    std::map<int, QAction*> m_actions;
    QTimer* m_idleTimer;
    int m_nCurrentKind = 0;
    qint64 m_clientHandle = 0;
    bool m_bShownOnce = false;
    std::function<QString()> m_askOpen;
    std::function<void(const QUrl&)> m_opener;
};

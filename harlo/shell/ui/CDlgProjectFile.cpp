/*
 * Lets the user start with a new project, a file from a prompt or a recently used one, and closes
 * once that choice is carried out. New, history and version go through the command target, while a
 * file picked in the prompt is opened by the application directly. The history rows mirror the
 * recent-file list by position, so FillHistory and OnOpenFromHistory must agree on the order.
 */
#include "ui/CDlgProjectFile.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/HarloAppStringIds.h"
#include "shell/HarloCommandIds.h"

#include "framework/ui/CSXButton.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

CDlgProjectFile::CDlgProjectFile(CHarloApp& app, CHarloCommandTarget& commands, IHarloCommandUi& ui, QWidget* parent)
    : QDialog(parent)
    , m_app(app)
    , m_commands(commands)
    , m_ui(ui)
    , m_new(new CSXButton(this))
    , m_open(new CSXButton(this))
    , m_history(new CSXButton(QStringLiteral("Open from History"), this))
    , m_version(new QPushButton(QStringLiteral("Version"), this))
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("StartDialog"));
    setWindowTitle(QStringLiteral("Harlo Tool Project File"));
    m_new->SetIcon(QStringLiteral(":/harlo/144.svg"), 24, 24);
    m_open->SetIcon(QStringLiteral(":/harlo/145.svg"), 24, 24);
    m_history->SetIcon(QStringLiteral(":/harlo/145.svg"), 16, 16);
    m_history->SetImageTextGap(-5);
    for (CSXButton* b : {m_new, m_open})
        b->setFixedSize(40, 36);
    // A new project is made through the File New command: when this build cannot make one,
    // the button says why instead of doing nothing.
    const QString newReason = m_commands.DisabledReason(HarloCmd::FileNew);
    // An empty reason means that the command can run; it also leaves the tooltip empty.
    m_new->setEnabled(newReason.isEmpty());
    m_new->setToolTip(newReason);

    auto* grid = new QGridLayout();
    grid->addWidget(m_new, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("New File"), this), 0, 1);
    grid->addWidget(m_open, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Open Existing File"), this), 1, 1);
    grid->setColumnStretch(1, 1);

    m_list->setObjectName(QStringLiteral("List1331"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({HarloAppText(HarloAppStr::ColumnFile), HarloAppText(HarloAppStr::ColumnFolder)});
    m_list->header()->resizeSection(0, 100);
    m_list->header()->resizeSection(1, 250);
    // The filter lets eventFilter see the list gain focus, which enables the history button.
    m_list->installEventFilter(this);
    m_history->setEnabled(false);
    auto* box = new QGroupBox(QStringLiteral("Open from History"), this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_list);
    boxLayout->addWidget(m_history, 0, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box, 1);
    layout->addWidget(m_version, 0, Qt::AlignRight);

    connect(m_new, &QPushButton::clicked, this, &CDlgProjectFile::OnNewFile);
    connect(m_open, &QPushButton::clicked, this, &CDlgProjectFile::OnOpenFile);
    connect(m_history, &QPushButton::clicked, this, &CDlgProjectFile::OnOpenFromHistory);
    // The signal's item and column are dropped: OnOpenFromHistory goes by the selection, as it
    // does for the button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpenFromHistory(); });
    connect(m_version, &QPushButton::clicked, this, &CDlgProjectFile::OnVersion);

    FillHistory();
    resize(470, 480);
    // This must follow resize, because rect() gives the half size to subtract. For 470 by 480 its
    // centre is (234, 239); on a free screen area of 1920 by 1080 at the origin, with centre (959,
    // 539), the dialog moves to (725, 300).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Every name gets a row, in the order received. Skipping or sorting names would make a row open
// another file.
void CDlgProjectFile::FillHistory()
{
    QStringList names;
    m_app.GetRecentFiles(names);
    m_list->clear();
    for (const QString& name : names) {
        const QFileInfo info(name);
        auto* item = new QTreeWidgetItem(m_list);
        // Only the last suffix is cut: "plan.v2.ext" shows as "plan.v2". The folder column ends
        // with the platform's separator.
        item->setText(0, info.completeBaseName());
        item->setText(1, QDir::toNativeSeparators(info.absolutePath()) + QDir::separator());
    }
}

bool CDlgProjectFile::eventFilter(QObject* watched, QEvent* event)
{
    // The button stays enabled when the focus leaves the list, as it must for a click on it. The
    // event is passed on, so the list still handles its focus.
    if (watched == m_list && event->type() == QEvent::FocusIn)
        m_history->setEnabled(true);
    return QDialog::eventFilter(watched, event);
}

void CDlgProjectFile::OnNewFile()
{
    m_commands.Execute(HarloCmd::FileNew);
    accept();
}

void CDlgProjectFile::OnOpenFile()
{
    const QString path = m_ui.AskOpenDocument();
    if (path.isEmpty())
        return;
    const CZoDocument* doc = m_app.OpenDocumentFile(path);
    // The dialog closes only if the document returned is the one asked for. QFileInfo compares the
    // paths as files, so a difference in case does not count where the file system ignores it.
    if (doc && QFileInfo(doc->GetPathName()) == QFileInfo(path))
        accept();
}

void CDlgProjectFile::OnOpenFromHistory()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = m_list->indexOfTopLevelItem(selected.front());
    // The commands for recent files are numbered in a run: row 2 sends RecentFileFirst + 2.
    m_commands.Execute(HarloCmd::RecentFileFirst + index);
    // Success is judged by whether a project document exists now. Otherwise the list is read
    // again, so that its rows match the recent files before the next try.
    if (m_app.GetProjectDocument())
        accept();
    else
        FillHistory();
}

void CDlgProjectFile::OnVersion()
{
    m_commands.Execute(HarloCmd::AppAbout);
}

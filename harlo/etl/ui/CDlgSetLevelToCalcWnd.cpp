/*
 * Shows per model which calculation levels are available, ticked or already calculated, and takes
 * the user's ticks. The state lives in m_rules: a tick or the check-all box goes there first, and
 * Fill then rebuilds the whole grid, so whatever else the rules changed shows too. Kind 2 has more
 * columns than the other kinds. On OK the rules are applied if m_bApplyOnOk is set.
 */
#include "ui/CDlgSetLevelToCalcWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgSelTargetCavityWnd.h"

#include "core/CHarloProject.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QColor kUnavailable(128, 128, 128);

QTableWidgetItem* Header(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled but neither editable nor checkable, so the text is not greyed out and still cannot
    // be changed. The grid owns the item once it is set.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

CDlgSetLevelToCalcWnd::CDlgSetLevelToCalcWnd(CHarloProject* project, std::vector<int> models, int kind, QWidget* parent)
    : QDialog(parent), m_rules(project, std::move(models), kind), m_pProject(project)
{
    setObjectName(QStringLiteral("Dlg24165"));
    setWindowTitle(QStringLiteral("Set Level To Calculate"));
    auto* layout = new QGridLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("Grid52501"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 0, 0, 1, 4);
    auto* checkAll = new QCheckBox(QStringLiteral("&Check All"), this);
    checkAll->setObjectName(QStringLiteral("Check1003"));
    auto* targets = new QPushButton(QStringLiteral("Select Target Cavities\nfor calculation"), this);
    targets->setObjectName(QStringLiteral("Button1162"));
    targets->setAutoDefault(false);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(checkAll, 1, 0);
    layout->addWidget(targets, 1, 1);
    layout->addWidget(box, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(targets, &QPushButton::clicked, this, &CDlgSetLevelToCalcWnd::SelectTargets);
    connect(checkAll, &QCheckBox::toggled, this, [this](bool checked) {
        m_rules.CheckAll(checked);
        Fill();
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Changes raised while Fill rebuilds the grid are skipped, as they would start another
        // Fill. Rows 0 and 1 are headings.
        if (m_bFilling || item->row() < 2)
            return;
        // The rules count columns from 1 and rows without the headings, so grid cell (3, 4)
        // becomes row 1, column 5. Fill replaces the item, so it must not be used after that call.
        m_rules.SetTick(item->row() - 2, item->column() + 1, item->checkState() == Qt::Checked);
        Fill();
    });
    m_rules.Init();
    Fill();
    resize(kind == 1 ? 560 : 860, 320);
}

void CDlgSetLevelToCalcWnd::Fill()
{
    m_bFilling = true;
    const bool acoustic = m_rules.GetKind() == 2;
    const int columns = m_rules.GetColumnCount();
    // Spans outlive the cells they were set for, so they are dropped before being set again.
    m_grid->clearSpans();
    m_grid->setColumnCount(columns);
    m_grid->setRowCount(int(m_rules.Rows().size()) + 2);
    // Twelve widths cover the widest layout; the column count from the rules must not exceed that.
    const int widths[] = {20, 100, 20, 100, 20, 100, 20, 100, 20, 100, 80, 80};
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setItem(0, 0, Header(QStringLiteral("Model")));
    m_grid->setSpan(0, 0, 2, 2);
    m_grid->setItem(0, 2, Header(QStringLiteral("Level To Calculate")));
    // Each level takes a tick column and a status column: four levels make 8 for kind 2, three
    // make 6 otherwise.
    m_grid->setSpan(0, 2, 1, acoustic ? 8 : 6);
    const char* levels[] = {"L0/L1/L2", "To L3", "To L4", "To L5"};
    for (int i = 0; i < (acoustic ? 4 : 3); ++i) {
        m_grid->setItem(1, 2 + 2 * i, Header(QLatin1String(levels[i])));
        m_grid->setSpan(1, 2 + 2 * i, 1, 2);
    }
    // These two have a tick but no status, hence one column each.
    if (acoustic) {
        m_grid->setItem(0, 10, Header(QStringLiteral("Middle Target Calculation")));
        m_grid->setSpan(0, 10, 1, 2);
        m_grid->setItem(1, 10, Header(QStringLiteral("To L2a/L2b")));
        m_grid->setItem(1, 11, Header(QStringLiteral("To L3a/L4a")));
    }
    for (int r = 0; r < int(m_rules.Rows().size()); ++r) {
        const auto& row = m_rules.Rows()[size_t(r)];
        m_grid->setRowHeight(r + 2, 30);
        m_grid->setItem(r + 2, 0, Header(row.id));
        m_grid->setItem(r + 2, 1, Header(row.name));
        // Here c is the rules' column number, placed at grid column c - 1. Columns 3, 5, 7, 9, 11
        // and 12 are ticks, while 4, 6, 8 and 10 show status text.
        for (int c = 3; c <= columns; ++c) {
            auto* item = new QTableWidgetItem;
            const bool check = c == 3 || c == 5 || c == 7 || c == 9 || c == 11 || c == 12;
            // Tested first, so an unavailable cell gets neither a check box nor a text.
            if (!row.available[c]) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(kUnavailable);
            } else if (check) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(row.tick[c] ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setFlags(Qt::ItemIsEnabled);
                item->setText(row.status[c]);
                item->setForeground(row.status[c] == QLatin1String("Calculated") ? QColor(Qt::black) : QColor(Qt::red));
            }
            m_grid->setItem(r + 2, c - 1, item);
        }
    }
    m_bFilling = false;
}

void CDlgSetLevelToCalcWnd::SelectTargets()
{
    // The dialog works on the rules' own lists, so the result of Exec is not needed. Without a
    // project the model passed is null.
    CDlgSelTargetCavityWnd dialog(m_pProject ? m_pProject->GetModel(1) : nullptr, &m_rules.m_targets, &m_rules.m_sources, this);
    CZoModalDialogs::Exec(dialog);
}

void CDlgSetLevelToCalcWnd::accept()
{
    // With the flag off the dialog still closes as accepted, but Ok() is not called and the ticks
    // stay in m_rules.
    if (m_bApplyOnOk)
        m_rules.Ok();
    QDialog::accept();
}

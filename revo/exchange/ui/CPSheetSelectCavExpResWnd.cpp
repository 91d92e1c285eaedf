/*
 * Runs a two-page wizard whose decisions lie in a CPSheetSelectCavExpRes object that the window
 * owns. Next on the project page copies the cavity and path into that object and moves on only if
 * its OnWizardNext agrees. Entering the point page fills the list from the object, and Finish
 * passes the check marks back before the base model is updated.
 */
#include "ui/CPSheetSelectCavExpResWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "exchange/CPSheetSelectCavExpRes.h"

#include "framework/ui/CMultiFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// Page ids: QWizard starts at the lowest and goes on in ascending order.
enum { kProjectPage = 0, kLocalPointPage = 1 };

/// The local-point page finishes only with a project to ask.
class CLocalPointPage : public QWizardPage {
public:
    explicit CLocalPointPage(CPSheetSelectCavExpRes& logic) : m_logic(logic) {}
    bool isComplete() const override { return m_logic.HasProject(); }

private:
    // Belongs to the wizard and is destroyed before this page, so the page must not use it in a
    // destructor.
    CPSheetSelectCavExpRes& m_logic;
};

} // namespace

CPSheetSelectCavExpResWnd::CPSheetSelectCavExpResWnd(CHSEAProject* base, QWidget* parent)
    : QWizard(parent), m_logic(std::make_unique<CPSheetSelectCavExpRes>(base))
{
    setWindowTitle(tr("Experimental Energy Ratios"));
    setOptions(options() | QWizard::NoBackButtonOnStartPage);

    auto* project = new QWizardPage(this);
    project->setObjectName(QString::number(CPSheetSelectCavExpRes::kProjectPage));
    project->setTitle(tr("Project of the SEA modelling program and cavity"));
    auto* grid = new QGridLayout(project);
    m_path = new QLineEdit(project);
    m_path->setObjectName(QStringLiteral("4237"));
    auto* browse = new QToolButton(project);
    browse->setObjectName(QStringLiteral("4236"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setIconSize(QSize(16, 16));
    m_cavity = new QComboBox(project);
    m_cavity->setObjectName(QStringLiteral("4779"));
    m_cavity->addItems(m_logic->FillCavityList());
    // Filling an empty combo box selects its first entry; clearing that leaves the cavity name
    // empty until the user picks one.
    m_cavity->setCurrentIndex(-1);
    grid->addWidget(new QLabel(tr("Project file:"), project), 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(tr("Cavity:"), project), 1, 0);
    grid->addWidget(m_cavity, 1, 1, 1, 2);
    connect(browse, &QToolButton::clicked, this, [this] {
        // Cancel empties the path, as a choice of nothing.
        m_path->setText(CZoModalDialogs::OpenFileName(
            this, tr("Select Corvel Project File"), m_path->text(),
            CMultiFileDialog::ConvertFilter(QStringLiteral("Corvel Project File (*.cvl)|*.cvl||")).join(QStringLiteral(";;"))));
    });
    setPage(kProjectPage, project);

    auto* points = new CLocalPointPage(*m_logic);
    points->setObjectName(QString::number(CPSheetSelectCavExpRes::kLocalPointPage));
    points->setTitle(tr("Local points to keep"));
    auto* layout = new QVBoxLayout(points);
    m_points = new QListWidget(points);
    m_points->setObjectName(QStringLiteral("4782"));
    layout->addWidget(m_points);
    setPage(kLocalPointPage, points);
}

// Defined here because the header only forward-declares the logic class, and unique_ptr needs the
// complete type to delete it.
CPSheetSelectCavExpResWnd::~CPSheetSelectCavExpResWnd() = default;

bool CPSheetSelectCavExpResWnd::validateCurrentPage()
{
    if (currentId() == kProjectPage) {
        // OnWizardNext takes no arguments, so both inputs must be stored before the call.
        m_logic->m_cavityName = m_cavity->currentText();
        m_logic->m_path = m_path->text().trimmed();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool move = m_logic->OnWizardNext();
        QApplication::restoreOverrideCursor();
        return move;
    }
    // One flag per row, in the order FillLocalPoints gave the names: three points with the second
    // cleared give true, false, true.
    std::vector<bool> checked;
    for (int i = 0; i < m_points->count(); ++i)
        checked.push_back(m_points->item(i)->checkState() == Qt::Checked);
    m_logic->CollectLpFlags(checked);
    m_updated = m_logic->UpdateBaseModel();
    return true; // the wizard closes; the caller goes on only after an update
}

void CPSheetSelectCavExpResWnd::initializePage(int id)
{
    if (id == kLocalPointPage) {
        // Going back and then forward enters this page again; without clearing, the points would
        // be listed twice. The refill also checks every point again.
        m_points->clear();
        for (const QString& name : m_logic->FillLocalPoints()) {
            auto* item = new QListWidgetItem(name, m_points);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state.
            item->setCheckState(Qt::Checked);
        }
    }
    QWizard::initializePage(id);
}

/*
 * Collects the files for a new model on three tabs: the model file with its options, and two
 * ordered file lists that share one page class. The pages keep their own state and the sheet reads
 * it only in GetChoice, so that has to be called while the sheet still exists. On the list pages
 * m_files holds the truth and the list widget is rebuilt from it after each change, which keeps
 * row numbers and file indexes equal.
 */
#include "ui/CPSheetNewModelWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "exchange/RevoExchangeStringIds.h"

#include "model/CASEAModelText.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "framework/ui/CMultiFileDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The id becomes the object name, and that is what GetButton searches for. The buttons show only
// an icon, so the tooltip is their only text.
QToolButton* IconButton(QWidget* parent, int id, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::number(id));
    b->setToolTip(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

// --- model page --------------------------------------------------------------------------------------

CPPageImportModelWnd::CPPageImportModelWnd(bool newDocument, QWidget* parent)
    : QWidget(parent), m_newDocument(newDocument)
{
    setObjectName(QString::number(kResource));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("4237"));
    auto* browse = IconButton(this, 4236, tr("Browse"), QStyle::SP_DirOpenIcon);
    m_trims = new QCheckBox(tr("Take the trims of the base model"), this);
    m_trims->setObjectName(QStringLiteral("4788"));
    // For a new document the box is hidden and starts unchecked, so GetChoice reports false for
    // the base model's trims without a test of its own.
    m_trims->setChecked(!newDocument);
    m_text = new QCheckBox(tr("Read the analytical model text (.dat) beside the model file"), this);
    m_text->setObjectName(QStringLiteral("4695"));
    m_text->setChecked(false);
    m_text->setEnabled(false);
    // Only one of the two is offered: the text for a new base model, the trims for a further one.
    m_trims->setVisible(!newDocument);
    // Hidden for a further model, yet OnFileChanged may still check it. GetChoice therefore
    // combines it with m_newDocument.
    m_text->setVisible(newDocument);
    auto* row = new QHBoxLayout;
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Model file:"), this));
    layout->addLayout(row);
    layout->addWidget(m_trims);
    layout->addWidget(m_text);
    layout->addStretch();
    connect(browse, &QToolButton::clicked, this, &CPPageImportModelWnd::Browse);
    // textChanged fires for typing as well as for setText, so Browse need not update the text
    // option itself.
    connect(m_file, &QLineEdit::textChanged, this, &CPPageImportModelWnd::OnFileChanged);
}

void CPPageImportModelWnd::Browse()
{
    const QString path = CZoModalDialogs::OpenFileName(
        this, RevoExchangeText(RevoExchangeStr::TitleModelFile), m_file->text(),
        CMultiFileDialog::ConvertFilter(RevoExchangeText(RevoExchangeStr::FilterModelFile)).join(QStringLiteral(";;")));
    // An empty path means the user cancelled, and the file entered before is kept.
    if (!path.isEmpty())
        m_file->setText(path);
}

// Runs on every change of the path, so the option follows the file: it is checked as soon as a
// text is found and cleared when there is none. A check mark the user removed comes back if the
// path changes to another file that has a text.
void CPPageImportModelWnd::OnFileChanged()
{
    const QString path = m_file->text().trimmed();
    // isFile() is false both for a missing path and for a directory. The empty path is ruled out
    // first, so no text is searched for without a model file.
    const bool hasText = !path.isEmpty() && QFileInfo(CASEAModelText::FindTextPath(path)).isFile();
    m_text->setEnabled(hasText);
    m_text->setChecked(hasText);
}

// --- file pages ----------------------------------------------------------------------------------------

CPPageImportDatabaseWnd::CPPageImportDatabaseWnd(const QString& filter, const QString& title, QWidget* parent)
    : QWidget(parent), m_filter(filter), m_title(title)
{
    setObjectName(QString::number(kResource));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4782"));
    // Several rows can be selected, which Remove handles together; Up and Down act on the current
    // row alone.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = IconButton(this, 4537, tr("Add"), QStyle::SP_FileDialogNewFolder);
    auto* remove = IconButton(this, 4538, tr("Remove"), QStyle::SP_TrashIcon);
    auto* up = IconButton(this, 4535, tr("Up"), QStyle::SP_ArrowUp);
    auto* down = IconButton(this, 4536, tr("Down"), QStyle::SP_ArrowDown);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Import Files"), this));
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // The filter and title given to the constructor are the only difference between the workbook
    // page and the text page. Cancel adds nothing.
    connect(add, &QToolButton::clicked, this, [this] {
        CMultiFileDialog dlg(true, QString(), QString(), m_filter, this);
        dlg.setWindowTitle(m_title);
        if (CZoModalDialogs::Exec(dlg) == QDialog::Accepted)
            AddFiles(dlg.m_paths);
    });
    connect(remove, &QToolButton::clicked, this, &CPPageImportDatabaseWnd::RemoveSelected);
    connect(up, &QToolButton::clicked, this, &CPPageImportDatabaseWnd::MoveUp);
    connect(down, &QToolButton::clicked, this, &CPPageImportDatabaseWnd::MoveDown);
}

// Takes the ids used in the constructor: 4537 add, 4538 remove, 4535 up and 4536 down. Any other
// id gives null.
QToolButton* CPPageImportDatabaseWnd::GetButton(int id) const
{
    return findChild<QToolButton*>(QString::number(id));
}

// Rebuilding drops the selection, so the caller names the row to select again. With -1, or a row
// past the end, no row is set, which also covers an empty list.
void CPPageImportDatabaseWnd::Show(int selected)
{
    m_list->clear();
    m_list->addItems(m_files.GetFiles());
    if (selected >= 0 && selected < m_list->count())
        m_list->setCurrentRow(selected);
}

void CPPageImportDatabaseWnd::AddFiles(const QStringList& chosen)
{
    m_files.Add(chosen);
    Show(-1);
}

// All rows are collected and passed on in one call, because removing one shifts those below it. In
// A, B, C, D with rows 1 and 2 selected, removing B first would put D in row 2 and the wrong file
// would go next.
void CPPageImportDatabaseWnd::RemoveSelected()
{
    QList<int> rows;
    for (QListWidgetItem* item : m_list->selectedItems())
        rows << m_list->row(item);
    m_files.Remove(rows);
    Show(-1);
}

// The row that m_files returns is selected again, so the buttons can be pressed repeatedly. With
// nothing current, currentRow() is -1 and m_files has to deal with that.
void CPPageImportDatabaseWnd::MoveUp()
{
    Show(m_files.MoveUp(m_list->currentRow()));
}

void CPPageImportDatabaseWnd::MoveDown()
{
    Show(m_files.MoveDown(m_list->currentRow()));
}

// --- the sheet -------------------------------------------------------------------------------------------

CPSheetNewModelWnd::CPSheetNewModelWnd(bool newDocument, QWidget* parent)
    : QDialog(parent), m_newDocument(newDocument)
{
    setWindowTitle(newDocument ? tr("New Model from Model Files") : tr("Add Model from Model Files"));
    m_tabs = new QTabWidget(this);
    m_model = new CPPageImportModelWnd(newDocument, m_tabs);
    // The same page class serves both lists, each with its own filter, title and m_files, so the
    // files of one tab never mix with those of the other.
    m_quill = new CPPageImportDatabaseWnd(RevoExchangeText(RevoExchangeStr::FilterQuillWorkbook),
                                          RevoExchangeText(RevoExchangeStr::TitleQuillWorkbook), m_tabs);
    m_experimental = new CPPageImportDatabaseWnd(RevoExchangeText(RevoExchangeStr::FilterExperimentalText),
                                                 RevoExchangeText(RevoExchangeStr::TitleExperimentalText), m_tabs);
    m_tabs->addTab(m_model, tr("Model"));
    m_tabs->addTab(m_quill, RevoExchangeText(RevoExchangeStr::CaptionQuillWorkbooks));
    m_tabs->addTab(m_experimental, RevoExchangeText(RevoExchangeStr::CaptionExperimentalTexts));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // OK goes through the sheet's own accept, which may refuse, whereas Cancel goes straight to
    // the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &CPSheetNewModelWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 360);
}

CModelFilesChoice CPSheetNewModelWnd::GetChoice() const
{
    CModelFilesChoice c;
    // Trimmed in the same way as in accept and OnFileChanged, so the path returned is the one that
    // was tested there.
    c.modelFile = m_model->GetFileEdit()->text().trimmed();
    c.baseModelTrims = m_model->GetTrimsCheck()->isChecked();
    // Needed because the hidden text box can be checked for a further model too: if a text lies
    // beside the chosen file, isChecked() is true, but the result must be false.
    c.readText = m_newDocument && m_model->GetTextCheck()->isChecked();
    c.quillWorkbooks = m_quill->Files().GetFiles();
    c.experimentalTexts = m_experimental->Files().GetFiles();
    return c;
}

// Refuses a path that is empty or only blanks, and the sheet stays open with all entries kept.
// Both file lists may be empty.
void CPSheetNewModelWnd::accept()
{
    if (m_model->GetFileEdit()->text().trimmed().isEmpty()) {
        RevoContext().UserInteraction().ShowMessage(RevoExchangeText(RevoExchangeStr::MsgNoModelFile),
                                                    IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return;
    }
    QDialog::accept();
}

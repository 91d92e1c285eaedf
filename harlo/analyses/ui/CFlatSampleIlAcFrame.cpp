/*
 * Adds a case choice to the bar of the IL/Alpha graph window. UpdateViews refills the list from
 * the document before the base class redraws, and OnSelectCase passes the chosen name the other
 * way, from the list to the document.
 */
#include "analyses/ui/CFlatSampleIlAcFrame.h"

#include "analyses/CFlatSampleIlAcDoc.h"
#include "analyses/ui/CL6ResultDoc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

CFlatSampleIlAcFrame::CFlatSampleIlAcFrame(CL6ResultDoc& doc, QWidget* parent) : CL6IlAcGraphFrame(doc, parent)
{
    QHBoxLayout* bar = GetBarLayout();
    // In front of the stretch that keeps the controls left.
    bar->insertWidget(bar->count() - 1, new QLabel(QStringLiteral("Case")));
    m_cases = new QComboBox;
    m_cases->setObjectName(QStringLiteral("Combo%1").arg(CaseList));
    m_cases->setEditable(true);
    m_cases->setInsertPolicy(QComboBox::NoInsert);
    m_cases->setMinimumContentsLength(8);
    bar->insertWidget(bar->count() - 1, m_cases);
    connect(m_cases, &QComboBox::activated, this, &CFlatSampleIlAcFrame::OnSelectCase);
    FillCaseList();
}

// The cast is unchecked: the window must be opened on a document whose graph document is a
// CFlatSampleIlAcDoc.
CFlatSampleIlAcDoc& CFlatSampleIlAcFrame::GetCaseDoc() const
{
    return static_cast<CFlatSampleIlAcDoc&>(GetGraphDoc());
}

void CFlatSampleIlAcFrame::FillCaseList()
{
    const QSignalBlocker quiet(m_cases);
    const CFlatSampleIlAcDoc& doc = GetCaseDoc();
    m_cases->clear();
    QStringList names = doc.GetCaseNames();
    // Sorting breaks the link to the document's order, so a case is passed on by its text, not its
    // index.
    names.sort();
    m_cases->addItems(names);
    // The first entry that begins with the document's case, as the list's own search finds it.
    m_cases->setCurrentIndex(names.isEmpty() ? -1 : m_cases->findText(doc.GetCaseName(), Qt::MatchStartsWith));
}

void CFlatSampleIlAcFrame::UpdateViews()
{
    if (m_cases)
        FillCaseList();
    CL6IlAcGraphFrame::UpdateViews();
}

void CFlatSampleIlAcFrame::OnSelectCase(int index)
{
    if (index < 0 || index >= m_cases->count())
        return;
    // Name, data, views: redrawing before UpdateData would show the previous case.
    GetCaseDoc().SetCaseName(m_cases->itemText(index));
    GetCaseDoc().UpdateData();
    GetDoc().UpdateAllViews(nullptr, kHintRefresh);
}

#include "views/ui/CPCDataView.h"

#include "views/CContributionBars.h"

#include "graph/CBarChart.h"

#include <QVBoxLayout>

CPCDataView::CPCDataView(QWidget* parent) : QWidget(parent), m_chart(new CBarChart(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);
}

void CPCDataView::Fill(const CMElement* element, int band)
{
    CContributionBars bars;
    if (!bars.Fill(element, band))
        return;
    m_chart->SetTitle(bars.title);
    m_chart->SetValueAxis(bars.axisLabel, bars.min, bars.max);
    m_chart->SetBars(bars.labels, bars.values);
}

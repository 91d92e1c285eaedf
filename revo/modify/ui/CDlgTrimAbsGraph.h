// The trim absorption charts of the cavity power-contribution viewers: the absorption a cavity
// sees of one shell (CDlgTrimAbsGraph) or, area-weighted, of a trim part (CDlgTrimAbsPartGraph),
// times a multiplier. The viewers keep one chart of each kind open and give it each row the user
// picks (SetCavity). Escape does not close them; a chart closes once its model project goes.
#pragma once

#include "modify/CTrimAbsorption.h"

#include <QDialog>

class CGraphChart;
class CHSEAProject;

class CDlgTrimAbsGraph : public QDialog {
    Q_OBJECT
public:
    CDlgTrimAbsGraph(CHSEAProject* project, const QString& cavity, QWidget* parent = nullptr);
    ~CDlgTrimAbsGraph() override;

    /// The row (a wave mark is dropped) and the multiplier: data and texts are redrawn. A row
    /// without a curve keeps the former curve while the titles follow.
    virtual void SetCavity(const QString& row, double multiplier);
    CGraphChart* GetChart() const { return m_chart; }
    const QString& GetRow() const { return m_row; }

protected:
    CDlgTrimAbsGraph(CHSEAProject* project, const QString& cavity, int resource, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    /// The row's curve; false when there is none.
    virtual bool Curve(const QString& row, double multiplier, CTrimAbsorption::Curve& curve) const;
    void Draw(const QString& row, double multiplier);

    CTrimAbsorption m_absorption;
    CGraphChart* m_chart;
    QString m_row;
    double m_multiplier = 0.0;
};

class CDlgTrimAbsPartGraph : public CDlgTrimAbsGraph {
    Q_OBJECT
public:
    CDlgTrimAbsPartGraph(CHSEAProject* project, const QString& cavity, QWidget* parent = nullptr);
    /// The row is a shell of the cavity or a trim part's name (taken as it is).
    void SetCavity(const QString& row, double multiplier) override;

protected:
    bool Curve(const QString& row, double multiplier, CTrimAbsorption::Curve& curve) const override;
};

/// The one shell chart: made and shown, null when one is open already.
CDlgTrimAbsGraph* OpenTrimAbsGraphDialog(CHSEAProject* project, const QString& cavity, QWidget* parent);
CDlgTrimAbsGraph* GetTrimAbsGraphDialog();
void CloseTrimAbsGraphDialog();
/// The one part chart, likewise.
CDlgTrimAbsPartGraph* OpenTrimAbsPartGraphDialog(CHSEAProject* project, const QString& cavity, QWidget* parent);
CDlgTrimAbsPartGraph* GetTrimAbsPartGraphDialog();
void CloseTrimAbsPartGraphDialog();

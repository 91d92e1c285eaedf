// A pie chart of labelled percentages with a title and subtitle, drawn with the palette of the
// L6 windows; the thickness distribution shows one per model. Slices of 0 take no angle; a pie
// without any value is drawn as an empty circle.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class CL6PieChart : public QWidget {
    Q_OBJECT
public:
    explicit CL6PieChart(QWidget* parent = nullptr);

    void SetTitles(const QString& title, const QString& subtitle);
    QString GetTitle() const { return m_title; }
    QString GetSubtitle() const { return m_subtitle; }
    /// Replaces the slices (values in percent) and redraws.
    void SetSlices(const QStringList& labels, const QList<double>& values);
    const QStringList& GetLabels() const { return m_labels; }
    const QList<double>& GetValues() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_subtitle;
    QStringList m_labels;
    QList<double> m_values;
};

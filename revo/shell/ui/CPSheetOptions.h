// The options of the open document's project of models on two pages (data view, model).
// OK only closes the sheet; the options command then calls Apply.
#pragma once

#include <QDialog>

class CHSEAOptions;
class CPPageDataView;
class CPPageModel;
class QTabWidget;

class CPSheetOptions : public QDialog {
    Q_OBJECT
public:
    /// `options` is the document's (not owned); `firstPage` the page shown first.
    CPSheetOptions(const QString& caption, CHSEAOptions& options, int firstPage = 0, QWidget* parent = nullptr);

    /// The data-view page, then the model page.
    void Apply();

    CPPageDataView* GetDataViewPage() const { return m_dataView; }
    CPPageModel* GetModelPage() const { return m_model; }
    QTabWidget* GetTabs() const { return m_tabs; }
    /// Refused (the sheet stays open on the data-view page) while that page's values are refused.
    void accept() override;

private:
    void OnPageChanged(int index);

    CHSEAOptions& m_options;
    CPPageDataView* m_dataView;
    CPPageModel* m_model;
    QTabWidget* m_tabs;
    int m_page = 0;
};

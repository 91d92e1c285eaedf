// The summary controller's window (a child of the main frame's MDI area): the dialog bar of the
// commands and the value-kind radios over three panes: the SYSTEM-by-model table on the left
// (three fifths of the width), and on the right the graph of the selected row above the graph of
// its differences from the reference model (60 % of the height, again after every resize). With
// the horizontal axis setting 1 the right panes show the SYSTEM graphs instead; changing the
// setting replaces them. A line under the bar says what a cell's single value is. A double click
// on a row opens the ETL graph window of its curves. Activating the window tells the main frame
// the band-range kind (2 acoustic, 1 structural); closing it closes its document and the
// replacement dialog of its kind.
#pragma once

#include "ui/CHarloDocFrame.h"

#include <QString>

#include <map>
#include <memory>

class CHarloGraphView;
class CSummaryDoc;
class CSummaryView;
class QLabel;
class QSplitter;
class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTimer;

class CSummaryFrame : public CHarloDocFrame {
    Q_OBJECT
public:
    /// The bar (templates 24160 acoustic and 24181 structural): the commands, the difference
    /// check box and the value-kind radios, whose order is the value-kind order.
    class CSummaryFrameDlgBar : public QWidget {
    public:
        CSummaryFrameDlgBar(int kind, QWidget* parent);
        QPushButton* Button(int id) const;
        QCheckBox* ShowDiff() const { return m_showDiff; }
        /// The radio of a value kind, null outside the kind's table.
        QRadioButton* Radio(int valueKind) const;
        int RadioCount() const { return int(m_radios.size()); }
        /// The radio ids in value-kind order.
        const std::vector<int>& RadioIds() const { return m_radioIds; }

    private:
        friend class CSummaryFrame;
        std::map<int, QPushButton*> m_buttons;
        std::vector<QRadioButton*> m_radios;
        std::vector<int> m_radioIds;
        QCheckBox* m_showDiff = nullptr;
    };

    /// `mainWindowKind` is told the kind when the window becomes active (may be null).
    CSummaryFrame(CSummaryDoc& doc, std::function<void(int)> tellKind, QWidget* parent = nullptr);
    ~CSummaryFrame() override;

    CSummaryDoc& GetSummaryDoc() const { return m_doc; }
    CSummaryView* GetView() const { return m_view; }
    CSummaryFrameDlgBar* GetBar() const { return m_bar; }
    /// The row (or SYSTEM) graph and the difference graph.
    CHarloGraphView* GetGraphView() const { return m_graph; }
    CHarloGraphView* GetDiffView() const { return m_diff; }
    QSplitter* GetGraphSplitter() const { return m_inner; }
    QSplitter* GetPaneSplitter() const { return m_outer; }
    /// The line that says which average a cell is, over which bands.
    QLabel* GetAverageLabel() const { return m_average; }

    /// Makes the two graph panes for the document's horizontal axis (replacing old ones).
    bool CreateGraphPanes();
    /// The row graph takes 60 % of the graph panes' height.
    void SetGraphHeight();
    /// The ETL graph window with the curves of a row (the row's band values of every model
    /// column under the current value kind); false when the row has no bands.
    bool OpenRowEtlGraph(int row);

    void InitialUpdate(bool makeVisible) override;
    void CloseFrame() override;

    /// Runs a bar command as its control does.
    void OnCommand(int id);
    /// A value-kind radio chosen: the kind, then every view refreshes.
    void OnValueKind(int valueKind);
    void OnShowDiff();
    /// Enabled states and tips of the bar's commands.
    void UpdateControls();
    /// Puts the table (1144) or graph (1146) text on the clipboard and says so.
    void CopyToClipboard(bool graph);
    /// The options sheet (1122).
    void OnViewOptions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSummaryDoc& m_doc;
    std::function<void(int)> m_tellKind;
    CSummaryFrameDlgBar* m_bar;
    CSummaryView* m_view;
    QLabel* m_average = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    CHarloGraphView* m_graph = nullptr;
    CHarloGraphView* m_diff = nullptr;
    bool m_bPanesSized = false;
    QTimer* m_timer;
    int m_busyListener = 0; ///< follows the program turning busy and idle

    /// After a refresh (from the event loop): the ETL graph this summary opened for a row takes
    /// the row's values again, or closes when the row is no longer selected or has no values.
    void FollowRowGraph();
    class CRowGraphFollower;
    std::unique_ptr<CRowGraphFollower> m_follower; ///< told of the document's refreshes
    QString m_rowGraphSystem; ///< the SYSTEM of the row whose ETL graph this summary opened
};

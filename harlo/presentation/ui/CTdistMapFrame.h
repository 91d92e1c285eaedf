// The thickness map window: the maps of model slot 0 (left) and slot 1 (right) side by side
// under a bar with the close button, a copy button per pane and the colour range of the maps
// (fixed or automatic, lower and upper end in mm), which the bar mirrors from the project.
#pragma once

#include "ui/CHarloDocFrame.h"

class CTdistMapDoc;
class CTdistMapView;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CTdistMapFrame : public CHarloDocFrame {
    Q_OBJECT
public:
    enum Command { Close = 8, CopyLeft = 1321, CopyRight = 1322, CopyLeftQuiet = 1323, CopyRightQuiet = 1324, FixRange = 27005 };
    static inline const QString kImageCopied = QStringLiteral("The captured image is copied to clipbord."); // 2192

    CTdistMapFrame(CTdistMapDoc& doc, QWidget* parent = nullptr);
    ~CTdistMapFrame() override;

    CTdistMapDoc& GetMapDoc() const { return m_doc; }
    CTdistMapView* GetView(int slot) const { return m_views[slot == 1 ? 1 : 0]; }
    QCheckBox* FixCheck() const { return m_fix; }
    QLineEdit* LowerEdit() const { return m_lower; }
    QLineEdit* UpperEdit() const { return m_upper; }

    void InitialUpdate(bool makeVisible) override;
    void CloseFrame() override;

    /// Runs a bar command (1321 to 1324 copy a pane; 27005 fixes or releases the range).
    void OnCommand(int id);
    /// Reloads the bar from the project's colour range (message 0x2400).
    void OnUpdateColorRange();
    /// The pane's picture.
    QImage GrabPane(int slot) const;

private:
    void OnFixColorRange();

    CTdistMapDoc& m_doc;
    CTdistMapView* m_views[2];
    QCheckBox* m_fix;
    QLineEdit* m_lower;
    QLineEdit* m_upper;
};

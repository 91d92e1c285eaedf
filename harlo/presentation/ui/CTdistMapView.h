// One pane of the thickness map: a white page with the part and model as title, the 16-colour
// scale of the project's colour range at the top right, one filled square per cell of the
// slot in the colour of its thickness, and the outlines of the part's subsystems on top.
#pragma once

#include "shell/IHarloView.h"

#include <QWidget>

#include <array>

class CTdistMapDoc;

/// The colour index (0 blue .. 15 red) of a thickness in the range a..b; -1 for no colour.
int GetThicknessColorIndex(double value, double a, double b);
/// The 16 colours of the map from the lowest to the highest thickness, as 0xRRGGBB.
const std::array<uint32_t, 16>& ThicknessColours();

class CTdistMapView : public QWidget, public IHarloView {
    Q_OBJECT
public:
    CTdistMapView(CTdistMapDoc& doc, int slot, QWidget* parent = nullptr);
    ~CTdistMapView() override;

    int GetSlot() const { return m_slot; }
    void Detach();
    void OnUpdate(IHarloView* sender, int hint) override;
    /// Draws the pane into a rectangle (on screen, into an image or onto a page).
    void Draw(QPainter& painter, const QRect& rc) const;
    /// The side of one colour square for a pane of that height.
    static int ScaleSquare(int height) { return height / 16 / 4; }

signals:
    /// The document changed (the frame reloads its colour-range controls).
    void Updated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTdistMapDoc& m_doc;
    int m_slot;
    bool m_bAttached = true;
};

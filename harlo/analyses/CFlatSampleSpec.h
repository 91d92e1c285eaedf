// The rules of the "Flat Sample Specifications" window without its widgets: what a grid row of
// a layer shows (a layer of a locked part hides its material), which layers the layer grid
// lists, the new case made from the ticked rows, and moving rows. The window is a thin layer
// over this; the cases and layers are the user's and are changed only by the user's commands.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CFlatSampleData;
class CMElement;
class CMirelData;

class CFlatSampleSpec {
public:
    /// The part result that owns the flat sample; the SYSTEM's "Parts" group is found above it.
    /// Only the flat sample and the group are kept: a recalculation replaces the part results
    /// but moves the flat sample (the same object) to the new one.
    explicit CFlatSampleSpec(CMirelData* holder);

    CFlatSampleData* GetData() const { return m_data; }
    /// The SYSTEM's "Parts" group (its parts carry the lock numbers); null when none.
    CMElement* GetPartsGroup() const { return m_partsGroup; }

    /// "%.2f" from 0.1 on, else "%.2e".
    static QString ThicknessText(double thickness);
    /// Whether the part of that number (a leading "[tag]" ignored) is locked: the first part of
    /// the group with that identifier decides.
    bool IsPartLocked(const QString& partNo) const;
    /// ID ("%d" of layer + 1), material, type and thickness cells of a layer.
    QStringList RowTexts(int layer, double thickness) const;
    /// The layers the layer grid lists: those of the main part's worksheet, in layer order.
    std::vector<int> InitialRows() const;

    /// A new case from the ticked rows whose thickness text is a number above 0, in row order;
    /// a ticked row with another text loses its tick. Returns the case's index, -1 when no row
    /// contributes (nothing is made). Throws CHarloUserException when the case folder fails.
    int AddCase(const std::vector<int>& rows, std::vector<bool>& ticks, const QStringList& thicknesses);
    /// Swaps row r with the one above (up) or below; false at the ends.
    static bool MoveRow(std::vector<int>& rows, int r, bool up);

private:
    CFlatSampleData* m_data = nullptr;
    CMElement* m_partsGroup = nullptr;
};

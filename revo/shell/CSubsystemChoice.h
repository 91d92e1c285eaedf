// What the subsystem choosers decide without their windows: the candidates of a kind of
// subsystem, names without wave marks, the mark a chosen name gets, the combo box's own prefix
// search for the remembered name, and the second list of the pair chooser.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

class CHSEAProject;
class CMElement;

class CSubsystemChoice {
public:
    /// Kinds of SetSubsystemKind: shells, subsystems of type 6, every subsystem.
    static constexpr int kKindShells = 5;
    static constexpr int kKindType6 = 8;
    static constexpr int kKindAll = 9;
    /// Radio positions of the wave choice.
    static constexpr int kWaveNone = -1;
    static constexpr int kWaveExtensional = 0;
    static constexpr int kWaveShear = 1;
    static constexpr int kWaveModel = 2;

    /// The subsystems of that kind in the model's subsystem set, in the set's order; empty for
    /// another kind or without a model.
    static CZoSubsystemTable CandidatesOfKind(const CHSEAProject* project, int kind);
    /// The names with their wave marks removed, each once, in first-seen order.
    static CZoSubsystemTable WithoutWaveMarks(const CZoSubsystemTable& names);
    /// The chosen name with the mark of the radio position: "-E", "-S", or the model's own mark
    /// (nothing when the model does not know the subsystem); unchanged for another position.
    static QString MarkName(const CHSEAProject* project, const QString& name, int radio);
    /// The combo box's prefix search: the first item that begins with `text` (any letter case),
    /// searching from item 1 on and wrapping round to item 0; -1 when none or `text` is empty.
    static int FindPrefix(const QStringList& items, const QString& text);

    /// The name chosen last by a single chooser in this program run (empty at start).
    static const QString& RememberedName();
    static void SetRememberedName(const QString& name);

    /// The pair chooser's second list for the first name. With `connectedOnly` only the
    /// candidates that the connection data (a result when `data` is one, else the model's
    /// analytical data) connects to the first name, the first name itself skipped unless
    /// `allowSame`; without it every candidate but the first name.
    static QStringList SecondCandidates(CHSEAProject* project, CMElement* data, const CZoSubsystemTable& candidates,
                                        const QString& first, bool connectedOnly, bool allowSame);
};

// The rules of the wizard bars without their widgets: where a bar goes beside the button that
// opened it, how its step buttons are coloured by the project's progress level, and what the
// model wizard bars (set the target model, add or delete models, model information) offer and
// do to the level when a step is skipped.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class CHarloProject;

class CZoDlgWizard {
public:
    /// Step colours (0xRRGGBB).
    static constexpr unsigned kCurrent = 0xCC99FF;
    static constexpr unsigned kPassed = 0x9EA0EE;
    static constexpr unsigned kUnreachable = 0xC8C8C8;
    /// The model bars' background and the delete step's colour.
    static constexpr unsigned kBackground = 0x99CCFF;
    static constexpr unsigned kDeleteStep = 0xFF3FE8;

    /// Top-left corner of a bar of `size` whose `alignment` corner goes on the `anchorCorner`
    /// corner of `anchor` (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; other values
    /// count as 2 for the anchor and 0 for the alignment).
    static QPoint Place(const QRect& anchor, int anchorCorner, const QSize& size, int alignment);

    /// One step button's state for a step of `level` at progress level `progress`.
    struct Step {
        bool enabled = false;
        unsigned colour = kUnreachable;
    };
    static Step UpdateStep(int progress, int level);
    static Step UpdateStepRange(int progress, int from, int to);
};

/// The model wizard bars opened from the project window's bar.
class CModelWizardRules {
public:
    /// "Skip" while the project is at most at `limit` (20 for the target bar, 30 for the add bar).
    static QString CloseText(int projectLevel, int limit);
    /// "Close"/"Skip" of the target bar: the project goes to level 30 at least.
    static void SkipTarget(CHarloProject& project);
    /// "Close"/"Skip" of the add-model bar: the project goes to level 40 at least.
    static void SkipAddModel(CHarloProject& project);

    /// The model-information bar's buttons for model `model`.
    struct InfoButtons {
        bool showSettings = false;  ///< 1321 "Show Model\nSettings"
        bool setDefault = false;    ///< 1322 "Set As\n Default Model"
        bool makeCorvel = false;    ///< 1324 "Make Corvel\nProject File"
    };
    static InfoButtons ModelInfo(const CHarloProject& project, int model);
};

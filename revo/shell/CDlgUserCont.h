// The values the cavity power-contribution viewers ask for a user-defined contribution, without
// the widgets: a name, a percentage, a value and (in two of the three forms) a choice.
#pragma once

#include <QString>

#include <optional>
#include <vector>

class CDlgUserCont {
public:
    static constexpr int kTemplate = 5097;
    static constexpr int kNameControl = 4783;
    static constexpr int kPercentControl = 4567;
    static constexpr int kValueControl = 4566;
    static constexpr int kFirstChoice = 4305;
    /// The choices of the forms that have them: use the value, remove the row (factor 0), build
    /// the shell's IL=0 model (radios 4305, 4306 and 4309).
    enum Choice { kUseValue = 0, kRemoveRow = 1, kIL0Model = 2 };

    virtual ~CDlgUserCont() = default;

    QString m_name;
    float m_percent = 0.0f;
    double m_value = 1.0;
    int m_choice = 0;

    /// Checks the values on OK; false with the framework's message when one is refused.
    virtual bool Validate(QString* message) const;
    /// The dialog shows the preset values, before the user edits them.
    virtual void Opened() {}
    /// The choice controls disabled when the dialog opens, from the preset name.
    virtual std::vector<int> DisabledControls() const;
    /// The radios of the choice, in the order of the choice's values; none without a choice.
    virtual std::vector<int> ChoiceControls() const { return {4305, 4306, 4309}; }
    bool HasChoice() const { return !ChoiceControls().empty(); }
};

class CDlgUserCont1 : public CDlgUserCont {
public:
    static constexpr int kTemplate = 5102;
    std::vector<int> DisabledControls() const override;
    std::vector<int> ChoiceControls() const override { return {4305, 4306}; }
};

class CDlgUserCont2 : public CDlgUserCont {
public:
    static constexpr int kTemplate = 5098;
    /// A percentage the user types must lie in 0..100. The one the dialog opened with (the
    /// row's current factor, which an earlier edit may have set above 100) is taken as shown.
    bool Validate(QString* message) const override;
    void Opened() override { m_shownPercent = m_percent; }
    std::vector<int> DisabledControls() const override { return {}; }
    std::vector<int> ChoiceControls() const override { return {}; }

private:
    std::optional<float> m_shownPercent;
};

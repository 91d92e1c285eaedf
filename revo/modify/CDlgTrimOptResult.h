// The trim optimisation's result dialog without its window: the shells ranked by how much SPL at
// the target their trim buys per kilogram, once for adding fibre (the IL=inf limit) and once for
// removing the trim's insulation (the IL=0 limit), from the result functions of the optimiser it
// was given, which it shares with the trim optimisation dialog. Shells the user leaves out of a
// ranking are marked in that ranking's functions, so they stay out when the document is saved.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CTrimOpt;
class CTrimOptFunc;
class CHSEAResultData;
class ITrimOptDocument;

/// One shell of a ranking.
struct TrimOptShell {
    QString name;       ///< without the wave-type mark
    double rank = 0.0;  ///< root-sum-square of the efficiencies (dB/kg), signed: the sort key
    double dSPL = 0.0;  ///< dB, of the best efficiency found
    double mass = 0.0;  ///< kg, with that dSPL
    bool shown = false; ///< at least one efficiency counted
};

class CDlgTrimOptResult {
public:
    static constexpr int kResource = 5121;
    enum class ERanking { ILInf, IL0 };
    /// Click modes of the bars.
    enum EMode { kSelectIn3D = 0, kLeaveOut = 1 };
    /// One bar: its value (dB/kg) and label (the shell's name).
    struct Bar {
        double value = 0.0;
        QString label;
    };

    /// `bands`: one flag per base band, the bands that count.
    CDlgTrimOptResult(std::shared_ptr<CTrimOpt> optimiser, std::vector<int> bands);

    CTrimOpt* GetOptimiser() const { return m_opt.get(); }
    /// Builds both rankings again from the functions.
    void Recalculate();
    const std::vector<TrimOptShell>& GetRecords(ERanking ranking) const
    {
        return ranking == ERanking::ILInf ? m_infRecords : m_il0Records;
    }
    std::vector<Bar> GetBars(ERanking ranking) const;
    /// Names of the bars 0 to `last` of a ranking (the shells to select in 3D).
    QStringList GetShellsUpTo(ERanking ranking, int last) const;

    int m_mode = kSelectIn3D;
    /// Leaves the shell named `label` out of a ranking: the shell is marked in that ranking's
    /// function of every followed result and the document is modified. False (nothing changes)
    /// when no shown record has that name.
    bool LeaveOut(ERanking ranking, const QString& label);
    /// Puts every shell left out back into both rankings.
    void ResetLeftOut();

private:
    std::vector<TrimOptShell> Build(ERanking ranking) const;
    CTrimOptFunc* Func(ERanking ranking, CHSEAResultData* result) const;
    void MarkModified() const;

    std::shared_ptr<CTrimOpt> m_opt;
    std::vector<int> m_bands;
    std::vector<TrimOptShell> m_infRecords;
    std::vector<TrimOptShell> m_il0Records;
};

// One run of a result-definition file: reads the quantities a user listed (energy ratios of
// subsystem pairs, total DLFs, two-plate CLFs), computes each over the bands of the model
// project's hybrid data and writes them side by side into a tab-separated text file. For energy
// ratios, "@1W RESULT IP" option lines make and solve the one-watt results they need first.
#pragma once

#include "archive/CObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CHSEAProject;
class CHSEAGeneralData;
class CHSEAResultData;
class CMElement;
class CZoFunc;

class COutputResults : public CObject {
public:
    static constexpr const char* kOneWattOption = "@1W RESULT IP";

    /// One listed quantity and the band function it was computed into.
    class CBaseResult {
    public:
        explicit CBaseResult(CHSEAProject* project) : m_project(project) {}
        virtual ~CBaseResult() = default;
        virtual bool Calculate() = 0;
        /// The function's value at the band when it is above 0; otherwise throws CNoValue.
        virtual double GetValue(int band) const;
        virtual QString GetLabel() const = 0;
        virtual bool IsSame(const CBaseResult& other) const = 0;
        virtual QString GetTitle() const = 0;
        /// Drops the function when this result owns it.
        virtual void ReleaseFunction() {}
        /// Tells the project window that `element` was added to the model project.
        virtual void NotifyAdded(CMElement* element);
        CZoFunc* GetFunction() const { return m_function; }

    protected:
        CHSEAProject* m_project;
        CZoFunc* m_function = nullptr;
    };
    /// Thrown by GetValue for a band without a value: the cell stays empty.
    struct CNoValue {};

    class CErResult : public CBaseResult {
    public:
        CErResult(CHSEAProject* project, const QString& source, const QString& receiver)
            : CBaseResult(project), m_s1(source), m_s2(receiver)
        {
        }
        bool Calculate() override;
        QString GetLabel() const override;
        bool IsSame(const CBaseResult& other) const override;
        QString GetTitle() const override { return QStringLiteral("Energy Ratio"); }

    private:
        QString m_s1;
        QString m_s2;
    };

    class CTDlfResult : public CBaseResult {
    public:
        CTDlfResult(CHSEAProject* project, const QString& subsystem) : CBaseResult(project), m_s(subsystem) {}
        bool Calculate() override;
        QString GetLabel() const override;
        bool IsSame(const CBaseResult& other) const override;
        QString GetTitle() const override { return QStringLiteral("Total DLF"); }

    private:
        QString m_s;
    };

    class C2PClfResult : public CBaseResult {
    public:
        C2PClfResult(CHSEAProject* project, const QString& plate1, const QString& plate2)
            : CBaseResult(project), m_p1(plate1), m_p2(plate2)
        {
        }
        ~C2PClfResult() override;
        bool Calculate() override;
        QString GetLabel() const override;
        bool IsSame(const CBaseResult& other) const override;
        QString GetTitle() const override { return QStringLiteral("2 Plates CLF"); }
        void ReleaseFunction() override;

    private:
        QString m_p1;
        QString m_p2;
    };

    class CResultList : public std::vector<std::unique_ptr<CBaseResult>> {
    public:
        /// Index of the first listed result that IsSame with `result`, -1 when none.
        int FindSame(const CBaseResult& result) const;
    };

    /// One "@" line of the definition file.
    class COptionParam {
    public:
        COptionParam(const QString& line, CHSEAProject* project) : m_line(line), m_project(project) {}
        /// Keyword and fields valid; message 8099 otherwise.
        bool Check() const;
        bool Validate() const;
        bool Apply();
        /// Makes and solves the one-watt result the option names, unless one exists.
        bool MakeOneWattResult();

    private:
        QString m_line;
        CHSEAProject* m_project;
    };
    using _COPList = std::vector<std::unique_ptr<COptionParam>>;

    COutputResults() = default;
    ~COutputResults() override;

    void SetModelProject(CHSEAProject* project) { m_project = project; }
    void SetDefinitionPath(const QString& path) { m_definitionPath = path; }
    void SetOutputPath(const QString& path) { m_outputPath = path; }
    const QStringList& GetDefinitionLines() const { return m_definitionLines; }
    const QStringList& GetOptionLines() const { return m_optionLines; }
    const CResultList& GetResults() const { return m_results; }

    bool RunEnergyRatio();
    bool RunTotalDlf();
    bool RunTwoPlateClf();

    /// Fills the definition and option lines; message 8053 when the file cannot be opened.
    bool ReadDefinitionFile();
    bool MakeEnergyRatioResults();
    bool MakeTotalDlfResults();
    bool MakeTwoPlateClfResults();
    bool ProcessOptions();
    /// Creates the output file anew; false (no message) when it cannot be written.
    bool WriteOutput();

    /// Field `index` of a tab-separated line (runs of tabs count as one, fields trimmed); empty
    /// beyond the last.
    static QString GetField(const QString& line, int index);
    /// Whether the project's geometry model holds the subsystem; message 8098 when not and `ask`.
    static bool HasSubsystem(CHSEAProject* project, const QString& name, bool ask);
    static CHSEAResultData* FindOneWattResult(CHSEAProject* project, const QString& name);
    /// The plain name of the subsystem that gets exactly 1 W in every band, empty when none.
    static QString GetOneWattSource(CHSEAResultData* result);
    /// The one general data child whose name contains `text`; messages 8101 (none) and 8100
    /// (several).
    static CHSEAGeneralData* FindInputPowerData(CHSEAProject* project, const QString& text);

private:
    template <class Make>
    bool MakeResults(int fieldCount, bool needHybrid, Make make);

    CHSEAProject* m_project = nullptr;
    QString m_definitionPath;
    QString m_outputPath;
    QStringList m_definitionLines;
    QStringList m_optionLines;
    CResultList m_results;
};

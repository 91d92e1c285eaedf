// Corrects input powers that make a solve give negative modal energies: band by band, a negative
// power of a corrected subsystem whose modal energy came out negative is shrunk geometrically and
// the band solved again, until no such subsystem is left or the allowed reductions are used up.
// The corrected powers stay in the input-power set; the set's result holds the final solution.
// Lives for one command or automation call and owns only its lists.
#pragma once

#include <QString>

#include <vector>

class CHSEAGeneralData;
class CHSEAProject;
class CHSEAResultData;
class CSEAModelData;
class CZoPowerFunc;

class CIPCorrector {
public:
    /// Reads the factor and the count from the settings; the limit is the factor multiplied
    /// count times, the same products a reduced power's factor goes through.
    CIPCorrector();
    virtual ~CIPCorrector();
    CIPCorrector(const CIPCorrector&) = delete;
    CIPCorrector& operator=(const CIPCorrector&) = delete;

    /// Kind 1 takes the project's analytical data, any other kind its hybrid data. With `clear`
    /// every cached one-watt solution is dropped. False (with a message) without the data set.
    bool AttachModelData(CHSEAProject* project, int kind, int clear);
    /// Corrects the named input-power set (of the project, else of the document's first model
    /// project). False when it is not found or a solve fails.
    bool Run(const QString& setName);
    /// Corrects every input-power set of the project (one-watt sets excepted), else those of the
    /// document's first model project; false at the first failure.
    bool CorrectAll();
    /// Bands of the named set, 0 when not found.
    int GetBandCount(const QString& setName) const;

    static double ReadFactor();
    static int ReadIterationCount();

    double GetLimit() const { return m_limit; }
    double GetFactor() const { return m_factor; }
    int GetIterationCount() const { return m_iterationCount; }
    CSEAModelData* GetModelData() const { return m_data; }
    CHSEAResultData* GetResult() const { return m_result; }
    /// Copied into the result's GcNetPowerUpdateFlag before each solve; the caller sets it.
    int m_netPowerFlag = 1;

    // Steps of a correction, public for the automation's ranged solve.
    bool Prepare(CHSEAGeneralData* set);
    bool CorrectBands(int progressMode);
    bool CorrectBand();
    CHSEAResultData* SolveResult(int showProgress);
    bool ScaleNegativeSources();

private:
    CHSEAGeneralData* FindSet(const QString& setName) const;
    bool CorrectSet(CHSEAGeneralData* set);

    CHSEAProject* m_project = nullptr;
    CSEAModelData* m_data = nullptr;
    double m_limit = 1.0;
    double m_factor = 0.75;
    int m_iterationCount = 30;
    CHSEAGeneralData* m_set = nullptr;
    std::vector<CZoPowerFunc*> m_functions;
    std::vector<int> m_indices;
    int m_currentBand = 0;
    std::vector<int> m_bandFlags;
    std::vector<double> m_factors;
    CHSEAResultData* m_result = nullptr;
};

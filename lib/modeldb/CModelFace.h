// A face of the model: an area between two cavities, either covered by a shell or open
// (an opening, named "Face %d" by the callers). Faces carry model-wide numbers; a cavity's
// faces in number order make its face table. Each side of a face can carry a noise control
// treatment with the share of the face it covers: the positive side looks along the shell's
// normal.
#pragma once

#include "element/CMElement.h"

class CModelFace : public CMElement {
    DECLARE_SERIAL(CModelFace)
public:
    explicit CModelFace(const QString& name = QString(), CMElement* parent = nullptr);

    /// Model-wide face number (1 and up).
    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    /// Area in m^2; a face with a shell uses the shell's area when this is 0.
    double GetArea() const;
    void SetArea(double area) { m_area = area; }
    /// The shell covering the face, empty for an opening.
    const QString& GetShell() const { return m_shell; }
    void SetShell(const QString& shell) { m_shell = shell; }
    bool IsOpening() const { return m_shell.isEmpty(); }
    /// Cavities on the positive (normal) side and on the negative side; either may be empty.
    const QString& GetCavityPositive() const { return m_cavityPos; }
    const QString& GetCavityNegative() const { return m_cavityNeg; }
    void SetCavityPositive(const QString& cavity) { m_cavityPos = cavity; }
    void SetCavityNegative(const QString& cavity) { m_cavityNeg = cavity; }

    /// Treatment names (CNoiseControlTreatmentSet) per side, empty when untreated.
    const QString& GetTrimPositive() const { return m_trimPos; }
    const QString& GetTrimNegative() const { return m_trimNeg; }
    void SetTrimPositive(const QString& name) { m_trimPos = name; }
    void SetTrimNegative(const QString& name) { m_trimNeg = name; }
    /// Covered share of each side, 0 to 1.
    double GetCoveragePositive() const { return m_coveragePos; }
    double GetCoverageNegative() const { return m_coverageNeg; }
    void SetCoveragePositive(double share) { m_coveragePos = share; }
    void SetCoverageNegative(double share) { m_coverageNeg = share; }

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    int m_number = 0;
    double m_area = 0.0;
    QString m_shell;
    QString m_cavityPos;
    QString m_cavityNeg;
    QString m_trimPos;
    QString m_trimNeg;
    double m_coveragePos = 1.0;
    double m_coverageNeg = 1.0;
};

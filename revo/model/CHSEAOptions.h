// The hybrid-model options of a model document: the switches that govern edits of hybrid data
// (CLF and DLF constraints, CLF reciprocity, symmetric copy), stored with the document, and the
// display settings of the data tables (decimal places, widths, weighting filter, default targets),
// kept only in the settings.
#pragma once

#include "archive/CObject.h"
#include "element/CZoSubsystemTable.h"

#include <QString>

class CHSEAOptions : public CObject {
    DECLARE_SERIAL(CHSEAOptions)
public:
    static constexpr uint16_t kSchema = 4;
    // Setting value names.
    static constexpr const char* kClfConstraint = "CVL_ClfConstraint";
    static constexpr const char* kDlfConstraint = "CVL_DlfConstraint";
    static constexpr const char* kKeepClfReciprocity = "CVL_KeepClfReciprocity";
    static constexpr const char* kSymmetricCopy = "CVL_SymmetricCopy";
    static constexpr const char* kDecimalPlaces = "CVL_DecimalPlaces";
    static constexpr const char* kTableCellWidth = "CVL_TableCellWidth";
    static constexpr const char* kIconWidth = "CVL_IconWidth";
    static constexpr const char* kWeightingFilter = "WeightingFilter";
    static constexpr const char* kUseDefaultTarget = "UseDefaultTarget";
    static constexpr const char* kDefaultTargets = "DefaultTargets";
    /// Longest piece of the default-target list taken, and of the whole text read.
    static constexpr int kMaxTextLength = 255;

    /// Reads the model and the view options from the settings.
    CHSEAOptions();

    void ReadModelOptions();
    void ReadViewOptions();
    /// Writes the view options in order, stopping at the first failure; true when all were written.
    bool SaveViewOptions() const;

    /// Parses a ";"-terminated list into the default targets (empty pieces kept, a last name
    /// without ";" taken).
    void SetDefaultTargets(const QString& text);
    /// Every default target followed by ";".
    QString GetDefaultTargetsText() const;
    /// With the use-default-target switch set, the first default target that `table` holds.
    bool FindDefaultTarget(const CZoSubsystemTable& table, QString& name) const;
    void SetSymmetricCopy(int value)
    {
        if (m_symmetricCopy != value)
            m_symmetricCopy = value;
    }

    /// The four label pairs ("FALSE"/"TRUE", "CGM"/"SVD", "3 Waves"/"F-F Wave" twice).
    const QString& GetLabel(int pair, int which) const { return m_labels[pair & 3][which & 1]; }

    /// Stores the first five words.
    void Serialize(CArchive& ar) override;

    // Read and written directly by the options dialog and the data tables.
    int32_t m_firstOptionWord = 0;
    int32_t m_clfConstraint = 0;
    int32_t m_dlfConstraint = 0;
    int32_t m_keepClfReciprocity = 0;
    int32_t m_symmetricCopy = 0;
    int32_t m_decimalPlaces = 2;
    int32_t m_tableCellWidth = 10;
    int32_t m_iconWidth = 0;
    int32_t m_weightingFilter = 1;
    int32_t m_useDefaultTarget = 0;
    CZoSubsystemTable m_defaultTargets;

private:
    QString m_labels[4][2];
};

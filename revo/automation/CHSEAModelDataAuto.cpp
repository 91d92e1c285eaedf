/*
 * Adds the hybrid members to the automation object of an SEA data set: experimental DLFs, energy
 * ratios and coherences, the loss-factor matrix check and the extra CLFs. Members reach the model
 * through HSEAData, which raises when there is no hybrid data. Single values and whole spectra
 * treat missing data differently: GetExpTDlf falls back to the SEA data set's own DLF, while the
 * array members return zeros, return an empty value or raise. Energy ratios and coherences share
 * MatrixValue and MatrixArray.
 */
#include "automation/CHSEAModelDataAuto.h"

#include "automation/CRevoAutoArgs.h"

#include "model/CEtaMatrixCorrection.h"
#include "model/CGClfData.h"
#include "model/CHSEAModelData.h"

#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"

#include <algorithm>

const CAutoClass& CHSEAModelDataAuto::AutoClass()
{
    using D = CHSEAModelDataAuto;
    // Built once, at the first call. The SEA data set's table is the parent, and these sixteen
    // members follow it in the header's order.
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("CHSEAModelData"), &CSEAModelDataAuto::AutoClass());
        c.Get(QStringLiteral("GlobalClfData"), &D::GlobalClfData)                  // 1
            .WriteMethod(QStringLiteral("CorrectEtaMatrix"), &D::CorrectEtaMatrix) // 2
            .Get(QStringLiteral("ExpTDlfData"), &D::ExpTDlfData)                   // 3
            .ReadMethod(QStringLiteral("GetExpTDlf"), &D::GetExpTDlf)              // 4
            .ReadMethod(QStringLiteral("GetExpTDlfArray"), &D::GetExpTDlfArray)    // 5
            .Get(QStringLiteral("ExpErData"), &D::ExpErData)                       // 6
            .ReadMethod(QStringLiteral("GetExpEr"), &D::GetExpEr)                  // 7
            .ReadMethod(QStringLiteral("GetExpErArray"), &D::GetExpErArray)        // 8
            .WriteMethod(QStringLiteral("CorrectEtaMatrix2"), &D::CorrectEtaMatrix2)    // 9
            .Get(QStringLiteral("ExpErCoherenceData"), &D::ExpErCoherenceData)     // 10
            .ReadMethod(QStringLiteral("GetExpCoherence"), &D::GetExpCoherence)    // 11
            .ReadMethod(QStringLiteral("GetExpCoherenceArray"), &D::GetExpCoherenceArray) // 12
            .WriteMethod(QStringLiteral("UpdateModelByUserMlLeakClf"), &D::UpdateModelByUserMlLeakClf) // 13
            .WriteMethod(QStringLiteral("AddQeltMassLawClfData"), &D::AddQeltMassLawClfData) // 14
            .WriteMethod(QStringLiteral("AddQeltLeakClfData"), &D::AddQeltLeakClfData) // 15
            .ReadMethod(QStringLiteral("GetExpTDlfArrays"), &D::GetExpTDlfArrays); // 16
        return c;
    }();
    return cls;
}

CHSEAModelDataAuto::CHSEAModelDataAuto(CRevoDocAuto* owner, CHSEAModelData* data)
    : CSEAModelDataAuto(owner, data)
{
}

// The base holds a general SEA data set. The conversion gives null when it is not a hybrid one,
// and that raises 4 here so that the members need no test of their own.
CHSEAModelData* CHSEAModelDataAuto::HSEAData() const
{
    CHSEAModelData* data = Data()->AsHSEAData();
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

CAutoObject* CHSEAModelDataAuto::GlobalClfData()
{
    return Hand(HSEAData()->FindGlobalClfData());
}

bool CHSEAModelDataAuto::CorrectEtaMatrix(const QVariant& show, const QVariant& option)
{
    // Both arguments are converted before the check starts, so an argument that cannot be
    // converted raises with the matrix untouched. A missing one counts as false.
    const bool showDialog = CRevoAutoArgs::OptionalBool(show, false, 1);
    const bool opt = CRevoAutoArgs::OptionalBool(option, false, 2);
    return HSEAData()->CheckEtaMatrix(showDialog, opt ? 1 : 0);
}

CAutoObject* CHSEAModelDataAuto::ExpTDlfData()
{
    return Hand(HSEAData()->FindExpTDlfs());
}

// Gives the experimental value where there is one and otherwise the result of GetTDlf. The
// fallback covers three cases: no experimental data at all, no column for the subsystem, and a
// stored value of zero.
double CHSEAModelDataAuto::GetExpTDlf(const QVariant& subsystem, int band)
{
    CHSEAModelData* data = HSEAData();
    if (const CZoVecFunc* exp = data->FindExpTDlfs()) {
        CRevoAutoArgs::CheckIndex(band, exp->GetDataCount(), 3);
        const int s = SubsystemIndex(subsystem, 1);
        // The experimental function has its own column order, so the subsystem's index in the data
        // set must be translated through the subsystem and cannot be used as a column.
        const int column = exp->GetIndex(data->GetSubsystem(s));
        if (column >= 0) {
            const double value = exp->DataValue(band, column);
            // Exactly 0.0 counts as not measured. A column holding 0.02 in band 1 and 0.0 in band
            // 2 gives 0.02 for band 1 but GetTDlf's value for band 2.
            if (value != 0.0)
                return value;
        }
    }
    return GetTDlf(subsystem, band);
}

QVariantList CHSEAModelDataAuto::GetExpTDlfArrays()
{
    CHSEAModelData* data = HSEAData();
    const CZoVecFunc* exp = data->FindExpTDlfs();
    if (!exp)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    // Each subsystem's spectrum as GetExpTDlfArray gives it, in the data set's order.
    const int count = data->GetSubsystemCount();
    const int bands = exp->GetDataCount();
    QStringList names;
    // One flat list, subsystem after subsystem. With 3 subsystems and 4 bands it holds 12 values,
    // and band 1 of subsystem 2 is at 2 * 4 + 1 = 9. The product is formed in qsizetype so that it
    // cannot overflow an int.
    QList<double> all(qsizetype(count) * bands, 0.0);
    for (int s = 0; s < count; ++s) {
        names.append(data->GetSubsystemTable().GetAt(s));
        const int column = exp->GetIndex(data->GetSubsystem(s));
        // A subsystem without a column keeps its block of zeros. Skipping the block would shift
        // every later spectrum away from its name.
        if (column >= 0)
            for (int b = 0; b < bands; ++b)
                all[qsizetype(s) * bands + b] = exp->DataValue(b, column);
    }
    return {QVariant(names), QVariant::fromValue(all)};
}

QVariant CHSEAModelDataAuto::GetExpTDlfArray(const QVariant& subsystem)
{
    CHSEAModelData* data = HSEAData();
    const CZoVecFunc* exp = data->FindExpTDlfs();
    if (!exp)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    const int s = SubsystemIndex(subsystem, 1);
    const int column = exp->GetIndex(data->GetSubsystem(s));
    // Starts as zeros, one for each band, and stays so for a subsystem without a column. Unlike
    // GetExpTDlf, this does not fall back to GetTDlf, so a zero here can mean that nothing was
    // measured.
    QList<double> out(exp->GetDataCount(), 0.0);
    if (column >= 0)
        for (int b = 0; b < exp->GetDataCount(); ++b)
            out[b] = exp->DataValue(b, column);
    return QVariant::fromValue(out);
}

CAutoObject* CHSEAModelDataAuto::ExpErData()
{
    return Hand(HSEAData()->FindExpErs());
}

double CHSEAModelDataAuto::MatrixValue(const CZoMatFunc* f, const QString& subsystem1, const QString& subsystem2,
                                       int band)
{
    // Tested before the band: without the matrix the answer is 0.0 for whatever band is asked, and
    // the index error comes only when there is data.
    if (!f)
        return 0.0;
    CRevoAutoArgs::CheckIndex(band, f->GetDataCount(), 3);
    // RemoveWaveSign changes its argument in place, so it works on copies. The first name then
    // selects the row and the second the column, which makes the order of the names matter.
    QString a = subsystem1, b = subsystem2;
    CGfxUtil::RemoveWaveSign(a);
    CGfxUtil::RemoveWaveSign(b);
    const int row = f->GetRowIndex(a);
    const int col = f->GetColIndex(b);
    return (row >= 0 && col >= 0) ? f->DataValue(band, row, col) : 0.0;
}

// The result tells two cases apart: an empty value when there is no matrix or one of the names is
// not in it, and a list of zeros when both names are known but the pair has no coupling.
QVariant CHSEAModelDataAuto::MatrixArray(const CZoMatFunc* f, const QString& subsystem1, const QString& subsystem2)
{
    if (!f)
        return QVariant();
    QString a = subsystem1, b = subsystem2;
    CGfxUtil::RemoveWaveSign(a);
    CGfxUtil::RemoveWaveSign(b);
    const int row = f->GetRowIndex(a);
    const int col = f->GetColIndex(b);
    if (row < 0 || col < 0)
        return QVariant();
    QList<double> out(f->GetDataCount(), 0.0);
    // A negative index means that no values are stored for the pair, so the zeros stay. Otherwise
    // one value for each band is copied.
    if (const int k = f->FindCoupling(row, col); k >= 0)
        std::copy_n(f->GetCouplingValues(k), f->GetDataCount(), out.begin());
    return QVariant::fromValue(out);
}

double CHSEAModelDataAuto::GetExpEr(const QString& subsystem1, const QString& subsystem2, int band)
{
    return MatrixValue(HSEAData()->FindExpErs(), subsystem1, subsystem2, band);
}

QVariant CHSEAModelDataAuto::GetExpErArray(const QString& subsystem1, const QString& subsystem2)
{
    return MatrixArray(HSEAData()->FindExpErs(), subsystem1, subsystem2);
}

// Corrects the matrix and, if a path is given, writes a report. An empty path means no report.
// True means that something was corrected and a requested report was written.
bool CHSEAModelDataAuto::CorrectEtaMatrix2(const QString& reportFile)
{
    // Refused before the matrix changes, as every writer refuses it: a relative path would put
    // the report in the server's working folder.
    if (!reportFile.isEmpty() && !CRevoAutoArgs::IsOutputPath(reportFile))
        return false;
    CEtaMatrixCorrection check(HSEAData());
    // Nothing corrected (no fault, or a matrix that could not be checked): no report.
    if (check.CheckAndCorrect() <= 0)
        return false;
    QString error;
    // The matrix has already been corrected at this point, so a report that cannot be written
    // raises 10 with the correction in place. The reason is cut to 260 characters.
    if (!reportFile.isEmpty() && !check.WriteText(reportFile, &error))
        CRevoAutoArgs::ThrowText(error.left(260), 10);
    return true;
}

CAutoObject* CHSEAModelDataAuto::ExpErCoherenceData()
{
    return Hand(HSEAData()->FindExpCoherence());
}

double CHSEAModelDataAuto::GetExpCoherence(const QString& subsystem1, const QString& subsystem2, int band)
{
    return MatrixValue(HSEAData()->FindExpCoherence(), subsystem1, subsystem2, band);
}

QVariant CHSEAModelDataAuto::GetExpCoherenceArray(const QString& subsystem1, const QString& subsystem2)
{
    return MatrixArray(HSEAData()->FindExpCoherence(), subsystem1, subsystem2);
}

void CHSEAModelDataAuto::UpdateModelByUserMlLeakClf()
{
    HSEAData()->UpdateCavityClfsByMlLeak();
}

CAutoObject* CHSEAModelDataAuto::AddQeltMassLawClfData(const QString& subsystem1, const QString& subsystem2)
{
    return Hand(HSEAData()->GetQeltMassLawClf(subsystem1, subsystem2));
}

CAutoObject* CHSEAModelDataAuto::AddQeltLeakClfData(const QString& subsystem1, const QString& subsystem2)
{
    return Hand(HSEAData()->GetQeltLeakClf(subsystem1, subsystem2));
}

// The SEA data set of a model project as an automation object: the loss-factor matrix, CLFs,
// DLFs, modal densities and wave numbers, band by band or as arrays. The table continues the
// element's (the data set's own base members) and is continued by the analytical and the hybrid
// data set's tables; its order gives the dispatch ids. Every member checks and converts its
// arguments, then reads or writes through the matrix operations of the element library.
#pragma once

#include "automation/CRevoZoDataAuto.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class CSEAModelData;
class CZoMatFunc;
class CZoVecFunc;

class CSEAModelDataAuto : public CRevoZoDataAuto {
    DECLARE_AUTO_CLASS()
public:
    CSEAModelDataAuto(CRevoDocAuto* owner, CSEAModelData* data);

    /// The data set when still in the document; raises 4/11913 otherwise.
    CSEAModelData* Data() const;

    /// A subsystem argument: an integer is an index into the data set's subsystem table, a text
    /// a name completed with its wave mark. Raises 11/11911 (missing), 5/11904 (type), 2/11901
    /// (conversion), 10/8098 (empty completion) or 3/11902 (range) naming `position`.
    int SubsystemIndex(const QVariant& subsystem, int position) const;
    /// The same for `data`.
    static int SubsystemIndexIn(const CSEAModelData* data, const QVariant& subsystem, int position);
    /// An array argument of doubles: 4/11903 when missing, 5/11904 for another type.
    static QList<double> DoubleArray(const QVariant& values, int position);

    // --- members, in table order ---------------------------------------------------------------
    CAutoObject* EtaMatrixData();                                                         // 1
    CAutoObject* ModalDensityData();                                                      // 2
    CAutoObject* WaveNumberData();                                                        // 3
    bool Disconnect(const QString& subsystem1, const QString& subsystem2);                // 4
    void Clear1WModalEnergyData();                                                        // 5
    double GetClf(const QVariant& subsystem1, const QVariant& subsystem2, int band);      // 6
    void SetClf(const QVariant& subsystem1, const QVariant& subsystem2, int band, double value); // 7
    QVariant GetClfArray(const QVariant& subsystem1, const QVariant& subsystem2);         // 8
    void SetClfArray(const QVariant& subsystem1, const QVariant& subsystem2, const QVariant& values); // 9
    double GetIDlf(const QVariant& subsystem, int band);                                  // 10
    void SetIDlf(const QVariant& subsystem, int band, double value);                      // 11
    QVariant GetIDlfArray(const QVariant& subsystem);                                     // 12
    void SetIDlfArray(const QVariant& subsystem, const QVariant& values);                 // 13
    double GetTDlf(const QVariant& subsystem, int band);                                  // 14
    void SetTDlf(const QVariant& subsystem, int band, double value);                      // 15
    QVariant GetTDlfArray(const QVariant& subsystem);                                     // 16
    void SetTDlfArray(const QVariant& subsystem, const QVariant& values);                 // 17
    double GetModalDensity(const QVariant& subsystem, int band);                          // 18
    void SetModalDensity(const QVariant& subsystem, int band, double value);              // 19
    QVariant GetModalDensityArray(const QVariant& subsystem);                             // 20
    void SetModalDensityArray(const QVariant& subsystem, const QVariant& values);         // 21
    double GetWaveNumber(const QVariant& subsystem, int band);                            // 22
    void SetWaveNumber(const QVariant& subsystem, int band, double value);                // 23
    QVariant GetWaveNumberArray(const QVariant& subsystem);                               // 24
    void SetWaveNumberArray(const QVariant& subsystem, const QVariant& values);           // 25
    // Internal fast path of the design program, not a documented member: the writes of many
    // SetClfArray or SetTDlfArray calls in one message, done in the same order with the same
    // operations. Every argument is checked before the first write.
    void SetClfArrays(const QStringList& sources, const QStringList& receivers, const QList<double>& values); // 26
    void SetTDlfArrays(const QStringList& subsystems, const QList<double>& values);        // 27
    /// 28, a fast path of the design program: what GetFuncData of ModalDensityData answers, in
    /// one call.
    QVariantList GetModalDensityData();
    /// 29, a fast path of the design program: every subsystem's name (the data set's table, in
    /// order) and GetTDlfArray of each, one spectrum after the other.
    QVariantList GetTDlfArrays();

protected:
    /// The object of an element of the tree (null for null).
    CAutoObject* Hand(CMElement* element) const;

private:
    struct Matrix {
        CZoMatFunc* M;
        CZoVecFunc* n;
    };
    /// M and n, else 4/11903.
    Matrix NeedMatrix() const;
    CZoVecFunc* NeedModalDensity() const;
    CZoVecFunc* NeedWaveNumber() const;
    static void CheckBand(int band, int count);
    /// Code 3 naming `position` and the first value that is NaN or infinite.
    static void CheckFinite(const QList<double>& values, int position);
};

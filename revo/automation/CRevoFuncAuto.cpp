/*
 * Lets automation clients read band functions, either value by value with checked indexes or as
 * whole arrays. Two factories, registered during static initialisation, look at an element's
 * actual class and pick the object for a vector function or a spectrum. The members fetch the
 * element anew through Element() on a call, so a function that has left the tree raises an error.
 * The array builders are static and take the function itself, so they need no object.
 */
#include "automation/CRevoFuncAuto.h"

#include "automation/CRevoAutoArgs.h"

#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

namespace {

// Null is not an error: it makes Make ask the next factory and end with a plain element object if
// none answers.
CRevoElementAuto* MakeFuncObject(CRevoDocAuto* owner, CMElement* element)
{
    if (auto* vec = dynamic_cast<CZoVecFunc*>(element))
        return new CRevoVecFuncAuto(owner, vec);
    if (auto* func = dynamic_cast<CZoFunc*>(element))
        return new CRevoFuncAuto(owner, func);
    return nullptr;
}

// The class is tested through get(), and release() follows only on a match, so a declined element
// stays with the caller for the next factory.
CRevoElementAuto* MakeOwnedFuncObject(std::unique_ptr<CMElement>& element)
{
    if (dynamic_cast<CZoVecFunc*>(element.get()))
        return new CRevoVecFuncAuto(std::unique_ptr<CZoVecFunc>(static_cast<CZoVecFunc*>(element.release())));
    if (dynamic_cast<CZoFunc*>(element.get()))
        return new CRevoFuncAuto(std::unique_ptr<CZoFunc>(static_cast<CZoFunc*>(element.release())));
    return nullptr;
}

// Both calls return true, so the && runs them both, once, when this file's globals are
// initialised.
const bool g_registered =
    CRevoElementAuto::RegisterFactory(&MakeFuncObject) && CRevoElementAuto::RegisterOwnedFactory(&MakeOwnedFuncObject);

} // namespace

// --- every band function ---------------------------------------------------------------------------

const CAutoClass& CRevoFuncElementAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using F = CRevoFuncElementAuto;
        // The second argument chains the base table, so Name, Duplicate and the other element
        // members stay reachable; the numbers below start again at 1 for this class.
        CAutoClass c(QStringLiteral("CZoFuncElement"), &CRevoElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetDataCount"), &F::GetDataCount)         // 1
            .Get(QStringLiteral("DataIndex"), &F::GetDataIndex)                // 2
            .ReadMethod(QStringLiteral("GetDataIndexArray"), &F::GetDataIndexArray) // 3
            .ReadMethod(QStringLiteral("GetValuesPerPoint"), &F::GetValuesPerPoint) // 4
            .ReadMethod(QStringLiteral("GetValueArray"), &F::GetValueArray)    // 5
            .ReadMethod(QStringLiteral("GetFuncData"), &F::GetFuncData);       // 6
        return c;
    }();
    return cls;
}

CRevoFuncElementAuto::CRevoFuncElementAuto(CRevoDocAuto* owner, CZoFuncElement* func)
    : CRevoElementAuto(owner, func)
{
    (void)g_registered;
}

CRevoFuncElementAuto::CRevoFuncElementAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned)
    : CRevoElementAuto(owner, std::move(owned))
{
}

// Element() raises when the element is gone; the cast then catches one of another class with the
// same error, so callers use the pointer without testing it.
CZoFuncElement* CRevoFuncElementAuto::Func() const
{
    auto* func = dynamic_cast<CZoFuncElement*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

int CRevoFuncElementAuto::GetDataCount() const { return Func()->GetDataCount(); }

double CRevoFuncElementAuto::GetDataIndex(int point) const
{
    const CZoFuncElement* func = Func();
    CRevoAutoArgs::CheckIndex(point, func->GetDataCount(), 1);
    return func->DataIndex(point);
}

QList<double> CRevoFuncElementAuto::GetDataIndexArray() const
{
    return IndexArrayOf(*Func());
}

QList<double> CRevoFuncElementAuto::IndexArrayOf(const CZoFuncElement& f)
{
    const CZoFuncElement* func = &f;
    QList<double> out;
    out.reserve(func->GetDataCount());
    for (int i = 0; i < func->GetDataCount(); ++i)
        out.append(func->DataIndex(i));
    return out;
}

// With 3 row and 4 column subsystems this is 12, however few couplings are stored, and it matches
// the block size in ValueArrayOf.
int CRevoFuncElementAuto::GetValuesPerPoint() const
{
    // A matrix stores its couplings only; to a client it is rows x columns values per point.
    if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(Func()))
        return matrix->GetRowSubsystemCount() * matrix->GetColSubsystemCount();
    return Func()->GetValuesPerPoint();
}

QList<double> CRevoFuncElementAuto::GetValueArray() const
{
    return ValueArrayOf(*Func());
}

QList<double> CRevoFuncElementAuto::ValueArrayOf(const CZoFuncElement& func)
{
    if (const auto* matrix = dynamic_cast<const CZoMatFunc*>(&func)) {
        // Zeros, then each coupling's values put in place.
        const qsizetype C = matrix->GetColSubsystemCount();
        // Widened before multiplying so that the product is not formed in int.
        const qsizetype block = qsizetype(matrix->GetRowSubsystemCount()) * C;
        const int points = matrix->GetDataCount();
        QList<double> out(block * points, 0.0);
        for (int k = 0; k < matrix->GetCouplingCount(); ++k) {
            const double* values = matrix->GetCouplingValues(k);
            // Row by row within a point: with 2 rows and 3 columns, a coupling at row 1, column 2
            // has at = 1 * 3 + 2 = 5, and its value for point 4 lands at 6 * 4 + 5 = 29. Should
            // two couplings share a place, the later one overwrites the earlier.
            const qsizetype at = qsizetype(matrix->GetCouplingRow(k)) * C + matrix->GetCouplingCol(k);
            for (int p = 0; p < points; ++p)
                out[block * p + at] = values[p];
        }
        return out;
    }
    const std::vector<double>& values = func.GetValues();
    return QList<double>(values.begin(), values.end());
}

QVariantList CRevoFuncElementAuto::GetFuncData() const
{
    return FuncDataOf(*Func());
}

// The list has three entries in a fixed order: frequencies, values, names. For a vector function
// of 10 points and 4 columns they hold 10, 40 and 4 items, with column c of point p at 4 * p + c.
QVariantList CRevoFuncElementAuto::FuncDataOf(const CZoFuncElement& func)
{
    QStringList columns;
    if (const auto* vector = dynamic_cast<const CZoVecFunc*>(&func))
        columns = CRevoVecFuncAuto::SubsystemArrayOf(*vector);
    return {QVariant::fromValue(IndexArrayOf(func)), QVariant::fromValue(ValueArrayOf(func)), QVariant(columns)};
}

// --- spectra -----------------------------------------------------------------------------------------

const CAutoClass& CRevoFuncAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("CZoFunc"), &CRevoFuncElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetValue"), &CRevoFuncAuto::GetValue); // 1
        return c;
    }();
    return cls;
}

CRevoFuncAuto::CRevoFuncAuto(CRevoDocAuto* owner, CZoFunc* func)
    : CRevoFuncElementAuto(owner, func)
{
}

// No document is passed, as the function lies outside the tree; it is deleted with this object
// unless Add hands it to a tree first.
CRevoFuncAuto::CRevoFuncAuto(std::unique_ptr<CZoFunc> owned)
    : CRevoFuncElementAuto(nullptr, std::unique_ptr<CMElement>(owned.release()))
{
}

CZoFunc* CRevoFuncAuto::Spectrum() const
{
    auto* func = dynamic_cast<CZoFunc*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

double CRevoFuncAuto::GetValue(int point) const
{
    const CZoFunc* func = Spectrum();
    CRevoAutoArgs::CheckIndex(point, func->GetDataCount(), 1);
    return func->DataValue(point);
}

// --- vector functions ----------------------------------------------------------------------------------

const CAutoClass& CRevoVecFuncAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using V = CRevoVecFuncAuto;
        CAutoClass c(QStringLiteral("CZoVecFunc"), &CRevoFuncElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetSubsystemCount"), &V::GetSubsystemCount)  // 1
            .ReadMethod(QStringLiteral("GetSubsystem"), &V::GetSubsystem)      // 2
            .ReadMethod(QStringLiteral("GetSubsystemIndex"), &V::GetSubsystemIndex) // 3
            .ReadMethod(QStringLiteral("GetValue"), &V::GetValue)              // 4
            .ReadMethod(QStringLiteral("GetSubsystemArray"), &V::GetSubsystemArray); // 5
        return c;
    }();
    return cls;
}

CRevoVecFuncAuto::CRevoVecFuncAuto(CRevoDocAuto* owner, CZoVecFunc* func)
    : CRevoFuncElementAuto(owner, func)
{
}

CRevoVecFuncAuto::CRevoVecFuncAuto(std::unique_ptr<CZoVecFunc> owned)
    : CRevoFuncElementAuto(nullptr, std::unique_ptr<CMElement>(owned.release()))
{
}

CZoVecFunc* CRevoVecFuncAuto::Vector() const
{
    auto* func = dynamic_cast<CZoVecFunc*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

int CRevoVecFuncAuto::GetSubsystemCount() const { return Vector()->GetSubsystemCount(); }

QString CRevoVecFuncAuto::GetSubsystem(int column) const
{
    const CZoVecFunc* func = Vector();
    CRevoAutoArgs::CheckIndex(column, func->GetSubsystemCount(), 1);
    return func->GetSubsystem(column);
}

// An unknown name gives -1 and raises nothing, so a client has to test the answer before using it
// as a column.
int CRevoVecFuncAuto::GetSubsystemIndex(const QString& name) const { return Vector()->GetIndex(name); }

double CRevoVecFuncAuto::GetValue(int point, int column) const
{
    const CZoVecFunc* func = Vector();
    // The last argument is the position reported in the error. The point is checked first, so a
    // call with both indexes outside reports 1.
    CRevoAutoArgs::CheckIndex(point, func->GetDataCount(), 1);
    CRevoAutoArgs::CheckIndex(column, func->GetSubsystemCount(), 2);
    return func->DataValue(point, column);
}

QStringList CRevoVecFuncAuto::GetSubsystemArray() const
{
    return SubsystemArrayOf(*Vector());
}

// Entry i names the column that GetValue takes as i. FuncDataOf calls this with a bare function,
// which is why it is static.
QStringList CRevoVecFuncAuto::SubsystemArrayOf(const CZoVecFunc& f)
{
    const CZoVecFunc* func = &f;
    QStringList out;
    out.reserve(func->GetSubsystemCount());
    for (int i = 0; i < func->GetSubsystemCount(); ++i)
        out.append(func->GetSubsystem(i));
    return out;
}

/*
 * Wraps two kinds of loss-factor function for automation clients: a matrix addressed by band, row
 * and column, and a CLF function addressed by band and position. A factory registered during
 * static initialisation picks the wrapper from the element's dynamic type. Each value access
 * resolves the wrapped element again through a checked cast, tests the indices against that
 * element's current counts and only then touches the data. Both writers change the value in place
 * and mark the change last, so a call refused by a check leaves the element as it was.
 */
#include "automation/CRevoMatFuncAuto.h"

#include "automation/CRevoAutoArgs.h"

#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"

#include <cmath>

namespace {

CRevoElementAuto* MakeLossFactorObject(CRevoDocAuto* owner, CMElement* element)
{
    // The dynamic type decides, not an element id. Any other element gives null, and so does a
    // null pointer, because both casts then fail.
    if (auto* matrix = dynamic_cast<CZoMatFunc*>(element))
        return new CRevoMatFuncAuto(owner, matrix);
    if (auto* clf = dynamic_cast<CZoClfFunc*>(element))
        return new CRevoClfFuncAuto(owner, clf);
    return nullptr;
}

// Initialising this constant is what registers the factory. The value itself is not needed
// afterwards; the constructors below only mention it.
const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeLossFactorObject);

/// A value a client writes into a loss factor: a number, never inf or NaN.
void CheckFinite(double value, int position)
{
    if (!std::isfinite(value))
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgOutOfRange, position);
}

} // namespace

// --- the loss-factor matrix ------------------------------------------------------------------------

const CAutoClass& CRevoMatFuncAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using M = CRevoMatFuncAuto;
        CAutoClass c(QStringLiteral("CZoMatFunc"), &CRevoFuncElementAuto::AutoClass());
        // The trailing numbers count the entries from 1 in the order of these calls, the order the
        // class declaration keeps too, so an entry put in the middle renumbers the ones after it.
        c.ReadMethod(QStringLiteral("GetRowSubsystemCount"), &M::GetRowSubsystemCount) // 1
            .ReadMethod(QStringLiteral("GetColSubsystemCount"), &M::GetColSubsystemCount) // 2
            .ReadMethod(QStringLiteral("GetRowSubsystem"), &M::GetRowSubsystem)   // 3
            .ReadMethod(QStringLiteral("GetValue"), &M::GetValue)                 // 4
            .WriteMethod(QStringLiteral("SetValue"), &M::SetValue);               // 5
        return c;
    }();
    return cls;
}

CRevoMatFuncAuto::CRevoMatFuncAuto(CRevoDocAuto* owner, CZoMatFunc* func)
    : CRevoFuncElementAuto(owner, func)
{
    (void)g_registered;
}

CZoMatFunc* CRevoMatFuncAuto::Matrix() const
{
    // Cast again on each call: an element that is gone or of another class raises here, and
    // callers can use the pointer without a null test.
    auto* func = dynamic_cast<CZoMatFunc*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

int CRevoMatFuncAuto::GetRowSubsystemCount() const { return Matrix()->GetRowSubsystemCount(); }

int CRevoMatFuncAuto::GetColSubsystemCount() const { return Matrix()->GetColSubsystemCount(); }

QString CRevoMatFuncAuto::GetRowSubsystem(int row) const
{
    const CZoMatFunc* m = Matrix();
    CRevoAutoArgs::CheckIndex(row, m->GetRowSubsystemCount(), 1);
    return m->GetRowSubsystem(row);
}

double CRevoMatFuncAuto::GetValue(int band, int row, int col) const
{
    const CZoMatFunc* m = Matrix();
    // The last number is the argument's position in the client's call, counted from 1, for the
    // error text.
    CRevoAutoArgs::CheckIndex(band, m->GetDataCount(), 1);
    CRevoAutoArgs::CheckIndex(row, m->GetRowSubsystemCount(), 2);
    CRevoAutoArgs::CheckIndex(col, m->GetColSubsystemCount(), 3);
    return m->DataValue(band, row, col);
}

void CRevoMatFuncAuto::SetValue(int band, int row, int col, double value)
{
    CZoMatFunc* m = Matrix();
    CRevoAutoArgs::CheckIndex(band, m->GetDataCount(), 1);
    CRevoAutoArgs::CheckIndex(row, m->GetRowSubsystemCount(), 2);
    CRevoAutoArgs::CheckIndex(col, m->GetColSubsystemCount(), 3);
    CheckFinite(value, 4);
    // Non-const DataValue gives a reference, so the assignment changes the matrix itself.
    m->DataValue(band, row, col) = value;
    MarkModified();
}

// --- one global CLF function -----------------------------------------------------------------------

const CAutoClass& CRevoClfFuncAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using C = CRevoClfFuncAuto;
        CAutoClass c(QStringLiteral("CZoClfFunc"), &CRevoFuncElementAuto::AutoClass());
        c.ReadMethod(QStringLiteral("GetSubsystemIndex"), &C::GetSubsystemIndex) // 1
            .ReadMethod(QStringLiteral("GetSubsystem"), &C::GetSubsystem)    // 2
            .ReadMethod(QStringLiteral("GetValue"), &C::GetValue)            // 3
            .WriteMethod(QStringLiteral("SetValue"), &C::SetValue);          // 4
        return c;
    }();
    return cls;
}

CRevoClfFuncAuto::CRevoClfFuncAuto(CRevoDocAuto* owner, CZoClfFunc* func)
    : CRevoFuncElementAuto(owner, func)
{
    (void)g_registered;
}

CZoClfFunc* CRevoClfFuncAuto::Clf() const
{
    auto* func = dynamic_cast<CZoClfFunc*>(Element());
    if (!func)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return func;
}

// An unknown name does not raise, so the caller has to test the answer before using it as a
// position.
int CRevoClfFuncAuto::GetSubsystemIndex(const QString& name) const { return Clf()->GetIndex(name); }

QString CRevoClfFuncAuto::GetSubsystem(int position) const
{
    const CZoClfFunc* f = Clf();
    CRevoAutoArgs::CheckIndex(position, f->GetSubsystemCount(), 1);
    return f->GetSubsystem(position);
}

double CRevoClfFuncAuto::GetValue(int band, int position) const
{
    const CZoClfFunc* f = Clf();
    CRevoAutoArgs::CheckIndex(band, f->GetDataCount(), 1);
    CRevoAutoArgs::CheckIndex(position, f->GetSubsystemCount(), 2);
    return f->DataValue(band, position);
}

void CRevoClfFuncAuto::SetValue(int band, int position, double value)
{
    CZoClfFunc* f = Clf();
    CRevoAutoArgs::CheckIndex(band, f->GetDataCount(), 1);
    CRevoAutoArgs::CheckIndex(position, f->GetSubsystemCount(), 2);
    // The value is the third argument here, the fourth in the matrix version.
    CheckFinite(value, 3);
    f->DataValue(band, position) = value;
    MarkModified();
}

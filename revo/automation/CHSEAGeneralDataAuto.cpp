/*
 * Offers a user data set of input powers, CLFs and total DLFs to automation clients. Each member
 * that names a subsystem completes the name first, then asks the data set to create or find the
 * function, and Hand turns the result into a client object. Two modes share this code: a data set
 * in the document's tree, whose new functions are announced, and one the client owns, whose
 * functions are handed out as detached objects. The flag m_alive ties those detached objects to
 * the life of this one.
 */
#include "automation/CHSEAGeneralDataAuto.h"

#include "automation/CHSEAModelDataAuto.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CSEAModelDataAuto.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelData.h"

#include "automation/CAutoVariant.h"
#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoPowerFunc.h"

namespace {

/// A subsystem text: null, or empty once completed, is 2/11901 at its position.
QString Completed(const QString& name, int position)
{
    CRevoAutoArgs::RequireText(name, position);
    // A name that already carries a wave type comes back unchanged. Any other name needs model
    // project 0 to complete it, so without that project the result is empty and the call raises.
    const QString completed = CompleteSubsystemName(name);
    if (completed.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, position);
    return completed;
}

/// The optional power type: -1 when missing; 5/11904 when no 16-bit integer, 2/11901 outside 0..4.
int PowerType(const QVariant& type)
{
    // The -1 stands apart from the valid type 0, so the caller decides what a missing type means.
    if (CAutoVariant::IsEmpty(type))
        return -1;
    QVariant converted;
    if (CAutoVariant::ChangeType(type, VT_I2, &converted) != S_OK)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    const int value = converted.toInt();
    // The range is tested after the conversion: 5 is a good 16-bit integer but still raises here,
    // while 4 passes and is left to the caller.
    if (value < 0 || value > 4)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    return value;
}

// Climbs from `element` through its parents until it meets `root`. The root counts as containing
// itself, and a null element gives false.
bool Contains(const CMElement* root, const CMElement* element)
{
    for (const CMElement* e = element; e; e = e->GetParent())
        if (e == root)
            return true;
    return false;
}

} // namespace

const QString CHSEAGeneralDataAuto::kClassName = QStringLiteral("Revo.UserData");

const CAutoClass& CHSEAGeneralDataAuto::AutoClass()
{
    using D = CHSEAGeneralDataAuto;
    // Built once, at the first call. The parent table is passed in, and the members are added in
    // the order the header numbers them.
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("CHSEAGeneralData"), &CRevoZoDataAuto::AutoClass());
        c.GetPut(QStringLiteral("DataType"), &D::GetDataType, &D::SetDataType)   // 1
            .WriteMethod(QStringLiteral("AddInputPowerFunc"), &D::AddInputPowerFunc)  // 2
            .WriteMethod(QStringLiteral("AddCLFFunc"), &D::AddCLFFunc)           // 3
            .WriteMethod(QStringLiteral("AddTDLFFunc"), &D::AddTDLFFunc)         // 4
            .ReadMethod(QStringLiteral("GetInputPowerFunc"), &D::GetInputPowerFunc)  // 5
            .ReadMethod(QStringLiteral("GetCLFFunc"), &D::GetCLFFunc)            // 6
            .ReadMethod(QStringLiteral("GetTDLFFunc"), &D::GetTDLFFunc)          // 7
            .WriteMethod(QStringLiteral("CalcInputPower"), &D::CalcInputPower);  // 8
        return c;
    }();
    return cls;
}

CHSEAGeneralDataAuto::CHSEAGeneralDataAuto(CRevoDocAuto* owner, CHSEAGeneralData* data)
    : CRevoZoDataAuto(owner, data), m_alive(std::make_shared<bool>(true))
{
}

// The base gets no owner, only the new data set. With m_bOwn set, ProjectIndex gives -1 and Hand
// takes its detached branch.
CHSEAGeneralDataAuto::CHSEAGeneralDataAuto()
    : CRevoZoDataAuto(nullptr, std::unique_ptr<CMElement>(std::make_unique<CHSEAGeneralData>())),
      m_bOwn(true), m_alive(std::make_shared<bool>(true))
{
}

// Detached objects hold the same shared flag. It is cleared in the destructor's body, which runs
// before the base class is destroyed, so they see the end of the data set in time.
CHSEAGeneralDataAuto::~CHSEAGeneralDataAuto()
{
    *m_alive = false;
}

// The cast gives null both for a missing element and for one of another type. Either raises 4, so
// callers use the result without a test.
CHSEAGeneralData* CHSEAGeneralDataAuto::GeneralData() const
{
    auto* data = dynamic_cast<CHSEAGeneralData*>(Element());
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

int CHSEAGeneralDataAuto::ProjectIndex() const
{
    if (m_bOwn || !Owner() || !Owner()->GetDocument())
        return -1;
    // The search starts at the parent and stops at the nearest model project above the data set.
    for (CMElement* e = GeneralData()->GetParent(); e; e = e->GetParent())
        if (auto* project = dynamic_cast<CHSEAProject*>(e))
            return Owner()->GetDocument()->IndexOfModelProject(project);
    return -1;
}

// A null element, such as a function that was not found, becomes a null object and not an error.
// The Add members pass `announce` as true, the Get members pass false because a lookup changes
// nothing.
CAutoObject* CHSEAGeneralDataAuto::Hand(CMElement* element, bool announce, int projectIndex)
{
    if (!element)
        return nullptr;
    if (m_bOwn) {
        // A client's own data set: its functions are found below it as long as it lives.
        CHSEAGeneralData* root = GeneralData();
        const quint64 life = element->GetLifeId();
        return new CRevoDetachedElementAuto(m_alive, [root, element, life]() -> CMElement* {
            return Contains(root, element) && element->GetLifeId() == life ? element : nullptr;
        });
    }
    if (announce && Owner() && Owner()->GetDocument())
        Owner()->GetDocument()->NotifyElementAdded(projectIndex, element);
    return Owner() ? Owner()->ElementObject(element) : nullptr;
}

short CHSEAGeneralDataAuto::GetDataType() const { return short(GeneralData()->GetKind()); }
void CHSEAGeneralDataAuto::SetDataType(short type) { GeneralData()->SetKind(type); }

CAutoObject* CHSEAGeneralDataAuto::AddInputPowerFunc(const QString& subsystem, const QVariant& type)
{
    const QString name = Completed(subsystem, 1);
    int kind = PowerType(type);
    // A missing type arrives as -1 and becomes kind 0.
    if (kind < 0)
        kind = 0;
    if (kind > CHSEAGeneralData::kTargetVelocity)
        return nullptr; // type 4 names no kind of function
    return Hand(GeneralData()->CreateInputPowerFunc(name, kind), true, 0);
}

CAutoObject* CHSEAGeneralDataAuto::AddCLFFunc(const QString& subsystem1, const QString& subsystem2)
{
    const QString a = Completed(subsystem1, 1);
    const QString b = Completed(subsystem2, 2);
    // Compared after completion, so two different spellings that complete to the same subsystem
    // are also caught. The client gets a null object and no function is created.
    if (a == b)
        return nullptr;
    return Hand(GeneralData()->CreateClfFunc(a, b), true, ProjectIndex());
}

CAutoObject* CHSEAGeneralDataAuto::AddTDLFFunc(const QString& subsystem)
{
    const QString name = Completed(subsystem, 1);
    return Hand(GeneralData()->CreateTotalDlfFunc(name), true, ProjectIndex());
}

CAutoObject* CHSEAGeneralDataAuto::GetInputPowerFunc(const QString& subsystem, const QVariant& type)
{
    const QString name = Completed(subsystem, 1);
    // Only the check counts here: a bad type raises as it does in AddInputPowerFunc, but the
    // search goes by the name alone.
    PowerType(type);
    return Hand(GeneralData()->FindInputPowerFunc(name), false, -1);
}

CAutoObject* CHSEAGeneralDataAuto::GetCLFFunc(const QString& subsystem1, const QString& subsystem2)
{
    const QString a = Completed(subsystem1, 1);
    const QString b = Completed(subsystem2, 2);
    return Hand(GeneralData()->GetClf(a, b), false, -1);
}

CAutoObject* CHSEAGeneralDataAuto::GetTDLFFunc(const QString& subsystem)
{
    const QString name = Completed(subsystem, 1);
    return Hand(GeneralData()->FindTotalDlfFunc(name), false, -1);
}

bool CHSEAGeneralDataAuto::CalcInputPower(CAutoObject* seaData)
{
    // A null object fails the cast as well and raises the same type error as an object of another
    // class.
    auto* object = dynamic_cast<CSEAModelDataAuto*>(seaData);
    if (!object)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    // Powers solved on a locked model's data are that model's data.
    TakeDataOf(object->Data(), QStringLiteral("CalcInputPower"));
    return GeneralData()->CalcInputPowers(object->Data());
}

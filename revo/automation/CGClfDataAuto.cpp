/*
 * Lets a client read, create and clear the coupling loss factors between a source and a receiver
 * subsystem, optionally within a named group. Except in SrcGroup, subsystem names are first
 * completed by Completed, and an unknown one raises an error before the data is touched. Functions
 * that are found or made go to the client through Hand, which asks the owning document for their
 * automation objects.
 */
#include "automation/CGClfDataAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"

#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CSEAModelData.h"

#include "automation/CAutoVariant.h"
#include "element/CZoClfFunc.h"
#include "element/ElementTypes.h"

namespace {

// The error carries the name as the client gave it, since the completed one is empty in that case.
QString Completed(const QString& name)
{
    const QString completed = CompleteSubsystemName(name);
    if (completed.isEmpty())
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name);
    return completed;
}

/// The optional group name: null when missing, 5/11904 when it is no text.
QString GroupName(const QVariant& group, int position)
{
    // A null string is the mark for no group, and AddClfData tests for it with isNull to choose
    // where a new function goes.
    if (CAutoVariant::IsEmpty(group))
        return QString();
    QVariant text;
    if (CAutoVariant::ChangeType(group, VT_BSTR, &text) != S_OK)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, position);
    return text.toString();
}

} // namespace

const CAutoClass& CGClfDataAuto::AutoClass()
{
    using D = CGClfDataAuto;
    // Built once, on the first call. The numbers at the right follow the order of the entries, so
    // new members belong at the end.
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("CGClfData"), &CRevoElementAuto::AutoClass());
        c.Get(QStringLiteral("SrcGroup"), &D::SrcGroup)                 // 1
            .ReadMethod(QStringLiteral("GetClf"), &D::GetClf)           // 2
            .ReadMethod(QStringLiteral("GetClfData"), &D::GetClfData)   // 3
            .ReadMethod(QStringLiteral("GetClfArray"), &D::GetClfArray) // 4
            .WriteMethod(QStringLiteral("AddClfData"), &D::AddClfData)  // 5
            .WriteMethod(QStringLiteral("Disconnect"), &D::Disconnect); // 6
        return c;
    }();
    return cls;
}

CGClfDataAuto::CGClfDataAuto(CRevoDocAuto* owner, CGClfData* data)
    : CRevoElementAuto(owner, data)
{
}

CGClfData* CGClfDataAuto::GlobalData() const
{
    // The cast gives null both for a missing element and for one of another type; code 4 covers
    // the two, and callers can use the result untested.
    auto* data = dynamic_cast<CGClfData*>(Element());
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

CAutoObject* CGClfDataAuto::Hand(CMElement* element) const
{
    // Without an element or without an owning document the client gets null, not an error.
    return (element && Owner()) ? Owner()->ElementObject(element) : nullptr;
}

CAutoObject* CGClfDataAuto::SrcGroup(const QString& source)
{
    return Hand(GlobalData()->FindSrcGroup(source, true));
}

double CGClfDataAuto::GetClf(const QString& source, const QString& receiver, int band, const QVariant& group)
{
    const QString s = Completed(source);
    const QString r = Completed(receiver);
    const QString g = GroupName(group, 4);
    const CZoClfFunc* f = GlobalData()->FindClf(s, r, g, true);
    // This comes before the band check because the function's own length is the limit. A pair
    // without a function thus gives kNoFunction whatever the band is.
    if (!f)
        return kNoFunction;
    // A client's band is checked here, not left to the function's storage.
    CRevoAutoArgs::CheckIndex(band, f->GetDataCount(), 3);
    // The second index is the source's place in the function, so swapping source and receiver
    // reads the other direction's value.
    return f->DataValue(band, f->GetIndex(s));
}

CAutoObject* CGClfDataAuto::GetClfData(const QString& source, const QString& receiver, const QVariant& group)
{
    const QString s = Completed(source);
    const QString r = Completed(receiver);
    const QString g = GroupName(group, 3);
    return Hand(GlobalData()->FindClf(s, r, g, false));
}

QVariant CGClfDataAuto::GetClfArray(const QString& source, const QString& receiver, const QVariant& group)
{
    const QString s = Completed(source);
    const QString r = Completed(receiver);
    const QString g = GroupName(group, 3);
    const CGClfData* data = GlobalData();
    // The buffer needs one place per frequency before the call, as the spectrum is written
    // straight into it. When no spectrum is given, the client gets an empty value and not an array
    // of zeros.
    QList<double> out(data->GetBands().GetFreqCount(), 0.0);
    if (!data->GetClfSpectrum(s, r, out.data(), int(out.size()), g))
        return QVariant();
    return QVariant::fromValue(out);
}

CAutoObject* CGClfDataAuto::AddClfData(const QString& source, const QString& receiver, const QVariant& group)
{
    const QString s = Completed(source);
    const QString r = Completed(receiver);
    const QString g = GroupName(group, 3);
    CGClfData* data = GlobalData();
    // The group is made before the function is looked for, so it exists afterwards even if the
    // call ends in null.
    if (!g.isNull() && !data->FindSrcGroup(g, false))
        data->CreateGroup(g);
    // An existing function is handed back as it is, so repeated calls make no duplicate.
    if (CZoClfFunc* found = data->FindClf(s, r, g, false))
        return Hand(found);
    auto* parent = dynamic_cast<CSEAModelData*>(data->GetParent());
    // The parent is needed to ask how the two subsystems are connected, and a subsystem has no
    // coupling to itself.
    if (!parent || s == r)
        return nullptr;
    const int kind = parent->IsConnected(s, r, 0);
    const COctaveManager bands = data->GetBands();
    auto* f = new CZoClfFunc(QString(), s, r, bands.GetFreqCount(), nullptr, ElementType::ClfFunc);
    // The function starts without data, so each band is given its frequency here.
    for (int b = 0; b < bands.GetFreqCount(); ++b)
        f->DataIndex(b) = bands.GetFreq(b);
    // The function was made with an empty name; it gets its real one, which depends on the kind of
    // connection, before it joins the group or the data.
    CGClfData::SetClfName(f, kind);
    if (!g.isNull())
        data->AddClfToGroup(f, g, false);
    else
        data->AddChild(f);
    return Hand(f);
}

bool CGClfDataAuto::Disconnect(const QString& source, const QString& receiver, const QVariant& band)
{
    const QString s = Completed(source);
    const QString r = Completed(receiver);
    // A missing band is passed on as -1.
    const int b = CRevoAutoArgs::OptionalInt(band, -1, 3);
    return GlobalData()->ClearClf(s, r, b);
}

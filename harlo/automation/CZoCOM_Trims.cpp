/*
 * Gives access to the faces, leaks and damping layers of one shell on the remote object. The
 * filling members take the proxy's object, refuse a null target and let Fill attach the answer.
 * The deleting and flag-setting members send a method call and return nothing. The face search
 * compares cavity names on the remote faces and gives an index that the other face members take.
 */
#include "automation/CZoCOM_Trims.h"

#include "automation/CDispParams.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"

bool CZoCOM_Trims::GetTrimFace(long face, CZoCOM_TrimFace* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params = CDispParams::Longs({face});
    return Fill(proxy, self.GetDispatch(QStringLiteral("TrimFace"), &params));
}

long CZoCOM_Trims::FindTrimFace(const QString& cavity) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    // Stops at the first match, so a cavity named on both faces gives 0.
    for (long face = 0; face < 2; ++face) {
        params.SetLong(0, face);
        CDispatch trimFace = self.GetDispatch(QStringLiteral("TrimFace"), &params);
        // An unreadable face 0 ends the search at once: face 1 is not asked, even if it would
        // match.
        if (!trimFace.GetIDispatch())
            return -1;
        // An empty argument matches a face whose cavity name comes back empty, so a result of 0 or
        // 1 does not prove that a cavity was named.
        if (trimFace.GetString(QStringLiteral("Cavity")) == cavity)
            return face;
    }
    return -1;
}

double CZoCOM_Trims::GetShellArea() const
{
    return GetDispatch().GetDouble(QStringLiteral("ShellArea"));
}

double CZoCOM_Trims::GetShellPerimeter() const
{
    return GetDispatch().GetDouble(QStringLiteral("ShellPerimeter"));
}

// Sends the face number with the flag in one method call. CZoCOM_TrimFace::SetModifiedFlag instead
// puts a property on a face object, which has to be fetched first.
void CZoCOM_Trims::SetModifiedFlag(long face, bool flag) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetLong(0, face);
    params.SetBool(1, flag);
    self.InvokeMethodByName(QStringLiteral("SetModifiedFlag"), &params);
}

long CZoCOM_Trims::GetLeakCount() const
{
    return GetDispatch().GetLong(QStringLiteral("LeakCount"));
}

bool CZoCOM_Trims::GetLeak(long i, CZoCOM_Leak* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params = CDispParams::Longs({i});
    return Fill(proxy, self.GetDispatch(QStringLiteral("Leak"), &params));
}

void CZoCOM_Trims::DeleteLeak(long i) const
{
    CDispatch self = GetDispatch();
    CDispParams params = CDispParams::Longs({i});
    self.InvokeMethodByName(QStringLiteral("DeleteLeak"), &params);
}

void CZoCOM_Trims::DeleteAllLeaks() const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("DeleteAllLeaks"));
}

// These damping layers hang on the trims object itself; CZoCOM_Trim reads its own through the same
// member names, so an index from one does not apply to the other.
long CZoCOM_Trims::GetDampingLayerCount() const
{
    return GetDispatch().GetLong(QStringLiteral("DampingLayerCount"));
}

bool CZoCOM_Trims::GetDampingLayer(long i, CZoCOM_TrimLayer* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params = CDispParams::Longs({i});
    return Fill(proxy, self.GetDispatch(QStringLiteral("DampingLayer"), &params));
}

void CZoCOM_Trims::DeleteDampingLayer(long i) const
{
    CDispatch self = GetDispatch();
    CDispParams params = CDispParams::Longs({i});
    self.InvokeMethodByName(QStringLiteral("DeleteDampingLayer"), &params);
}

/*
 * Keeps a table's axis settings as typed entries, found by key, in the element's data list. An
 * entry of the wrong type counts as absent when read and is removed before a write. The axis
 * functions build on these getters and give no range when the stored bounds are absent or not
 * ascending. CCustomGraphSettings moves the same keys to and from its fields.
 */
#include "views/CTableSettings.h"

#include "element/CMElement.h"
#include "element/CZoStdDataList.h"

#include <cmath>

namespace {

const CZoStdData* Item(const CMElement* element, int key, CZoStdData::Type type)
{
    if (!element)
        return nullptr;
    const CZoStdData* item = element->GetZoStdDataList().GetData(key);
    return item && item->GetType() == type ? item : nullptr;
}

void Remove(CMElement* element, int key)
{
    CZoStdDataList& list = element->GetZoStdDataList();
    const int at = list.Find(key);
    if (at >= 0)
        list.DeleteAt(at);
}

} // namespace

bool GetTableIntSetting(const CMElement* element, int key, int& value)
{
    if (!Item(element, key, CZoStdData::typeInt))
        return false;
    value = element->GetZoStdDataList().GetInt(key);
    return true;
}

bool GetTableRealSetting(const CMElement* element, int key, double& value)
{
    if (!Item(element, key, CZoStdData::typeDouble))
        return false;
    value = element->GetZoStdDataList().GetDouble(key);
    return true;
}

void SetTableIntSetting(CMElement* element, int key, int value)
{
    if (!element)
        return;
    if (!Item(element, key, CZoStdData::typeInt))
        Remove(element, key);
    element->GetZoStdDataList().SetInt(key, value);
}

void SetTableRealSetting(CMElement* element, int key, double value)
{
    if (!element)
        return;
    if (!Item(element, key, CZoStdData::typeDouble))
        Remove(element, key);
    element->GetZoStdDataList().SetDouble(key, value);
}

namespace {

AxisRange StoredRange(const CMElement* element, int minKey, int maxKey)
{
    double lo = 0.0;
    double hi = 0.0;
    // Written as !(lo < hi) so that a NaN bound is refused along with equal or reversed ones.
    if (!GetTableRealSetting(element, minKey, lo) || !GetTableRealSetting(element, maxKey, hi) || !(lo < hi))
        return std::nullopt;
    return std::make_pair(lo, hi);
}

bool IsManual(const CMElement* element, int key)
{
    int mode = 0;
    return GetTableIntSetting(element, key, mode) && mode != 0;
}

} // namespace

AxisRange MainAxisRange(const CMElement* element, bool decibel, double minPositive, double maxValue)
{
    const bool manual = IsManual(element, TableKey::MainManual);
    if (decibel)
        return manual ? StoredRange(element, TableKey::MainMin, TableKey::MainMax) : std::nullopt;
    const bool positive = minPositive > 0.0 && maxValue > 0.0 && std::isfinite(minPositive) && std::isfinite(maxValue);
    // Without positive data there is no logarithm to take, so the stored range is used even when
    // the manual flag is off.
    if (manual || !positive)
        return StoredRange(element, TableKey::MainMin, TableKey::MainMax);
    // Rounds outward to whole decades: 0.003 and 45 give 0.001 and 100. When both values are the
    // same power of ten, such as 10 and 10, the bounds coincide and no range is returned.
    const double lo = std::pow(10.0, std::floor(std::log10(minPositive)));
    const double hi = std::pow(10.0, std::ceil(std::log10(maxValue)));
    if (!(lo < hi))
        return std::nullopt;
    return std::make_pair(lo, hi);
}

AxisRange DiffAxisRange(const CMElement* element)
{
    return IsManual(element, TableKey::DiffManual) ? StoredRange(element, TableKey::DiffMin, TableKey::DiffMax)
                                                   : std::nullopt;
}

// Reading has a side effect: an absent share is written to the element as 0.2, so the element
// cannot be const. The limits below change only the returned value, and a NaN fails the first test
// and becomes kMinShare.
double DiffAxisShare(CMElement* element)
{
    double share = 0.2;
    if (!GetTableRealSetting(element, TableKey::DiffShare, share)) {
        share = 0.2;
        SetTableRealSetting(element, TableKey::DiffShare, share);
    }
    // A share typed into an older document outside the dialog's bounds is drawn within them.
    if (!(share >= CCustomGraphSettings::kMinShare))
        return CCustomGraphSettings::kMinShare;
    return share > CCustomGraphSettings::kMaxShare ? CCustomGraphSettings::kMaxShare : share;
}

// A range is taken over only when both bounds are present; otherwise the fields keep what they
// held. The share is not limited here, so one outside the bounds makes a later Write refuse.
void CCustomGraphSettings::Read(const CMElement* element)
{
    mainMode = IsManual(element, TableKey::MainManual) ? 1 : 0;
    double lo = 0.0;
    double hi = 0.0;
    if (GetTableRealSetting(element, TableKey::MainMin, lo) && GetTableRealSetting(element, TableKey::MainMax, hi)) {
        mainMin = lo;
        mainMax = hi;
    }
    diffMode = IsManual(element, TableKey::DiffManual) ? 1 : 0;
    if (GetTableRealSetting(element, TableKey::DiffMin, lo) && GetTableRealSetting(element, TableKey::DiffMax, hi)) {
        diffMin = lo;
        diffMax = hi;
    }
    double s = 0.0;
    if (GetTableRealSetting(element, TableKey::DiffShare, s))
        share = s;
}

bool CCustomGraphSettings::Write(CMElement* element, bool comparison) const
{
    // Checked before anything is stored, so a refusal leaves the element unchanged. The share is
    // tested even when comparison is false and it would not be written.
    if (!element || !(share >= kMinShare && share <= kMaxShare))
        return false;
    if (mainMode == 1) {
        SetTableIntSetting(element, TableKey::MainManual, 1);
        SetTableRealSetting(element, TableKey::MainMin, mainMin);
        SetTableRealSetting(element, TableKey::MainMax, mainMax);
    } else {
        // Only the flag is cleared: bounds stored earlier remain, and Read still brings them back
        // into the fields.
        SetTableIntSetting(element, TableKey::MainManual, 0);
    }
    if (comparison) {
        if (diffMode == 1) {
            SetTableIntSetting(element, TableKey::DiffManual, 1);
            SetTableRealSetting(element, TableKey::DiffMin, diffMin);
            SetTableRealSetting(element, TableKey::DiffMax, diffMax);
        } else {
            SetTableIntSetting(element, TableKey::DiffManual, 0);
        }
        SetTableRealSetting(element, TableKey::DiffShare, share);
    }
    return true;
}

/*
 * Copies one named material out of the remote database into a local record. GetMaterial fetches
 * the material object, then reads its items and two frequency tables as text, one remote call per
 * value.
 */
#include "framework/CQuillMaterialDb.h"

#include "automation/CDispParams.h"

namespace {

QString TextAt(CDispatch& object, const QString& member, long i)
{
    CDispParams params(1);
    params.SetLong(0, i);
    return object.GetString(member, &params);
}

void ReadTable(CDispatch& material, const QString& countMember, const QString& freqMember,
               const QString& valueMember, QStringList& freqs, QStringList& values)
{
    // The count is read once and governs both lists, so freqs[j] pairs with values[j]; a count of
    // 2 reads indexes 0 and 1. Clearing first keeps rows of an earlier material out of a reused
    // record.
    const long n = material.GetLong(countMember);
    freqs.clear();
    values.clear();
    for (long j = 0; j < n; ++j) {
        freqs.append(TextAt(material, freqMember, j));
        values.append(TextAt(material, valueMember, j));
    }
}

} // namespace

bool CQuillMaterialDb::GetMaterial(const QString& name, CQuillLayerMaterial& record)
{
    CDispParams params(1);
    params.SetString(0, name);
    CDispatch material = GetDispatch().CallDispatch(QStringLiteral("GetMaterial"), &params);
    // An unanswered name returns before the record is written to.
    if (!material.GetIDispatch())
        return false;
    for (int i = 0; i < CQuillLayerMaterial::kItemCount; ++i) {
        record.items[std::size_t(i)] = TextAt(material, QStringLiteral("DBLayerMaterialItem"), i);
        record.itemEquations[std::size_t(i)] = TextAt(material, QStringLiteral("DBLayerMaterialItemEq"), i);
    }
    // The flag is stored beside the table and does not decide whether the table is read.
    record.youngsTable = material.GetBool(QStringLiteral("IsYoungsFreq"));
    ReadTable(material, QStringLiteral("YoungsFreqCount"), QStringLiteral("YoungsFreq"),
              QStringLiteral("YoungsFreqValue"), record.youngsFreqs, record.youngsValues);
    record.lossTable = material.GetBool(QStringLiteral("IsLossFreq"));
    ReadTable(material, QStringLiteral("LossFreqCount"), QStringLiteral("LossFreq"),
              QStringLiteral("LossFreqValue"), record.lossFreqs, record.lossValues);
    return true;
}

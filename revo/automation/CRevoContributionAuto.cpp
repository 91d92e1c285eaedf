/*
 * Wraps three kinds of contribution table for scripts. A factory registered at start-up picks the
 * wrapper that fits an element. From then on a call fetches its table through Checked, tests its
 * indices in argument order and reads or writes the cell, so an error names the first bad
 * argument. Storing a value does not recompute anything; the rates follow when the script calls
 * for it, on the two tables that offer this. Names are stripped of their wave sign or completed on
 * the way, depending on the member.
 */
#include "automation/CRevoContributionAuto.h"

#include "automation/CRevoAutoArgs.h"

#include "gfx/CGfxUtil.h"
#include "model/CCavPowerCont.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CInputContribution.h"

namespace {

// Turns the element into the table type wanted, or throws. A null element and one of another type
// both fail the cast, so callers need no null test of their own.
template <class T>
T* Checked(CMElement* element)
{
    auto* table = dynamic_cast<T*>(element);
    if (!table)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return table;
}

// Tries the three table types in turn. Null means the element is none of them, which leaves it to
// the caller to go on.
CRevoElementAuto* MakeContributionObject(CRevoDocAuto* owner, CMElement* element)
{
    if (auto* power = dynamic_cast<CHSEAPowerContribution*>(element))
        return new CRevoPowerContributionAuto(owner, power);
    if (auto* input = dynamic_cast<CInputContribution*>(element))
        return new CRevoInputContributionAuto(owner, input);
    if (auto* cavity = dynamic_cast<CCavPowerCont*>(element))
        return new CRevoCavPowerContAuto(owner, cavity);
    return nullptr;
}
// The initialiser runs during static initialisation, so the factory is in place without an
// explicit set-up call.
const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeContributionObject);

// Accepts 0 to count - 1; position is the argument's place in the script call, counted from 1, and
// goes into the error.
void CheckRange(int value, int count, int position)
{
    CRevoAutoArgs::CheckIndex(value, count, position);
}

// Takes the name by value because RemoveWaveSign edits it in place; the caller's string stays
// unchanged.
QString Stripped(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// An empty completion means the name is not known. It is turned into an error that carries the
// name as the script gave it, not the empty string.
QString Completed(const QString& name)
{
    const QString completed = CompleteSubsystemName(name);
    if (completed.isEmpty())
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name);
    return completed;
}

/// Row r of columns 0..count-1 at a band.
template <class T>
QList<double> Row(const T* table, int band, int row, int count)
{
    // The column varies and the row is fixed: with count 3 and row 1 the cells read are (band, 0,
    // 1), (band, 1, 1) and (band, 2, 1). A count of 0 gives an empty list. Nothing is checked
    // here, so callers test band and row first.
    QList<double> values;
    values.reserve(count);
    for (int j = 0; j < count; ++j)
        values.append(table->GetValue(band, j, row));
    return values;
}

} // namespace

// --- power contribution ------------------------------------------------------------------------------

const CAutoClass& CRevoPowerContributionAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using P = CRevoPowerContributionAuto;
        // The parent table supplies the members common to band functions; those below are specific
        // to this table.
        CAutoClass c(QStringLiteral("Revo.PowerContribution"), &CRevoFuncElementAuto::AutoClass());
        c.Get(QStringLiteral("SubsystemCount"), &P::SubsystemCount)                        // 1
            .ReadMethod(QStringLiteral("GetSubsystemIndex"), &P::GetSubsystemIndex)        // 2
            .ReadMethod(QStringLiteral("GetInflowSubsystemIndex"), &P::GetInflowSubsystemIndex)   // 3
            .ReadMethod(QStringLiteral("GetOutflowSubsystemIndex"), &P::GetOutflowSubsystemIndex) // 4
            .ReadMethod(QStringLiteral("GetInflowNetPower"), &P::GetInflowNetPower)        // 5
            .ReadMethod(QStringLiteral("GetOutflowNetPower"), &P::GetOutflowNetPower)      // 6
            .WriteMethod(QStringLiteral("CalculateContributionRate"), &P::CalculateContributionRate) // 7
            .Get(QStringLiteral("InflowPowerCount"), &P::InflowPowerCount)                 // 8
            .Get(QStringLiteral("OutflowPowerCount"), &P::OutflowPowerCount)               // 9
            .Get(QStringLiteral("Subsystem"), &P::Subsystem)                               // 10
            .GetPut(QStringLiteral("Value"), &P::GetValue, &P::SetValue)                   // 11
            .ReadMethod(QStringLiteral("GetValuesArray"), &P::GetValuesArray);             // 12
        return c;
    }();
    return cls;
}

// For a table that belongs to a document. The body merely names g_registered, which counts as a
// use of it and has no effect at run time.
CRevoPowerContributionAuto::CRevoPowerContributionAuto(CRevoDocAuto* owner, CHSEAPowerContribution* table)
    : CRevoFuncElementAuto(owner, table)
{
    (void)g_registered;
}

// For a table with no document: the owner is null and the object takes the table over. The release
// and the new unique_ptr pass ownership on as the base element type without a copy.
CRevoPowerContributionAuto::CRevoPowerContributionAuto(std::unique_ptr<CHSEAPowerContribution> table)
    : CRevoFuncElementAuto(nullptr, std::unique_ptr<CMElement>(table.release()))
{
}

CHSEAPowerContribution* CRevoPowerContributionAuto::Table() const
{
    // Looked up and cast anew for each call, so a table that is no longer there gives the script
    // an error here.
    return Checked<CHSEAPowerContribution>(Element());
}

void CRevoPowerContributionAuto::CheckBand(int band, int position) const
{
    // The number of bands is read from the table at the time of the call, so the limit follows its
    // present size.
    CheckRange(band, Table()->GetDataCount(), position);
}

int CRevoPowerContributionAuto::SubsystemCount() const { return Table()->GetColumnCount(); }

int CRevoPowerContributionAuto::GetSubsystemIndex(const QString& name) const
{
    CHSEAPowerContribution* table = Table();
    // The name is completed first, so a short form can be given; an unknown one throws and the
    // search is not reached.
    return CHSEAPowerContribution::FindSubsystemIndex(table, Completed(name));
}

int CRevoPowerContributionAuto::GetInflowSubsystemIndex(int band, int rank) const
{
    CheckBand(band, 1);
    // The limit is the number of subsystems, not the number with inflow in this band: with 5
    // subsystems, ranks 0 to 4 pass even if InflowPowerCount gives 2.
    CheckRange(rank, Table()->GetColumnCount(), 2);
    return Table()->GetRankedIndex(band, rank);
}

int CRevoPowerContributionAuto::GetOutflowSubsystemIndex(int band, int rank) const
{
    CheckBand(band, 1);
    CheckRange(rank, Table()->GetColumnCount(), 2);
    // Outflow has a ranking of its own, so the same rank can name a different subsystem than in
    // GetInflowSubsystemIndex.
    return Table()->GetRankedOutflowIndex(band, rank);
}

double CRevoPowerContributionAuto::GetInflowNetPower(int band) const
{
    CheckBand(band, 1);
    return Table()->GetInflowTotal(band);
}

double CRevoPowerContributionAuto::GetOutflowNetPower(int band) const
{
    CheckBand(band, 1);
    return Table()->GetOutflowTotal(band);
}

// SetValue leaves the rates alone, so a script that edits cells calls this once after its last
// change.
void CRevoPowerContributionAuto::CalculateContributionRate() { Table()->Recalculate(); }

int CRevoPowerContributionAuto::InflowPowerCount(int band) const
{
    CheckBand(band, 1);
    return Table()->GetInflowCount(band);
}

int CRevoPowerContributionAuto::OutflowPowerCount(int band) const
{
    CheckBand(band, 1);
    return Table()->GetOutflowCount(band);
}

QString CRevoPowerContributionAuto::Subsystem(int column) const
{
    // One column past the subsystems is allowed: with 4 subsystems, 0 to 4 pass, and 4 is the
    // extra column, which SubsystemCount does not include.
    CheckRange(column, Table()->GetColumnCount() + 1, 1);
    return Stripped(Table()->GetSubsystemLabel(column));
}

double CRevoPowerContributionAuto::GetValue(int band, int column, short row) const
{
    CheckBand(band, 1);
    CheckRange(column, Table()->GetColumnCount() + 1, 2);
    // Rows run from 0 to 2, and the row is the third argument, hence the two different threes.
    CheckRange(row, 3, 3);
    return Table()->GetValue(band, column, row);
}

void CRevoPowerContributionAuto::SetValue(int band, int column, short row, double value)
{
    // These tests must stay ahead of the write, which goes through a raw pointer into the table's
    // data; a bad index must not get that far.
    CheckBand(band, 1);
    CheckRange(column, Table()->GetColumnCount() + 1, 2);
    CheckRange(row, 3, 3);
    *Table()->GetDataPointer(band, column, row) = value;
}

QList<double> CRevoPowerContributionAuto::GetValuesArray(int band, short row) const
{
    CheckBand(band, 1);
    // The row is the second argument here, so position 2 is reported, not 3 as in GetValue.
    CheckRange(row, 3, 2);
    // The count has no + 1, so the extra column is left out; a script reads it with GetValue at
    // column SubsystemCount.
    return Row(Table(), band, row, Table()->GetColumnCount());
}

// --- input contribution --------------------------------------------------------------------------------

const CAutoClass& CRevoInputContributionAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using I = CRevoInputContributionAuto;
        CAutoClass c(QStringLiteral("Revo.InputContribution"), &CRevoFuncElementAuto::AutoClass());
        c.Get(QStringLiteral("SubsystemCount"), &I::SubsystemCount)                        // 1
            .Get(QStringLiteral("Subsystem"), &I::Subsystem)                               // 2
            .ReadMethod(QStringLiteral("GetSubsystemIndex"), &I::GetSubsystemIndex)        // 3
            .WriteMethod(QStringLiteral("CalculateContributionRate"), &I::CalculateContributionRate) // 4
            .GetPut(QStringLiteral("Value"), &I::GetValue, &I::SetValue)                   // 5
            .ReadMethod(QStringLiteral("GetValuesArray"), &I::GetValuesArray);             // 6
        return c;
    }();
    return cls;
}

CRevoInputContributionAuto::CRevoInputContributionAuto(CRevoDocAuto* owner, CInputContribution* table)
    : CRevoFuncElementAuto(owner, table)
{
}

CRevoInputContributionAuto::CRevoInputContributionAuto(std::unique_ptr<CInputContribution> table)
    : CRevoFuncElementAuto(nullptr, std::unique_ptr<CMElement>(table.release()))
{
}

// A wrapper of this class accepts just an input contribution; any other element ends in the error
// thrown by Checked.
CInputContribution* CRevoInputContributionAuto::Table() const
{
    return Checked<CInputContribution>(Element());
}

int CRevoInputContributionAuto::SubsystemCount() const { return Table()->GetSourceCount(); }

QString CRevoInputContributionAuto::Subsystem(int column) const
{
    // As in the power table, the column after the last source is valid too: with 3 sources, 0 to 3
    // pass.
    CheckRange(column, Table()->GetSourceCount() + 1, 1);
    return Stripped(Table()->GetSourceLabel(column));
}

int CRevoInputContributionAuto::GetSubsystemIndex(const QString& name) const
{
    CInputContribution* table = Table();
    // The completed name is looked up in the table's own list of sources, so the index fits the
    // column argument of GetValue.
    return table->GetSourceTable().GetIndex(Completed(name));
}

void CRevoInputContributionAuto::CalculateContributionRate() { Table()->Recalculate(); }

double CRevoInputContributionAuto::GetValue(int band, int column, short row) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(column, Table()->GetSourceCount() + 1, 2);
    CheckRange(row, 3, 3);
    return Table()->GetValue(band, column, row);
}

void CRevoInputContributionAuto::SetValue(int band, int column, short row, double value)
{
    // Band, column and row are tested in full before the pointer is taken, so a rejected call
    // leaves the table unchanged.
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(column, Table()->GetSourceCount() + 1, 2);
    CheckRange(row, 3, 3);
    *Table()->GetDataPointer(band, column, row) = value;
}

QList<double> CRevoInputContributionAuto::GetValuesArray(int band, short row) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(row, 3, 2);
    // Gives one value per source; the extra column that GetValue accepts is not among them.
    return Row(Table(), band, row, Table()->GetSourceCount());
}

// --- cavity power contribution ---------------------------------------------------------------------------

const CAutoClass& CRevoCavPowerContAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using C = CRevoCavPowerContAuto;
        // This table offers no member to recompute rates, unlike the other two.
        CAutoClass c(QStringLiteral("Revo.CavityPowerContribution"), &CRevoFuncElementAuto::AutoClass());
        c.Get(QStringLiteral("ShellCount"), &C::ShellCount)                                // 1
            .Get(QStringLiteral("Cavity"), &C::Cavity)                                     // 2
            .ReadMethod(QStringLiteral("GetShellIndex"), &C::GetShellIndex)                // 3
            .ReadMethod(QStringLiteral("GetAPNetPower"), &C::GetAPNetPower)                // 4
            .ReadMethod(QStringLiteral("GetTPInflowNetPower"), &C::GetTPInflowNetPower)    // 5
            .Get(QStringLiteral("Shell"), &C::Shell)                                       // 6
            .GetPut(QStringLiteral("Value"), &C::GetValue, &C::SetValue)                   // 7
            .ReadMethod(QStringLiteral("GetValuesArray"), &C::GetValuesArray);             // 8
        return c;
    }();
    return cls;
}

CRevoCavPowerContAuto::CRevoCavPowerContAuto(CRevoDocAuto* owner, CCavPowerCont* table)
    : CRevoFuncElementAuto(owner, table)
{
}

CRevoCavPowerContAuto::CRevoCavPowerContAuto(std::unique_ptr<CCavPowerCont> table)
    : CRevoFuncElementAuto(nullptr, std::unique_ptr<CMElement>(table.release()))
{
}

CCavPowerCont* CRevoCavPowerContAuto::Table() const { return Checked<CCavPowerCont>(Element()); }

int CRevoCavPowerContAuto::ShellCount() const { return Table()->GetRowCount(); }
QString CRevoCavPowerContAuto::Cavity() const { return Table()->GetCavity(); }

int CRevoCavPowerContAuto::GetShellIndex(const QString& shell) const
{
    CCavPowerCont* table = Table();
    // An empty name is an error, whereas a name that matches no row gives -1 at the end.
    if (shell.isEmpty())
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, shell);
    // The rows carry the names as the model gives them; a name matches with or without its mark.
    const QString plain = Stripped(shell);
    // Both sides are stripped before they are compared, so the mark may be on either, both or
    // neither. The first match wins: if rows 1 and 4 differ just in their mark, the answer is 1.
    for (int i = 0; i < table->GetRowCount(); ++i)
        if (Stripped(table->GetRowTable().GetAt(i)) == plain)
            return i;
    return -1;
}

double CRevoCavPowerContAuto::GetAPNetPower(int band) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    // Takes the table's total for the band; GetTPInflowNetPower below takes the sum of the
    // positive values instead.
    return Table()->GetTotal(band);
}

double CRevoCavPowerContAuto::GetTPInflowNetPower(int band) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    return Table()->GetPositiveSum(band);
}

QString CRevoCavPowerContAuto::Shell(int shell) const
{
    // No extra column here: with 6 shells, 0 to 5 pass. The name comes back as the row holds it,
    // mark included, unlike Subsystem in the other tables.
    CheckRange(shell, Table()->GetRowCount(), 1);
    return Table()->GetRowTable().GetAt(shell);
}

double CRevoCavPowerContAuto::GetValue(int band, int shell, short kind) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(shell, Table()->GetRowCount(), 2);
    // This table has four kinds of value, 0 to 3, where the other two have three rows.
    CheckRange(kind, 4, 3);
    return Table()->GetValue(band, shell, kind);
}

void CRevoCavPowerContAuto::SetValue(int band, int shell, short kind, double value)
{
    // The limits are those of GetValue, so a cell that can be read can also be written.
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(shell, Table()->GetRowCount(), 2);
    CheckRange(kind, 4, 3);
    *Table()->GetDataPointer(band, shell, kind) = value;
}

QList<double> CRevoCavPowerContAuto::GetValuesArray(int band, short kind) const
{
    CheckRange(band, Table()->GetDataCount(), 1);
    CheckRange(kind, 4, 2);
    // Kind takes the place of the row and the shells that of the columns, so entry i of the list
    // belongs to Shell(i).
    return Row(Table(), band, kind, Table()->GetRowCount());
}

/*
 * Finds the text of an id in two steps: the context's string table first, then a fixed map of
 * English texts. Formatting comes last, so loaded and built-in texts are filled in the same way.
 */
#include "modify/ModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <unordered_map>

namespace {

const std::unordered_map<int, const char*>& Table()
{
    // Built once, at the first call. The RegTrimOpt entries are names that settings are looked up
    // by, so rewording one would lose the stored value.
    static const std::unordered_map<int, const char*> table{
        {ModifyStr::CavityAbsorptionName, "Absorption [%s]"},
        {ModifyStr::CavityILName, "IL [%s]"},
        {ModifyStr::IL0ModelName, "IL=0 [%s]"},
        {ModifyStr::IL0SplName, "IL=0 SPL [%s]"},
        {ModifyStr::ILInfSplName, "IL=inf SPL [%s]"},
        {ModifyStr::AddedMassName, "Added Mass [%s]"},
        {ModifyStr::PartAbsorptionName, "Part Absorption [%s]"},
        {ModifyStr::PartILName, "Part IL [%s]"},
        {ModifyStr::TLName, "TL [%s]"},
        {ModifyStr::PartTLName, "Part TL [%s]"},
        {ModifyStr::PlateAbsorptionName, "Plate Absorption [%s]-[%s]"},
        {ModifyStr::RegTrimOptStep, "TrimOpt_Step"},
        {ModifyStr::RegTrimOptTolerance, "TrimOpt_Tolerance"},
        {ModifyStr::RegTrimOptIterations, "TrimOpt_MaxIteration"},
        {ModifyStr::RegTrimOptSingleShell, "TrimOpt_SingleShell"},
        {ModifyStr::RegTrimOptShellName, "TrimOpt_ShellName"},
        {ModifyStr::TrimInfoFilter, "Text Files (*.txt);;All Files (*)"},
        {ModifyStr::MsgUndecidedPanels, "The face direction of these panels could not be decided:%s"},
        {ModifyStr::MsgDampingSpectrum, "The damping spectrum of [%s] could not be made."},
    };
    return table;
}

} // namespace

QString ModifyText(int id)
{
    const QString loaded = RevoContext().LoadString(id);
    // An empty loaded text counts as absent.
    if (!loaded.isEmpty())
        return loaded;
    const auto it = Table().find(id);
    // An id in neither place gives an empty string, not an error.
    return it == Table().end() ? QString() : QString::fromUtf8(it->second);
}

QString ModifyFormat(int id, const QStringList& args)
{
    // With no loaded text, IL0SplName and the argument "Cabin" give "IL=0 SPL [Cabin]".
    return RevoFormatText(ModifyText(id), args);
}

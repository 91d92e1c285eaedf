// Copies the values of a band function that lives in another program (an automation object of
// the model program's function classes) into a local function: `CopyDataFromIDispatch` of the
// element library's functions, kept out of the element library so that it does not depend on
// the automation bus. A copy asks for the frequencies, the values and, for a vector function,
// the column names in one call (GetFuncData) where the server has it, else in one call each,
// whatever the function's size: the counts follow from them.
#pragma once

class CDispatch;
class QVariant;
class CZoFunc;
class CZoVecFunc;

class CZoFuncDispatchCopy {
public:
    /// The remote spectrum's frequencies and values into `func` (its name, type and parent
    /// stay). False, with `func` unchanged, when there is no object or its answers do not fit
    /// together (not a spectrum, counts that disagree). Errors of the server pass to the caller.
    static bool CopyDataFromIDispatch(CZoFunc& func, const CDispatch& object);
    /// The same for a vector function; `func` takes the remote column table.
    static bool CopyDataFromIDispatch(CZoVecFunc& func, const CDispatch& object);
    /// The same from what a function's GetFuncData answered (also the model program's members
    /// that answer it for a function they hold); false for anything else.
    static bool CopyFuncData(CZoVecFunc& func, const QVariant& data);
};

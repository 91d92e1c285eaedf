// The SYSTEM definition text: the parts, SYSTEMs and input subsystems of one kind (1 structural,
// 2 acoustic) of one model, saved by the user and loaded into a model again.
//
//   #PART<TAB>number<TAB>name          one block per part used by a SYSTEM of the kind,
//   <TAB>plate<TAB>plate...            then its plates,
//   <TAB>cavity<TAB>cavity...          then its front and back cavities
//   #SYSTEM<TAB>name<TAB>part...       one line per SYSTEM of the kind
//   #EDIT INPUT SUBSYSTEM<TAB>name     one line per input subsystem of the kind
//   #END                               the last line the writer puts; optional when read
//
// Lines end with CR LF when written; LF and CR LF are read, and a last line without its line end.
// Files written by hand or by other programs in this layout are read: without "#END", with parts
// no SYSTEM uses, with other lines passed over. The file is read completely before the model is
// touched, so a damaged or foreign file leaves the SYSTEMs as they were. Refused: a part block
// without its two lines of names or with a third, sections out of order, text after "#END".
#pragma once

#include "element/CZoArray.h"

#include <QString>

class CHarloModelData;

class CSystemDefFile {
public:
    /// The filter of the file dialogs (string 2147).
    static const QString kFilter;
    static const QString kPartTag;   // "#PART"
    static const QString kSystemTag; // "#SYSTEM"
    static const QString kInputTag;  // "#EDIT INPUT SUBSYSTEM"
    static const QString kEndTag;    // "#END"

    /// "SystemDef[<model>]_St.txt" for kind 1, "SystemDef[<model>]_Ac.txt" otherwise, without
    /// the characters file names may not hold.
    static QString ProposeFileName(const QString& modelName, int kind);

    /// Writes the text of `kind` of `model` to `path` (replacing it only when complete).
    /// False with a message naming the file when it cannot be written.
    static bool Write(const CHarloModelData& model, int kind, const QString& path, QString* error);
    /// Reads the text at `path` into `model`: the SYSTEMs of the kind are replaced by the file's,
    /// its parts are added (or their plates and cavities replaced) and, when the file lists
    /// input subsystems, they become the kind's input subsystems. Names the model does not hold
    /// are dropped. False with a message naming the file and line, and the model untouched,
    /// when the file cannot be read, is no SYSTEM definition or breaks its layout.
    static bool Read(CHarloModelData& model, int kind, const QString& path, QString* error);

    /// The text that Write stores (lines end with "\n").
    static QString MakeText(const CHarloModelData& model, int kind);

    // The sections, in file order.
    /// Positions in the kind's parts list of the parts the kind's SYSTEMs use, in order of
    /// first use.
    static CZoArray<int> CollectSystemParts(const CHarloModelData& model, int kind);
    static QString WritePartBlocks(const CHarloModelData& model, int kind, const CZoArray<int>& parts);
    static QString WriteSystemLines(const CHarloModelData& model, int kind);
    static QString WriteInputSubsystemLines(const CHarloModelData& model, int kind);
};

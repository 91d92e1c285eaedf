// The SYSTEM definition text: the parts, SYSTEMs and input subsystems of one kind (1 structural,
// 2 acoustic) of one model, saved by the user and loaded into a model again.
//
//   #@<time> Harlo <version> [SYSTEM Definition]   the writer's stamp; readers pass it over
//   #PART<TAB>number<TAB>name          one block per part used by a SYSTEM of the kind,
//   <TAB>plate<TAB>plate...            then its plates,
//   <TAB>cavity<TAB>cavity...          then its front and back cavities
//   #SYSTEM<TAB>name<TAB>part...       one line per SYSTEM of the kind
//   #EDIT INPUT SUBSYSTEM<TAB>name     one line per input subsystem of the kind
//   #END                               the last line the writer puts
//
// Lines end with CR LF when written; LF and CR LF are read. A file with the stamp was written by
// the program and is read only whole: ending with "#END" and a line end. Files without it are
// written by hand or by other programs and read as written: without "#END" or the last line end,
// with parts no SYSTEM uses, parts and SYSTEMs interleaved, other lines passed over. The file is
// read completely before the model is touched, so a damaged or foreign file leaves the SYSTEMs as
// they were. Refused: a part block without its two lines of names or with a third, a SYSTEM
// naming a part whose block comes after it, parts or SYSTEMs after the input subsystems, text
// after "#END", and a file that defines no SYSTEM (reading it would delete every SYSTEM of the
// kind).
#pragma once

#include "element/CZoArray.h"

#include <QDateTime>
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

    /// The text that Write stores after its stamp line (lines end with "\n").
    static QString MakeText(const CHarloModelData& model, int kind);
    /// The stamp line Write puts first: "#@<yyyy/MM/dd HH:mm> Harlo <version> [SYSTEM Definition]\n".
    static QString StampLine(const QDateTime& when, const QString& version);

    // The sections, in file order.
    /// Positions in the kind's parts list of the parts the kind's SYSTEMs use, in order of
    /// first use.
    static CZoArray<int> CollectSystemParts(const CHarloModelData& model, int kind);
    static QString WritePartBlocks(const CHarloModelData& model, int kind, const CZoArray<int>& parts);
    static QString WriteSystemLines(const CHarloModelData& model, int kind);
    static QString WriteInputSubsystemLines(const CHarloModelData& model, int kind);
};

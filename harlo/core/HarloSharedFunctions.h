// Free functions the whole design program shares: project and work folders, texts, keyed
// standard data, the archive forms of the project file's arrays and record lists, SYSTEM
// lookups by common name, and a few numerical helpers.
#pragma once

#include "core/HarloRecords.h"

#include <QString>

class CArchive;
class CHarloModelData;
class CHarloSystem;
class CMElement;
class COctaveManager;
class CRevoProject;
class IZoStdDataAccessor;

// Folders and files. Paths use '/' as the separator.
/// File name without folder and extension.
QString GetPathTitle(const QString& path);
/// Folder of the current project file, without trailing separator; empty without a document.
QString GetProjectFolder();
/// "<project>/Work/Structure" (kind 1), "<project>/Work/Acoustic" (kind 2), else "<project>/Work";
/// created when missing. Throws CHarloUserException after the message when that fails.
QString GetWorkFolder(int kind);
/// True when the path is a folder or could be created; else message 2112 when asked, false.
bool MakeSureFolder(const QString& path, bool showMessage);
/// "<folder>/<file name of path>": the project folder for kind 0 or 2, else GetWorkFolder(workKind).
QString MakeProjectFilePath(const QString& path, int kind, int workKind);
/// Copies the file to MakeProjectFilePath("[HLO]" + name, kind, 0); on success `path` becomes the copy.
bool CopyIntoProjectFolder(QString& path, int kind);
/// Folder of the program file, with trailing separator.
QString GetModuleFolder();
/// The model's post-processor project file placed in the project folder; empty when none.
QString GetQuillProjectPath(const CHarloModelData* model);
/// "<drive><folder><name>(<suffix>)<ext>".
QString InsertFileSuffix(const QString& path, const QString& suffix);

// Texts
/// The seat names of codes 0..4, "N/A" otherwise.
QString LoadSeatName(int seatCode);
/// Fixed names for codes 0..4, else the link's own seat text.
QString GetSeatName(const CRevoProject& link);
bool IsCavityName(const QString& name);
bool SplitBracketName(const QString& text, QString& tag, QString& rest);
void StripBracketTag(QString& text);
bool SplitAngleName(const QString& text, QString& name, QString& inner);
bool HasAngleBrackets(const QString& text);
/// Runs of characters other than the separator (empty fields do not count).
int CountFields(const QString& text, QChar separator);
/// Field `index` between separators (empty fields count).
QString GetField(const QString& text, QChar separator, int index);
QString JoinWithSeparator(const QString& first, const QString& second, QChar separator);
/// Levenshtein distance over the UTF-8 bytes.
int GetEditDistance(const QString& a, const QString& b);

// Keyed standard data
int GetStdIntData(const IZoStdDataAccessor* accessor, int key, int def);
void SetStdIntData(int value, IZoStdDataAccessor* accessor, int key);
double GetStdDoubleData(const IZoStdDataAccessor* accessor, int key, double def);
void SetStdDoubleData(double value, IZoStdDataAccessor* accessor, int key);
QString GetStdStringData(const IZoStdDataAccessor* accessor, int key, const QString& def = QString());
void SetStdStringData(const QString& value, IZoStdDataAccessor* accessor, int key);
void RemoveStdData(IZoStdDataAccessor* accessor, int key);

// Archive forms; every count read is checked against what is left in the archive.
/// Reads a 32-bit count; a negative one, or one whose items (each at least `minBytesPerItem`
/// long) cannot fit in what is left, fails the archive. `what` names the field in the message.
int ReadHarloCount(CArchive& ar, size_t minBytesPerItem, const char* what);
void SerializeIntArray(CArchive& ar, CZoArray<int>& array);
void SerializeEtlPartsList(CArchive& ar, TagEtlPartsList& list);
void SerializePartsGroupList(CArchive& ar, TagPartsGroupList& list);
/// Three ints per record; loaded records get flag 0.
void SerializeSystemCavityFaces(CArchive& ar, TagCavityFaceList& list);
/// Record lists of the model: subsystems and cavity faces (four ints) and reference areas.
void SerializeSubsystemList(CArchive& ar, TagSubsystemList& list);
void SerializeCavityFaces(CArchive& ar, TagCavityFaceList& list, bool withFlag);
void SerializePartRefAreaList(CArchive& ar, TagPartRefAreaList& list);
/// A square level matrix: n, then n x n ints row after row.
void SerializeLevelMatrix(CArchive& ar, LevelMatrix& matrix);

// Models and SYSTEMs of the current project
CHarloSystem* FindModelSystem(int model, const QString& commonName, bool lr, int kind);
CHarloSystem* FindModelSystemMapped(const QString& commonName, int model, int kind);
bool IsModelSystemOnTarget(const QString& commonName, int model);
bool HasModelProjectData(int model);
TAG_CAVITYFACE* FindCavityFace(int key, const TagCavityFaceList& list);
int FindSubsystemIndex(const QString& name, const TagSubsystemList& list);

// Numbers
/// Band of the enclosing pair whose centre is strictly nearer, the upper one on a tie; -1 outside.
int FindNearestBand(double frequency, const COctaveManager* bands);
bool IsBelowAll(double value, const CZoArray<double>& array);
template <class T>
bool IsAllNull(const CZoArray<T*>& array)
{
    for (T* p : array) {
        if (p)
            return false;
    }
    return true;
}
/// A panel term of the FEM transfer values (a frequency, c mass per area, d bending stiffness).
double CalcPanelResponse(double a, double b, double c, double d, double e);

/*
 * Keeps a model's link to its project file as plain fields and saves them in an archive. The
 * input-power files and their data names are two lists matched by position; SetInputPowerFiles
 * makes their lengths equal, and a read ends by passing through it. Assignment, comparison and
 * both branches of Serialize handle the same eight fields, so a new field must go into all of
 * them.
 */
#include "core/CRevoProject.h"

#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"

IMPLEMENT_SERIAL(CRevoProject, CMElement)
IMPLEMENT_SERIAL(CRevoProjectGroup, CMElement)


CRevoProject::CRevoProject(CMElement* owner) : CMElement(QString(), owner, kTypeId) {}

void CRevoProject::SetProjectFile(const QString& path)
{
    m_strProjectFile = path;
    SetName(GetPathTitle(path));
}

// Code and text are set together, so SetSeat(2) without a text also clears an earlier user text.
void CRevoProject::SetSeat(int code, const QString& text)
{
    m_nSeatCode = code;
    m_strSeatText = text;
}

QString CRevoProject::GetSeatText() const
{
    return m_nSeatCode == -1 ? m_strSeatText : LoadSeatName(m_nSeatCode);
}

void CRevoProject::SetInputPowerFiles(const CZoStringList& files)
{
    m_inputPowerFiles = files;
    // Names stay by position, not by file: with names a, b, c a list of two files leaves a, b, and
    // a list of four leaves a, b, c and one empty text.
    while (m_inputPowerDataNames.GetCount() > files.GetCount())
        m_inputPowerDataNames.Delete(m_inputPowerDataNames.GetCount() - 1);
    while (m_inputPowerDataNames.GetCount() < files.GetCount())
        m_inputPowerDataNames.Add(QString());
}

QString CRevoProject::GetInputPowerName(int i) const
{
    return GetPathTitle(m_inputPowerFiles.GetAt(i));
}

int CRevoProject::FindInputPower(const QString& title) const
{
    for (int i = 0; i < m_inputPowerFiles.GetCount(); ++i) {
        // Titles drop the folder, so files of the same title in different folders both match and
        // the lower index wins.
        if (GetInputPowerName(i) == title)
            return i;
    }
    return -1;
}

CRevoProject& CRevoProject::operator=(const CRevoProject& other)
{
    if (this == &other)
        return *this;
    // Set directly and not through SetProjectFile, which would rename this element.
    m_strProjectFile = other.m_strProjectFile;
    m_nModelProjectIndex = other.m_nModelProjectIndex;
    m_strModelProjectName = other.m_strModelProjectName;
    m_nSeatCode = other.m_nSeatCode;
    m_strSeatText = other.m_strSeatText;
    m_inputPowerFiles = other.m_inputPowerFiles;
    m_inputPowerDataNames = other.m_inputPowerDataNames;
    m_strMainTarget = other.m_strMainTarget;
    return *this;
}

bool CRevoProject::HasSameLink(const CRevoProject& other) const
{
    return m_strProjectFile == other.m_strProjectFile && m_nModelProjectIndex == other.m_nModelProjectIndex
        && m_strModelProjectName == other.m_strModelProjectName && m_nSeatCode == other.m_nSeatCode
        && m_strSeatText == other.m_strSeatText && m_inputPowerFiles == other.m_inputPowerFiles
        && m_inputPowerDataNames == other.m_inputPowerDataNames && m_strMainTarget == other.m_strMainTarget;
}

void CRevoProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << m_strProjectFile << int32_t(m_nModelProjectIndex) << m_strModelProjectName
           << int32_t(m_nSeatCode) << m_strSeatText << m_strMainTarget;
        m_inputPowerFiles.Serialize(ar);
        m_inputPowerDataNames.Serialize(ar);
        CMElement::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CRevoProject");
    // Fields are read into locals in the order they were written and copied only after the last
    // read, so an exception on the way leaves the link fields as they were.
    QString file, modelProjectName, seatText, mainTarget;
    int32_t index = 0, seat = 0;
    ar >> file >> index >> modelProjectName >> seat >> seatText >> mainTarget;
    CZoStringList files, dataNames;
    files.Serialize(ar);
    dataNames.Serialize(ar);
    CMElement::Serialize(ar);
    m_strProjectFile = file;
    m_nModelProjectIndex = index;
    m_strModelProjectName = modelProjectName;
    m_nSeatCode = seat;
    m_strSeatText = seatText;
    m_strMainTarget = mainTarget;
    m_inputPowerFiles = files;
    m_inputPowerDataNames = dataNames;
    // A damaged file may disagree with the invariant the setters keep.
    SetInputPowerFiles(m_inputPowerFiles);
}

CRevoProjectGroup::CRevoProjectGroup(CMElement* parent)
    : CMElement(QStringLiteral("Revo Projects"), parent, kTypeId)
{
}

void CRevoProjectGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << kSchema;
    else
        ReadHarloSchemaByte(ar, kSchema, "CRevoProjectGroup");
    CMElement::Serialize(ar);
}

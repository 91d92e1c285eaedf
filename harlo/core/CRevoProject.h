// A model's link to its project in the model program: which project file, which model project
// inside it, which input-power files drive the calculation and under which names the model
// program stored them. Every model owns one; everything that starts the model program for a
// model reads it. (The model program has an unrelated class of the same name.)
#pragma once

#include "core/HarloIds.h"
#include "element/CMElement.h"
#include "element/CZoStringList.h"

#include <QString>

class CRevoProject : public CMElement {
    DECLARE_SERIAL(CRevoProject)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = HarloType::ModelLink;

    /// An empty link (type 89) appended to `owner` when given; fields at their defaults.
    explicit CRevoProject(CMElement* owner = nullptr);

    /// Stores the path and names the element after the file's title.
    void SetProjectFile(const QString& path);
    const QString& GetProjectFile() const { return m_strProjectFile; }

    const QString& GetModelProjectName() const { return m_strModelProjectName; }
    void SetModelProjectName(const QString& name) { m_strModelProjectName = name; }
    int GetModelProjectIndex() const { return m_nModelProjectIndex; }
    void SetModelProjectIndex(int i) { m_nModelProjectIndex = i; }

    int GetSeatCode() const { return m_nSeatCode; }
    void SetSeat(int code, const QString& text = QString());
    /// The user text for code -1, the standard seat name for 0..4, "N/A" otherwise.
    QString GetSeatText() const;

    const QString& GetMainTargetCavity() const { return m_strMainTarget; }
    void SetMainTargetCavity(const QString& name) { m_strMainTarget = name; }

    int GetInputPowerFileCount() const { return m_inputPowerFiles.GetCount(); }
    void GetInputPowerFiles(CZoStringList& out) const { out = m_inputPowerFiles; }
    /// Replaces the file list; the data-name list is resized to match (kept names stay).
    void SetInputPowerFiles(const CZoStringList& files);
    /// Index accessors: an index outside the list gives an empty text or changes nothing.
    QString GetInputPowerFile(int i) const { return m_inputPowerFiles.GetAt(i); }
    /// File title (no folder, no extension) of file i.
    QString GetInputPowerName(int i) const;
    QString GetInputPowerDataName(int i) const { return m_inputPowerDataNames.GetAt(i); }
    void SetInputPowerDataName(int i, const QString& name) { m_inputPowerDataNames.SetAt(i, name); }
    /// First file whose title equals `title` exactly (case counts); -1 when none.
    int FindInputPower(const QString& title) const;

    /// Copies every link field; the element's name, type and children stay.
    CRevoProject& operator=(const CRevoProject& other);
    /// Same link fields (name, type and children are not compared).
    bool HasSameLink(const CRevoProject& other) const;

    void Serialize(CArchive& ar) override;

private:
    QString m_strProjectFile;
    int m_nModelProjectIndex = 0;
    QString m_strModelProjectName = QStringLiteral("Base Model");
    int m_nSeatCode = 0;
    QString m_strSeatText;
    CZoStringList m_inputPowerFiles;
    CZoStringList m_inputPowerDataNames;
    QString m_strMainTarget;
};

/// The group of links that older project files kept at project level (type 88).
class CRevoProjectGroup : public CMElement {
    DECLARE_SERIAL(CRevoProjectGroup)
public:
    static constexpr uint8_t kSchema = 1;
    static constexpr int kTypeId = 88;

    explicit CRevoProjectGroup(CMElement* parent = nullptr);
    void Serialize(CArchive& ar) override;
};

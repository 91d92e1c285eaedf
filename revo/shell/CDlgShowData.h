// What the "show data" choice of a result window does, without its widgets: the list of results
// to compare with, and on OK the function to show for a plate (vibration level) or a cavity
// (SPL) of the result, alone or in a four-column comparison with another result.
#pragma once

#include <QString>
#include <QStringList>

class CHSEAProject;
class CHSEAResultData;
class CMElement;
class CMultiDBFunc;
class CRevoProject;

class CDlgShowData {
public:
    static constexpr int kTemplate = 5109;
    static constexpr int kVelocityLevel = 9200; ///< the result menu's id block of plate levels
    static constexpr int kSpl = 9300;           ///< and of cavity SPLs
    static constexpr int kChoiceNone = -1;

    CDlgShowData(CRevoProject* project, int kind, CHSEAResultData* result, const QString& subsystem);

    /// On opening: the names of every result data set under the base model project, in the
    /// order of the search.
    const QStringList& ResultNames() const { return m_names; }
    /// Command 4306: the position of the shown result's own name in the list, -1 when absent.
    int OwnNameIndex() const;

    /// OK with the radio choice (0, 1, 2 or none) and the list's text; true when the dialog
    /// closes, the result function then made.
    bool OnOK(int choice, const QString& listText);
    /// The function made on OK (kept in the result); null before.
    CMElement* ResultFunction() const { return m_function; }

    /// The comparison function of `result` with `other` (null: columns 1 and 2 stay empty).
    static CMultiDBFunc* MakeComparison(CHSEAResultData* result, CHSEAResultData* other, int kind,
                                        const QString& subsystem, const QString& secondColumn);

private:
    CHSEAProject* BaseModel() const;

    CRevoProject* m_project;
    int m_kind;
    CHSEAResultData* m_result;
    QString m_subsystem;
    QStringList m_names;
    CMElement* m_function = nullptr;
};

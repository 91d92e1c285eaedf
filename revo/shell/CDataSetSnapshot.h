// A copy of what a long operation may change in an SEA data set (its children and band flags),
// kept so that a failed operation can put the data set back as it was. The loss-factor matrix and
// the vectors are restored in place, so pointers to them stay valid; other children are replaced
// by their copies. The cache of one-watt solutions is not kept: it is dropped on restore.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class CMElement;
class CSEAModelData;

class CDataSetSnapshot {
public:
    /// Copies the data set's children (but the work folder) and band flags now.
    explicit CDataSetSnapshot(CSEAModelData& data);
    ~CDataSetSnapshot();
    CDataSetSnapshot(const CDataSetSnapshot&) = delete;
    CDataSetSnapshot& operator=(const CDataSetSnapshot&) = delete;

    /// Puts the data set back as it was when the snapshot was made (once; later calls do nothing).
    /// `projectIndex` names the tab of the project window told about replaced elements.
    void Restore(int projectIndex);

private:
    CSEAModelData& m_data;
    std::vector<int> m_flags;
    std::vector<std::pair<CMElement*, std::unique_ptr<CMElement>>> m_children;
    CMElement* m_workFolder = nullptr;
    bool m_restored = false;
};

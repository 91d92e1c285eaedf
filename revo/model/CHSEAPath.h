// One power path of a solved model: a chain of subsystem names, each with the power (W) it sends
// into the node before it, ending in a terminator that says why the chain stops. The dominant-path
// table keeps one per band and rank.
#pragma once

#include "archive/CObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

class CHSEAPath : public CObject {
    DECLARE_SERIAL(CHSEAPath)
public:
    static constexpr uint16_t kSchema = 1;

    CHSEAPath() = default;

    /// The value of node i, null out of range.
    double* GetNodeValue(int i);
    const double* GetNodeValue(int i) const;
    /// The name of node i, null out of range.
    const QString* GetNodeName(int i) const;
    int GetNodeCount() const { return m_count; }
    /// Appends a node; the new node count.
    int AddNode(const QString& name, double value);

    void Serialize(CArchive& ar) override;

private:
    int32_t m_count = 0;
    std::vector<QString> m_names;
    std::vector<double> m_values;
};

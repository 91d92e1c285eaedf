// The members every SEA data set answers (analytical and hybrid data, user data, results): its
// frequency bands and its subsystem table. The tables of the data-set classes continue in this
// one, which continues in the element's.
#pragma once

#include "automation/CRevoElementAuto.h"

#include <QList>

class CZoData;

class CRevoZoDataAuto : public CRevoElementAuto {
    DECLARE_AUTO_CLASS()
public:
    CRevoZoDataAuto(CRevoDocAuto* owner, CZoData* data);
    CRevoZoDataAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned);

    /// The data set when still alive; raises 4/11913 otherwise.
    CZoData* ZoData() const;

    // --- members, in table order -----------------------------------------------------------------
    int GetFreqCount() const;               // 1
    /// Centre frequency of band i (Hz); 3/11902 (1) outside the bands.
    double GetFreq(int i) const;            // 2
    /// Three reals: the frequency domain type, the first and the last band's centre (Hz).
    QList<double> GetFreqInfo() const;      // 3
    /// A new subsystem table (a copy) for the client.
    CAutoObject* SubsystemTable() const;    // 4
};

/*
 * Passes each slot and row query unchanged to the results builder, which is held by reference and
 * so must outlive this object.
 */
#include "analyses/CL6FlatSampleSource.h"

#include "analyses/CMakeL6Results.h"

int CL6FlatSampleSource::GetModelIndex(int slot) const
{
    return m_builder.GetModelIndex(slot);
}

CHarloSystem* CL6FlatSampleSource::GetSystem(int slot) const
{
    return m_builder.GetSystem(slot);
}

CMirelData* CL6FlatSampleSource::MakeFlatSample(int slot, int row)
{
    return m_builder.MakeFlatSample(slot, row);
}

CMirelData* CL6FlatSampleSource::GetPartResult(int slot, int row)
{
    return m_builder.GetPartResult(slot, row);
}

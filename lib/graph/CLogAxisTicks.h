// The numbers a logarithmic value axis shows: every decade of its range (every n-th over many
// decades, so that they stay apart), and where the range spans no more than two decades the
// steps 2 and 5 between them as well, so that a curve over one decade can still be read; a
// range inside one step gets round values within it (1.2e-04, 1.4e-04, ...). Plain numbers
// (0.2, 0.5, 1) where every number of the axis is short that way, else all as powers with the
// digits that make each label read as its own value (1e-04, 1.25e-04). Every value is a finite
// number within the range. Widget-free: the charts place what it gives.
#pragma once

#include <QString>

#include <vector>

class CLogAxisTicks {
public:
    struct Tick {
        double value;
        QString text;
    };
    /// The labelled values from `min` to `max` (both ends positive, min below max), bottom first;
    /// empty for a range that is none.
    static std::vector<Tick> Of(double min, double max);
};

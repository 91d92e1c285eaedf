// Small helpers the trim classes share for the band functions they own (not installed API).
#pragma once

#include "archive/CArchive.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <cmath>
#include <memory>

namespace TrimFunc {

/// A deep copy, or null for null.
template <class F>
std::unique_ptr<F> Clone(const F* f)
{
    if (!f)
        return nullptr;
    return std::unique_ptr<F>(static_cast<F*>(f->Duplicate(nullptr)));
}

template <class F>
bool Equal(const F* a, const F* b)
{
    if (!a || !b)
        return a == b;
    return a->GetName() == b->GetName() && *a == *b;
}

/// A spectrum on the band centres of `bands`, every value `value`.
inline std::unique_ptr<CZoFunc> MakeSpectrum(const QString& name, const COctaveManager& bands, double value)
{
    auto f = std::make_unique<CZoFunc>(name, bands.GetFreqCount());
    for (int i = 0; i < bands.GetFreqCount(); ++i) {
        f->DataIndex(i) = bands.GetFreq(i);
        f->DataValue(i) = value;
    }
    return f;
}

template <class F>
void Write(CArchive& ar, const std::unique_ptr<F>& f)
{
    ar.WriteObject(f.get());
}

template <class F>
void Read(CArchive& ar, std::unique_ptr<F>& f)
{
    f.reset(ar.ReadObjectAs<F>(CClassAllowList{RUNTIME_CLASS(F)}));
}

/// Value of band `band`, `fallback` when the function or band is missing or not finite.
inline double Value(const CZoFunc* f, int band, double fallback)
{
    if (!f || band < 0 || band >= f->GetDataCount())
        return fallback;
    const double v = f->DataValue(band);
    return std::isfinite(v) ? v : fallback;
}

} // namespace TrimFunc

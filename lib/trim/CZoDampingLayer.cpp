#include "trim/CZoDampingLayer.h"

#include <cstddef>

using std::size_t;

CZoCompositePlate CZoDampingLayer::Composite(const std::vector<CZoDampingLayerProps>& layers)
{
    CZoCompositePlate out;
    // Neutral axis from the storage moduli (RKU keep the layers' strain linear through the
    // stack, so each layer's share of the loss is its share of the strain energy).
    double z = 0.0;
    double ea = 0.0;
    double eaNu = 0.0;
    double eaz = 0.0;
    std::vector<double> centres(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const CZoDampingLayerProps& l = layers[i];
        const double E = l.E / (1.0 - l.nu * l.nu);
        centres[i] = z + 0.5 * l.h;
        ea += E * l.h;
        eaNu += l.nu * E * l.h;
        eaz += E * l.h * centres[i];
        z += l.h;
        out.m += l.rho * l.h;
    }
    if (!(ea > 0.0))
        return {out.m, 0.0, 0.0};
    out.K = ea;
    out.nuK = eaNu / ea;
    const double zn = eaz / ea;
    double storage = 0.0;
    double storageNu = 0.0;
    double loss = 0.0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const CZoDampingLayerProps& l = layers[i];
        const double E = l.E / (1.0 - l.nu * l.nu);
        const double d = centres[i] - zn;
        const double s = E * (l.h * l.h * l.h / 12.0 + l.h * d * d);
        storage += s;
        storageNu += s * l.nu;
        loss += s * l.eta;
    }
    out.B = storage;
    if (storage > 0.0)
        out.nuB = storageNu / storage;
    out.eta = storage > 0.0 ? loss / storage : 0.0;
    return out;
}

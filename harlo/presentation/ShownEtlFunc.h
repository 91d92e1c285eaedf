// Which function under a SYSTEM ETL a window shows for a model. Every model holds a copy of the
// base model's measurements ("Exp. ER", "Exp. P^2 Ratio", "Exp. Coherence"): shown beside a
// modified model they would claim that this car was measured too. The summary, its graphs and
// the design sheets take their functions through here, so that all of them show the same.
#pragma once

class CHarloModelData;
class CZoFunc;

/// The child of `type` under `etl` as the windows show it for `model`: null when there is none,
/// or when it is measured data and `model` is not the measured one.
CZoFunc* ShownEtlFunc(CZoFunc* etl, int type, const CHarloModelData* model);

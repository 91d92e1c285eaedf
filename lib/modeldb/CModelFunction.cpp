/*
 * Holds curves as two parallel vectors, where index i in both is one point. SetFreqs, SetPoints
 * and loading keep the lengths equal, which lets the accessors test an index against the frequency
 * count alone. A spectrum adds a kind and can take its axis from the model's frequency list, and
 * the function set keeps functions as children found by name. Serialize runs the base class part
 * first, and reading must follow the order of writing.
 */
#include "modeldb/CModelFunction.h"

#include "modeldb/CModelData.h"
#include "modeldb/ModelTypes.h"

IMPLEMENT_SERIAL(CModelFunction, CMElement)
IMPLEMENT_SERIAL(CModelSpectrum, CModelFunction)
IMPLEMENT_SERIAL(CModelFunctionSet, CMElement)

namespace {
constexpr uint16_t kSchema = 1;
}

CModelFunction::CModelFunction(const QString& name, CMElement* parent, int typeId)
    : CMElement(name, parent, typeId ? typeId : ModelType::Function)
{
}

double CModelFunction::GetFreq(int i) const
{
    return i >= 0 && i < GetCount() ? m_freq[size_t(i)] : 0.0;
}

double CModelFunction::GetValue(int i) const
{
    return i >= 0 && i < GetCount() ? m_value[size_t(i)] : 0.0;
}

void CModelFunction::SetValue(int i, double v)
{
    if (i >= 0 && i < GetCount())
        m_value[size_t(i)] = v;
}

// Values are not interpolated onto the new axis. Going from three points to two drops the third
// value, and going to four adds a 0.
void CModelFunction::SetFreqs(const std::vector<double>& freqs)
{
    m_freq = freqs;
    m_value.resize(freqs.size(), 0.0);
}

bool CModelFunction::SetPoints(const std::vector<double>& freqs, const std::vector<double>& values)
{
    if (freqs.size() != values.size())
        return false;
    m_freq = freqs;
    m_value = values;
    return true;
}

void CModelFunction::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar.WriteDoubles(m_freq);
        ar.WriteDoubles(m_value);
        return;
    }
    ar.ReadSchema(kSchema, "CModelFunction");
    // Read into locals first, so the members are replaced only after the lengths have been
    // compared.
    std::vector<double> f, v;
    ar.ReadDoubles(f);
    ar.ReadDoubles(v);
    if (f.size() != v.size())
        ar.Fail(QStringLiteral("function \"%1\": %2 frequencies but %3 values")
                    .arg(GetName().left(64))
                    .arg(f.size())
                    .arg(v.size()));
    m_freq = std::move(f);
    m_value = std::move(v);
}

CClassAllowList CModelFunction::AllowedChildClasses() const
{
    return CClassAllowList{};
}

CModelSpectrum::CModelSpectrum(const QString& name, CMElement* parent)
    : CModelFunction(name, parent, ModelType::Spectrum)
{
}

void CModelSpectrum::SetFreq(const CModelData& model)
{
    SetFreqs(model.GetFreqList());
}

void CModelSpectrum::Serialize(CArchive& ar)
{
    // The base part carries its own schema number, so a spectrum's data holds two, with the kind
    // behind the second.
    CModelFunction::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(m_kind);
        return;
    }
    ar.ReadSchema(kSchema, "CModelSpectrum");
    int32_t kind = 0;
    ar >> kind;
    m_kind = kind;
}

CModelFunctionSet::CModelFunctionSet(CMElement* parent)
    : CMElement(QStringLiteral("Functions"), parent, ModelType::FunctionSet)
{
}

CModelFunction* CModelFunctionSet::GetFunction(const QString& name) const
{
    return DynamicDowncast<CModelFunction>(FindOneChild(name));
}

CModelFunction* CModelFunctionSet::AddFunction(CModelFunction* function)
{
    return static_cast<CModelFunction*>(AddChild(function));
}

CClassAllowList CModelFunctionSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelFunction)};
}

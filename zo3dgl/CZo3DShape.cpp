/*
 * Gives a scene shape two materials, one colour and an archive form. The constructor puts the
 * front and back material into a new appearance and keeps its own reference to each, so both stay
 * usable until the destructor lets go. Storing and loading run through the same fixed sequence of
 * values with no tags between them, so the two branches must change together.
 */
#include "zo3dgl/CZo3DShape.h"

IMPLEMENT_SERIAL(CZo3DShape, CZo3DObject)

const csType* CZo3DShape::getClassType()
{
    static const csType type("CZo3DShape", csShape::getClassType());
    return &type;
}

CZo3DShape::CZo3DShape()
{
    auto* app = new csAppearance;
    app->setTranspMode(2);
    app->setTranspEnable(true);
    app->setLightEnable(true);
    for (csMaterial*& m : m_materials) {
        m = new csMaterial;
        m->ref();
    }
    app->setMaterial(m_materials[0]);
    app->setBackMaterial(m_materials[1]);
    setAppearance(app);
    m_colour = m_materials[0]->getDiffuseColor();
}

CZo3DShape::~CZo3DShape()
{
    for (csMaterial* m : m_materials)
        m->unref();
}

void CZo3DShape::SetName(const QString& name)
{
    CZo3DObject::SetName(name);
    setName(name);
}

// The last colour set stands for the whole shape: after red on the front and then blue on the
// back, GetColor returns blue for either face, while the front material stays red.
void CZo3DShape::SetColor(const csVec3f& colour, EZoFace face)
{
    m_colour = colour;
    GetMaterial(face)->setDiffuseColor(colour);
}

void CZo3DShape::GetColor(csVec3f& colour, EZoFace) const
{
    colour = m_colour;
}

namespace {
void WriteVec(CArchive& ar, const csVec3f& v)
{
    ar << v[0] << v[1] << v[2];
}

csVec3f ReadVec(CArchive& ar)
{
    csVec3f v;
    ar >> v[0] >> v[1] >> v[2];
    return v;
}
} // namespace

void CZo3DShape::Serialize(CArchive& ar)
{
    CZoObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << GetName();
        for (const csMaterial* m : m_materials) {
            ar << m->getAmbientIntensity();
            WriteVec(ar, m->getAmbientColor());
            // The shared colour goes out for both materials, so after loading the two faces have
            // the same diffuse colour even if they differed before.
            WriteVec(ar, m_colour);
            WriteVec(ar, m->getSpecularColor());
            WriteVec(ar, m->getEmissiveColor());
            ar << int16_t(m->getAmbientIndex()) << int16_t(m->getDiffuseIndex()) << int16_t(m->getSpecularIndex());
            ar << m->getShininess() << m->getTransparency();
        }
        return;
    }
    QString name;
    ar >> name;
    // SetName is virtual, so a derived class's override also runs on loading.
    SetName(name);
    for (csMaterial* m : m_materials) {
        float v = 0;
        ar >> v;
        m->setAmbientIntensity(v);
        m->setAmbientColor(ReadVec(ar));
        m_colour = ReadVec(ar);
        m->setDiffuseColor(m_colour);
        m->setSpecularColor(ReadVec(ar));
        m->setEmissiveColor(ReadVec(ar));
        int16_t a = 0, d = 0, s = 0;
        ar >> a >> d >> s;
        m->setAmbientIndex(a);
        m->setDiffuseIndex(d);
        m->setSpecularIndex(s);
        ar >> v;
        m->setShininess(v);
        ar >> v;
        m->setTransparency(v);
    }
}

IMPLEMENT_SERIAL(CZo3DModelShape, CZo3DShape)

const csType* CZo3DModelShape::getClassType()
{
    static const csType type("CZo3DModelShape", CZo3DShape::getClassType());
    return &type;
}

CZo3DModelShape::CZo3DModelShape(CZo3DModel* model)
    : m_pModel(model)
{
}

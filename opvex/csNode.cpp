/*
 * Implements the rotation and bounding-sphere arithmetic and the life of scene objects. Objects
 * count their references and delete themselves; nodes also record one parent link for each time a
 * group holds them. The toolkit mirror is made on the first request, refreshed by updateCoin after
 * that, and released with the node.
 */
#include "opvex/csNode.h"

#include "opvex/csToolkit.h"

#include <algorithm>

// --- value types ------------------------------------------------------------------------------

csMatrix4f csMatrix4f::rotation(const csVec3f& axisIn, float angle)
{
    csVec3f axis = axisIn;
    // An axis without length gives no direction to turn about, so the default matrix is returned
    // whatever the angle.
    if (axis.normalize() <= 0.0f)
        return {};
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    csMatrix4f r;
    // Row-vector form: p' = p * R turns p by `angle` about `axis` (right-handed).
    r.m[0][0] = t * x * x + c;
    // A quarter turn about z has c = 0, s = 1 and t = 1, so this term is 1 and m[1][0] is -1: the
    // row vector (1, 0, 0) goes to (0, 1, 0).
    r.m[0][1] = t * x * y + s * z;
    r.m[0][2] = t * x * z - s * y;
    r.m[1][0] = t * x * y - s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z + s * x;
    r.m[2][0] = t * x * z + s * y;
    r.m[2][1] = t * y * z - s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

void csMatrix4f::getRotation(csVec3f& axis, float& angle) const
{
    // Column-vector rotation R = transpose of our row form.
    const double r00 = m[0][0], r11 = m[1][1], r22 = m[2][2];
    const double trace = r00 + r11 + r22;
    double cosA = (trace - 1.0) / 2.0;
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    cosA = std::clamp(cosA, -1.0, 1.0);
    const double a = std::acos(cosA);
    // Axis from the skew part of the column form (R - R^T) / 2 sin(a).
    double x = m[1][2] - m[2][1];
    double y = m[2][0] - m[0][2];
    double z = m[0][1] - m[1][0];
    double len = std::sqrt(x * x + y * y + z * z);
    // The length is 2 sin(a), which vanishes both for no turn and for a half turn; the angle tells
    // the two apart.
    if (len < 1e-6) {
        if (a < 1e-6) {
            axis.set(0.0f, 0.0f, 1.0f);
            angle = 0.0f;
            return;
        }
        // A half turn: the axis from the symmetric part.
        x = std::sqrt(std::max(0.0, (r00 + 1.0) / 2.0));
        y = std::sqrt(std::max(0.0, (r11 + 1.0) / 2.0));
        z = std::sqrt(std::max(0.0, (r22 + 1.0) / 2.0));
        // The square roots lose the signs, so the first component that is not near zero is taken
        // as positive and the products m[0][1] = 2xy and so on give the others. For the axis (0.6,
        // -0.8, 0), m[0][1] is -0.96, which makes y negative.
        if (x > 1e-6) {
            y = std::copysign(y, double(m[0][1]));
            z = std::copysign(z, double(m[0][2]));
        } else if (y > 1e-6) {
            z = std::copysign(z, double(m[1][2]));
        }
        len = std::sqrt(x * x + y * y + z * z);
    }
    axis.set(float(x / len), float(y / len), float(z / len));
    angle = float(a);
}

void csSphereBound::extendBy(const csSphereBound& o)
{
    if (o.isEmpty())
        return;
    if (isEmpty()) {
        *this = o;
        return;
    }
    const csVec3f d = o.center - center;
    const float dist = d.length();
    if (dist + o.radius <= radius)
        return;
    if (dist + radius <= o.radius) {
        *this = o;
        return;
    }
    // The new sphere spans both far ends. Two spheres of radius 1 with centres 4 apart give radius
    // 3, and the centre moves by (3 - 1) / 4 of the way, to the middle.
    const float r = (dist + radius + o.radius) * 0.5f;
    if (dist > 0.0f)
        center += d * ((r - radius) / dist);
    radius = r;
}

csSphereBound csSphereBound::around(const csBoxBound& box)
{
    csSphereBound s;
    if (box.isEmpty())
        return s;
    s.center = (box.min + box.max) * 0.5f;
    // Half the diagonal reaches the corners: a box of 2 by 2 by 1 has diagonal 3 and radius 1.5.
    s.radius = (box.max - box.min).length() * 0.5f;
    return s;
}

// --- objects ----------------------------------------------------------------------------------

const csType* csObject::getClassType()
{
    // Types are compared by address, so each class has exactly one static object; asking for the
    // parent here builds it first.
    static const csType type("csObject", nullptr);
    return &type;
}

void csObject::unref() const
{
    // A new object has count 0, so an unref without a ref before it deletes it too.
    if (--m_refs <= 0)
        delete this;
}

const csType* csData::getClassType()
{
    static const csType type("csData", csObject::getClassType());
    return &type;
}

csNode::csNode() = default;

// The copy shares the user data but starts without references, parents or mirror.
csNode::csNode(const csNode& o)
    : csObject(o), m_name(o.m_name), m_userData(o.m_userData)
{
}

csNode& csNode::operator=(const csNode& o)
{
    if (this != &o) {
        m_name = o.m_name;
        m_userData = o.m_userData;
    }
    return *this;
}

csNode::~csNode()
{
    if (m_coin)
        csToolkit::get()->release(m_coin);
}

const csType* csNode::getClassType()
{
    static const csType type("csNode", csObject::getClassType());
    return &type;
}

void csNode::setName(const QString& name)
{
    m_name = name;
}

void csNode::setUserData(csData* data)
{
    m_userData = data;
}

void csNode::getSphereBound(csSphereBound& out) const
{
    out = csSphereBound();
}

SoNode* csNode::coinNode() const
{
    if (!m_coin) {
        // If no mirror comes back, m_coin stays null and the next call tries again.
        if (csToolkit* kit = csToolkit::get())
            m_coin = kit->mirror(*this);
    }
    return m_coin;
}

bool csNode::makeCoinNodeInSlices(const std::function<bool(double done)>& between) const
{
    if (!m_coin) {
        if (csToolkit* kit = csToolkit::get())
            m_coin = kit->mirrorInSlices(*this, between);
    }
    return m_coin != nullptr;
}

csNode* csNode::fromCoin(const SoNode* node)
{
    csToolkit* kit = node ? csToolkit::get() : nullptr;
    return kit ? kit->nodeOf(node) : nullptr;
}

void csNode::updateCoin() const
{
    if (m_coin)
        csToolkit::get()->update(*this);
}

void csNode::removeParent(csGroup* g)
{
    if (m_parent == g) {
        if (m_moreParents.empty()) {
            m_parent = nullptr;
        } else {
            // Moving the next parent up keeps the rule that there is no second without a first.
            // Only one link goes, so a node held twice by the group still has it as parent.
            m_parent = m_moreParents.front();
            m_moreParents.erase(m_moreParents.begin());
        }
        return;
    }
    auto it = std::find(m_moreParents.begin(), m_moreParents.end(), g);
    if (it != m_moreParents.end())
        m_moreParents.erase(it);
}

bool csNode::hasParent(const csGroup* g) const
{
    // A null group is refused first, as it would equal the empty m_parent of a node without
    // parents.
    return g && (m_parent == g || std::find(m_moreParents.begin(), m_moreParents.end(), g) != m_moreParents.end());
}

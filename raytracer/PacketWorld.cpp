/*
 * Flattens a world's spheres, planes and cylinders into plain records, with their materials in
 * parallel columns. The build starts the columns with the no-hit entry, then walks the three kinds
 * in turn, filling a geometry record and appending one material entry for each primitive. Only
 * that order ties a record to its material, so both have to be filled in the same sequence.
 * Textures are shared: the column holds an index into a list with one entry per distinct texture.
 */
#include "raytracer/PacketWorld.h"

#include "geometry/Cylinder.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/World.h"

namespace
{

void copyMatrix(const Matrix3& m, float out[9])
{
    for (int i = 0; i < 9; ++i)
        out[i] = m.m[i];
}

void copyPlacement(const Primitive& p, float inverse[9], float position[3])
{
    copyMatrix(p.inverseRotation(), inverse);
    position[0] = p.position().x;
    position[1] = p.position().y;
    position[2] = p.position().z;
}

void copyVector(const Vector3& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

void PacketWorld::build(const World& world)
{
    MaterialColumns& c = m_materials;
    // Assigning one element drops the entries of the previous call, so the first primitive's
    // material lands at index 1. A column missing from these two lists would keep its old entries
    // and fall out of step with the others.
    for (std::vector<int32_t>* column : {&c.lit, &c.texture})
        column->assign(1, column == &c.texture ? -1 : 0);
    for (std::vector<float>* column :
         {&c.red, &c.green, &c.blue, &c.scaleU, &c.scaleV, &c.ambient, &c.specular, &c.shininess, &c.specularRed,
          &c.specularGreen, &c.specularBlue, &c.reflectivity})
        column->assign(1, 0.0f);
    m_textures.clear();

    m_spheres.resize(static_cast<size_t>(world.sphereCount()));
    for (int32_t i = 0; i < world.sphereCount(); ++i)
    {
        const Sphere& s = *world.sphere(i);
        SphereData& d = m_spheres[i];
        copyPlacement(s, d.inverse, d.position);
        copyMatrix(s.rotation(), d.rotation);
        copyVector(s.centre(), d.centre);
        d.radius = s.radius();
        d.radiusSq = s.radiusSq();
        copyVector(s.prepLinear(), d.prepLinear);
        d.prepConstant = s.prepConstant();
        // The centre is turned into world axes before the position is added. Without rotation,
        // position (1, 0, 0) and centre (0, 2, 0) give (1, 2, 0).
        Vector3 turned;
        s.rotation().transform(s.centre(), turned);
        copyVector(s.position().plus(turned), d.worldCentre);
        d.roundingScale = s.radiusSq() + s.position().dot(s.position()) + s.centre().dot(s.centre());
        d.castsShadow = s.castsShadow();
        addMaterial(s);
    }
    m_planes.resize(static_cast<size_t>(world.planeCount()));
    for (int32_t i = 0; i < world.planeCount(); ++i)
    {
        const Plane& p = *world.plane(i);
        PlaneData& d = m_planes[i];
        copyPlacement(p, d.inverse, d.position);
        copyVector(p.normal(), d.normal);
        copyVector(p.prepOrigin(), d.prepOrigin);
        d.prepHeight = p.prepHeight();
        d.castsShadow = p.castsShadow();
        addMaterial(p);
    }
    m_cylinders.resize(static_cast<size_t>(world.cylinderCount()));
    for (int32_t i = 0; i < world.cylinderCount(); ++i)
    {
        const Cylinder& c = *world.cylinder(i);
        CylinderData& d = m_cylinders[i];
        copyPlacement(c, d.inverse, d.position);
        copyMatrix(c.rotation(), d.rotation);
        copyVector(c.prepOrigin(), d.prepOrigin);
        d.radius = c.radius();
        d.radiusSq = c.radiusSq();
        d.zMin = c.zMin();
        d.zMax = c.zMax();
        d.castsShadow = c.castsShadow();
        addMaterial(c);
    }
}

void PacketWorld::addMaterial(const Primitive& primitive)
{
    const Material& m = primitive.material();
    MaterialColumns& c = m_materials;
    int32_t texture = -1;
    if (m.texture != nullptr)
    {
        const int32_t known = static_cast<int32_t>(m_textures.size());
        // A linear search by pointer. Ending at known means the texture is new, and known is the
        // slot push_back fills next: with two textures listed, a third gets 2, while a primitive
        // wearing the second gets 1.
        texture = 0;
        while (texture < known && m_textures[texture].texture != m.texture)
            ++texture;
        if (texture == known)
            m_textures.push_back(TextureData{m.texture, m.texture->sampling()});
    }
    // Each column gets exactly one push per primitive, textured or not, so that a single index
    // reads a whole material.
    c.lit.push_back(primitive.lit() ? 1 : 0);
    c.texture.push_back(texture);
    c.red.push_back(m.colour.x);
    c.green.push_back(m.colour.y);
    c.blue.push_back(m.colour.z);
    c.scaleU.push_back(m.textureScaleU);
    c.scaleV.push_back(m.textureScaleV);
    c.ambient.push_back(m.ambient);
    c.specular.push_back(m.specular);
    c.shininess.push_back(m.shininess);
    c.specularRed.push_back(m.specularColour.x);
    c.specularGreen.push_back(m.specularColour.y);
    c.specularBlue.push_back(m.specularColour.z);
    c.reflectivity.push_back(m.reflectivity);
}

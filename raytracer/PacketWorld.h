#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Texture.h"

class Primitive;
class World;

// The numbers the packet kernels need from a world of spheres, planes and cylinders, copied
// into plain arrays once a frame, after its update and setRayOrigin, and then only read (by
// every worker at once). A primitive's index counts the spheres first, then the planes, then
// the cylinders: the order the scalar tracer tries them in, so the first of equally near hits
// wins in both.
class PacketWorld
{
public:
    struct SphereData
    {
        float inverse[9];  // world to local rotation, row-major
        float rotation[9]; // local to world
        float position[3];
        float centre[3];
        float radius;
        float radiusSq;
        float prepLinear[3];
        float prepConstant;
        // For telling at once that rays pass the sphere by: its centre in the world, and the
        // squares of the sizes that bound the rounding of the sphere's own test (radius,
        // position, centre).
        float worldCentre[3];
        float roundingScale;
        bool castsShadow;
    };
    struct PlaneData
    {
        float inverse[9];
        float position[3];
        float normal[3]; // in the world
        float prepOrigin[3];
        float prepHeight;
        bool castsShadow;
    };
    struct CylinderData
    {
        float inverse[9];
        float rotation[9];
        float position[3];
        float prepOrigin[3];
        float radius;
        float radiusSq;
        float zMin;
        float zMax;
        bool castsShadow;
    };

    // The primitives' materials, one column per field: entry 0 stands for no hit (unlit,
    // black, no texture, no mirror), entry i + 1 for primitive i.
    struct MaterialColumns
    {
        std::vector<int32_t> lit;     // 1 where the primitive is lit
        std::vector<int32_t> texture; // index into textures(), or -1
        std::vector<float> red, green, blue;
        std::vector<float> scaleU, scaleV;
        std::vector<float> ambient, specular, shininess;
        std::vector<float> specularRed, specularGreen, specularBlue;
        std::vector<float> reflectivity;
    };
    // A texture some primitive wears, and how it samples.
    struct TextureData
    {
        const Texture* texture;
        Texture::Sampling sampling;
    };

    // Copies the world's spheres, planes and cylinders and their materials (a world with other
    // kinds is traced by the scalar tracer). Storage is kept between calls.
    void build(const World& world);

    const std::vector<SphereData>& spheres() const { return m_spheres; }
    const std::vector<PlaneData>& planes() const { return m_planes; }
    const std::vector<CylinderData>& cylinders() const { return m_cylinders; }
    const MaterialColumns& materials() const { return m_materials; }
    const std::vector<TextureData>& textures() const { return m_textures; }
    int32_t primitiveCount() const
    {
        return static_cast<int32_t>(m_spheres.size() + m_planes.size() + m_cylinders.size());
    }

private:
    std::vector<SphereData> m_spheres;
    std::vector<PlaneData> m_planes;
    std::vector<CylinderData> m_cylinders;
    MaterialColumns m_materials;
    std::vector<TextureData> m_textures;

    void addMaterial(const Primitive& primitive);
};

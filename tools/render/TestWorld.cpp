#include "tools/render/TestWorld.h"

#include <cmath>

#include "geometry/Cylinder.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"

namespace {

Material makeMaterial(const Vector3& colour, float ambient, float specular, float shininess,
                      float reflectivity)
{
    Material m;
    m.m_colour = colour;
    m.m_specularColour = Vector3(1.0f, 1.0f, 1.0f);
    m.m_ambient = ambient;
    m.m_specular = specular;
    m.m_shininess = shininess;
    m.m_reflectivity = reflectivity;
    m.m_texture = nullptr;
    m.m_textureScaleU = 1.0f;
    m.m_textureScaleV = 1.0f;
    return m;
}

Sphere* makeSphere(float radius, const Material& material)
{
    Sphere* s = new Sphere();
    s->setRadius(radius);
    s->setCentre(Vector3(0.0f, 0.0f, 0.0f));
    s->setMaterial(material);
    s->commitTransform();
    return s;
}

Light* makeLight(const Vector3& position, const Vector3& colour, float intensity)
{
    Light* l = new Light();
    l->setPosition(position);
    l->setColour(colour);
    l->setIntensity(intensity);
    l->setAttenuation(0.0f);
    return l;
}

} // namespace

void TestWorld::init()
{
    m_floorTexture.m_oddColour = Vector3(0.15f, 0.15f, 0.2f);
    m_floorTexture.m_evenColour = Vector3(0.9f, 0.9f, 0.85f);

    // The mirror: first sphere of the world.
    Sphere* mirrorSphere = makeSphere(1.0f, makeMaterial(Vector3(0.1f, 0.1f, 0.12f), 0.1f, 1.0f, 60.0f, 0.8f));
    mirrorSphere->m_position = Vector3(0.0f, 0.0f, 0.0f);
    mirrorSphere->commitTransform();
    addSphere(mirrorSphere);
    addSphere(makeSphere(0.7f, makeMaterial(Vector3(0.9f, 0.15f, 0.1f), 0.15f, 1.0f, 30.0f, 0.0f)));
    addSphere(makeSphere(0.6f, makeMaterial(Vector3(0.15f, 0.3f, 0.95f), 0.15f, 0.0f, 1.0f, 0.0f)));

    Plane* floorPlane = new Plane();
    Material floorMaterial = makeMaterial(Vector3(0.8f, 0.8f, 0.8f), 0.2f, 0.0f, 1.0f, 0.0f);
    floorMaterial.m_texture = &m_floorTexture;
    floorPlane->setMaterial(floorMaterial);
    floorPlane->m_position = Vector3(0.0f, 1.0f, 0.0f);
    floorPlane->m_castsShadow = false;
    floorPlane->commitTransform();
    addPlane(floorPlane);

    // An upright cylinder (its axis turned from local Z to world Y) standing on the floor.
    Cylinder* pillar = new Cylinder();
    pillar->setRadius(0.45f);
    pillar->m_zMin = -0.9f;
    pillar->m_zMax = 0.9f;
    pillar->setMaterial(makeMaterial(Vector3(0.12f, 0.5f, 0.18f), 0.15f, 1.0f, 20.0f, 0.0f));
    pillar->m_position = Vector3(1.3f, 0.1f, 2.6f);
    pillar->rotateAboutX(1.5707964f);
    pillar->commitTransform();
    addCylinder(pillar);

    addLight(makeLight(Vector3(-4.0f, -5.0f, -3.0f), Vector3(1.0f, 1.0f, 0.95f), 0.9f));
    addLight(makeLight(Vector3(3.5f, -3.0f, -2.0f), Vector3(1.0f, 0.8f, 0.6f), 0.6f));

    // Eye above the floor, in front of the mirror, looking slightly down (+y is down).
    const float tilt = 0.22f;
    m_camera.setOrientation(Quaternion(std::cos(tilt / 2.0f), std::sin(tilt / 2.0f), 0.0f, 0.0f));
    m_camera.setPosition(Vector3(0.0f, -1.4f, -6.0f));
    update(0);
}

void TestWorld::update(int32_t timeMs)
{
    const float angle = static_cast<float>(timeMs) * 0.0005f;
    struct Orbit {
        int index;
        float radius;
        float phase;
        float height;
    };
    const Orbit orbits[2] = {{1, 2.2f, 3.6f, 0.3f}, {2, 2.1f, -0.25f, 0.4f}};
    for (const Orbit& o : orbits) {
        Primitive* p = m_spheres[o.index];
        p->m_rotation.setIdentity();
        p->m_position = Vector3(std::cos(o.phase + angle) * o.radius, o.height,
                                std::sin(o.phase + angle) * o.radius);
        p->commitTransform();
    }
}

bool TestWorld::setDetail(int32_t pixels)
{
    switch (pixels) {
    case 1: m_finestBlockPoints = 2; return true;
    case 2: m_finestBlockPoints = 3; return true;
    case 4: m_finestBlockPoints = 5; return true;
    case 8: m_finestBlockPoints = 9; return true;
    default: return false;
    }
}

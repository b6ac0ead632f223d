#include "scenes/SceneKit.h"

#include <cmath>

Material SceneKit::material(const Vector3& colour, float ambient, float specular, float shininess,
                            float reflectivity, Texture* texture, float scaleU, float scaleV)
{
    Material m;
    m.m_colour = colour;
    m.m_specularColour = Vector3(1.0f, 1.0f, 1.0f);
    m.m_ambient = ambient;
    m.m_specular = specular;
    m.m_shininess = shininess;
    m.m_reflectivity = reflectivity;
    m.m_texture = texture;
    m.m_textureScaleU = scaleU;
    m.m_textureScaleV = scaleV;
    return m;
}

Sphere* SceneKit::sphere(const Material& material, float radius, const Vector3& centre)
{
    Sphere* s = new Sphere();
    s->setMaterial(material);
    s->setRadius(radius);
    s->setCentre(centre);
    return s;
}

Cylinder* SceneKit::cylinder(const Material& material, float radius, float zMin, float zMax)
{
    Cylinder* c = new Cylinder();
    c->setMaterial(material);
    c->setRadius(radius);
    c->m_zMin = zMin;
    c->m_zMax = zMax;
    return c;
}

Plane* SceneKit::plane(const Material& material)
{
    Plane* p = new Plane();
    p->setMaterial(material);
    p->m_castsShadow = false;
    // The normal is derived from the rotation; make it valid before the first update.
    p->commitTransform();
    return p;
}

Light* SceneKit::light(const Vector3& position, const Vector3& colour, float intensity,
                       float attenuation)
{
    Light* l = new Light();
    l->setPosition(position);
    l->setColour(colour);
    l->setIntensity(intensity);
    l->setAttenuation(attenuation);
    return l;
}

void SceneKit::place(Primitive* primitive, const Vector3& position)
{
    primitive->m_rotation.setIdentity();
    primitive->m_position = position;
}

Matrix3 SceneKit::rotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = c;    r.m[1] = 0.0f; r.m[2] = -s;
    r.m[3] = 0.0f; r.m[4] = 1.0f; r.m[5] = 0.0f;
    r.m[6] = s;    r.m[7] = 0.0f; r.m[8] = c;
    return r;
}

Matrix3 SceneKit::rotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = 1.0f; r.m[1] = 0.0f; r.m[2] = 0.0f;
    r.m[3] = 0.0f; r.m[4] = c;    r.m[5] = s;
    r.m[6] = 0.0f; r.m[7] = -s;   r.m[8] = c;
    return r;
}

void SceneKit::placeCamera(Transform& camera, const CameraPath& path, int t)
{
    PathKey key;
    path.evaluate(t, key);
    camera.setOrientation(key.m_orientation);
    camera.setPosition(key.m_position);
}

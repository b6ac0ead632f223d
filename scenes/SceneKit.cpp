/*
 * Makes the parts scenes are built from, and places them and the camera for a frame. Primitives
 * and lights come from new as bare pointers and belong to the caller until an add call takes them
 * over. For a pose, a primitive goes through place, then its rotations, then commitTransform. A
 * flight is loaded once and then read by placeCamera for each time.
 */
#include "scenes/SceneKit.h"

Material SceneKit::material(const Vector3& colour, float ambient, float specular, float shininess, float reflectivity,
                            Texture* texture, float scaleU, float scaleV)
{
    Material m;
    m.colour = colour;
    // White for every material made here; callers choose only the strength and the shininess.
    m.specularColour = Vector3(1.0f, 1.0f, 1.0f);
    m.ambient = ambient;
    m.specular = specular;
    m.shininess = shininess;
    m.reflectivity = reflectivity;
    m.texture = texture;
    m.textureScaleU = scaleU;
    m.textureScaleV = scaleV;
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
    c->setExtent(zMin, zMax);
    return c;
}

Plane* SceneKit::plane(const Material& material)
{
    Plane* p = new Plane();
    p->setMaterial(material);
    p->setCastsShadow(false);
    // The normal is derived from the rotation; make it valid before the first update.
    p->commitTransform();
    return p;
}

Light* SceneKit::light(const Vector3& position, const Vector3& colour, float intensity, float attenuation)
{
    Light* l = new Light();
    l->setPosition(position);
    l->setColour(colour);
    l->setIntensity(intensity);
    l->setAttenuation(attenuation);
    return l;
}

// Clears the rotation because the turns that follow build on what is there: without this, a fixed
// quarter turn would add up from frame to frame.
void SceneKit::place(Primitive* primitive, const Vector3& position)
{
    primitive->resetRotation();
    primitive->setPosition(position);
}

void SceneKit::loadFlight(CameraPath& path, RendererSettings::Look look, const char* classic, const char* remastered)
{
    path.load("", look == RendererSettings::Look::Remastered ? remastered : classic);
    path.prepare();
}

void SceneKit::placeCamera(Transform& camera, const CameraPath& path, int t)
{
    PathKey key;
    path.evaluate(t, key);
    camera.setOrientation(key.orientation);
    camera.setPosition(key.position);
}

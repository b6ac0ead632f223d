#pragma once

#include <vector>

#include "geometry/Cylinder.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/Scene.h"
#include "raytracer/SceneRenderer.h"
#include "display/ImageDisplay.h"

// The frames of a scene drawn on their own, as a tool draws them: a SceneRenderer reading
// these settings, which a test may change between frames.
struct SceneFrames
{
    explicit SceneFrames(const RendererSettings& initial = RendererSettings()) : settings(initial) {}
    FrameRenderer& tracer() { return renderer.renderer(); }

    RendererSettings settings;
    SceneRenderer renderer{settings};
};

// A scene whose world the tests build directly.
class OpenScene : public Scene
{
public:
    using Scene::addCylinder;
    using Scene::addLight;
    using Scene::addPlane;
    using Scene::addPrimitive;
    using Scene::addSphere;
};

inline Material plainMaterial(Vector3 colour, float ambient = 0.0f, float reflectivity = 0.0f)
{
    Material m;
    m.colour = colour;
    m.specularColour = Vector3(1.0f, 1.0f, 1.0f);
    m.ambient = ambient;
    m.specular = 0.0f;
    m.shininess = 1.0f;
    m.reflectivity = reflectivity;
    return m;
}

inline Sphere* newSphere(Vector3 position, float radius, const Material& m, bool lit = true)
{
    Sphere* s = new Sphere();
    s->setRadius(radius);
    s->setCentre(Vector3(0.0f, 0.0f, 0.0f));
    s->setMaterial(m);
    s->setPosition(position);
    s->setLit(lit);
    s->commitTransform();
    return s;
}

// A plane facing the camera (normal -z): the world plane z = zPosition.
inline Plane* newWall(float zPosition, const Material& m, bool lit = true)
{
    Plane* p = new Plane();
    p->setMaterial(m);
    p->rotateAboutX(-1.5707964f);
    p->setPosition(Vector3(0.0f, 0.0f, zPosition));
    p->setLit(lit);
    p->commitTransform();
    return p;
}

inline Light* newLight(Vector3 position, Vector3 colour, float intensity, float attenuation = 0.0f)
{
    Light* l = new Light();
    l->setPosition(position);
    l->setColour(colour);
    l->setIntensity(intensity);
    l->setAttenuation(attenuation);
    return l;
}

// An unlit screen one unit in front of every camera ray, a kind of its own, so that the
// tracer reaches it through its virtual operations (and traces the frame with the scalar tracer). Its colour is white
// where the camera-space ray direction has x / z above m_edge, black elsewhere; it counts the camera rays it sees.
class EdgeScreen : public Primitive
{
public:
    float m_edge = 1e30f; // no edge: black everywhere
    Vector3 m_left{0.0f, 0.0f, 0.0f};
    Vector3 m_right{1.0f, 1.0f, 1.0f};
    int m_primaryTests = 0;
    Vector3 m_lastDirection{0.0f, 0.0f, 1.0f};

    EdgeScreen()
    {
        setLit(false);
        setCastsShadow(false);
        setMaterial(plainMaterial(Vector3(0.0f, 0.0f, 0.0f)));
    }
    bool intersect(const Ray& ray, float& t) override
    {
        m_lastDirection = ray.direction;
        t = 1.0f;
        return true;
    }
    bool intersectFromOrigin(const Ray& ray, float& t) override
    {
        ++m_primaryTests;
        return intersect(ray, t);
    }
    void normalAt(const Vector3&, Vector3& out) override { out = Vector3(0.0f, 0.0f, -1.0f); }
    void surfaceColour(Vector3& out) override
    {
        out = m_lastDirection.x / m_lastDirection.z > m_edge ? m_right : m_left;
    }
};

// An ImageDisplay that also records the quads and blend changes asked of it.
class QuadRecordingDisplay : public ImageDisplay
{
public:
    struct Quad
    {
        int32_t x, y, w, h;
        Vector3 c0, c1, c2, c3; // gradient quads
        int32_t texture;        // textured quads
        Vector3 tint;
    };
    std::vector<Quad> gradients;
    std::vector<Quad> textured;
    std::vector<BlendMode> blendModes;
    // Whether a renderer may fill the traced quads into the float picture by rows (which records
    // none of them); by default every quad comes through drawGradientQuad, unless a display built
    // on this one composes them (compositor()).
    bool fillByRows = false;

    QuadCanvas* quadCanvas() override { return fillByRows ? ImageDisplay::quadCanvas() : compositor(); }
    void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* c0, const Vector3* c1,
                          const Vector3* c2, const Vector3* c3) override
    {
        gradients.push_back({x, y, w, h, *c0, *c1, *c2, *c3, 0, Vector3(0, 0, 0)});
        ImageDisplay::drawGradientQuad(x, y, w, h, c0, c1, c2, c3);
    }
    void drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture, const Vector3* tint) override
    {
        const Vector3 z(0, 0, 0);
        textured.push_back({x, y, w, h, z, z, z, z, texture, *tint});
        ImageDisplay::drawTexturedQuad(x, y, w, h, texture, tint);
    }
    void setBlendMode(BlendMode mode) override
    {
        blendModes.push_back(mode);
        ImageDisplay::setBlendMode(mode);
    }
};

inline bool sameColour(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

#include "raytracer/Scene.h"

#include <cmath>

#include "assets/ImageTexture.h"
#include "geometry/Sphere.h"
#include "display/Display.h"
#include "display/View.h"

int32_t traceDepth = 0;

namespace {

// Offset of a reflected ray's origin along its direction, off the surface it leaves.
constexpr float kReflectionOffset = 1e-5f;

// Ghost chain of a flare: side of each ghost as a divisor of the window width.
constexpr int32_t kGhostSideDivisors[5] = {10, 20, 12, 20, 3};

float distanceSq(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a.minus(b);
    return d.dot(d);
}

} // namespace

Scene::Scene()
{
    m_screenPlane.rotateAboutX(1.5707964f);
    m_screenPlane.commitTransform();
}

Scene::~Scene()
{
    for (int32_t i = 0; i < m_primitiveCount; ++i)
        delete m_primitives[i];
    for (int32_t i = 0; i < m_lightCount; ++i)
        delete m_lights[i];
}

void Scene::init() {}

void Scene::update(int32_t) {}

void Scene::addSphere(Primitive* sphere)
{
    m_primitives[m_primitiveCount++] = sphere;
    m_spheres[m_sphereCount++] = sphere;
}

void Scene::addPlane(Primitive* plane)
{
    m_primitives[m_primitiveCount++] = plane;
    m_planes[m_planeCount++] = plane;
}

void Scene::addCylinder(Primitive* cylinder)
{
    m_primitives[m_primitiveCount++] = cylinder;
    m_cylinders[m_cylinderCount++] = cylinder;
}

void Scene::addLight(Light* light) { m_lights[m_lightCount++] = light; }

// ---------------------------------------------------------------------------------------
// Ray tracer
// ---------------------------------------------------------------------------------------

void Scene::trace(Vector3& colour, const Ray& ray, bool primary)
{
    ++traceDepth;
    Primitive* p = nullptr;
    float t = 0.0f;
    if (!findNearest(ray, p, t, primary)) {
        colour = Vector3(0.0f, 0.0f, 0.0f);
        --traceDepth;
        return;
    }
    const Vector3 point = ray.origin.plus(ray.direction.scaled(t));
    const Vector3 toEye = ray.direction.scaled(-1.0f);
    Vector3 normal;
    p->normalAt(point, normal);
    Vector3 surface;
    p->surfaceColour(surface);
    const Material material = *p->material();

    Vector3 sum(0.0f, 0.0f, 0.0f);
    if (!p->m_lit) {
        sum = surface;
    } else {
        for (int32_t i = 0; i < m_lightCount; ++i) {
            Light* light = m_lights[i];
            const Vector3 d = light->m_position.minus(point);
            const float dSq = d.dot(d);
            const Vector3 toLight = d.scaled(1.0f / std::sqrt(dSq));
            const bool shadowed = isShadowed(p, point, light, toLight, dSq);
            Vector3 contribution;
            shadeLight(contribution, surface, normal, shadowed, light, material, toLight, toEye, dSq);
            sum = sum.plus(contribution);
        }
    }

    if (material.m_reflectivity > 0.0f && traceDepth <= 1) {
        const Vector3 r = normal.scaled(2.0f * normal.dot(toEye)).minus(toEye);
        Ray reflected;
        reflected.origin = point.plus(r.scaled(kReflectionOffset));
        reflected.direction = r;
        Vector3 seen;
        trace(seen, reflected, false);
        sum = sum.plus(seen.scaled(material.m_reflectivity));
    }
    colour = sum;
    --traceDepth;
}

bool Scene::findNearest(const Ray& ray, Primitive*& hit, float& distance, bool primary)
{
    bool found = false;
    float t = 0.0f;
    // Spheres and planes are tested without a virtual call: the lists hold only their kind.
    for (int32_t i = 0; i < m_sphereCount; ++i) {
        Sphere* s = static_cast<Sphere*>(m_spheres[i]);
        const bool h = primary ? s->Sphere::intersectFromOrigin(ray, t) : s->Sphere::intersect(ray, t);
        if (h && (!found || t < distance)) {
            found = true;
            hit = s;
            distance = t;
        }
    }
    for (int32_t i = 0; i < m_planeCount; ++i) {
        Plane* pl = static_cast<Plane*>(m_planes[i]);
        const bool h = primary ? pl->Plane::intersectFromOrigin(ray, t) : pl->Plane::intersect(ray, t);
        if (h && (!found || t < distance)) {
            found = true;
            hit = pl;
            distance = t;
        }
    }
    for (int32_t i = 0; i < m_cylinderCount; ++i) {
        Primitive* c = m_cylinders[i];
        const bool h = primary ? c->intersectFromOrigin(ray, t) : c->intersect(ray, t);
        if (h && (!found || t < distance)) {
            found = true;
            hit = c;
            distance = t;
        }
    }
    return found;
}

bool Scene::isShadowed(Primitive* shaded, const Vector3& point, Light* light, const Vector3& toLight,
                       float distanceSq)
{
    Ray shadowRay;
    shadowRay.origin = point;
    shadowRay.direction = toLight;
    float t = 0.0f;
    Primitive* cached = light->m_shadowCache;
    if (cached && cached != shaded) {
        if (cached->intersect(shadowRay, t) && t * t < distanceSq)
            return true;
    }
    Primitive* const* lists[3] = {m_planes, m_spheres, m_cylinders};
    const int32_t counts[3] = {m_planeCount, m_sphereCount, m_cylinderCount};
    for (int k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < counts[k]; ++i) {
            Primitive* q = lists[k][i];
            if (!q->m_castsShadow || q == cached || q == shaded)
                continue;
            if (q->intersect(shadowRay, t) && t * t < distanceSq) {
                light->m_shadowCache = q;
                return true;
            }
        }
    }
    return false;
}

void Scene::shadeLight(Vector3& out, const Vector3& surface, const Vector3& normal, bool shadowed,
                       const Light* light, const Material& material, const Vector3& toLight,
                       const Vector3& toEye, float distanceSq) const
{
    const Vector3 ambient = surface.scaled(material.m_ambient);
    if (shadowed) {
        out = ambient.times(light->m_colour);
    } else {
        const float nl = normal.dot(toLight);
        const float diffuse = (nl > 0.0f ? nl : 0.0f) * light->m_intensity;
        Vector3 lit = surface.scaled(diffuse).plus(ambient);
        if (material.m_specular > 0.0f) {
            const Vector3 half = toLight.plus(toEye);
            const float halfSq = half.dot(half);
            // A light exactly opposite the eye has no half vector; it adds no highlight
            // (the normalisation would divide by zero and spread NaN through the frame).
            if (halfSq > 0.0f) {
                const float nh = normal.dot(half.scaled(1.0f / std::sqrt(halfSq)));
                const float highlight =
                    std::pow(nh > 0.0f ? nh : 0.0f, material.m_shininess) * light->m_intensity;
                lit = lit.plus(material.m_specularColour.scaled(highlight));
            }
        }
        out = lit.times(light->m_colour);
    }
    if (light->m_attenuation > 0.0f) {
        const float a = light->m_attenuation * distanceSq;
        out = out.scaled(1.0f / (a > 1.0f ? a : 1.0f));
    }
}

// ---------------------------------------------------------------------------------------
// Adaptive block renderer
// ---------------------------------------------------------------------------------------

void Scene::render(Display& display, int32_t timeMs)
{
    if (m_flareTexture == -1)
        createFlareTextures(display);
    update(timeMs);
    ++m_frameNumber;
    // The sample grid is shared with every other scene: stamps left by another scene, or
    // by this one before its numbering restarted, must not pass for this frame's samples.
    display.claimSampleGrid(this, m_frameNumber == 1);

    Quaternion orientation = m_camera.getOrientation();
    orientation.toMatrix(m_cameraMatrix);
    Ray ray;
    ray.origin = m_camera.getPosition();
    ray.direction = Vector3(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < m_primitiveCount; ++i)
        m_primitives[i]->setRayOrigin(ray.origin);

    const int32_t s = m_initialBlockSize;
    const int32_t w = display.getWidth();
    const int32_t h = display.getHeight();
    // Blocks start every s pixels; the last band and column end at the window's edge when
    // the size is not a multiple of s.
    for (int32_t y0 = 0;; y0 += s) {
        const int32_t y1 = y0 + s < h ? y0 + s : h;
        for (int32_t x0 = 0;; x0 += s) {
            const int32_t x1 = x0 + s < w ? x0 + s : w;
            Vector3 c0, c1, c2, c3;
            samplePoint(display, x0, y0, ray, c0);
            samplePoint(display, x1, y0, ray, c1);
            samplePoint(display, x1, y1, ray, c2);
            samplePoint(display, x0, y1, ray, c3);
            renderBlock(display, x0, y0, ray, x1, y1, c0, c1, c2, c3);
            if (x0 >= w - s)
                break;
        }
        if (y0 >= h - s)
            break;
    }

    if (m_lensFlares)
        drawLensFlares(display, ray);
}

void Scene::samplePoint(Display& display, int32_t x, int32_t y, Ray& ray, Vector3& colour)
{
    const int32_t k = x + y * (display.getWidth() + 1);
    if (display.m_sampleStamps[k] == m_frameNumber) {
        colour = display.m_sampleColours[k];
        return;
    }
    Vector3 local;
    display.getRayDirection(x, y, local);
    m_cameraMatrix.transform(local, ray.direction);
    trace(colour, ray, true);
    display.storeSample(k, m_frameNumber, colour);
}

void Scene::renderBlock(Display& display, int32_t x0, int32_t y0, Ray& ray, int32_t x1, int32_t y1,
                        const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    if (w <= m_finestBlockPoints || h <= m_finestBlockPoints) {
        if (w <= 2 || h <= 2)
            display.drawGradientQuad(x0, y0, w, h, &c1, &c1, &c1, &c1);
        else
            display.drawGradientQuad(x0, y0, w, h, &c0, &c1, &c2, &c3);
        return;
    }
    if (!(distanceSq(c1, c0) > kSplitThreshold) && !(distanceSq(c2, c1) > kSplitThreshold)
        && !(distanceSq(c3, c2) > kSplitThreshold) && !(distanceSq(c0, c3) > kSplitThreshold)) {
        display.drawGradientQuad(x0, y0, w, h, &c0, &c1, &c2, &c3);
        return;
    }
    const int32_t xm = x0 + w / 2;
    const int32_t ym = y0 + h / 2;
    Vector3 top, right, bottom, left, centre;
    samplePoint(display, xm, y0, ray, top);
    samplePoint(display, x1, ym, ray, right);
    samplePoint(display, xm, y1, ray, bottom);
    samplePoint(display, x0, ym, ray, left);
    samplePoint(display, xm, ym, ray, centre);
    renderBlock(display, x0, y0, ray, xm, ym, c0, top, centre, left);
    renderBlock(display, xm, y0, ray, x1, ym, top, c1, right, centre);
    renderBlock(display, xm, ym, ray, x1, y1, centre, right, c2, bottom);
    renderBlock(display, x0, ym, ray, xm, y1, left, centre, bottom, c3);
}

// ---------------------------------------------------------------------------------------
// Lens flares
// ---------------------------------------------------------------------------------------

void Scene::createFlareTextures(Display& display)
{
    // Only the display's copies stay; a failed load uploads whatever the texture holds.
    ImageTexture* glow = new ImageTexture();
    glow->loadTGA("lightflare.tga");
    m_flareTexture = display.uploadTexture(glow->m_width, glow->m_height, glow->m_pixels);
    delete glow;
    ImageTexture* ghost = new ImageTexture();
    ghost->loadTGA("flare3.tga");
    m_ghostTexture = display.uploadTexture(ghost->m_width, ghost->m_height, ghost->m_pixels);
    delete ghost;
}

void Scene::drawLensFlares(Display& display, const Ray& eye)
{
    const int32_t w = display.getWidth();
    const int32_t h = display.getHeight();
    // The view plane's extent (wider than 0.5 to each side on a wide picture), and the classic
    // 4:3 width for the picture's height, which sizes the ghosts the same on any picture shape.
    const View view = View::forSize(w, h);
    const float halfWidth = static_cast<float>(view.halfWidth());
    const float planeWidth = static_cast<float>(2.0 * view.halfWidth());
    const float viewScale = static_cast<float>(display.getViewScale() * view.vertical);
    const int32_t classicWidth = static_cast<int32_t>((static_cast<int64_t>(h) * 4) / 3);
    Matrix3 toCamera = m_cameraMatrix;
    toCamera.invert();

    display.setBlendMode(1);
    for (int32_t i = 0; i < m_lightCount; ++i) {
        const Light* light = m_lights[i];
        const Vector3 d = light->m_position.minus(eye.origin);
        const float rSq = d.dot(d);
        if (!(rSq > 0.0f))
            continue; // a light at the eye has no direction
        const float r = std::sqrt(rSq);
        const Vector3 u = d.scaled(1.0f / r);

        // Project onto the view plane at distance 1 in front of the eye.
        Ray projection;
        projection.origin = Vector3(0.0f, 0.0f, -1.0f);
        toCamera.transform(u, projection.direction);
        float t = 0.0f;
        if (!m_screenPlane.intersect(projection, t))
            continue; // parallel to the view plane, or behind the eye
        const float sx = t * projection.direction.x;
        const float sy = t * projection.direction.y;
        if (sx < -halfWidth || sx > halfWidth || sy < -0.5f * viewScale || sy > 0.5f * viewScale)
            continue;

        Ray sight;
        sight.origin = eye.origin;
        sight.direction = u;
        bool hidden = false;
        for (int32_t k = 0; k < m_primitiveCount && !hidden; ++k) {
            float th = 0.0f;
            if (m_primitives[k]->intersect(sight, th) && th * th < rSq)
                hidden = true;
        }
        if (hidden)
            continue;

        const int32_t px = static_cast<int32_t>(static_cast<float>(w) * (sx / planeWidth + 0.5f));
        const int32_t py = static_cast<int32_t>(static_cast<float>(h) * (sy / viewScale + 0.5f));
        const float glow = 1.5f * static_cast<float>(h) * light->m_intensity / r;
        display.drawTexturedQuad(static_cast<int32_t>(px - glow / 2.0f),
                                 static_cast<int32_t>(py - glow / 2.0f), static_cast<int32_t>(glow),
                                 static_cast<int32_t>(glow), m_flareTexture, &light->m_colour);

        const int32_t vx = 2 * (w / 2) - 2 * px;
        const int32_t vy = 2 * (h / 2) - 2 * py;
        for (int32_t g = 1; g <= 5; ++g) {
            const float f = 0.2f * static_cast<float>(g);
            const int32_t gx = static_cast<int32_t>(f * static_cast<float>(vx) + static_cast<float>(px));
            const int32_t gy = static_cast<int32_t>(f * static_cast<float>(vy) + static_cast<float>(py));
            const int32_t side = classicWidth / kGhostSideDivisors[g - 1];
            const float halfSide = static_cast<float>(side) / 2.0f;
            display.drawTexturedQuad(static_cast<int32_t>(static_cast<float>(gx) - halfSide),
                                     static_cast<int32_t>(static_cast<float>(gy) - halfSide), side,
                                     side, m_ghostTexture, &light->m_colour);
        }
    }
    display.setBlendMode(0);
}

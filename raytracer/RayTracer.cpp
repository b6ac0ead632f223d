/*
 * Follows one ray at a time to a colour. The nearest hit is searched kind by kind; a miss takes
 * the backdrop's colour, or black. At a hit, each light is tested for an occluder and its share
 * added, then a mirroring surface adds what one recursive ray sees, and haze is laid over the
 * total. Intersection tests and shadow caches change state in the primitives and lights even
 * though the world is passed as const, so the order of the calls matters.
 */
#include "raytracer/RayTracer.h"

#include <cmath>
#include <type_traits>

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/Backdrop.h"
#include "raytracer/World.h"

namespace
{

// Keeps the nearer of the hit found so far and the hits along the ray among the primitives
// count gives, at(i) being one; a hit is kept when it is the first or strictly nearer, so the
// first of equal hits stays. Exact kinds are tested without a virtual call.
template <typename At>
void keepNearest(int32_t count, At at, const Ray& ray, bool primary, bool& found, Primitive*& hit, float& distance)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto* p = at(i);
        using Kind = std::remove_pointer_t<decltype(p)>;
        float t = 0.0f;
        bool h = false;
        if constexpr (std::is_same_v<Kind, Primitive>)
            h = primary ? p->intersectFromOrigin(ray, t) : p->intersect(ray, t);
        else
            h = primary ? p->Kind::intersectFromOrigin(ray, t) : p->Kind::intersect(ray, t);
        // Until something is found, distance holds no hit, so found has to be asked first. For
        // hits at 5, 3 and 3 the second one is kept.
        if (h && (!found || t < distance))
        {
            found = true;
            hit = p;
            distance = t;
        }
    }
}

} // namespace

void RayTracer::trace(const World& world, Vector3& colour, const Ray& ray, bool primary, int32_t depth)
{
    Primitive* p = nullptr;
    float t = 0.0f;
    if (!findNearest(world, ray, p, t, primary))
    {
        const Backdrop* backdrop = world.backdrop();
        colour = backdrop ? backdrop->colour(ray.direction) : Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const Vector3 point = ray.origin.plus(ray.direction.scaled(t));
    const Vector3 toEye = ray.direction.scaled(-1.0f);
    Vector3 normal;
    p->normalAt(point, normal);
    Vector3 surface;
    // No point is passed here, so a colour that varies over the surface has to come from state in
    // the primitive. It is read before the mirrored ray below, whose tests may hit the same
    // primitive again.
    p->surfaceColour(surface);
    const Material material = p->material();

    Vector3 sum(0.0f, 0.0f, 0.0f);
    // An unlit surface shows its plain colour without asking the lights, but still mirrors and is
    // hazed below.
    if (!p->lit())
    {
        sum = surface;
    }
    else
    {
        for (int32_t i = 0; i < world.lightCount(); ++i)
        {
            Light* light = world.light(i);
            const Vector3 d = light->position().minus(point);
            const float dSq = d.dot(d);
            const Vector3 toLight = d.scaled(1.0f / std::sqrt(dSq));
            const bool shadowed = isShadowed(world, p, point, light, toLight, dSq);
            Vector3 contribution;
            shadeLight(contribution, surface, normal, shadowed, light, material, toLight, toEye, dSq);
            sum = sum.plus(contribution);
        }
    }

    // The recursive call has depth 1 and so stops here, which bounds the recursion even between
    // facing mirrors. It is not primary, because its origin is no longer the one prepared for
    // camera rays. The reflection is added on top of the surface's own colour, not blended with
    // it, so the sum may exceed either.
    if (material.reflectivity > 0.0f && depth == 0)
    {
        const Vector3 r = mirrored(normal, toEye);
        Ray reflected;
        reflected.origin = point.plus(r.scaled(kReflectionOffset));
        if (world.backdrop() != nullptr)
            reflected.origin = offTheSurface(reflected.origin, normal, normal.dot(toEye));
        reflected.direction = r;
        Vector3 seen;
        trace(world, seen, reflected, false, depth + 1);
        sum = sum.plus(seen.scaled(material.reflectivity));
    }
    const Backdrop* backdrop = world.backdrop();
    // Haze comes last so that it covers the reflection too, over this ray's length t. The mirrored
    // ray has already been hazed over its own length inside its own call.
    if (backdrop != nullptr && backdrop->hazes())
        sum = backdrop->hazed(sum, ray.direction.x, ray.direction.y, ray.direction.z, t);
    colour = sum;
}

bool RayTracer::findNearest(const World& world, const Ray& ray, Primitive*& hit, float& distance, bool primary)
{
    bool found = false;
    // The four calls share found, hit and distance, so each goes on from the best of the kinds
    // before it. Their order settles ties: a sphere wins over a plane at the same distance.
    keepNearest(
        world.sphereCount(), [&world](int32_t i) { return world.sphere(i); }, ray, primary, found, hit, distance);
    keepNearest(
        world.planeCount(), [&world](int32_t i) { return world.plane(i); }, ray, primary, found, hit, distance);
    keepNearest(
        world.cylinderCount(), [&world](int32_t i) { return world.cylinder(i); }, ray, primary, found, hit, distance);
    keepNearest(
        world.otherCount(), [&world](int32_t i) { return world.other(i); }, ray, primary, found, hit, distance);
    return found;
}

bool RayTracer::isShadowed(const World& world, Primitive* shaded, const Vector3& point, Light* light,
                           const Vector3& toLight, float distanceSq)
{
    Ray shadowRay;
    shadowRay.origin = point;
    shadowRay.direction = toLight;
    float t = 0.0f;
    // The light's last occluder is tried first, since neighbouring points are often shadowed by
    // the same primitive. The direction has unit length, so t is a distance and its square can be
    // compared without a root: with the light at 10, a hit at 4 shadows (16 < 100) and one at 12
    // does not.
    Primitive* cached = light->shadowCache();
    if (cached && cached != shaded)
    {
        if (cached->intersect(shadowRay, t) && t * t < distanceSq)
            return true;
    }
    // Planes, spheres, cylinders, other kinds.
    const auto occludes = [&](Primitive* q)
    {
        // The cached primitive has had its test above, and the shaded one is left out so that it
        // does not shadow itself through rounding at its own surface.
        if (!q->castsShadow() || q == cached || q == shaded)
            return false;
        if (q->intersect(shadowRay, t) && t * t < distanceSq)
        {
            // The cache changes only when another occluder is found; a lit point leaves the old
            // entry for the next call.
            light->setShadowCache(q);
            return true;
        }
        return false;
    };
    const auto anyOccludes = [&occludes](int32_t count, auto at)
    {
        for (int32_t i = 0; i < count; ++i)
            if (occludes(at(i)))
                return true;
        return false;
    };
    return anyOccludes(world.planeCount(), [&world](int32_t i) { return world.plane(i); }) ||
           anyOccludes(world.sphereCount(), [&world](int32_t i) { return world.sphere(i); }) ||
           anyOccludes(world.cylinderCount(), [&world](int32_t i) { return world.cylinder(i); }) ||
           anyOccludes(world.otherCount(), [&world](int32_t i) { return world.other(i); });
}

void RayTracer::shadeLight(Vector3& out, const Vector3& surface, const Vector3& normal, bool shadowed,
                           const Light* light, const Material& material, const Vector3& toLight, const Vector3& toEye,
                           float distanceSq)
{
    // Ambient is part of each light's share and is kept in shadow, so two lights add it twice,
    // each in its own colour. The light's intensity does not scale it.
    const Vector3 ambient = surface.scaled(material.ambient);
    if (shadowed)
    {
        out = ambient.times(light->colour());
    }
    else
    {
        const float nl = normal.dot(toLight);
        const float diffuse = (nl > 0.0f ? nl : 0.0f) * light->intensity();
        Vector3 lit = surface.scaled(diffuse).plus(ambient);
        if (material.specular > 0.0f)
        {
            const Vector3 half = toLight.plus(toEye);
            const float halfSq = half.dot(half);
            // A light exactly opposite the eye has no half vector; it adds no highlight
            // (the normalisation would divide by zero and spread NaN through the frame).
            if (halfSq > 0.0f)
            {
                const float nh = normal.dot(half.scaled(1.0f / std::sqrt(halfSq)));
                // The clamp to zero also keeps pow away from a negative base, which gives NaN for
                // a fractional shininess.
                const float highlight = std::pow(nh > 0.0f ? nh : 0.0f, material.shininess) * light->intensity();
                lit = lit.plus(material.specularColour.scaled(highlight));
            }
        }
        out = lit.times(light->colour());
    }
    if (light->attenuation() > 0.0f)
    {
        // The divisor is held at 1 or more, so a close light is never brightened. With attenuation
        // 0.01, a squared distance of 400 gives 4 and a quarter of the light, while 50 gives 0.5
        // and leaves it unchanged.
        const float a = light->attenuation() * distanceSq;
        out = out.scaled(1.0f / (a > 1.0f ? a : 1.0f));
    }
}

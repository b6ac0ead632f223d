#pragma once

#include "camera/CameraPath.h"
#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "geometry/Texture.h"
#include "geometry/Transform.h"
#include "geometry/Vector3.h"
#include "raytracer/RendererSettings.h"

// The building blocks every scene uses to make its world and to move it: complete materials,
// primitives shaped and dressed, lights, the per-frame transform pattern and the camera.
class SceneKit
{
public:
    // The rotations' angles as the scenes pass them.
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr float kQuarterPi = 0.7853982f;
    static constexpr double kPi = 3.141592653589793;

    // Every material of the demo has a white highlight.
    static Material material(const Vector3& colour, float ambient, float specular, float shininess, float reflectivity,
                             Texture* texture = nullptr, float scaleU = 1.0f, float scaleV = 1.0f);

    static Sphere* sphere(const Material& material, float radius, const Vector3& centre);
    static Cylinder* cylinder(const Material& material, float radius, float zMin, float zMax);
    // A plane casts no shadow.
    static Plane* plane(const Material& material);
    static Light* light(const Vector3& position, const Vector3& colour, float intensity, float attenuation);

    // Start of a primitive's per-frame placement: identity rotation and the given position.
    // The caller applies its rotations and then commitTransform.
    static void place(Primitive* primitive, const Vector3& position);

    // Fills and prepares an empty path from the flight of the look: the classic asset, or the
    // remastered look's own (its director's cut).
    static void loadFlight(CameraPath& path, RendererSettings::Look look, const char* classic, const char* remastered);

    // The camera pose of the path at time t (ms), into the camera: orientation, then position.
    static void placeCamera(Transform& camera, const CameraPath& path, int t);
};

#pragma once

// A fixture for the tools that read a shot: a sphere of radius 1 at z = 5 seen from the origin,
// looking along +z (identity orientation).
#include <gtest/gtest.h>

#include "tests/raytracer/SceneTestSupport.h"

class SphereAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scene.addSphere(newSphere(Vector3(0.0f, 0.0f, 5.0f), 1.0f, plainMaterial(Vector3(1, 1, 1))));
        m_scene.camera().setPosition(Vector3(0.0f, 0.0f, 0.0f));
        m_scene.camera().setOrientation(Quaternion());
    }

    OpenScene m_scene;
};

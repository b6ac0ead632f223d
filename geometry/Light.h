#pragma once

#include "geometry/Vector3.h"

class Primitive;

// A point light.
class Light
{
public:
    Primitive* m_shadowCache = nullptr; // last occluder found for this light; used by the shadow test
    Vector3 m_position;
    Vector3 m_colour;
    float m_intensity;
    float m_attenuation;

    Light() = default;
    virtual ~Light() = default;

    void setPosition(const Vector3& position) { m_position = position; }
    void setColour(const Vector3& colour) { m_colour = colour; }
    void setIntensity(float intensity) { m_intensity = intensity; }
    void setAttenuation(float attenuation) { m_attenuation = attenuation; }
};

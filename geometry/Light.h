/*
 * Holds a point light's shading values together with a pointer to the primitive that last blocked
 * it, which changes as shadow tests run.
 */
#pragma once

#include "geometry/Vector3.h"

class Primitive;

// A point light.
class Light
{
public:
    const Vector3& position() const { return m_position; }
    const Vector3& colour() const { return m_colour; }
    float intensity() const { return m_intensity; }
    float attenuation() const { return m_attenuation; }
    // The last occluder found for this light, tried first by the next shadow test.
    Primitive* shadowCache() const { return m_shadowCache; }

    void setPosition(const Vector3& position) { m_position = position; }
    void setColour(const Vector3& colour) { m_colour = colour; }
    void setIntensity(float intensity) { m_intensity = intensity; }
    void setAttenuation(float attenuation) { m_attenuation = attenuation; }
    void setShadowCache(Primitive* occluder) { m_shadowCache = occluder; }

private:
    // Not owned; null while no occluder is remembered. It must be reset before the primitive it
    // points to is destroyed.
    Primitive* m_shadowCache = nullptr;
    Vector3 m_position;
    Vector3 m_colour;
    // Unset until setIntensity is called, as is the attenuation until its own setter.
    float m_intensity;
    float m_attenuation;
};

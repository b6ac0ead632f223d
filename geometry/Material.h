#pragma once

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// How a surface is shaded. A plain block of fields, copied as a whole; it does not own
// its texture. Colours and coefficients are unset until assigned.
struct Material
{
    Vector3 m_colour;         // diffuse colour; the surface colour when there is no texture
    Vector3 m_specularColour; // colour of the highlight
    float m_ambient;          // surface colour times this is added even in shadow
    float m_specular;         // highlight on when > 0 (its size is not used)
    float m_shininess;        // specular exponent
    float m_reflectivity;     // weight of the reflected colour; reflection traced when > 0
    Texture* m_texture = nullptr;
    float m_textureScaleU = 1.0f;
    float m_textureScaleV = 1.0f;

    void colourAt(float u, float v, Vector3& out) const
    {
        if (m_texture)
            m_texture->sample(u * m_textureScaleU, v * m_textureScaleV, out);
        else
            out = m_colour;
    }
};

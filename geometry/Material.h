#pragma once

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// How a surface is shaded. A plain block of fields, copied as a whole; it does not own
// its texture. Colours and coefficients are unset until assigned.
struct Material
{
    Vector3 colour;         // diffuse colour; the surface colour when there is no texture
    Vector3 specularColour; // colour of the highlight
    float ambient;          // surface colour times this is added even in shadow
    float specular;         // highlight on when > 0 (its size is not used)
    float shininess;        // specular exponent
    float reflectivity;     // weight of the reflected colour; reflection traced when > 0
    Texture* texture = nullptr;
    float textureScaleU = 1.0f;
    float textureScaleV = 1.0f;

    void colourAt(float u, float v, Vector3& out) const
    {
        if (texture)
            texture->sample(u * textureScaleU, v * textureScaleV, out);
        else
            out = colour;
    }
};

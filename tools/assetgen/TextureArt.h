#pragma once

#include "tools/assetgen/Image.h"

// The demo's procedural texture images. Each is drawn for the way its surface samples it:
// texel units, no filtering, repetition in both directions and mirroring about 0. Every image
// that tiles joins its opposite edges without a seam.
class TextureArt
{
public:
    static Image marble();      // "marb009.tga", 128 x 128: polished marble floor
    static Image wood();        // "wood057.tga", 96 x 96: grain along v, the stick's length
    static Image candy();       // "multi001.tga", 144 x 144: bright candy swirl bands
    static Image musicStaff();  // "music023.tga", 309 x 73: staff with notes on paper
    static Image compactDisc(); // "comp013.tga", 200 x 200: the disc's cap
    static Image redWheel();    // "red011.tga", 96 x 96: red tiles for the turning wheel
    static Image lightFlare();  // "lightflare.tga", 64 x 64: soft round glow
    static Image ghostRing();   // "flare3.tga", 128 x 128: ghost ring with colour fringes
};

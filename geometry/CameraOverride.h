#pragma once

class Transform;

// Something that may take a scene's camera over after its path has placed it (the viewer's
// free camera): given the pose the path has for this frame, it leaves it or replaces it.
class CameraOverride
{
public:
    virtual ~CameraOverride() = default;
    // The pose in camera is the path's for the frame about to be traced, in the scene of that
    // index (play order); on return it is the pose the frame is traced from.
    virtual void place(Transform& camera, int sceneIndex) = 0;
    // The picture's view plane extents times this (1: the path's own field of view; less: a
    // narrower field, closer in).
    virtual float viewZoom() const { return 1.0f; }
};

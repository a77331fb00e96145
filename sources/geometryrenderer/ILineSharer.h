#pragma once

class GeometryRenderer;

// Shows lines that a renderer draws to the other users of a session. Called with
// the renderer's pending vertices, just before they are committed as lines.
class ILineSharer
{
public:
    virtual ~ILineSharer() = default;
    virtual void ShareLines(const GeometryRenderer& renderer) = 0;
};

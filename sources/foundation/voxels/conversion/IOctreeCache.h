#pragma once

// What the live project builder needs of the open project's streaming driver: after
// voxels of existing time points were replaced, every brick it holds is stale.
class IOctreeCache
{
public:
    virtual ~IOctreeCache() = default;
    // Drops every cached brick; the next frames load them anew.
    virtual void ClearCache() = 0;
};

#pragma once

#include "slides/Preview.h"

#include <string>

struct PresentationFile;

// The podium's strip of the loaded presentation: one layer-1 panel per narration
// item, its recorded thumbnail or the default project picture. Touching a panel
// plays the presentation again from that item.
class PresentationPreview : public Preview
{
public:
    PresentationPreview() = default;
    ~PresentationPreview() override;

    void Next() override {}
    void Previous() override {}
    void Load() override;
    void LoadIfNeeded(float dt) override;
    void Refresh() override { Load(); }
    bool GetPlacementFlag() const override { return true; }

    // The start index the player takes for narration item k: with a play order, the
    // position of the k-th narration in it.
    static int StartIndexOfNarration(const PresentationFile& presentation, int narration);

    static constexpr int kLayer = 1;
    static constexpr const char* kFallbackTexture = "defaultProjectThumbnail.pvr";
};

#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FT_FaceRec_;

// A named text style of "fonts/fonts.xml".
struct FontStyle
{
    std::string name;
    int32_t index = 0;  // position in the engine's style list
    int32_t height = 0; // points
    int32_t stroke = 0; // outline radius in pixels; 0 = none
    int32_t shadow = 0; // pixels; 0 = none
};

// The four font files of one typeface as the font description names them; an empty
// path leaves that slot without a face.
struct TypefaceDesc
{
    std::array<std::string, 4> paths; // regular, bold, italic, bold italic
    int32_t faceIndex = 0;
};

// The faces of one typeface in the order regular, bold, italic, bold italic; a
// slot is null where no file was named or the file did not open.
struct FontFamily
{
    static constexpr int32_t kSlots = 4;

    static int32_t SlotOf(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

    // The slot used for a request: the slot itself when it has a face, else the
    // first slot that has one, else 0.
    int32_t ResolveSlot(int32_t slot) const
    {
        if (slot >= 0 && slot < kSlots && faces[slot])
            return slot;
        for (int32_t i = 0; i < kSlots; ++i)
            if (faces[i])
                return i;
        return 0;
    }
    FT_FaceRec_* GetFace(int32_t slot) const { return faces[ResolveSlot(slot)]; }

    std::array<FT_FaceRec_*, kSlots> faces{};
};

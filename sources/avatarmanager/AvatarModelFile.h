#pragma once

#include <cstdint>
#include <string>

namespace tinygltf
{
class Model;
}

// Avatar models come from whichever address a peer names, so they are read as
// self-contained binary glTF only and checked before anything follows their indices.
namespace AvatarModelFile
{
// Pictures are checked by their headers before they are decoded: each at most this
// many pixels a side, and all of a model's together at most this many decoded bytes.
constexpr int kMaxPictureSide = 4096;
constexpr uint64_t kMaxPictureBytes = uint64_t(256) << 20;

// Reads a binary glTF file of at most maxBytes. Buffers and images must be embedded
// or data: URIs; a model that names an outside file, or a picture beyond the limits
// above, is refused. The reader's
// warnings and errors are handed back as it words them.
bool Load(const std::string& absolutePath, uint64_t maxBytes, tinygltf::Model& model, std::string& warning,
          std::string& error);
// pictureBytes: how many bytes all the model's pictures may take decoded.
bool LoadFromMemory(const std::string& bytes, tinygltf::Model& model, std::string& warning, std::string& error,
                    uint64_t pictureBytes = kMaxPictureBytes);

// Whether every index and byte range that the upload and the drawing follow lies
// inside the model: scenes, nodes (a tree), meshes, accessors with their views and
// sparse parts, materials, textures and their images. Says why not in `why`.
bool IsDrawable(const tinygltf::Model& model, std::string& why);
} // namespace AvatarModelFile

#pragma once

#include "datalibraries/CardManager.h"

// Card pictures through the picture encoders: the PNG file in the user's pictures
// folder, the PNG bytes and the thumbnail.
class CardPictureWriter : public ICardPictureWriter
{
public:
    // The name's separators are backslashes; the file goes to the matching local
    // path, in a folder created for it when missing.
    void WritePngFile(const Raster& picture, const std::string& relativeName) override;
    bool WritePngFileNow(const Raster& picture, const std::string& relativeName) override;
    void RemovePngFile(const std::string& relativeName) override;
    std::string EncodePng(const Raster& picture) override;
    Raster Resize(const Raster& picture, int width, int height) override;
};

#include "slides/Preview.h"

#include "tqframework/Texture.h"

Preview::~Preview() = default;

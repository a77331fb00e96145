#include "foundation/objloader/ObjMaterial.h"

void ObjMaterial::Reset()
{
    *this = ObjMaterial();
}

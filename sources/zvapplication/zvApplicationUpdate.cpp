#include "zvapplication/zvApplication.h"

void zvApplication::Update(float) {}

// The level's area polygons as the object update and the input ask about
// them. The test itself lives below the level, where the natives use it too.
#pragma once

#include "core/camera/area_polygons.h"

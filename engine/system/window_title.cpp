#include "engine/system/window_title.h"

void title_set_file(const char * /*path*/) {}

void title_refresh(int /*now*/) {}

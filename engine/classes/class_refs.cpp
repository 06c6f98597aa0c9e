#include "engine/classes/class_refs.h"

#include "engine/interp/errors.h"

int cls_object_cmd() { return error(199); }

const char *cls_ref_text(const char *) { return nullptr; }

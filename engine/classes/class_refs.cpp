#include "engine/classes/class_refs.h"

#include <string>

#include "engine/classes/class_objects.h"
#include "engine/interp/errors.h"
#include "engine/matrix/stored_results.h"

int cls_object_cmd() { return error(199); }

const char *cls_ref_text(const char *ref) {
    // The text lives until the next reference is expanded, as macro
    // expansion copies it at once.
    static char text[64];
    std::string path(ref ? ref : "");
    ClsNode *node = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        node = node ? cls_member(node, part.c_str()) : cls_find(part.c_str());
        if (!node) return nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (!node || node->kind != CLS_DOUBLE) return nullptr;
    return result_number_text(text, node->value);
}

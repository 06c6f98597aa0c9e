#include "engine/classes/class_objects.h"

#include <algorithm>
#include <cstring>

#include "engine/interp/errors.h"

namespace {

std::vector<std::unique_ptr<ClsNode>> globals;

int check_name(const char *name) {
    if (!name || !name[0]) return error(198);
    if (std::strlen(name) > static_cast<size_t>(CLS_NAME_MAX)) return error(4011);
    return 0;
}

// Only "null" exists until class files can be loaded.
int make_instance(const char *name, const char *classname, std::unique_ptr<ClsNode> *out) {
    if (int rc = check_name(name)) return rc;
    if (!classname || std::strcmp(classname, CLS_NULL_CLASS) != 0) return error(4018);
    auto node = std::make_unique<ClsNode>();
    node->name = name;
    node->class_name = classname;
    node->kind = CLS_INSTANCE;
    *out = std::move(node);
    return 0;
}

std::vector<std::unique_ptr<ClsNode>>::iterator find_in(std::vector<std::unique_ptr<ClsNode>> &v,
                                                        const char *name) {
    return std::find_if(v.begin(), v.end(), [&](const auto &n) { return n->name == name; });
}

int add_member(ClsNode *inst, std::unique_ptr<ClsNode> node, ClsNode **out) {
    if (!inst) return error(4010);
    if (inst->kind != CLS_INSTANCE) return error(4005);
    if (find_in(inst->members, node->name.c_str()) != inst->members.end()) return error(4031);
    inst->members.push_back(std::move(node));
    if (out) *out = inst->members.back().get();
    return 0;
}

}  // namespace

int cls_init() {
    globals.clear();
    return 0;
}

void cls_free_all() { globals.clear(); }

ClsNode *cls_find(const char *name) {
    if (!name) return nullptr;
    auto it = find_in(globals, name);
    return it == globals.end() ? nullptr : it->get();
}

ClsNode *cls_global_find(const char *name) { return cls_find(name); }

const std::vector<std::unique_ptr<ClsNode>> &cls_globals() { return globals; }

int cls_new_instance(ClsNode **out, const char *name, const char *classname, bool replace) {
    std::unique_ptr<ClsNode> node;
    if (int rc = make_instance(name, classname, &node)) return rc;
    auto it = find_in(globals, name);
    if (it != globals.end()) {
        if (!replace) return error(4031);
        *it = std::move(node);
        if (out) *out = it->get();
        return 0;
    }
    globals.push_back(std::move(node));
    if (out) *out = globals.back().get();
    return 0;
}

int cls_global_drop(const char *name) {
    if (!name) return 0;
    auto it = find_in(globals, name);
    if (it != globals.end()) globals.erase(it);
    return 0;
}

ClsNode *cls_member(ClsNode *inst, const char *name) {
    if (!inst || !name || inst->kind != CLS_INSTANCE) return nullptr;
    auto it = find_in(inst->members, name);
    return it == inst->members.end() ? nullptr : it->get();
}

int cls_add_member_of_class(ClsNode *inst, const char *name, const char *classname, ClsNode **out) {
    std::unique_ptr<ClsNode> node;
    if (int rc = make_instance(name, classname, &node)) return rc;
    return add_member(inst, std::move(node), out);
}

int cls_add_double_member(ClsNode *inst, const char *name, double v, ClsNode **out) {
    if (int rc = check_name(name)) return rc;
    auto node = std::make_unique<ClsNode>();
    node->name = name;
    node->kind = CLS_DOUBLE;
    node->value = v;
    return add_member(inst, std::move(node), out);
}

int cls_double_value(const ClsNode *node, double *out) {
    if (!node) return error(4010);
    if (node->kind != CLS_DOUBLE) return error(4005);
    *out = node->value;
    return 0;
}

int cls_set_double(ClsNode *node, double v) {
    if (!node) return error(4010);
    if (node->kind != CLS_DOUBLE) return error(4005);
    node->value = v;
    return 0;
}

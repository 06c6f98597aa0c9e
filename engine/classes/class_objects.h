// Class-system objects: global instances bound to names, each holding named
// members that are either further instances or double values. For now the
// only class is "null" (an instance with no declared members); class files,
// methods and arrays build on these nodes.
//
// Promises: names are at most CLS_NAME_MAX characters (4011 beyond); members
// keep the order they were added in; a member name is unique within its
// instance. Failures are reported through error() once, here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int CLS_NAME_MAX = 128;
constexpr const char *CLS_NULL_CLASS = "null";

enum ClsKind : uint8_t { CLS_INSTANCE, CLS_DOUBLE };

struct ClsNode {
    std::string name;
    std::string class_name;  // empty for a double
    ClsKind kind = CLS_INSTANCE;
    double value = 0.0;
    std::vector<std::unique_ptr<ClsNode>> members;
};

// Prepares an empty set of global instances; 0.
int cls_init();
// Frees every global instance and all that they hold.
void cls_free_all();

// The global instance of that name, or null.
ClsNode *cls_find(const char *name);
ClsNode *cls_global_find(const char *name);
// The global instances in the order they were made.
const std::vector<std::unique_ptr<ClsNode>> &cls_globals();

// Makes an instance of classname bound to the global name (an existing one
// is replaced when replace is set, else 4031); *out (when given) gets it.
int cls_new_instance(ClsNode **out, const char *name, const char *classname, bool replace);
// Drops the global instance of that name; 0 also when there is none.
int cls_global_drop(const char *name);

// The member of that name of an instance, or null.
ClsNode *cls_member(ClsNode *inst, const char *name);
// Adds a member instance of classname (4031 when the name is taken).
int cls_add_member_of_class(ClsNode *inst, const char *name, const char *classname, ClsNode **out);
// Adds a double member holding v (4031 when the name is taken).
int cls_add_double_member(ClsNode *inst, const char *name, double v, ClsNode **out);
// Reads or sets a double member: 4005 when the node is not a double, 4010
// when there is no node.
int cls_double_value(const ClsNode *node, double *out);
int cls_set_double(ClsNode *node, double v);

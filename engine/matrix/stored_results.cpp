#include "engine/matrix/stored_results.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/system/numeric_limits.h"

int matrix_lookup_kind = MATRIX_KIND_DEFAULT;

namespace {

struct RResult {
    std::string name;
    int kind;          // RESULT_SCALAR or RESULT_MACRO
    std::string text;
    double value;
};

std::vector<RResult> r_results;
int last_hit = RESULT_NONE;
std::string last_text;
double last_value = 0;

RResult *r_find(const char *name) {
    for (RResult &r : r_results)
        if (r.name == name) return &r;
    return nullptr;
}

RResult *r_slot(const char *name) {
    if (RResult *r = r_find(name)) return r;
    r_results.push_back(RResult{name, RESULT_NONE, std::string(), 0});
    return &r_results.back();
}

}  // namespace

void rresult_clear() { r_results.clear(); }
void rresult_reset() { r_results.clear(); }

int rresult_set_macro(const char *name, const char *text, int len) {
    if (name == nullptr) return 0;
    RResult *r = r_slot(name);
    r->kind = RESULT_MACRO;
    r->text.assign(text != nullptr ? text : "", text != nullptr && len > 0 ? static_cast<size_t>(len) : 0);
    return 0;
}

int rresult_set_scalar(const char *name, double value, int) {
    if (name == nullptr) return 0;
    RResult *r = r_slot(name);
    r->kind = RESULT_SCALAR;
    r->value = value;
    return 0;
}

void rresult_drop(const char *name) {
    for (size_t i = 0; name != nullptr && i < r_results.size(); ++i) {
        if (r_results[i].name == name) {
            r_results.erase(r_results.begin() + static_cast<long>(i));
            return;
        }
    }
}

void rresult_names(int kind, char *out, int size)
{
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    // Only scalars and macros exist as r() results so far.
    const int want = kind == 1 ? RESULT_SCALAR : kind == 2 ? RESULT_MACRO : RESULT_NONE;
    if (want == RESULT_NONE) return;
    std::string list;
    for (const RResult &r : r_results) {
        if (r.kind != want) continue;
        const size_t add = r.name.size() + (list.empty() ? 0 : 1);
        if (list.size() + add >= static_cast<size_t>(size)) break;
        if (!list.empty()) list += ' ';
        list += r.name;
    }
    std::snprintf(out, static_cast<size_t>(size), "%s", list.c_str());
}

struct RResultSet {
    std::vector<RResult> results;
};

RResultSet *rresult_take()
{
    auto *set = new RResultSet;
    set->results.swap(r_results);
    return set;
}

void rresult_give_back(RResultSet *set)
{
    if (set == nullptr) return;
    r_results.swap(set->results);
    delete set;
}

void rresult_copy_back(const RResultSet *set)
{
    if (set != nullptr) r_results = set->results;
}

void rresult_set_free(RResultSet *set) { delete set; }

int rresult_find(const char *name) {
    const RResult *r = name != nullptr ? r_find(name) : nullptr;
    if (r == nullptr) return last_hit = RESULT_NONE;
    last_text = r->text;
    last_value = r->value;
    if (r->kind == RESULT_SCALAR) {
        char buf[40];
        if (MissingValue::is_missing(r->value))
            std::snprintf(buf, sizeof buf, ".");
        else
            std::snprintf(buf, sizeof buf, "%.16g", r->value);
        last_text = buf;
    }
    return last_hit = r->kind;
}

int eresult_find(const char *) { return last_hit = RESULT_NONE; }
int sresult_find(const char *) { return last_hit = RESULT_NONE; }
int return_results_find(const char *) { return last_hit = RESULT_NONE; }
void result_lookup_clear() { last_hit = RESULT_NONE; }

char *result_last_text(char *buffer, int size)
{
    if (buffer == nullptr || size <= 0) return buffer;
    buffer[0] = '\0';
    if (last_hit == RESULT_NONE) return buffer;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", last_text.c_str());
    return buffer;
}

double result_last_value() { return last_hit == RESULT_SCALAR ? last_value : system_missing; }

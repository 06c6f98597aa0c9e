#include "engine/matrix/est_names.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/macro_store.h"
#include "engine/matrix/stored_results.h"

namespace {

constexpr int TEXT_READ = 254;     // characters of an e() macro read back
constexpr int GLOBAL_READ = 256;   // buffer of a global read back

char *macro_or_global(const char *name, const char *global, char *dst) {
    dst[0] = '\0';
    if (eresult_find(name) == RESULT_MACRO) {
        std::snprintf(dst, TEXT_READ + 1, "%s", result_last_macro());
        return dst;
    }
    macro_get_n(global, dst, GLOBAL_READ);
    return dst;
}

}  // namespace

int eresult_set_N_clust(int n) {
    eresult_set_scalar("N_clust", n, STAMP_VISIBLE);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", n);
    return macro_put("S_E_cn", buf);
}

void eresult_set_clustvar(const char *text) {
    macro_put("S_E_cvn", text);
    if (text && text[0]) eresult_set_macro("clustvar", text, STAMP_VISIBLE);
}

void eresult_set_vcetype(const char *text) {
    macro_put("S_E_vce", text);
    if (text && text[0]) eresult_set_macro("vcetype", text, STAMP_VISIBLE);
}

void eresult_replace_vcetype(const char *text) {
    macro_set("S_E_vce", text ? text : "");
    eresult_drop("vcetype");
    eresult_drop_estimates_name();
    if (text && text[0]) eresult_set_macro("vcetype", text, STAMP_VISIBLE);
}

void eresult_drop_N_clust() {
    eresult_drop("N_clust");
    macro_drop("S_E_cn");
}

void eresult_drop_clustvar() {
    macro_drop("S_E_cvn");
    eresult_drop("clustvar");
}

char *eresult_N_clust_text(char *dst) {
    dst[0] = '\0';
    const int hit = eresult_find("N_clust");
    if (hit == RESULT_SCALAR) return result_number_text(dst, result_last_value());
    if (hit == RESULT_MACRO) {
        std::snprintf(dst, TEXT_READ + 1, "%s", result_last_macro());
        return dst;
    }
    macro_get_n("S_E_cn", dst, GLOBAL_READ);
    return dst;
}

char *eresult_clustvar_text(char *dst) { return macro_or_global("clustvar", "S_E_cvn", dst); }
char *eresult_vcetype_text(char *dst) { return macro_or_global("vcetype", "S_E_vce", dst); }

char *eresult_prefix_text(char *dst) {
    dst[0] = '\0';
    if (eresult_find("prefix") == RESULT_MACRO) std::snprintf(dst, TEXT_READ + 1, "%s", result_last_macro());
    return dst;
}

#include "engine/stats/est_identity.h"

#include "engine/interp/macro_store.h"
#include "engine/matrix/stored_results.h"

namespace {

// Empty texts keep whatever older programs last saw.
void put_global(const char *key, const char *text) {
    if (text != nullptr && text[0] != '\0') macro_put(key, text);
}

// The put form, so a second call never leaves two e(cmd) behind.
int post_macro(const char *name, const char *text) {
    if (text == nullptr || text[0] == '\0') return 0;
    return eresult_put_macro(name, text, STAMP_VISIBLE);
}

}  // namespace

int est_set_cmd_depvar_text(const char *cmd, const char *depvar) {
    put_global("S_E_cmd", cmd);
    put_global("S_E_depv", depvar);
    post_macro("cmd", cmd);
    return post_macro("depvar", depvar);
}

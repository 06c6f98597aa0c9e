#include "engine/matrix/latent_names.h"

#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

struct LatentStore {
    std::vector<std::string> names;
    int capacity = 0;
    bool capital_mode = true;
    bool allocated = false;
};
LatentStore lv_store;

int ensure() {
    if (lv_store.allocated && lv_store.capacity == maxvar) return 0;
    if (maxvar < 0) {
        err_line("internal error;");
        return err_line("invalid size for allocating latent variable names", 950);
    }
    lv_store = LatentStore{};
    lv_store.capacity = maxvar;
    lv_store.allocated = true;
    return 0;
}

}  // namespace

int lv_store_reset(bool capital_mode) {
    if (int rc = ensure()) return rc;
    lv_store.names.clear();
    lv_store.capital_mode = capital_mode;
    return 0;
}

int lv_store_add(const std::string &name) {
    if (int rc = ensure()) return rc;
    if (int rc = name_check(name.c_str(), true)) return rc;
    for (const std::string &n : lv_store.names)
        if (n == name) return 0;
    if (static_cast<int>(lv_store.names.size()) >= lv_store.capacity) return error(103);
    lv_store.names.push_back(name);
    return 0;
}

void lv_store_remove(const std::string &name) {
    for (size_t i = 0; i < lv_store.names.size(); ++i)
        if (lv_store.names[i] == name) {
            lv_store.names.erase(lv_store.names.begin() + static_cast<long>(i));
            return;
        }
}

int lv_store_find(const std::string &name, bool allow_abbrev) {
    if (name.empty()) return 0;
    int candidate = 0;
    bool ambiguous = false;
    for (size_t i = 0; i < lv_store.names.size(); ++i) {
        const std::string &n = lv_store.names[i];
        if (n == name) return static_cast<int>(i) + 1;
        if (allow_abbrev && n.compare(0, name.size(), name) == 0) {
            if (candidate) ambiguous = true;
            else candidate = static_cast<int>(i) + 1;
        }
    }
    return ambiguous ? -1 : candidate;
}

std::string lv_store_name(int position) {
    if (position < 1 || position > lv_store_count()) return "";
    return lv_store.names[static_cast<size_t>(position - 1)];
}

int lv_store_count() { return static_cast<int>(lv_store.names.size()); }
int lv_store_capacity() { return lv_store.capacity; }
bool lv_store_capital_mode() { return lv_store.capital_mode; }

int lvset_cmd(int) {
    std::vector<std::string> words;
    for (;;) {
        const std::string w = tok_get(&cmd_tok, " ");
        if (w.empty()) break;
        words.push_back(w);
    }
    if (int rc = lv_store_reset(words.empty())) return rc;
    for (const std::string &w : words)
        if (int rc = lv_store_add(w)) return rc;
    return 0;
}

int lvlist_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    std::string text;
    for (const std::string &n : lv_store.names) text += " " + n;
    if (static_cast<int>(text.size()) >= line_max) return error(1000);
    rresult_clear();
    rresult_set_macro("varlist", text.c_str(), static_cast<int>(text.size()));
    rresult_set_scalar("k", lv_store_count(), 0);
    rresult_set_scalar("max", lv_store.capacity, 0);
    if (noisily) {
        out_tagl("{res}{p 2 2 2}\n");
        out_text(text.c_str());
        out_tagl("{p_end}\n");
    }
    return 0;
}

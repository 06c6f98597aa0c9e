#include "engine/data/merge_match.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/dsa_store.h"
#include "engine/data/merge_engine.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

constexpr int MERGE_OPT_TEXT = 256;

int replace_without_update()
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("option {bf:replace} may not be specified without {bf:update}\n"
             "{p 4 4 2}\nYou must specify options {bf:update} and {bf:replace}.\n{p_end}\n\n"
             "{p 4 4 2}\n{bf:merge}'s {bf:update} option specifies that\n"
             "missing and \"\" values in the master be updated\n"
             "with corresponding values from the using data when such\n"
             "corresponding values exist.\n"
             "They exist for variables that appear in both the master\n"
             "and using data where the observations match.\n{p_end}\n\n"
             "{p 4 4 2}\nOption {bf:replace} removes the caveat that original\n"
             "values are changed only when they contain missing\nor \"\".\n"
             "The only values not replaced are when the using data\n"
             "themselves contain missing or \"\".\n{p_end}\n");
    return 198;
}

int parse_options(MergeContext &c)
{
    ParseRecord *rec = &cmd_parse;
    std::vector<char> keep(static_cast<size_t>(line_max > 0 ? line_max : 1), '\0');
    opt_text(&cmd_tok, rec, "keep", 4, keep.data(), static_cast<int>(keep.size()));
    c.keep_list = keep.data();
    c.label = opt_switch(&cmd_tok, rec, "label", 1, 1) == 1;
    c.update = opt_switch(&cmd_tok, rec, "update", 6, 0) == 1;
    c.replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    c.keep_using = opt_switch(&cmd_tok, rec, "keep", 1, 1) == 1;
    c.notes = opt_switch(&cmd_tok, rec, "notes", 4, 1) == 1;
    c.msginit = opt_switch(&cmd_tok, rec, "msginit", 7, 0) == 1;
    c.uniqmaster = opt_switch(&cmd_tok, rec, "uniqmaster", 5, 0) == 1;
    c.uniqusing = opt_switch(&cmd_tok, rec, "uniqusing", 6, 0) == 1;
    if (opt_switch(&cmd_tok, rec, "unique", 4, 0) == 1) c.uniqmaster = c.uniqusing = true;
    c.warn = opt_switch(&cmd_tok, rec, "warn", 4, 1) == 1;
    c.force = opt_switch(&cmd_tok, rec, "force", 5, 0) == 1;
    opt_words(&cmd_tok, rec, "_merge", 2, c.merge_name, sizeof c.merge_name, 1);
    char tab[MERGE_OPT_TEXT];
    opt_words(&cmd_tok, rec, "tabulate", 8, tab, sizeof tab, 1);
    int rc = opt_check_leftover(&cmd_tok, rec);
    if (rc) return rc;
    if (c.replace && !c.update) return replace_without_update();
    if (tab[0]) {
        if ((rc = name_check(tab, true))) return rc;
        c.counts_key = std::string("_") + tab;
    }
    return 0;
}

// The checks made before the using file is opened.
int check_master(MergeContext &c)
{
    if (cur_K == 0) return error(3);
    if (!c.merge_name[0]) std::snprintf(c.merge_name, sizeof c.merge_name, "_merge");
    int v = var_lookup(c.merge_name, VL_NEW, 1);
    if (v < 0) return -v;
    DsaStore *m = dsa_current;
    if (c.master_keys.empty()) return 0;
    for (size_t k = 0; k < c.master_keys.size(); ++k)
        if (!m->srt || m->srt[k] != c.master_keys[k]) {
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("master data not sorted");
            out_newline();
            return 5;
        }
    c.master = m;
    merge_cache_master_keys(c);
    if ((c.uniqmaster || (c.warn && c.msginit)) && cur_N > 1) {
        for (int i = 1; i < cur_N; ++i) {
            if (merge_cmp_master_master(c, i, i + 1) != 0) continue;
            if (c.uniqmaster) {
                merge_not_unique(c, "master data", true);
                return 459;
            }
            merge_not_unique(c, "the master data", false);
            break;
        }
    }
    return 0;
}

int poll_step(int &poll)
{
    if (!break_poll(&poll)) return 0;
    return out_break ? 1 : 0;
}

// Compares using observations u and u + 1 while check is on; 459 when
// duplicates are refused.
int duplicate_check(MergeContext &c, bool &check, int u)
{
    if (!check || u >= c.UN) return 0;
    if (merge_cmp_using_using(c, u, u + 1) != 0) return 0;
    if (c.uniqusing) {
        merge_not_unique(c, "using data", true);
        return 459;
    }
    if (c.warn) merge_not_unique(c, c.path.c_str(), false);
    check = false;
    return 0;
}

int add_row(MergeContext &c, int src, int u, bool update, int code)
{
    int out = merge_add_obs(c);
    if (out < 0) return -out;
    return merge_fill_new(c, out, src, u, update, code);
}

int merge_rows(MergeContext &c)
{
    const int N0 = c.N0, UN = c.UN;
    int m = 1, u = 1, poll = 0, rc;
    bool check = c.uniqusing || c.warn;
    while (m <= N0 && u <= UN) {
        if (poll_step(poll)) return 1;
        const bool next_u = u < UN, next_m = m < N0;
        if ((rc = duplicate_check(c, check, u))) return rc;
        int cmp = merge_cmp_using_master(c, u, m);
        if (cmp < 0) {
            if (c.keep_using) {
                if ((rc = add_row(c, 0, u, false, MERGE_USING_ONLY))) return rc;
            } else {
                c.counts[MERGE_USING_ONLY]++;
            }
            ++u;
            continue;
        }
        if (cmp > 0) {
            if ((rc = merge_fill_existing(c, m, 0, false, MERGE_MASTER_ONLY))) return rc;
            ++m;
            continue;
        }
        if (c.update && !c.uniqusing) merge_save_master_row(c, m);
        if ((rc = merge_fill_existing(c, m, u, true, MERGE_MATCHED))) return rc;
        const bool more_u = next_u && !check && merge_cmp_using_master(c, u + 1, m) == 0;
        const bool more_m = next_m && !c.uniqmaster && merge_cmp_master_master(c, m + 1, m) == 0;
        if (more_u && more_m) {
            ++m;
            ++u;
            continue;
        }
        if (!more_u) {
            while (m + 1 <= N0 && merge_cmp_master_master(c, m + 1, m) == 0) {
                if (poll_step(poll)) return 1;
                ++m;
                if ((rc = merge_fill_existing(c, m, u, true, MERGE_MATCHED))) return rc;
            }
            ++m;
            ++u;
            continue;
        }
        // One master observation, several using ones: copies of it follow.
        for (;;) {
            if (poll_step(poll)) return 1;
            ++u;
            if ((rc = add_row(c, c.update ? -1 : m, u, true, MERGE_MATCHED))) return rc;
            if (u >= UN || merge_cmp_using_master(c, u + 1, m) != 0) break;
        }
        ++m;
        ++u;
    }
    for (; m <= N0; ++m) {
        if (poll_step(poll)) return 1;
        if ((rc = merge_fill_existing(c, m, 0, false, MERGE_MASTER_ONLY))) return rc;
    }
    for (; u <= UN; ++u) {
        if (poll_step(poll)) return 1;
        if ((rc = duplicate_check(c, check, u))) return rc;
        if (c.keep_using) {
            if ((rc = add_row(c, 0, u, false, MERGE_USING_ONLY))) return rc;
        } else {
            c.counts[MERGE_USING_ONLY]++;
        }
    }
    return 0;
}

}  // namespace

int merge_cmd(int)
{
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    MergeContext c;
    c.merge_mode = true;
    if (rec->has_varlist)
        for (int k = 0; k < rec->nvars; ++k) c.master_keys.push_back(rec->vl_vr[k]);
    if ((rc = parse_options(c))) return rc;
    if ((rc = check_master(c))) return rc;
    parse_using_path_complete(rec, "dta");
    c.path = rec->using_name;
    rc = merge_engine(c);
    if (!rc) rc = merge_rows(c);
    if (!rc) rc = merge_complete(c);
    rc = merge_cleanup(c, rc);
    if (!rc) merge_commit_dataset(c);
    return rc;
}

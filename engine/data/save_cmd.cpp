#include "engine/data/save_cmd.h"

#include <cstdio>
#include <cstring>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_descriptors.h"
#include "engine/data/dta_strls.h"
#include "engine/data/dta_value_labels.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/paths.h"

namespace {

constexpr int SAVE_FN_MAX = 5285;

// Writes every section in file order; stops at the first failure.
int write_all(SaveOptions *o)
{
    DataFile *f = o->file;
    DtaHeader *h = &o->header;
    DsaStore *s = dsa_current;
    int rc;
    if ((rc = dta_write_header(f, h, 1))) return rc;
    if ((rc = dta_vartypes_write(f, h, o->K, s->typ))) return rc;
    if ((rc = dta_varnames_write(f, h, s->nam.data, o->K))) return rc;
    if ((rc = dta_sortlist_write(f, h, s->srt, o->K))) return rc;
    if ((rc = dta_formats_write(f, h, s->fmt.data, o->K))) return rc;
    if ((rc = dta_vlnames_write(f, h, s->lbl.data, o->K))) return rc;
    if ((rc = dta_varlabels_write(f, h, o->K, 0))) return rc;
    if ((rc = dta_chars_write(f, h, 0))) return rc;
    if ((rc = dta_write_rows_and_strls(f, h, s, o->K, o->N))) return rc;
    if ((rc = dta_vlabels_write(f, h, o->orphans, !o->label))) return rc;
    return dta_write_end(f, h);
}

// Without the all option the hidden estimation-sample marker "(e)" is left
// out: it is moved to the last place and not counted.
int visible_vars()
{
    DsaStore *s = dsa_current;
    int k = cur_K;
    for (int v = 1; v < k; ++v)
        if (std::strcmp(dsa_var_name(s, v), "(e)") == 0) {
            dsa_move_var(s, v, k, nullptr, false);
            break;
        }
    if (k > 0 && std::strcmp(dsa_var_name(s, k), "(e)") == 0) --k;
    return k;
}

}  // namespace

int save_dataset_path(const char *path, SaveOptions *o)
{
    o->K = o->all ? cur_K : visible_vars();
    o->N = cur_N;
    int release = o->release ? o->release : DTA_RELEASE_DEFAULT;
    int rc = dta_check_writable_release(release);
    if (rc) return rc;
    o->file = dfile_open(path, DFILE_WRITE | (o->replace ? DFILE_REPLACE : 0), DFILE_BUF_DTA, 1, &rc);
    if (!o->file) return rc;
    o->file->delete_on_error = 1;
    dta_header_init(&o->header);
    o->header.K = o->K;
    o->header.N = o->N;
    o->header.release = static_cast<uint8_t>(release);
    rc = write_all(o);
    if (rc) {
        dfile_set_noisy(o->file, 0);
        dfile_abandon(o->file);
        o->file = nullptr;
        return rc;
    }
    rc = dfile_close(o->file);
    o->file = nullptr;
    if (rc) return rc;
    out_class = OUT_TEXT;
    out_apply_class();
    out_text("file ");
    out_text(path);
    out_text(" saved");
    out_newline();
    ds_changed = 0;
    macro_set("S_FN", path);
    dataset_set_filename(path);
    macro_set("S_FNDATE", o->header.timestamp);
    return 0;
}

int save_dataset(SaveOptions *o)
{
    parse_using_path_complete(&cmd_parse, "dta");
    return save_dataset_path(cmd_parse.using_name, o);
}

int save_dataset_args(int replace, int label, int orphans, int release, int all)
{
    SaveOptions o{};
    o.replace = replace ? 1 : 0;
    o.label = label ? 1 : 0;
    o.orphans = orphans ? 1 : 0;
    o.release = static_cast<uint8_t>(release ? release : DTA_RELEASE_DEFAULT);
    o.all = all ? 1 : 0;
    return save_dataset(&o);
}

int save_cmd(int mode)
{
    (void)mode;
    ParseRecord *rec = &cmd_parse;
    char *peek = tok_peek_nonblank(&cmd_tok);
    bool use_fn = false;
    const char *fn = macro_value("S_FN");
    if (peek && *peek == ',' && fn && *fn && std::strlen(fn) <= SAVE_FN_MAX) use_fn = true;
    if (!use_fn) tok_push_back(&cmd_tok, "using");
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = use_fn ? CLAUSE_NOT_ALLOWED : CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc) return rc;
    SaveOptions o{};
    o.replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    o.label = opt_switch(&cmd_tok, rec, "label", 1, 1) == 1;
    o.orphans = o.label ? opt_switch(&cmd_tok, rec, "orphans", 1, 0) == 1 : 0;
    int release = opt_int(&cmd_tok, rec, "dtaformat", 9, DTA_RELEASE_DEFAULT);
    o.all = opt_switch(&cmd_tok, rec, "all", 3, 0) == 1;
    bool emptyok = opt_switch(&cmd_tok, rec, "emptyok", 5, 0) == 1;
    if ((rc = opt_check_leftover(&cmd_tok, rec))) return rc;
    if ((rc = dta_check_writable_release(release))) return rc;
    o.release = static_cast<uint8_t>(release);
    if (cur_K == 0 && !emptyok) {
        out_error("no variables defined\n");
        return 111;
    }
    if (cur_N == 0) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text("(note: dataset contains 0 observations)");
        out_newline();
    }
    if (use_fn) {
        char path[PATH_BUF_SIZE];
        std::snprintf(path, sizeof path, "%s", fn);
        return save_dataset_path(path, &o);
    }
    return save_dataset(&o);
}

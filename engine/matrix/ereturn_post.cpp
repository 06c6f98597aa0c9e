// ereturn post and ereturn repost (also reached as matrix post and matrix
// repost): the coefficient vector b, its variance V and constraints Cns
// become the estimation objects "_b", "VCE" and "Cns" of the estimation
// namespace, b's column names the coefficient names "colnames"; the sample
// marker, N, the residual degrees of freedom, the dependent variable and
// the properties go to e(). Everything that can fail is checked before the
// current results are cleared.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/est_design.h"
#include "engine/matrix/matrix_cmd.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int DEPNAME_SIZE = 150;
constexpr double OBS_MIN = -2147483647.0;
constexpr double OBS_MAX = 2147483620.0;
constexpr double CORR_SLACK = 1e-10;
constexpr int HEADER_BYTES = 4 + 4 + 3 + DEPNAME_SIZE;
constexpr char SAMPLE_MARKER[] = "(e)";


int zero_with_warning(MatrixView *v) {
    if (v->kind == MAT_SYMMETRIC) return 0;
    out_class = OUT_ERROR;
    out_text("Warning:  variance matrix is nonsymmetric or highly singular\n");
    for (int i = 0; i < v->rows; ++i)
        for (int j = 0; j < v->cols; ++j) matrix_set_elem(v, i, j, 0.0);
    return 0;
}

int check_correlations(MatrixView *v) {
    const double h = 1 + CORR_SLACK;
    for (int i = 0; i < v->rows; ++i) {
        const double di = matrix_elem(v, i, i);
        if (di == 0) continue;
        for (int j = i + 1; j < v->rows; ++j) {
            const double dj = matrix_elem(v, j, j);
            if (dj == 0) continue;
            const double prod = di * dj;
            const double root = prod < 0 ? system_missing : std::sqrt(prod);
            const double r = di == dj ? matrix_elem(v, i, j) / di : matrix_elem(v, i, j) / root;
            if (std::isnan(r) || num_is_missing_or_nan(r) || (r >= -1 && r <= 1)) continue;
            if (r > 1 && r < h) {
                matrix_set_elem(v, i, j, root);
                matrix_set_elem(v, j, i, root);
            } else if (r < -1 && r > -h) {
                matrix_set_elem(v, i, j, -root);
                matrix_set_elem(v, j, i, -root);
            } else {
                return 506;
            }
        }
    }
    return out_break;
}

// Conditions V in place: a nonsymmetric V is zeroed with a warning, a
// correlation beyond 1 is an error with fatal and a warning and a zero V
// otherwise.
int vce_condition(MatrixView *v, const char *prefix, bool fatal) {
    if (!matrix_view_is_symmetric(v)) {
        if (v->rows != v->cols) return error(503);
        zero_with_warning(v);
    }
    if (int rc = matrix_check_nomissing(v, true, prefix)) return rc;
    if (v->kind != MAT_SYMMETRIC)
        for (int i = 0; i < v->rows; ++i)
            for (int j = 0; j < i; ++j) {
                const double a = matrix_elem(v, i, j), b = matrix_elem(v, j, i);
                if (a != b) {
                    matrix_set_elem(v, i, j, (a + b) / 2);
                    matrix_set_elem(v, j, i, (a + b) / 2);
                }
            }
    int rc = check_correlations(v);
    if (rc == 506 && !fatal) return zero_with_warning(v);
    return rc ? error(rc) : 0;
}

int esample_check(const std::string &name) {
    const int var = var_lookup(name.c_str(), VL_EXISTING, 0);
    if (var < 0) return -var;
    for (int i = 1; i <= cur_N; ++i) {
        const double x = dsa_get_num(dsa_current, var, i);
        if (x != 0 && x != 1) return error(471);
    }
    return 0;
}

// The marker "(e)" takes the values of the variable, which then goes.
int esample_mark(const std::string &name) {
    const int var = var_lookup(name.c_str(), VL_EXISTING_QUIET, 0);
    if (var <= 0) return error(471);
    int marker = var_find(SAMPLE_MARKER);
    if (marker == 0) {
        const uint8_t saved = internal_op;
        internal_op = 1;
        int rc = var_add(SAMPLE_MARKER, ST_BYTE);
        internal_op = saved;
        if (rc) return rc;
        marker = cur_K;
    }
    for (int i = 1; i <= cur_N; ++i)
        dsa_set_num(dsa_current, marker, i, dsa_get_num(dsa_current, var, i) != 0 ? 1 : 0);
    const int pos = sortorder_pos(var);
    if (pos >= 0) sortorder_cut(pos);
    return dsa_drop_var(dsa_current, var, true);
}

struct PostMatrix {
    std::string name;
    MatrixView v;
};

int read_matrix_name(PostMatrix *m) {
    std::string t = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(t.c_str(), true)) return rc;
    matrix_namespace = MATNS_PLAIN;
    if (!matrix_find(t.c_str(), &m->v)) return err_matrix_not_found(t.c_str());
    m->name = t;
    return 0;
}

bool names_have_ops(const Stripe &s, const std::string &dep) {
    for (const StripeElem &e : s)
        if (e.name.find_first_of(".#") != std::string::npos) return true;
    return dep.find('.') != std::string::npos;
}

void write_header(int n, int k, bool eq, bool has_b, bool has_v, const std::string &dep) {
    unsigned char h[HEADER_BYTES] = {};
    int32_t n32 = n, k32 = k;
    std::memcpy(h, &n32, 4);
    std::memcpy(h + 4, &k32, 4);
    h[8] = eq, h[9] = has_b, h[10] = has_v;
    std::snprintf(reinterpret_cast<char *>(h + 11), DEPNAME_SIZE, "%s", dep.c_str());
    if (void *p = pool_find("gamma", MATNS_ESTIMATION)) pool_free(p);
    pool_create_from_ex("gamma", MATNS_ESTIMATION, has_b ? k : -1, 5, -1, h, HEADER_BYTES);
}

// Moves a plain matrix into the estimation namespace under internal.
void take_matrix(const std::string &name, const char *internal, bool keep_colnames) {
    if (void *old = pool_find(internal, MATNS_ESTIMATION)) pool_free(old);
    if (void *p = pool_find(name.c_str(), MATNS_PLAIN)) {
        pool_rename(p, internal);
        pool_set_type(p, MATNS_ESTIMATION);
    }
    if (keep_colnames) stripe_move("colnames", STRIPE_COEF_KIND, name.c_str(), 11);
    else stripe_drop(name.c_str(), 11);
    stripe_drop(name.c_str(), 10);
}

void post_weight(const ParseRecord *rec) {
    if (!rec->has_weight) return;
    const char *w = rec->weight_kind == WEIGHT_AW ? "aweight"
                    : rec->weight_kind == WEIGHT_FW ? "fweight"
                    : rec->weight_kind == WEIGHT_PW ? "pweight"
                    : rec->weight_kind == WEIGHT_IW ? "iweight" : nullptr;
    if (w == nullptr) return;
    eresult_put_macro("wtype", w, STAMP_VISIBLE);
    const ExprProgram *prog = rec->wepgm;
    if (prog == nullptr || prog->text_begin == nullptr || prog->text_end == nullptr) return;
    std::vector<char> text(static_cast<size_t>(line_max));
    token_span_text(text.data(), line_max, prog->text_begin, prog->text_end, "=", true);
    eresult_put_macro("wexp", text.data(), STAMP_VISIBLE);
}

struct FvInfoOptions {
    bool findomitted = false;
    bool buildfvinfo = false;
    int equation = -1;
    bool hmat = true;
    bool addcons = false;
};

void read_fvinfo_options(ParseRecord *rec, FvInfoOptions *o) {
    o->findomitted = opt_switch(&cmd_tok, rec, "findomitted", 11, 0) == 1;
    o->buildfvinfo = opt_switch(&cmd_tok, rec, "buildfvinfo", 7, 0) == 1;
    o->equation = opt_int(&cmd_tok, rec, "fvinfoequation", 8, -1);
    o->hmat = opt_switch(&cmd_tok, rec, "Hmat", 4, 1) == 1;
    o->addcons = opt_switch(&cmd_tok, rec, "ADDCONS", 6, 0) == 1;
}

// Coefficients that are 0 with a variance of 0 were dropped by the
// estimator: their names get the omitted mark.
void mark_omitted_coefficients() {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView b, v;
    const bool have = matrix_find("_b", &b) != nullptr && matrix_find("VCE", &v) != nullptr;
    matrix_namespace = saved;
    Stripe coef;
    if (!have || stripe_get("colnames", STRIPE_COEF_KIND, &coef) != 0) return;
    bool changed = false;
    for (int j = 0; j < static_cast<int>(coef.size()) && j < b.cols && j < v.rows; ++j)
        if (matrix_elem(&b, 0, j) == 0 && matrix_elem(&v, j, j) == 0)
            changed = !stripe_elem_mark_omitted(&coef[static_cast<size_t>(j)]) || changed;
    if (changed) stripe_put("colnames", STRIPE_COEF_KIND, coef);
}

// The steps after posting: omitted coefficients and the design of factor
// variables (with b and V), the design matrix, the kept value labels (with
// b). 0 or a code.
int post_fvinfo(const FvInfoOptions &o, bool design, bool have_b) {
    Stripe coef;
    stripe_get("colnames", STRIPE_COEF_KIND, &coef);
    if (design) {
        if (o.findomitted) mark_omitted_coefficients();
        if (int rc = matstripe_post_fv_design(coef)) return error(rc);
    }
    if (o.buildfvinfo && buildfvinfo && var_find(SAMPLE_MARKER) > 0 && o.hmat)
        if (int rc = est_store_design_matrix(o.equation, o.addcons)) return rc;
    if (have_b)
        if (int rc = matstripe_keep_fv_labels(coef)) return error(rc);
    return 0;
}

int check_properties(const std::string &text) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j > i)
            if (int rc = name_check(text.substr(i, j - i).c_str(), true)) return rc;
        i = j;
    }
    return 0;
}

std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void parse_setup(ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
}

bool ends_names(const char *t) {
    return t[0] == '\0' || std::strcmp(t, ",") == 0 || std::strcmp(t, "if") == 0 ||
           std::strcmp(t, "in") == 0 || t[0] == '[';
}

}  // namespace

int ereturn_post_cmd() {
    matrix_namespace = MATNS_PLAIN;
    PostMatrix mats[3];
    int nmats = 0;
    while (nmats < 3) {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        const char *t = tok_get(&cmd_tok, tok_delims);
        const bool end = ends_names(t);
        tok_restore_pos(&cmd_tok, &pos);
        if (end) break;
        if (int rc = read_matrix_name(&mats[nmats])) return rc;
        ++nmats;
    }
    PostMatrix *b = nmats > 0 ? &mats[0] : nullptr;
    PostMatrix *V = nmats > 1 ? &mats[1] : nullptr;
    PostMatrix *C = nmats > 2 ? &mats[2] : nullptr;
    for (int i = 0; i < nmats; ++i)
        for (int j = 0; j < i; ++j)
            if (mats[i].name == mats[j].name) return error(198);
    if (b) matrix_view_unpack_1x1(&b->v);

    ParseRecord *rec = &cmd_parse;
    parse_setup(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_switch(&cmd_tok, rec, "keepbayesmhtmpfn", 16, 0);
    const bool clear = opt_switch(&cmd_tok, rec, "clear", 5, 1);
    const bool fatal = opt_switch(&cmd_tok, rec, "fatal", 5, 0);
    char buf[DEPNAME_SIZE + 1] = {};
    opt_words(&cmd_tok, rec, "depname", 3, buf, sizeof buf, 1);
    const std::string dep = buf;
    double num = 0;
    int obs = clear ? -1 : eresult_get_int("N");
    if (opt_numbers(&cmd_tok, rec, "obs", 1, &num, 1, true) == 1) {
        // A count the stored integer cannot hold is refused rather than
        // quietly left out.
        if (num_is_missing_or_nan(num) || num < OBS_MIN || num > OBS_MAX) {
            out_class = OUT_ERROR;
            out_text("obs() out of range\n");
            return 198;
        }
        obs = static_cast<int>(num);
    }
    double dof = clear ? system_missing : eresult_get_double_or("df_r", system_missing);
    if (opt_numbers(&cmd_tok, rec, "dof", 1, &num, 1, true) == 1) dof = num < 0 ? system_missing : num;
    char esample[130] = {};
    opt_words(&cmd_tok, rec, "esample", 1, esample, sizeof esample, 1);
    char eqvalues[130] = {};
    opt_words(&cmd_tok, rec, "eqvalues", 3, eqvalues, sizeof eqvalues, 1);
    std::vector<char> props(static_cast<size_t>(line_max));
    const bool props_given = opt_text(&cmd_tok, rec, "properties", 4, props.data(), line_max) > 0 ||
                             props[0] != '\0';
    FvInfoOptions fvopt;
    read_fvinfo_options(rec, &fvopt);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    std::string properties = props_given ? trim(props.data()) : (V ? "b V" : b ? "b" : "");
    if (int rc = check_properties(properties)) return rc;

    if (b && b->v.rows != 1) return error(503);
    if (V && (V->v.rows != V->v.cols || V->v.rows != b->v.cols)) return error(503);
    if (C && C->v.cols != V->v.cols + 1) return error(503);
    if (C)
        if (int rc = matrix_check_nomissing(&C->v, false, "estimates post")) return rc;
    if (b)
        if (int rc = matrix_check_nomissing(&b->v, false, "estimates post")) return rc;
    Stripe bcols;
    if (b) stripe_get(b->name.c_str(), 11, &bcols);
    const bool eqflag = stripe_has_eqnames(bcols);
    if (V) {
        Stripe vr, vc;
        stripe_get(V->name.c_str(), 10, &vr);
        stripe_get(V->name.c_str(), 11, &vc);
        for (int i = 0; i < V->v.rows; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (k >= bcols.size() || k >= vr.size() || k >= vc.size() ||
                matstripe_element_compare(bcols, i, vr, i, false) != 0 ||
                matstripe_element_compare(bcols, i, vc, i, false) != 0)
                return error(507);
        }
        if (int rc = vce_condition(&V->v, "estimates post", fatal)) return rc;
    }
    if (esample[0] != '\0')
        if (int rc = esample_check(esample)) return rc;

    if (clear) est_clear_all();
    else est_objects_clear();
    if (esample[0] != '\0')
        if (int rc = esample_mark(esample)) return rc;

    matrix_namespace = MATNS_ESTIMATION;
    if (eqflag) {
        Stripe bn;
        for (size_t i = 0; i < bcols.size(); ++i)
            if (i == 0 || bcols[i].eq != bcols[i - 1].eq) bn.push_back(StripeElem{bcols[i].eq, "_cons"});
        if (stripe_put("_bn", STRIPE_COEF_KIND, bn)) {
            est_clear_all();
            return error(950);
        }
    }
    write_header(obs, b ? b->v.cols : -1, eqflag, b != nullptr, V != nullptr, dep);
    if (b) take_matrix(b->name, "_b", true);
    if (V) take_matrix(V->name, "VCE", false);
    if (C) take_matrix(C->name, "Cns", false);
    est_kind = eqflag ? EST_POSTED_EQ : EST_POSTED;
    est_names_have_ops = names_have_ops(bcols, dep);
    auto post_scalar = [&](const char *n, double x) {
        return clear ? eresult_set_scalar(n, x, STAMP_VISIBLE) : eresult_put_scalar(n, x, STAMP_VISIBLE);
    };
    if (obs != -1 && post_scalar("N", obs)) return error(950);
    if (!num_is_missing_or_nan(dof) && post_scalar("df_r", dof)) return error(950);
    if (!dep.empty() && eresult_put_macro("depvar", dep.c_str(), STAMP_VISIBLE)) return error(950);
    if (eresult_put_macro("properties", properties.c_str(), STAMP_VISIBLE)) return error(950);
    if (eqvalues[0] != '\0' && pool_find(eqvalues, MATNS_PLAIN) == nullptr) return err_matrix_not_found(eqvalues);
    post_weight(rec);
    return post_fvinfo(fvopt, b != nullptr && V != nullptr, b != nullptr);
}

int ereturn_repost_cmd() {
    if (program_results_class != 3) return error(152);
    matrix_namespace = MATNS_PLAIN;
    PostMatrix b, V, C;
    bool hb = false, hv = false, hc = false;
    for (;;) {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        std::string w = tok_get(&cmd_tok, tok_delims);
        if (ends_names(w.c_str())) {
            tok_restore_pos(&cmd_tok, &pos);
            break;
        }
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
        PostMatrix *m = nullptr;
        bool *flag = nullptr;
        if (w == "b" || w == "_b") m = &b, flag = &hb;
        else if (w == "V" || w == "VCE") m = &V, flag = &hv;
        else if (w == "Cns" || w == "C") m = &C, flag = &hc;
        if (m == nullptr || *flag) return error(198);
        if (int rc = read_matrix_name(m)) return rc;
        *flag = true;
    }
    if (hb) matrix_view_unpack_1x1(&b.v);
    ParseRecord *rec = &cmd_parse;
    parse_setup(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char esample[130] = {};
    opt_words(&cmd_tok, rec, "esample", 1, esample, sizeof esample, 1);
    char eqvalues[130] = {};
    opt_words(&cmd_tok, rec, "eqvalues", 3, eqvalues, sizeof eqvalues, 1);
    const bool rename = hb && opt_switch(&cmd_tok, rec, "rename", 3, 0);
    std::vector<char> props(static_cast<size_t>(line_max));
    opt_text(&cmd_tok, rec, "properties", 4, props.data(), line_max);
    const std::string properties = trim(props.data());
    const bool fatal = opt_switch(&cmd_tok, rec, "fatal", 5, 0);
    const bool family_posted = est_kind == 0 || est_kind == EST_POSTED || est_kind == EST_POSTED_EQ;
    const bool resize = family_posted && opt_switch(&cmd_tok, rec, "resize", 6, 0);
    FvInfoOptions fvopt;
    read_fvinfo_options(rec, &fvopt);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (int rc = check_properties(properties)) return rc;
    if (est_kind == 0 && !resize) return error(301);

    matrix_namespace = MATNS_ESTIMATION;
    MatrixView ob, ov, oc;
    const bool has_ob = matrix_find("_b", &ob) != nullptr;
    const bool has_ov = matrix_find("VCE", &ov) != nullptr;
    const bool has_oc = matrix_find("Cns", &oc) != nullptr;
    if (hb) {
        if (int rc = matrix_check_nomissing(&b.v, false, "estimates repost")) return rc;
        if (!resize && (!has_ob || b.v.rows != ob.rows || b.v.cols != ob.cols)) return error(503);
    } else if (resize && has_ob) {
        return error(503);
    }
    if (hv) {
        if (!resize && (!has_ov || V.v.rows != ov.rows || V.v.cols != ov.cols)) return error(503);
        if (int rc = vce_condition(&V.v, "estimates repost", fatal)) return rc;
    } else if (resize && has_ov) {
        return error(503);
    }
    if (hc) {
        if (!resize && has_oc && C.v.cols != oc.cols) return error(503);
        if (int rc = matrix_check_nomissing(&C.v, false, "estimates repost")) return rc;
    }
    if (esample[0] != '\0') {
        if (int rc = esample_check(esample)) return rc;
        if (int rc = esample_mark(esample)) return rc;
    }
    if (hb) {
        Stripe cols;
        stripe_get(b.name.c_str(), 11, &cols);
        const bool take_names = rename || resize;
        take_matrix(b.name, "_b", take_names);
        if (take_names) {
            const bool eq = stripe_has_eqnames(cols);
            stripe_drop("_bn", STRIPE_COEF_KIND);
            if (eq) {
                Stripe bn;
                for (size_t i = 0; i < cols.size(); ++i)
                    if (i == 0 || cols[i].eq != cols[i - 1].eq) bn.push_back(StripeElem{cols[i].eq, "_cons"});
                stripe_put("_bn", STRIPE_COEF_KIND, bn);
            }
            if (est_kind == EST_POSTED || est_kind == EST_POSTED_EQ || est_kind == 0)
                est_kind = eq ? EST_POSTED_EQ : EST_POSTED;
            est_names_have_ops = names_have_ops(cols, "");
        }
    }
    if (hv) take_matrix(V.name, "VCE", false);
    if (hc || resize) {
        if (void *p = pool_find("Cns", MATNS_ESTIMATION)) pool_free(p);
        if (hc) take_matrix(C.name, "Cns", false);
    }
    if (!properties.empty() && eresult_put_macro("properties", properties.c_str(), STAMP_VISIBLE))
        return error(950);
    eresult_drop_estimates_name();
    post_weight(rec);
    return post_fvinfo(fvopt, hb || hv, hb);
}

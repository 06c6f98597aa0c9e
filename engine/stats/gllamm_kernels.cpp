#include "engine/stats/gllamm_kernels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_round.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int GLLAMM_WORDS_MAX = 50;
constexpr int GLLAMM_WORDS_SIZE = 6449;
constexpr int GLLAMM_NAME_SIZE = 129;
constexpr int GLLAMM_CLUSTER_MAX = 10;
constexpr double LL_FLOOR = -100;
constexpr double TWO_PI = 2 * 3.141592653589793;

std::vector<std::string> split_words(const char *text) {
    std::vector<std::string> words;
    std::string cur;
    for (const char *p = text; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch == ' ' || ch == '\t' || (std::ispunct(ch) && ch != '.' && ch != '_')) {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

int say(const char *text, int rc) {
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return rc;
}

// The variable named by the global macro key.
int macro_var(const std::string &key, int *var) {
    char value[GLLAMM_NAME_SIZE];
    if (macro_get(key.c_str(), nullptr) == nullptr) return say(("Global macro " + key + " missing").c_str(), 198);
    macro_get_n(key.c_str(), value, sizeof value);
    const int v = var_lookup(value, VL_EXISTING, varabbrev ? 0 : 1);
    if (v <= 0) return -v > 0 ? -v : 111;
    *var = v;
    return 0;
}

int one_var(ParseRecord *rec, const char *name, int minabbrev) {
    int32_t v[2] = {0, 0};
    return opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) == 1 ? v[0] : 0;
}

double elem(const MatrixView *v, int r, int c) {
    if (v == nullptr || r < 0 || c < 0 || r >= v->rows || c >= v->cols) return system_missing;
    return matrix_elem(v, r, c);
}

double link_mean(const std::string &w, double eta, double st, bool *ok) {
    *ok = true;
    if (w == "logit") {
        const double e = safe_exp(-eta);
        return num_is_missing_or_nan(e) ? system_missing : 1 / (1 + e);
    }
    if (w == "probit") return normal_cdf(eta);
    if (w == "sprobit") return st == 0 ? system_missing : normal_cdf(eta / st);
    if (w == "log") return safe_exp(eta);
    if (w == "recip") return eta == 0 ? system_missing : 1 / eta;
    if (w == "cll") {
        const double e = safe_exp(-safe_exp(eta));
        return num_is_missing_or_nan(e) ? system_missing : 1 - e;
    }
    if (w == "ll") return std::fmin(safe_exp(-safe_exp(eta)), system_missing);
    if (w == "ident") return eta;
    *ok = false;
    return 0;
}

}  // namespace

int gllamm_fl_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 2) return error(103);
    const int lvar = rec->vl_vr[0], muvar = rec->vl_vr[1];
    const int y = one_var(rec, "y", 1), xb = one_var(rec, "xb", 2), zu = one_var(rec, "zu", 2);
    const int denom = one_var(rec, "denom", 3), st = one_var(rec, "st", 2), fv = one_var(rec, "fv", 2);
    const int lv = one_var(rec, "lv", 2);
    const int comp = opt_int(&cmd_tok, rec, "comp", 4, 0);
    char fam_text[GLLAMM_WORDS_SIZE], link_text[GLLAMM_WORDS_SIZE], oth[GLLAMM_NAME_SIZE];
    opt_text(&cmd_tok, rec, "family", 6, fam_text, sizeof fam_text);
    opt_text(&cmd_tok, rec, "link", 4, link_text, sizeof link_text);
    int32_t clus[GLLAMM_CLUSTER_MAX] = {};
    const int nclus = opt_varlist(&cmd_tok, rec, "cluster", 5, clus, GLLAMM_CLUSTER_MAX);
    opt_words(&cmd_tok, rec, "oth", 3, oth, sizeof oth, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!y) return err_invalid("y()");
    if (!xb) return err_invalid("xb()");
    if (!zu) return err_invalid("zu()");
    const std::vector<std::string> families = split_words(fam_text), links = split_words(link_text);
    if (families.empty() || families.size() > GLLAMM_WORDS_MAX) return err_invalid("family()");
    if (links.empty() || links.size() > GLLAMM_WORDS_MAX) return err_invalid("link()");
    if (lv && !oth[0]) return say("matrix oth() required when lv() specified", 198);
    for (const std::string &w : links)
        if (w == "sprobit" && !st) return say("st() required with this link", 198);
    for (const std::string &w : families) {
        if (w == "binom" && !denom) return say("denom() required with this family", 198);
        if ((w == "gauss" || w == "gamma") && !st) return say("st() required with this family", 198);
    }
    matrix_namespace = MATNS_PLAIN;
    MatrixView othv;
    const bool has_oth = oth[0] != '\0';
    if (has_oth) {
        if (int rc = matrix_find_checked(oth, &othv)) return rc;
        if (othv.cols < static_cast<int>(links.size())) return say("dimension of matrix insufficient", 503);
    }
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    auto get = [](int v, int o) { return dsa_get_num(dsa_current, v, o); };
    int poll = 0;

    for (size_t k = 0; k < links.size(); ++k) {
        const int want = has_oth ? round_to_int_clamped(elem(&othv, 0, static_cast<int>(k))) : 0;
        for (int o = first; o <= last; ++o) {
            if (break_poll(&poll) && out_break) return out_break;
            if (lv && round_to_int_clamped(get(lv, o)) != want) continue;
            bool ok = true;
            const double mu = link_mean(links[k], get(xb, o) + get(zu, o), st ? get(st, o) : 0, &ok);
            if (!ok) return say("invalid link", 198);
            dsa_set_num(dsa_current, muvar, o, mu);
        }
    }

    int ind = 0;
    if (comp >= 1) {
        if (int rc = macro_var("HG_ind", &ind)) return rc;
        std::vector<double> S(static_cast<size_t>(cur_N + 1), system_missing);
        for (int c = 1; c <= comp; ++c) {
            int vc = 0;
            if (int rc = macro_var("HG_co" + std::to_string(c), &vc)) return rc;
            int start = first;
            double sum = 0;
            for (int o = first; o <= last; ++o) {
                if (break_poll(&poll) && out_break) return out_break;
                const double mu = get(muvar, o), x = get(vc, o);
                if (!num_is_missing_or_nan(mu) && !num_is_missing_or_nan(x)) sum += mu * x;
                bool ends = o == last;
                for (int j = 0; j < nclus && !ends; ++j) ends = get(clus[j], o + 1) != get(clus[j], o);
                if (!ends) continue;
                for (int q = start; q <= o; ++q)
                    if (round_to_int_clamped(get(ind, q)) == c) S[static_cast<size_t>(q)] = sum;
                sum = 0;
                start = o + 1;
            }
        }
        for (int o = first; o <= last; ++o)
            if (!rec->has_if || ifpgm_true(rec, o)) dsa_set_num(dsa_current, muvar, o, S[static_cast<size_t>(o)]);
    }

    for (size_t k = 0; k < families.size(); ++k) {
        const std::string &w = families[k];
        if (w != "binom" && w != "poiss" && w != "gauss" && w != "gamma") return say("invalid family", 198);
        for (int o = first; o <= last; ++o) {
            if (break_poll(&poll) && out_break) return out_break;
            if (rec->has_if && !ifpgm_true(rec, o)) continue;
            if (comp >= 1 && !(get(ind, o) > 0)) continue;
            if (fv && round_to_int_clamped(get(fv, o)) != static_cast<int>(k) + 1) continue;
            const double yv = get(y, o);
            double mu = get(muvar, o);
            double L;
            if (w == "binom") {
                const double n = get(denom, o);
                const double lmu = yv > 0 ? safe_ln(mu) : 0, l1mu = n - yv > 0 ? safe_ln(1 - mu) : 0;
                if (num_is_missing_or_nan(mu) || num_is_missing_or_nan(lmu) || num_is_missing_or_nan(l1mu)) {
                    L = LL_FLOOR;
                } else {
                    const double c = n > 1 ? num_lngamma(n + 1) - num_lngamma(yv + 1) - num_lngamma(n - yv + 1) : 0;
                    L = (yv > 0 ? yv * lmu : 0) + (n - yv > 0 ? (n - yv) * l1mu : 0) + c;
                }
            } else if (w == "poiss") {
                const double lmu = safe_ln(mu);
                L = num_is_missing_or_nan(lmu) || num_is_missing_or_nan(mu) ? system_missing
                                                                             : yv * lmu - mu - num_lngamma(yv + 1);
            } else if (w == "gauss") {
                const double s = get(st, o);
                if (s == 0) L = system_missing;
                else {
                    const double z = (yv - mu) / s;
                    L = -(z * z + safe_ln(TWO_PI * s * s)) / 2;
                }
            } else {
                if (mu < 0) {
                    mu = 0.0001;
                    dsa_set_num(dsa_current, muvar, o, mu);
                }
                const double s = get(st, o), nu = 1 / (s * s);
                const double ly = safe_ln(yv), lnu = safe_ln(nu), lmu = safe_ln(mu);
                L = mu == 0 || num_is_missing_or_nan(ly) || num_is_missing_or_nan(lnu) || num_is_missing_or_nan(lmu)
                        ? system_missing
                        : (nu - 1) * ly + nu * (lnu - lmu) - num_lngamma(nu) - yv * nu / mu;
            }
            // Terms built from missing operands stay missing.
            dsa_set_num(dsa_current, lvar, o, num_is_missing_or_nan(L) ? system_missing : L);
        }
    }
    if (int rc = cond_eval_take()) return error(rc);
    return out_break;
}

namespace {

enum OrdLink { ORD_LOGIT = 1, ORD_PROBIT, ORD_CLL, ORD_SPROBIT };

double ord_cdf(int link, double eta, double st) {
    switch (link) {
    case ORD_LOGIT: {
        const double e = safe_exp(-eta);
        return num_is_missing_or_nan(e) ? 0 : 1 / (1 + e);
    }
    case ORD_PROBIT: return normal_cdf(eta);
    case ORD_CLL: return 1 - std::exp(-safe_exp(eta));
    default: return st == 0 ? system_missing : normal_cdf(eta / st);
    }
}

int need_matrix(const char *name, int cols, const char *which, MatrixView *v) {
    if (int rc = matrix_find_checked(name, v)) return rc;
    if (v->cols < cols) return say((std::string("dimension of ") + which + " matrix insufficient").c_str(), 503);
    return 0;
}

}  // namespace

int gllamm_ord_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (rec->nvars > 1) return error(103);
    const int out = rec->vl_vr[0];
    const int y = one_var(rec, "y", 1), zu = one_var(rec, "zu", 2), st = one_var(rec, "st", 2);
    const int lv = one_var(rec, "lv", 2);
    int32_t xb[GLLAMM_WORDS_MAX] = {};
    const int nxb = opt_varlist(&cmd_tok, rec, "xb", 2, xb, GLLAMM_WORDS_MAX);
    const int nlog = opt_int(&cmd_tok, rec, "nlog", 4, -1);
    char link_text[GLLAMM_WORDS_SIZE], olog[GLLAMM_NAME_SIZE], nresp[GLLAMM_NAME_SIZE], resp[GLLAMM_NAME_SIZE];
    opt_text(&cmd_tok, rec, "link", 4, link_text, sizeof link_text);
    opt_words(&cmd_tok, rec, "olog", 4, olog, sizeof olog, 1);
    opt_words(&cmd_tok, rec, "nresp", 5, nresp, sizeof nresp, 1);
    opt_words(&cmd_tok, rec, "resp", 4, resp, sizeof resp, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!y) return err_invalid("y()");
    if (nxb < 1) return err_invalid("xb()");
    if (!zu) return err_invalid("zu()");
    if (nlog < 0) return err_invalid("nlog()");
    const std::vector<std::string> words = split_words(link_text);
    if (words.empty() || words.size() > GLLAMM_WORDS_MAX) return err_invalid("link()");
    if (!olog[0]) return err_invalid("olog()");
    if (!nresp[0]) return err_invalid("nresp()");
    if (!resp[0]) return err_invalid("resp()");
    matrix_namespace = MATNS_PLAIN;
    MatrixView ov, nv, rv;
    if (int rc = need_matrix(olog, nlog, "olog", &ov)) return rc;
    if (int rc = need_matrix(nresp, nlog, "nresp", &nv)) return rc;
    if (int rc = need_matrix(resp, nlog, "resp", &rv)) return rc;
    std::vector<int> ncat(static_cast<size_t>(nlog));
    int rows_needed = 0;
    for (int i = 0; i < nlog; ++i) {
        ncat[static_cast<size_t>(i)] = round_to_int_clamped(elem(&nv, 0, i));
        rows_needed = std::max(rows_needed, ncat[static_cast<size_t>(i)]);
    }
    if (rv.rows < rows_needed) return say("row dimension of resp matrix insufficient", 503);
    std::vector<int> links;
    for (int i = 0; i < nlog; ++i) {
        if (i >= static_cast<int>(words.size())) return say("not enough links specified", 198);
        const std::string &w = words[static_cast<size_t>(i)];
        const int l = w == "ologit" ? ORD_LOGIT : w == "oprobit" ? ORD_PROBIT : w == "ocll" ? ORD_CLL
                    : w == "soprobit" ? ORD_SPROBIT : 0;
        if (l == 0) return say("invalid link", 198);
        if (l == ORD_SPROBIT && !st) return say("st() required with this link", 198);
        links.push_back(l);
    }
    // Every response's thresholds must be there; a response needs n - 1.
    long need = 1;
    for (int i = 0; i < nv.cols; ++i) need += round_to_int_clamped(elem(&nv, 0, i)) - 1;
    if (nxb < need) return say("not enough xbeta() variables", 198);

    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    auto get = [](int v, int o) { return dsa_get_num(dsa_current, v, o); };
    int poll = 0;
    int offset = 1;
    for (int i = 0; i < nlog; ++i) {
        const int n = ncat[static_cast<size_t>(i)];
        const int want = round_to_int_clamped(elem(&ov, 0, i));
        for (int o = first; o <= last; ++o) {
            if (break_poll(&poll) && out_break) return out_break;
            if (lv && round_to_int_clamped(get(lv, o)) != want) continue;
            const double yv = get(y, o), base = get(xb[0], o) + get(zu, o), s = st ? get(st, o) : 0;
            auto F = [&](int k) { return ord_cdf(links[static_cast<size_t>(i)], base - get(xb[offset + k - 1], o), s); };
            for (int k = 0; k < n; ++k) {
                if (yv != round_to_int_clamped(elem(&rv, k, i))) continue;
                double v;
                if (k == 0) v = safe_ln(1 - F(1));
                else if (k < n - 1) v = safe_ln(F(k) - F(k + 1));
                else v = safe_ln(F(n - 1));
                dsa_set_num(dsa_current, out, o, v);
                break;
            }
        }
        offset += n - 1;
    }
    // Observations of any response that got no usable value are floored.
    for (int o = first; o <= last; ++o) {
        if (!num_is_missing_or_nan(get(out, o))) continue;
        bool mine = !lv;
        for (int i = 0; i < nlog && !mine; ++i) mine = round_to_int_clamped(get(lv, o)) == round_to_int_clamped(elem(&ov, 0, i));
        if (mine) dsa_set_num(dsa_current, out, o, LL_FLOOR);
    }
    return out_break;
}

int gllamm_nom_cmd(int) { return out_break; }

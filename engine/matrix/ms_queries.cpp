#include "engine/matrix/ms_queries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_terms.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_bind.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/stripe_lookup.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr const char *MS_NAME_DELIMS = " ,";   // matrix words end at blanks and commas
constexpr int MS_EQ_WORD_SIZE = 1338;
constexpr int MS_MARGINS_LIST_MAX = 200;          // entries of the margins list
constexpr int MS_MARGINS_GROUP_MAX = 4;           // variables in one of its interactions

bool is_coef_word(const std::string &n) { return n == "b" || n == "_b" || n == "V" || n == "VCE"; }

int not_found() { return err_line("matrix not found", 111); }

void post_text(const std::string &name, const std::string &text) {
    rresult_set_macro(name.c_str(), text.c_str(), static_cast<int>(text.size()));
}

std::string var_name(int v) { return dsa_var_name(dsa_current, v); }

// Per element its equation and term with omitted and base marks left out,
// so that names agree whichever of them carries the marks.
std::vector<std::string> element_keys(const Stripe &s) {
    std::vector<std::string> keys;
    for (MatStripeSpec sp : stripe_specs(s)) {
        sp.omitted = 0;
        for (SpecFactor &f : sp.factors) f.o = 0, f.base = 0;
        for (SpecContinuous &c : sp.continuous) c.o = 0;
        for (SpecLatent &l : sp.latent) l.o = 0;
        std::string text;
        matstripe_spec_text(sp, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &text, SPEC_EQ_SOURCE_SIZE);
        keys.push_back((sp.eq_name.empty() ? std::string("_") : sp.eq_name) + ":" + text);
    }
    return keys;
}

}  // namespace

int ms_stripe_ref(const std::string &word, bool row, MsStripeRef *ref) {
    *ref = MsStripeRef{};
    if (word.empty()) {
        ref->name = "colnames", ref->kind = STRIPE_COEF_KIND, ref->ns = MATNS_ESTIMATION;
        ref->matrix = "_b", ref->coef = true;
        return 0;
    }
    std::string name = word;
    int ns = MATNS_PLAIN;
    if (word.size() > 1 && word[1] == '(') {
        if ((word[0] != 'e' && word[0] != 'r') || word.back() != ')') return error(198);
        name = word.substr(2, word.size() - 3);
        if (word[0] == 'e') {
            if (name == "Cns") return error(198);
            if (is_coef_word(name)) {
                ref->name = "colnames", ref->kind = STRIPE_COEF_KIND, ref->ns = MATNS_ESTIMATION;
                ref->matrix = name == "b" || name == "_b" ? "_b" : "VCE";
                ref->coef = true;
                return 0;
            }
            ns = MATNS_E;
        } else {
            ns = MATNS_R;
        }
    }
    ref->name = name;
    ref->matrix = name;
    ref->ns = ns;
    ref->kind = row ? matrix_rowstripe_type(ns) : matrix_colstripe_type(ns);
    return 0;
}

int ms_stripe_get(const std::string &word, bool row, MsStripeRef *ref, Stripe *s) {
    if (int rc = ms_stripe_ref(word, row, ref)) return rc;
    if (stripe_get(ref->name.c_str(), ref->kind, s) != 0) return not_found();
    return 0;
}

int ms_read_name_row(MsStripeRef *ref, Stripe *s) {
    std::string word;
    if (int rc = ms_read_name_word(MS_NAME_DELIMS, MS_NAME_WORD_MAX, &word)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    return ms_stripe_get(word, row, ref, s);
}

bool ms_spec_omitted(const MatStripeSpec &sp) {
    if (stripe_spec_omitted(sp)) return true;
    for (const SpecFactor &f : sp.factors)
        if (f.o || f.base == 1) return true;
    for (const SpecContinuous &c : sp.continuous)
        if (c.o) return true;
    for (const SpecLatent &l : sp.latent)
        if (l.o) return true;
    return false;
}

int ms_op_info_cmd(int) {
    std::string word = skip_blanks(cmd_tok.c_ptr);
    cmd_tok.c_ptr += std::strlen(cmd_tok.c_ptr);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    if (word.empty() || word[0] == ',') return err_required("matrix name");
    if (word.size() > static_cast<size_t>(MS_NAME_WORD_MAX)) return err_invalid("matrix name");
    MsStripeRef ref;
    Stripe s;
    if (int rc = ms_stripe_get(word, false, &ref, &s)) return rc;
    bool fv = false, ts = false;
    for (const MatStripeSpec &sp : stripe_specs(s)) {
        fv = fv || !sp.factors.empty() || sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT;
        for (const SpecFactor &f : sp.factors) ts = ts || !f.op.empty();
        for (const SpecContinuous &c : sp.continuous) ts = ts || !c.op.empty();
        for (const SpecLatent &l : sp.latent) ts = ts || !l.op.empty();
    }
    rresult_clear();
    rresult_set_scalar("fvops", fv ? 1 : 0, STAMP_VISIBLE);
    rresult_set_scalar("tsops", ts ? 1 : 0, STAMP_VISIBLE);
    return 0;
}

int ms_findomitted_cmd(int) {
    std::string bword, vword;
    if (int rc = ms_read_name_word(MS_NAME_DELIMS, MS_NAME_WORD_MAX, &bword)) return rc;
    if (int rc = ms_read_name_word(MS_NAME_DELIMS, MS_NAME_WORD_MAX, &vword)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool check = opt_switch(&cmd_tok, rec, "check", 4, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    MsStripeRef bref, vrow, vcol;
    if (int rc = ms_stripe_ref(bword, false, &bref)) return rc;
    if (int rc = ms_stripe_ref(vword, true, &vrow)) return rc;
    if (int rc = ms_stripe_ref(vword, false, &vcol)) return rc;
    auto missing = [](const std::string &w) { return err_line(("matrix " + w + " not found").c_str(), 111); };
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    Stripe bs, vr, vc;
    MatrixView bm, vm;
    matrix_namespace = bref.ns;
    if (stripe_get(bref.name.c_str(), bref.kind, &bs) != 0 || matrix_find(bref.matrix.c_str(), &bm) == nullptr)
        return missing(bword);
    matrix_namespace = vcol.ns;
    if (stripe_get(vrow.name.c_str(), vrow.kind, &vr) != 0 || stripe_get(vcol.name.c_str(), vcol.kind, &vc) != 0 ||
        matrix_find(vcol.matrix.c_str(), &vm) == nullptr)
        return missing(vword);
    if (bm.rows != 1) return err_line(("matrix " + bword + " must be a row vector").c_str(), 503);
    const int k = bm.cols;
    if (vm.rows != k || vm.cols != k)
        return err_line(("matrices " + bword + " and " + vword + " are not conformable").c_str(), 503);
    if (check) {
        const std::vector<std::string> bn = element_keys(bs), cn = element_keys(vc), rn = element_keys(vr);
        for (size_t i = 0; i < static_cast<size_t>(k); ++i)
            if (i >= bn.size() || i >= cn.size() || i >= rn.size() || bn[i] != cn[i] || bn[i] != rn[i]) return error(507);
    }
    // The coefficient names are one stripe for b and V.
    const bool same_col = vcol.name == bref.name && vcol.kind == bref.kind;
    const bool same_row = vrow.name == bref.name && vrow.kind == bref.kind;
    for (int i = 0; i < k && i < static_cast<int>(bs.size()); ++i) {
        if (matrix_elem(&bm, 0, i) != 0 || matrix_elem(&vm, i, i) != 0) continue;
        stripe_elem_mark_omitted(&bs[static_cast<size_t>(i)]);
        if (!check) continue;
        if (!same_col && i < static_cast<int>(vc.size())) stripe_elem_mark_omitted(&vc[static_cast<size_t>(i)]);
        if (!same_row && i < static_cast<int>(vr.size())) stripe_elem_mark_omitted(&vr[static_cast<size_t>(i)]);
    }
    if (stripe_put(bref.name.c_str(), bref.kind, bs)) return 950;
    if (check && !same_col && stripe_put(vcol.name.c_str(), vcol.kind, vc)) return 950;
    if (check && !same_row && stripe_put(vrow.name.c_str(), vrow.kind, vr)) return 950;
    return 0;
}

int ms_omit_unset_cmd(int) {
    MsStripeRef ref;
    Stripe s;
    if (int rc = ms_read_name_row(&ref, &s)) return rc;
    for (StripeElem &e : s) {
        MatStripeSpec sp;
        if (matstripe_parse_spec(e.name.c_str(), &sp, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true) != 0) continue;
        sp.omitted = 0;
        for (SpecFactor &f : sp.factors) {
            f.o = 0;
            if (f.base == 1) f.base = 0;
        }
        for (SpecContinuous &c : sp.continuous) c.o = 0;
        for (SpecLatent &l : sp.latent) l.o = 0;
        matstripe_spec_text(sp, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &e.name, SPEC_EQ_SOURCE_SIZE);
    }
    if (stripe_put(ref.name.c_str(), ref.kind, s)) return 950;
    return 0;
}

namespace {

// The lists of the dialogs over the coefficient names: 0 factor variables
// without operators, 1 continuous variables (with their operators), 2 both,
// 3 the interactions of the operator-free factor variables by group size.
std::vector<std::string> dialog_list(int kind) {
    std::vector<std::string> out;
    Stripe s;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &s) != 0) return out;
    std::vector<std::string> factors, factors_op, plain;
    std::set<std::string> seen_f, seen_p;
    for (const MatStripeSpec &sp : stripe_specs(s)) {
        for (const SpecFactor &f : sp.factors) {
            const std::string t = f.op.empty() ? f.name : f.op + "." + f.name;
            if (!seen_f.insert(t).second) continue;
            factors_op.push_back(t);
            if (f.op.empty()) factors.push_back(f.name);
        }
        if (sp.kind == SPEC_PLAIN && !sp.continuous.empty() && sp.continuous[0].name != "_cons") {
            const SpecContinuous &c = sp.continuous[0];
            const std::string t = c.op.empty() ? c.name : c.op + "." + c.name;
            if (seen_p.insert(t).second) plain.push_back(t);
        }
    }
    switch (kind) {
    case 0: return factors;
    case 1: return plain;
    case 2:
        out = factors_op;
        out.insert(out.end(), plain.begin(), plain.end());
        return out;
    default: break;
    }
    const int n = static_cast<int>(factors.size());
    for (int size = 1; size <= MS_MARGINS_GROUP_MAX && size <= n; ++size) {
        std::vector<std::string> group;
        std::vector<int> pos(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) pos[static_cast<size_t>(i)] = i;
        while (true) {
            std::string t;
            for (int p : pos) t += (t.empty() ? "" : "#") + factors[static_cast<size_t>(p)];
            group.push_back(t);
            int i = size - 1;
            while (i >= 0 && pos[static_cast<size_t>(i)] == n - size + i) --i;
            if (i < 0) break;
            ++pos[static_cast<size_t>(i)];
            for (int j = i + 1; j < size; ++j) pos[static_cast<size_t>(j)] = pos[static_cast<size_t>(j) - 1] + 1;
        }
        if (out.size() + group.size() > static_cast<size_t>(MS_MARGINS_LIST_MAX)) break;
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

}  // namespace

int ms_dlg_list_test_cmd(int) {
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool f = opt_switch(&cmd_tok, rec, "flist", 1, 0) != 0;
    const bool c = opt_switch(&cmd_tok, rec, "clist", 1, 0) != 0;
    const bool a = opt_switch(&cmd_tok, rec, "atlist", 2, 0) != 0;
    const bool m = opt_switch(&cmd_tok, rec, "mlist", 1, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (f + c + a + m > 1) return error(198);
    const int kind = f ? 0 : c ? 1 : a ? 2 : 3;
    rresult_clear();
    const std::vector<std::string> list = dialog_list(kind);
    for (size_t i = 0; i < list.size(); ++i) post_text(std::to_string(i + 1), list[i]);
    rresult_set_scalar("k", static_cast<double>(list.size()), STAMP_VISIBLE);
    return 0;
}

namespace {

// The varlist part of the line, parsed against the dataset one element at
// a time, so that the levels one element lists stay its own.
struct Piece {
    std::string text;
    FvToc toc;
};

int parse_varlist(std::vector<Piece> *pieces, std::string *text) {
    char *start = cmd_tok.c_ptr;
    const char *end = fv_varlist_end(start);
    *text = std::string(static_cast<const char *>(start), end);
    cmd_tok.c_ptr = const_cast<char *>(end);
    cmd_tok.ugetflg = 0;
    int depth = 0;
    std::string cur;
    auto flush = [&]() -> int {
        if (cur.empty()) return 0;
        pieces->push_back(Piece{cur, FvToc{}});
        cur.clear();
        return fv_toc_parse(pieces->back().text, &pieces->back().toc);
    };
    for (char c : *text) {
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        if ((c == ' ' || c == '\t') && depth == 0) {
            if (int rc = flush()) return rc;
            continue;
        }
        cur += c;
    }
    return flush();
}

// "{p}" what "{p_end}" as one not-found message.
int not_covariate(const std::string &what, const std::string &name, bool quiet = false) {
    if (quiet) return 111;
    out_class = OUT_ERROR;
    out_tagl("{p}");
    out_text((what + name + " not found in list of covariates").c_str());
    out_tagl("{p_end}\n");
    return 111;
}

std::string level_head(double level) { return "level " + fv_level_text(level) + " of factor "; }

bool same_factor(const SpecFactor &f, const std::string &name) { return f.op.empty() && f.name == name; }

// Members of an interaction term of the list against those of an element.
bool same_members(const FvToc &toc, const FvTerm &t, const MatStripeSpec &sp) {
    if (sp.kind != SPEC_INTERACTION && sp.kind != SPEC_PRODUCT) return false;
    if (sp.factors.size() != t.factors.size() || sp.continuous.size() != t.conts.size()) return false;
    for (size_t k = 0; k < t.factors.size(); ++k)
        if (!same_factor(sp.factors[k], var_name(toc.factors[static_cast<size_t>(t.factors[k])].varno))) return false;
    for (size_t k = 0; k < t.conts.size(); ++k)
        if (sp.continuous[k].name != var_name(t.conts[k].varno) || sp.continuous[k].op != t.conts[k].ts) return false;
    return true;
}

}  // namespace

int ms_check_varlist_cmd(int) {
    Stripe s;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &s) != 0 || s.empty()) return error(301);
    std::vector<Piece> pieces;
    std::string text;
    if (int rc = parse_varlist(&pieces, &text)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    rresult_clear();
    if (pieces.empty()) return 0;
    // Terms of the stripe: a variable or factor met only inside an
    // interaction counts as well.
    const MsTerms T = ms_terms_build(s);
    std::string written;
    for (const Piece &piece : pieces) {
        const FvToc &toc = piece.toc;
        written += (written.empty() ? "" : " ") + piece.text;
        for (const FvTerm &t : toc.terms) {
            if (t.kind == FV_TERM_SIMPLE) {
                const std::string name = var_name(t.varno);
                if (ms_terms_find(T, MS_TERM_PLAIN, t.ts, name, false) < 0)
                    return not_covariate(t.ts.empty() ? "variable " : "variable " + t.ts + ".", name);
            } else if (t.kind == FV_TERM_FACTOR) {
                const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
                const std::string name = var_name(f.varno);
                int ft = -1, pos = -1;
                if (ms_bind_find_level(T, "", name, false, std::nan(""), &ft, &pos) != MS_BIND_FOUND)
                    return not_covariate("factor ", name);
                if (f.levels_fixed)
                    for (double v : f.levels)
                        if (ms_bind_find_level(T, "", name, false, v, &ft, &pos) != MS_BIND_FOUND)
                            return not_covariate(level_head(v), name);
            }
        }
    }
    post_text("varlist", written);
    return 0;
}

int ms_extract_varlist_cmd(int) {
    std::vector<Piece> pieces;
    std::string text;
    if (int rc = parse_varlist(&pieces, &text)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    char eq[MS_EQ_WORD_SIZE] = "";
    opt_words(&cmd_tok, rec, "equation", 2, eq, sizeof eq, 1);
    const bool omitted = opt_switch(&cmd_tok, rec, "omitted", 3, 1) != 0;
    const bool fatal = opt_switch(&cmd_tok, rec, "fatal", 5, 1) != 0;
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    MsStripeRef ref;
    if (int rc = ms_stripe_ref(word, false, &ref)) return rc;
    Stripe s;
    if (stripe_get(ref.name.c_str(), ref.kind, &s) != 0 || s.empty()) return ref.coef ? error(301) : not_found();
    int first = 0, end = static_cast<int>(s.size());
    if (stripe_has_eqnames(s))
        if (int rc = matstripe_equation_range(s, eq[0] ? eq : "#1", false, &first, &end)) return rc;
    rresult_clear();
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    std::vector<bool> marked(s.size(), false);
    auto markable = [&](int i) { return omitted || !ms_spec_omitted(specs[static_cast<size_t>(i)]); };
    for (const Piece &piece : pieces) {
    const FvToc &toc = piece.toc;
    for (const FvTerm &t : toc.terms) {
        int rc = 0;
        if (t.kind == FV_TERM_SIMPLE) {
            const std::string name = var_name(t.varno);
            int hit = -1;
            for (int i = first; i < end && hit < 0; ++i) {
                const MatStripeSpec &sp = specs[static_cast<size_t>(i)];
                if (sp.kind == SPEC_PLAIN && !sp.continuous.empty() && sp.continuous[0].name == name &&
                    sp.continuous[0].op == t.ts && (!t.omit || ms_spec_omitted(sp)))
                    hit = i;
            }
            if (hit < 0) rc = not_covariate(t.ts.empty() ? "variable " : "variable " + t.ts + ".", name, !fatal);
            else if (markable(hit)) marked[static_cast<size_t>(hit)] = true;
        } else if (t.kind == FV_TERM_FACTOR) {
            const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
            const std::string name = var_name(f.varno);
            std::vector<int> elems;
            for (int i = first; i < end; ++i) {
                const MatStripeSpec &sp = specs[static_cast<size_t>(i)];
                if (sp.kind == SPEC_FACTOR && same_factor(sp.factors[0], name)) elems.push_back(i);
            }
            if (elems.empty()) {
                rc = not_covariate("factor ", name, !fatal);
            } else if (!f.levels_fixed) {
                for (int i : elems)
                    if (markable(i)) marked[static_cast<size_t>(i)] = true;
            } else {
                for (double v : f.levels) {
                    auto it = std::find_if(elems.begin(), elems.end(), [&](int i) {
                        return specs[static_cast<size_t>(i)].factors[0].level == v;
                    });
                    if (it == elems.end()) {
                        rc = not_covariate(level_head(v), name, !fatal);
                        break;
                    }
                    if (markable(*it)) marked[static_cast<size_t>(*it)] = true;
                }
            }
        } else {
            // Cells whose levels lie in every listed factor's level list; a
            // list that names single cells needs each of them.
            std::vector<int> elems;
            for (int i = first; i < end; ++i)
                if (same_members(toc, t, specs[static_cast<size_t>(i)])) elems.push_back(i);
            bool all_listed = !t.factors.empty();
            for (int32_t fi : t.factors) all_listed = all_listed && toc.factors[static_cast<size_t>(fi)].levels_fixed;
            auto in_lists = [&](const MatStripeSpec &sp) {
                for (size_t k = 0; k < t.factors.size(); ++k) {
                    const FvFactor &f = toc.factors[static_cast<size_t>(t.factors[k])];
                    if (f.levels_fixed &&
                        std::find(f.levels.begin(), f.levels.end(), sp.factors[k].level) == f.levels.end())
                        return false;
                }
                return true;
            };
            size_t cells = 1;
            for (int32_t fi : t.factors) cells *= toc.factors[static_cast<size_t>(fi)].levels.size();
            size_t hits = 0;
            for (int i : elems)
                if (in_lists(specs[static_cast<size_t>(i)])) {
                    ++hits;
                    if (markable(i)) marked[static_cast<size_t>(i)] = true;
                }
            if (elems.empty() || (all_listed && hits < cells)) rc = not_covariate("interaction ", piece.text, !fatal);
        }
        if (rc != 0 && fatal) return rc;
    }
    }
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (marked[i]) out += (out.empty() ? "" : " ") + s[i].name;
    if (noisily) {
        out_tagl("{res}{p 2 2 2}\n");
        out_text(out.c_str());
        out_tagl("{p_end}\n");
    }
    post_text("varlist", out);
    return 0;
}

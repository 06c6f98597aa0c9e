#include "engine/matrix/fv_term_labels.h"

#include <algorithm>
#include <cmath>

#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_labels.h"
#include "engine/matrix/fv_interaction_labels.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/stripe_info.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int DEGREE_NAMED_MAX = 9;
constexpr const char *DEGREE_NAMES[DEGREE_NAMED_MAX] = {"linear",  "quadratic", "cubic",  "quartic", "quintic",
                                                        "sextic",  "septic",    "octic",  "nonic"};
constexpr int CODE_POLY_FIRST = 9, CODE_POLY_LAST = 12;
constexpr int CODE_REVERSE = 13, CODE_UNLABELLED = 14;

int digits(int x) { return static_cast<int>(std::to_string(x).size()); }

std::string pad_left(const std::string &s, int w) {
    const int n = w - fvlab_width(s);
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') + s : s;
}

bool poly(int code) { return code >= CODE_POLY_FIRST && code <= CODE_POLY_LAST; }

// The element's own (time-series) operator text, for the kinds with one part.
std::string own_op(const MatStripeSpec &sp) {
    switch (sp.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR: return sp.continuous.empty() ? "" : sp.continuous[0].op;
    case SPEC_FACTOR: return sp.factors.empty() ? "" : sp.factors[0].op;
    case SPEC_LATENT: return sp.latent.empty() ? "" : sp.latent[0].op;
    default: return "";
    }
}

std::string plain_name(const MatStripeSpec &sp) {
    if (sp.kind == SPEC_FACTOR) return sp.factors.empty() ? "" : sp.factors[0].name;
    if (sp.kind == SPEC_LATENT) return sp.latent.empty() ? "" : sp.latent[0].name;
    return sp.continuous.empty() ? "" : sp.continuous[0].name;
}

// An operator text as its operator line(s): "L" -> "L1.", pieces of w - 2.
void op_lines(std::string op, int w, std::vector<std::string> *lines) {
    if (op.empty()) return;
    if (op.size() == 1) op += "1";
    op += ".";
    lines->push_back(op);
    if (fvlab_width(op) > w) label_wrap(lines, op, w - 2, 0);
}

// The name and, when wider than w, the name shortened to w.
void name_lines(const std::string &name, int w, std::vector<std::string> *lines) {
    lines->push_back(name);
    if (fvlab_width(name) > w) lines->push_back(abbrev_varname(name.c_str(), w));
}

bool compact_candidate(const FvLabelStripe &s, int index, const FvDisplayOpts *o, const FvLabelLayout &l,
                       bool compare, bool coding, bool versus) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    if (o == nullptr || l.width < FVLAB_COMPACT_WIDTH_MIN || o->baselevels == 1 || compare || coding || versus)
        return false;
    if (sp.kind != SPEC_FACTOR || sp.factors.empty()) return false;
    const SpecFactor &f = sp.factors[0];
    if (fvlab_value_label(f.name, l) != nullptr) return false;
    const FvFactorInfo fi = fvlab_factor_info(s, index, 0);
    if (fi.levels.size() == 1) return fi.levels[0] <= FVLAB_COMPACT_LEVEL_MAX;
    if (fi.levels.size() != 2 || !f.op.empty() || fi.base < 0) return false;
    // The base must occur in the sample for its neighbour to stand alone.
    for (size_t k = 0; k < s.specs.size(); ++k) {
        if (s.where[k] != s.where[static_cast<size_t>(index)]) continue;
        const MatStripeSpec &e = s.specs[k];
        if (e.factors.empty() || e.factors[0].level != fi.base) continue;
        if (s.freq[k] == 0) return false;
    }
    const int other = fi.levels[0] == fi.base ? fi.levels[1] : fi.levels[0];
    return other <= FVLAB_COMPACT_LEVEL_MAX;
}

// Coding switches in force for factor code: compare, coding, versus.
void coding_switches(const FvLabelLayout &l, int code, bool has_ref, bool *compare, bool *coding, bool *versus) {
    *compare = l.compare != 0;
    *coding = l.coding != 0;
    *versus = l.versus != 0;
    if (caller_version > FVLAB_VERSION_CODING && !l.keep_coding && code != 0 && !*versus) *coding = true;
    if (*versus) *coding = code == CODE_REVERSE && has_ref;
}

// Marks of a factor level or interaction cell that the stripe marks omitted.
void omitted_marks(const FvLabelStripe &s, int index, FvRowLabel *label) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    const double f = s.freq[static_cast<size_t>(index)];
    // A level that never occurs in the sample is empty whether or not the
    // names mark it, as the element's note says.
    if (f == 0) {
        label->empty = 1;
        return;
    }
    if (!ms_spec_omitted(sp)) return;
    bool base = false;
    if (!sp.factors.empty()) {
        base = true;
        for (const SpecFactor &x : sp.factors) base = base && x.o == 0 && sp.omitted == 0;
        bool any = false;
        for (const SpecFactor &x : sp.factors) any = any || x.base == 1;
        base = base && any;
    }
    if (base) label->base = 1;
    else label->omitted = 1;
}

int factor_label(FvRowLabel *label, const FvDisplayOpts *o, FvLabelLayout *l, const FvLabelStripe &s, int first,
                 int index) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    if (sp.factors.empty()) return 0;
    const SpecFactor &f = sp.factors[0];
    const FvFactorInfo fi = fvlab_factor_info(s, index, 0);
    const int w = l->width;
    bool compare, coding, versus;
    coding_switches(*l, f.coding, f.subid >= 0, &compare, &coding, &versus);
    omitted_marks(s, index, label);
    const bool has_prev = index > first;
    const MatStripeSpec *prev = has_prev ? &s.specs[static_cast<size_t>(index) - 1] : nullptr;

    if (compact_candidate(s, index, o, *l, compare, coding, versus)) {
        const std::string lead = std::string(fv_coding_text(f.coding)) + std::to_string(f.level) + ".";
        std::string line = lead + f.name;
        label->name_lines.push_back(line);
        if (fvlab_width(line) > w)
            label->name_lines.push_back(lead + abbrev_varname(f.name.c_str(), std::max(w - fvlab_width(lead), 1)));
        label->name_always = 1;
        label->nfactors = 0;
        label->new_term = f.level != fi.base;
        bool quiet_prev = false;
        if (prev) {
            quiet_prev = (prev->kind == SPEC_PLAIN && own_op(*prev).empty()) || prev->kind == SPEC_ERROR_VAR ||
                         prev->kind == SPEC_LATENT;
            if (prev->kind == SPEC_FACTOR) {
                bool pc, pco, pv;
                const int pcode = prev->factors.empty() ? 0 : prev->factors[0].coding;
                coding_switches(*l, pcode, !prev->factors.empty() && prev->factors[0].subid >= 0, &pc, &pco, &pv);
                quiet_prev = compact_candidate(s, index - 1, o, *l, pc, pco, pv);
            }
        }
        label->gap_before = !quiet_prev;
        if (!prev) label->gap_before = 0;
        return 0;
    }

    const bool other_term = has_prev && s.where[static_cast<size_t>(index) - 1] != s.where[static_cast<size_t>(index)];
    label->new_term = !has_prev || other_term;
    label->gap_before = other_term;
    std::string head = (coding || versus) ? "" : fv_coding_text(f.coding);
    head += f.op;
    const std::string name = head.empty() ? f.name : head + "." + f.name;
    label->name_lines.push_back(name);
    if (fvlab_width(name) > w) fvlab_split_at_separators(name, '#', w, &label->name_lines);

    const ValueLabel *vl = f.coding == CODE_UNLABELLED ? nullptr : fvlab_value_label(f.name, *l);
    std::vector<std::string> &lv = label->level_lines;
    if (compare) {
        const int ref = f.subid >= 0 ? f.subid : f.level;
        // Compared levels are numbers whatever the coding.
        FvFactorInfo plain = fi;
        plain.coding = 0;
        auto side = [&](int x, bool right) {
            const std::string t = fvlab_level_text(vl, x);
            return t.empty() ? pad_left(std::to_string(x), fvlab_level_width(plain, right)) : t;
        };
        const std::string a = side(f.level, false), b = side(ref, true);
        const std::string text = a + " vs " + b;
        lv.push_back(text);
        if (fvlab_width(text) > w) {
            lv.push_back(fvlab_fit_text(a, w - 1));
            lv.push_back("vs");
            lv.push_back(fvlab_fit_text(b, w - 1));
        }
    } else if (coding) {
        std::string left, right;
        const std::string text = fvlab_contrast_text(fi, f.level, f.subid, vl, l->joint != 0, &left, &right);
        lv.push_back(text);
        if (fvlab_width(text) > w) {
            fvlab_wrap("(" + left, w - 1, *l, &lv);
            if (!right.empty()) {
                lv.push_back("vs");
                fvlab_wrap(right + ")", w - 1, *l, &lv);
            } else {
                lv.back() += ")";
            }
        }
    } else {
        const std::string t = fvlab_level_text(vl, f.level);
        if (t.empty()) {
            lv.push_back(std::to_string(f.level));
        } else {
            lv.push_back(t);
            if (fvlab_width(t) >= w) fvlab_wrap(t, w - 1, *l, &lv);
        }
    }
    return 0;
}

int plain_label(FvRowLabel *label, const FvDisplayOpts *o, const FvLabelLayout &l, const FvLabelStripe &s,
                int first, int index) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    const int w = l.width;
    const std::string name = plain_name(sp);
    const std::string op = own_op(sp);
    const bool error_var = sp.kind == SPEC_ERROR_VAR;
    label->omitted = ms_spec_omitted(sp);
    if (error_var) {
        label->name_lines.push_back("e." + name);
        if (fvlab_width(name) + 2 > w) label->name_lines.push_back("e." + std::string(abbrev_varname(name.c_str(), std::max(w - 2, 1))));
    } else {
        name_lines(name, w, &label->name_lines);
    }
    const MatStripeSpec *prev = index > first ? &s.specs[static_cast<size_t>(index) - 1] : nullptr;
    const MatStripeSpec *next =
        static_cast<size_t>(index) + 1 < s.specs.size() ? &s.specs[static_cast<size_t>(index) + 1] : nullptr;
    auto same = [&](const MatStripeSpec *e) { return e && e->kind == sp.kind && plain_name(*e) == name; };
    std::string shown_op = op;
    if (shown_op.empty() && ((same(prev) && !own_op(*prev).empty()) || (same(next) && !own_op(*next).empty())))
        shown_op = "--";
    op_lines(shown_op, w, &label->op_lines);
    label->new_term = !(same(prev) && (!op.empty() || !own_op(*prev).empty()));
    label->gap_before = 0;
    if (!prev) return 0;
    switch (prev->kind) {
    case SPEC_PLAIN:
        label->gap_before = error_var ? !op.empty()
                                      : (plain_name(*prev) != name && (!op.empty() || !own_op(*prev).empty()));
        break;
    case SPEC_ERROR_VAR:
        label->gap_before = error_var ? (plain_name(*prev) != name && (!op.empty() || !own_op(*prev).empty()))
                                      : !op.empty();
        break;
    case SPEC_FACTOR: {
        bool c, co, v;
        const int code = prev->factors.empty() ? 0 : prev->factors[0].coding;
        coding_switches(l, code, !prev->factors.empty() && prev->factors[0].subid >= 0, &c, &co, &v);
        label->gap_before = !op.empty() || !compact_candidate(s, index - 1, o, l, c, co, v) ||
                            (o != nullptr && o->baselevels == 1);
        break;
    }
    case SPEC_LATENT:
    case SPEC_INTERACTION: label->gap_before = 1; break;
    default: break;
    }
    return 0;
}

int latent_label(FvRowLabel *label, const FvLabelLayout &l, const FvLabelStripe &s, int first, int index) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    if (sp.latent.empty()) return 0;
    const SpecLatent &lt = sp.latent[0];
    const int w = l.width;
    label->omitted = ms_spec_omitted(sp);
    auto compose = [&](const std::string &name, const std::vector<std::string> &path) {
        std::string t = (lt.e ? "e." : "") + name;
        if (!path.empty()) {
            t += "[";
            for (size_t k = 0; k < path.size(); ++k) t += (k ? ">" : "") + path[k];
            t += "]";
        }
        return t;
    };
    const std::string full = compose(lt.name, lt.path);
    label->name_lines.push_back(full);
    if (fvlab_width(full) > w && w > 4) {
        // Long pieces share the room left after the short ones equally.
        auto cost = [](const std::string &p) { return p.size() > 4 ? 6 : static_cast<int>(p.size()) + 1; };
        int room = w - (lt.path.empty() ? 0 : 1) - (lt.name.size() > 4 ? 5 : static_cast<int>(lt.name.size()));
        int nlong = lt.name.size() > 4 ? 1 : 0;
        for (const std::string &p : lt.path) {
            room -= cost(p);
            nlong += p.size() > 4;
        }
        std::string fitted = full;
        if (room >= 0 && nlong > 0) {
            const int each = room / nlong + 5;
            auto cut = [&](const std::string &p) {
                return fvlab_width(p) > each ? std::string(abbrev_varname(p.c_str(), each)) : p;
            };
            std::vector<std::string> path;
            for (const std::string &p : lt.path) path.push_back(cut(p));
            fitted = compose(cut(lt.name), path);
        }
        if (fvlab_width(fitted) <= w) label->name_lines.push_back(fitted);
        else label_wrap(&label->name_lines, fitted, w, 0);
    }
    op_lines(lt.op, w, &label->op_lines);
    label->new_term = 1;
    label->gap_before = index > first && s.specs[static_cast<size_t>(index) - 1].kind != SPEC_LATENT;
    return 0;
}

// The posted coefficient and standard error of element index.
void read_numbers(int index, FvRowLabel *label) {
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView b, v;
    if (matrix_find("_b", &b) != nullptr && b.rows >= 1 && index < b.cols) label->b = matrix_elem(&b, 0, index);
    if (matrix_find("VCE", &v) != nullptr && index < v.rows && index < v.cols) {
        const double var = matrix_elem(&v, index, index);
        if (!num_is_missing_or_nan(var) && var >= 0) label->std_err = std::sqrt(var);
    }
}

}  // namespace

void fvlab_stripe_prepare(const Stripe &s, const MsSampleWeights *w, bool coef, FvLabelStripe *out) {
    out->specs = stripe_specs(s);
    out->where.clear();
    matstripe_term_index(s, &out->where);
    out->freq.assign(s.size(), system_missing);
    if (w != nullptr && w->known)
        for (size_t i = 0; i < s.size() && i < w->sumw.size(); ++i) out->freq[i] = w->sumw[i];
    out->coef = coef;
}

FvFactorInfo fvlab_factor_info(const FvLabelStripe &s, int index, size_t j) {
    FvFactorInfo fi;
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    if (j >= sp.factors.size()) return fi;
    fi.op = sp.factors[j].op;
    fi.name = sp.factors[j].name;
    fi.coding = sp.factors[j].coding;
    std::vector<std::pair<int, int>> lr;
    for (size_t k = 0; k < s.specs.size(); ++k) {
        if (s.where[k] != s.where[static_cast<size_t>(index)] || j >= s.specs[k].factors.size()) continue;
        const SpecFactor &f = s.specs[k].factors[j];
        if (f.name != fi.name) continue;
        lr.emplace_back(f.level, f.subid);
        if (f.base == 1 && fi.base < 0) fi.base = f.level;
    }
    std::sort(lr.begin(), lr.end());
    for (const auto &p : lr) {
        if (!fi.levels.empty() && fi.levels.back() == p.first) continue;
        fi.levels.push_back(p.first);
        fi.refs.push_back(p.second);
    }
    return fi;
}

const ValueLabel *fvlab_value_label(const std::string &var, const FvLabelLayout &l) {
    if (l.fvlabel != 1) return nullptr;
    if (l.live_labels) {
        const int v = var_lookup(var.c_str(), VL_EXISTING_QUIET, 0);
        if (v <= 0) return nullptr;
        return vlab_find(dsa_var_vlabel(dsa_current, v));
    }
    return static_cast<const ValueLabel *>(
        pool_lookup(var.c_str(), static_cast<PoolObjectType>(STRIPE_KEPT_LABEL_KIND), nullptr));
}

std::string fvlab_level_text(const ValueLabel *vl, int level) {
    if (vl == nullptr) return "";
    char buf[FVLAB_TEXT_SIZE];
    if (!vlab_value_text(vl, level, buf, -1, sizeof buf)) return "";
    return buf;
}

std::string fvlab_degree_name(int degree) {
    if (degree >= 1 && degree <= DEGREE_NAMED_MAX) return DEGREE_NAMES[degree - 1];
    return "degree " + std::to_string(degree);
}

int fvlab_level_width(const FvFactorInfo &f, bool right) {
    if (f.levels.empty()) return 1;
    if (poly(f.coding)) {
        int w = 0, top = 0;
        for (int x : f.levels) {
            w = std::max(w, static_cast<int>(fvlab_degree_name(x).size()));
            top = std::max(top, x);
        }
        if (top > DEGREE_NAMED_MAX) w = std::max(w, digits(top) + 7);
        return w;
    }
    int top = 0;
    for (size_t k = 0; k < f.levels.size(); ++k) {
        const int x = right && f.refs[k] >= 0 ? f.refs[k] : f.levels[k];
        top = std::max(top, x);
    }
    return top > 9 ? digits(top) : 1;
}

std::string fvlab_contrast_text(const FvFactorInfo &f, int level, int ref, const ValueLabel *vl, bool joint,
                                std::string *left_out, std::string *right_out) {
    const int code = f.coding;
    const ValueLabel *lab = code == CODE_UNLABELLED ? nullptr : vl;
    std::string left;
    if (poly(code)) left = fvlab_degree_name(level);
    else if (code == 0 && joint) left = "joint";
    else {
        left = fvlab_level_text(lab, level);
        if (left.empty()) left = std::to_string(level);
    }
    std::string right;
    if (!poly(code) && code != CODE_UNLABELLED) {
        if (ref < 0) {
            auto level_word = [&] {
                const std::string t = fvlab_level_text(lab, level);
                return t.empty() ? std::to_string(level) : t;
            };
            switch (code) {
            case 0: right = joint ? "" : "base"; break;
            case 1: right = "next"; break;
            case 2: right = "prev"; break;
            case 3:
            case 4: right = "mean"; break;
            case 5:
            case 6: right = ">" + level_word(); break;
            case 7:
            case 8: right = "<" + level_word(); break;
            case CODE_REVERSE: right = "base"; break;
            default: break;
            }
        } else {
            right = fvlab_level_text(lab, ref);
            if (right.empty()) {
                const int rw = fvlab_level_width(f, true);
                right = rw == 0 ? std::to_string(ref) : pad_left(std::to_string(ref), rw);
            }
        }
    }
    const int pad = fvlab_level_width(f, false) - fvlab_width(left);
    std::string text = pad > 0 ? std::string(static_cast<size_t>(pad), ' ') : "";
    text += "(" + left;
    if (!right.empty()) text += " vs " + right;
    text += ")";
    if (left_out) *left_out = left;
    if (right_out) *right_out = right;
    return text;
}

int fvlab_build(FvRowLabel *label, const FvDisplayOpts *o, FvLabelLayout *l, const FvLabelStripe &s, int first,
                int index) {
    if (index < 0 || static_cast<size_t>(index) >= s.specs.size()) return 0;
    // Structural-model labels need equation names; without them the
    // ordinary label serves.
    if (s.specs.size() == 0 || (s.specs[0].eq_name.empty() && s.where.back().first == 1)) l->sem = l->gsem = 0;
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    label->kind = sp.kind;
    int rc = 0;
    switch (sp.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR: rc = plain_label(label, o, *l, s, first, index); break;
    case SPEC_FACTOR:
        rc = factor_label(label, o, l, s, first, index);
        if (index == first) label->new_term = 1;
        break;
    case SPEC_LATENT: rc = latent_label(label, *l, s, first, index); break;
    case SPEC_INTERACTION:
    case SPEC_PRODUCT:
        rc = fvlab_interaction(label, o, l, s, first, index);
        if (index == first) label->new_term = 1;
        break;
    default: return 0;
    }
    if (rc) return rc;
    if (s.coef) read_numbers(index, label);
    if (!ms_spec_omitted(sp) && label->b == 0 && label->std_err == 0) label->omitted = 1;
    return 0;
}

#include "engine/matrix/matrix_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_cmd.h"
#include "engine/matrix/result_listing.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int TITLE_MAX = 5299;
constexpr int FORMAT_MAX = 56;

std::string trimmed(const char *s) {
    std::string t = s;
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

std::string right(const std::string &s, int w) {
    return s.size() >= static_cast<size_t>(w) ? s : std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

std::string row_label(const StripeElem &e) {
    std::string eq, op, name;
    stripe_elem_parts(e, &eq, &op, &name);
    std::string t;
    if (!eq.empty()) t += eq + ":";
    if (!op.empty()) t += op + ".";
    return t + name;
}

// e(Cns) exists from version 11. The listing layer of those versions runs
// this listing at version 10, so there the layer's caller decides.
bool cns_listable() {
    if (version_in_force >= 1100) return true;
    return std::strcmp(cur_program, "_matrix_cmds") == 0 && caller_version >= 1100;
}

// The dense copy and the names of an estimation matrix (e(b), e(V), e(Cns)).
bool estimation_copy(const char *name, std::vector<double> *d, int *rows, int *cols, Stripe *rn, Stripe *cn) {
    const char *internal = std::strcmp(name, "b") == 0   ? "_b"
                           : std::strcmp(name, "V") == 0 ? "VCE"
                           : (std::strcmp(name, "Cns") == 0 && cns_listable()) ? "Cns"
                                                                                         : nullptr;
    if (internal == nullptr) return false;
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView v;
    if (!matrix_find(internal, &v)) return false;
    *rows = v.rows;
    *cols = v.cols;
    d->resize(static_cast<size_t>(v.rows) * v.cols);
    if (!d->empty()) matrix_view_to_dense(&v, d->data());
    Stripe coef;
    stripe_get("colnames", STRIPE_COEF_KIND, &coef);
    *rn = stripe_default("r", v.rows);
    *cn = stripe_default("c", v.cols);
    if (internal[0] == '_') {
        (*rn)[0].name = "y1";
        if (static_cast<int>(coef.size()) == v.cols) *cn = coef;
    } else if (internal[0] == 'V') {
        if (static_cast<int>(coef.size()) == v.cols) *rn = *cn = coef;
    } else if (static_cast<int>(coef.size()) + 1 == v.cols) {
        *cn = coef;
        cn->push_back(StripeElem{"", "_r"});
    }
    return true;
}

}  // namespace

int matrix_list_values(const char *shown, int rows, int cols, const double *d, const Stripe &rn,
                       const Stripe &cn, bool symmetric, const MatrixListOptions &opt) {
    auto elem = [&](int i, int j) { return d[static_cast<size_t>(i) * cols + j]; };
    size_t wr = 0, we = 0, wo = 0, wn = 0;
    std::vector<std::string> rlab(static_cast<size_t>(rows)), ceq(static_cast<size_t>(cols)),
        cop(static_cast<size_t>(cols)), cnm(static_cast<size_t>(cols));
    if (opt.names) {
        for (int i = 0; i < rows; ++i) {
            if (static_cast<size_t>(i) < rn.size()) rlab[static_cast<size_t>(i)] = row_label(rn[static_cast<size_t>(i)]);
            wr = std::max(wr, rlab[static_cast<size_t>(i)].size());
        }
        for (int j = 0; j < cols; ++j) {
            if (static_cast<size_t>(j) < cn.size())
                stripe_elem_parts(cn[static_cast<size_t>(j)], &ceq[static_cast<size_t>(j)], &cop[static_cast<size_t>(j)], &cnm[static_cast<size_t>(j)]);
            we = std::max(we, ceq[static_cast<size_t>(j)].size());
            wo = std::max(wo, cop[static_cast<size_t>(j)].size());
            wn = std::max(wn, cnm[static_cast<size_t>(j)].size());
        }
    }
    std::vector<std::string> texts(static_cast<size_t>(rows) * cols);
    size_t wx = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            std::string &t = texts[static_cast<size_t>(i) * cols + j];
            t = trimmed(format_number(opt.format.c_str(), elem(i, j)));
            wx = std::max(wx, t.size());
        }
    const int w = static_cast<int>(std::max({we > 0 ? we + 1 : 0, wo > 0 ? wo + 1 : 0, wn, wx}));
    int per_block = (linesize - static_cast<int>(wr) - 1) / (w + 2);
    if (per_block < 1) per_block = 1;
    const bool triangle = symmetric && opt.half;
    if (opt.blank && out_newline()) return out_break;
    if (opt.header) {
        out_class = OUT_TEXT;
        std::string h = symmetric ? "symmetric " : "";
        char dims[48];
        std::snprintf(dims, sizeof dims, "[%d,%d]", rows, cols);
        h += std::string(shown) + dims;
        if (!opt.title.empty()) h += ":  " + opt.title;
        out_text(h.c_str());
        if (out_newline()) return out_break;
    }
    if (cols == 0) return 0;
    for (int c0 = 0; c0 < cols; c0 += per_block) {
        const int c1 = std::min(cols, c0 + per_block);
        if (opt.names) {
            out_class = OUT_TEXT;
            if (we > 0) {
                std::string line(wr + 1, ' ');
                for (int j = c0; j < c1; ++j)
                    line += "  " + right(ceq[static_cast<size_t>(j)].empty() ? "" : ceq[static_cast<size_t>(j)] + ":", w);
                out_text(line.c_str());
                if (out_newline()) return out_break;
            }
            if (wo > 0) {
                std::string line(wr + 1, ' ');
                for (int j = c0; j < c1; ++j)
                    line += "  " + right(cop[static_cast<size_t>(j)].empty() ? "" : cop[static_cast<size_t>(j)] + ".", w);
                out_text(line.c_str());
                if (out_newline()) return out_break;
            }
            if (wn > 0) {
                std::string line(wr, ' ');
                for (int j = c0; j < c1; ++j) line += "  " + right(cnm[static_cast<size_t>(j)], w);
                out_text(line.c_str());
                if (out_newline()) return out_break;
            }
        }
        for (int i = triangle ? c0 : 0; i < rows; ++i) {
            if (opt.names && wr > 0) {
                out_class = OUT_TEXT;
                out_text(right(rlab[static_cast<size_t>(i)], static_cast<int>(wr)).c_str());
            }
            out_class = OUT_RESULT;
            std::string line;
            const int last = triangle ? std::min(i, c1 - 1) : c1 - 1;
            for (int j = c0; j <= last; ++j) {
                const bool blankz = !opt.dotz && elem(i, j) == MissingValue::DOUBLE_Z;
                line += "  " + right(blankz ? "" : texts[static_cast<size_t>(i) * cols + j], w);
            }
            out_text(line.c_str());
            if (out_newline()) return out_break;
        }
        if (c1 < cols && !(rows == 1 && !opt.names))
            if (out_newline()) return out_break;
    }
    return 0;
}

int matrix_list() {
    MatrixRef ref;
    if (int rc = parse_matrix_ref(&ref, 1)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    MatrixListOptions opt;
    std::vector<char> buf(TITLE_MAX + 1);
    opt_text(&cmd_tok, rec, "title", 1, buf.data(), TITLE_MAX);
    opt.title = buf.data();
    char fmt[FORMAT_MAX + 1] = {};
    opt_words(&cmd_tok, rec, "format", 1, fmt, sizeof fmt, 1);
    if (fmt[0] != '\0') {
        if (fmt_parse(fmt, 0, nullptr) != 0) return error(120);
        opt.format = fmt;
    }
    opt.header = opt_switch(&cmd_tok, rec, "header", 1, 1);
    opt.names = opt_switch(&cmd_tok, rec, "names", 1, 1);
    opt.blank = opt_switch(&cmd_tok, rec, "blank", 1, 1);
    opt.half = opt_switch(&cmd_tok, rec, "half", 2, 1);
    opt.dotz = opt_switch(&cmd_tok, rec, "dotz", 4, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    char shown[MATRIX_REF_TEXT_SIZE];
    matrix_ref_text(shown, &ref);
    const int kind = matrix_store_type(ref.store);
    matrix_namespace = kind;
    MatrixView v;
    std::vector<double> d;
    Stripe rn, cn;
    int rows = 0, cols = 0;
    if (matrix_find(ref.name, &v)) {
        rows = v.rows;
        cols = v.cols;
        d.resize(static_cast<size_t>(rows) * cols);
        if (!d.empty()) matrix_view_to_dense(&v, d.data());
        stripe_get(ref.name, matrix_rowstripe_type(kind), &rn);
        stripe_get(ref.name, matrix_colstripe_type(kind), &cn);
    } else if (!(ref.store == 'e' && estimation_copy(ref.name, &d, &rows, &cols, &rn, &cn))) {
        return err_matrix_ref_not_found(&ref);
    }
    MatrixView dense{};
    dense.kind = MAT_DENSE;
    dense.rows = rows;
    dense.cols = cols;
    dense.data = reinterpret_cast<unsigned char *>(d.data());
    const bool sym = rows > 0 && matrix_view_is_symmetric(&dense);
    return matrix_list_values(shown, rows, cols, d.data(), rn, cn, sym, opt);
}

int result_list_matrices(int store, int kind, int stamp) {
    int brows = 0, bcols = 0, vrows = 0, vcols = 0, crows = 0, ccols = 0;
    if (kind == MATNS_E && stamp == STAMP_VISIBLE) {
        matrix_namespace = MATNS_ESTIMATION;
        MatrixView v;
        if (matrix_find("_b", &v)) brows = v.rows, bcols = v.cols;
        if (matrix_find("VCE", &v)) vrows = v.rows, vcols = v.cols;
        if (matrix_find("Cns", &v)) crows = v.rows, ccols = v.cols;
    }
    bool any = false;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, kind, nullptr); p && !any; p = pool_next(p, name, kind, nullptr))
        any = matrix_stamp(p) == stamp;
    if (!any && bcols == 0 && vcols == 0) return 0;
    out_class = OUT_TEXT;
    out_newline();
    out_text("matrices:\n");
    if (bcols > 0) result_list_matrix_line(store, "b", brows, bcols);
    if (vcols > 0) result_list_matrix_line(store, "V", vrows, vcols);
    if (ccols > 0) result_list_matrix_line(store, "Cns", crows, ccols);
    matrix_namespace = kind;
    for (void *p = pool_next(nullptr, name, kind, nullptr); p; p = pool_next(p, name, kind, nullptr)) {
        if (matrix_stamp(p) != stamp) continue;
        MatrixView v;
        matrix_find(name, &v);
        if (result_list_matrix_line(store, name, v.rows, v.cols)) return out_break;
    }
    return out_break;
}

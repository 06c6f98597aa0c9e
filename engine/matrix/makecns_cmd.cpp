#include "engine/matrix/makecns_cmd.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/constraint_cmd.h"
#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/constraint_build.h"
#include "engine/matrix/constraint_matrices.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr char CNS[] = "Cns";

void drop_cns() {
    if (void *p = pool_find(CNS, MATNS_ESTIMATION)) pool_free(p);
}

bool have_coef_stripe(Stripe *names) {
    return est_kind != 0 && stripe_get("colnames", STRIPE_COEF_KIND, names) == 0;
}

// A stripe in factor-variable notation: factor levels, interactions or
// omitted marks.
bool stripe_has_fvops(const Stripe &s) {
    if (!stripe_factor_names(s).empty()) return true;
    for (const StripeElem &e : s)
        if (e.name.find('#') != std::string::npos) return true;
    for (const MatStripeSpec &spec : stripe_specs(s))
        if (stripe_spec_omitted(spec)) return true;
    return false;
}

// One automatic row per omitted coefficient; the number of rows into *count.
int build_automatic(const Stripe &names, int *count) {
    *count = 0;
    MatrixView b;
    if (matrix_find("_b", &b) == nullptr) return error(301);
    if (!stripe_has_fvops(names)) return 0;
    const std::vector<MatStripeSpec> specs = stripe_specs(names);
    const size_t k = names.size();
    std::vector<double> rows;
    for (size_t j = 0; j < specs.size(); ++j) {
        if (!stripe_spec_omitted(specs[j])) continue;
        std::vector<double> row(k + 1, 0.0);
        row[j] = 1;
        rows.insert(rows.end(), row.begin(), row.end());
        ++*count;
    }
    if (*count > 0 && matrix_put_dense(CNS, rows.data(), *count, static_cast<int>(k) + 1) == nullptr)
        return error(950);
    if (eresult_put_scalar("k_autoCns", *count, STAMP_HIDDEN) != 0) return error(950);
    return 0;
}

// Applies constraint numbers; an entry whose constraint failed becomes 0.
int apply_numbers(const std::string &text, bool notes, std::vector<int32_t> *numbers) {
    std::vector<int32_t> values(INTLIST_MAX);
    int32_t count = 0;
    Tokenizer tok{};
    if (int rc = intlist_parse(&tok, text.c_str(), &count, values.data())) return rc;
    if (count < 0) return -count;
    values.resize(static_cast<size_t>(count));
    for (int32_t &n : values) {
        const char *cns = constraint_text(n);
        if (cns == nullptr) continue;
        int rc;
        {
            const uint8_t saved = out_quiet_level;
            out_quiet_level = QUIET_CAPTURE;
            auto restore = on_scope_exit([&] { out_quiet_level = saved; });
            rc = cns_add_defined(cns);
        }
        if (rc == 1) return 1;
        if (rc == 0) continue;
        if (notes) {
            out_tagl(("{txt}(note: constraint number " + std::to_string(n) + " caused error {search r(" +
                      std::to_string(rc) + ")})").c_str());
            out_newline();
        }
        n = 0;
    }
    *numbers = values;
    return 0;
}

// Copies a constraint matrix; a failure is a note, and forgets the name.
int apply_matrix(const std::string &text, bool notes, std::string *name) {
    const size_t end = text.find_first_of(" \t");
    const std::string first = text.substr(0, end);
    if (end != std::string::npos && text.find_first_not_of(" \t", end) != std::string::npos) {
        err_line(("'" + first + "' found where constraint number expected").c_str(), 7);
        return err_line("constraint numbers and matrices may not be combined", 7);
    }
    // The automatic rows stay on top of the copied ones, as e(k_autoCns) says.
    std::vector<double> automatic;
    int auto_rows = 0;
    MatrixView v;
    if (matrix_find(CNS, &v) != nullptr) {
        automatic.resize(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
        matrix_view_to_dense(&v, automatic.data());
        auto_rows = v.rows;
    }
    int rc;
    {
        const uint8_t saved = out_quiet_level;
        out_quiet_level = QUIET_CAPTURE;
        auto restore = on_scope_exit([&] { out_quiet_level = saved; });
        rc = cns_copy_checked(first.c_str(), CNS);
    }
    if (rc == 0 && auto_rows > 0 && matrix_find(CNS, &v) != nullptr) {
        std::vector<double> rows(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
        matrix_view_to_dense(&v, rows.data());
        const int cols = v.cols, total = auto_rows + v.rows;
        automatic.insert(automatic.end(), rows.begin(), rows.end());
        if (matrix_put_dense(CNS, automatic.data(), total, cols) == nullptr) return error(950);
    } else if (rc != 0 && auto_rows > 0) {
        matrix_put_dense(CNS, automatic.data(), auto_rows, static_cast<int>(automatic.size()) / auto_rows);
    }
    *name = first;
    if (rc == 1) return 1;
    if (rc != 0 && notes) {
        out_tagl(("{txt}(note: constraint matrix '" + first + "' caused error {search r(" + std::to_string(rc) +
                  ")})").c_str());
        out_newline();
        name->clear();
    }
    return 0;
}

}  // namespace

int makecns_cmd(int) {
    // The constraint list or matrix name is everything before the first comma.
    std::string spec = tok_rest(&cmd_tok);
    const size_t comma = spec.find(',');
    const std::string opts_text = comma == std::string::npos ? std::string() : spec.substr(comma);
    spec = spec.substr(0, comma);
    spec.erase(0, spec.find_first_not_of(" \t"));
    spec.erase(spec.find_last_not_of(" \t") + 1);

    std::vector<char> opts_buf(opts_text.begin(), opts_text.end());
    opts_buf.push_back(0);
    Tokenizer tok{};
    tok_init(&tok, opts_buf.data());
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&tok, rec)) return rc;
    opt_clear_marks(rec);
    const bool notes = opt_switch(&tok, rec, "cnsnotes", 7, 1) != 0;
    bool display = opt_switch(&tok, rec, "displaycns", 2, 0) == 1;
    const bool full = opt_switch(&tok, rec, "fullcnsreport", 8, 0) == 1;
    const bool post_r = opt_switch(&tok, rec, "r", 1, 0) == 1;
    const bool nullok = opt_switch(&tok, rec, "nullok", 4, 0) == 1 && (post_r || display || full);
    if (int rc = opt_check_leftover(&tok, rec)) return rc;
    display = display || full || post_r;

    auto nothing = [&]() {
        rresult_clear();
        if (post_r) rresult_set_scalar("k_autoCns", 0, STAMP_VISIBLE);
        return 0;
    };
    Stripe names;
    const bool have_stripe = have_coef_stripe(&names);
    if (nullok && !have_stripe) return nothing();

    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    auto restore_ns = on_scope_exit([&] { matrix_namespace = saved_ns; });
    if (!spec.empty()) drop_cns();

    int automatic = 0;
    if (pool_find(CNS, MATNS_ESTIMATION) != nullptr) {
        const double k = eresult_get_double_or("k_autoCns", system_missing);
        automatic = !num_is_missing(k) && k == std::floor(k) ? static_cast<int>(k) : 0;
    } else {
        if (nullok && spec.empty()) return nothing();
        if (!have_stripe) return error(301);
        if (int rc = build_automatic(names, &automatic)) {
            drop_cns();
            return rc;
        }
    }

    std::vector<int32_t> numbers;
    std::string matname;
    const bool is_name = !spec.empty() && name_check(spec.substr(0, spec.find_first_of(" \t")).c_str(), false) == 0;
    if (!spec.empty()) {
        const int rc = is_name ? apply_matrix(spec, notes, &matname) : apply_numbers(spec, notes, &numbers);
        if (rc != 0) {
            drop_cns();
            return rc;
        }
    }

    if (display) {
        if (pool_find(CNS, MATNS_ESTIMATION) == nullptr) {
            if (post_r) {
                rresult_clear();
                rresult_set_scalar("k", 0, STAMP_VISIBLE);
            }
        } else if (int rc = cns_show(post_r)) {
            return rc;
        }
    }
    if (!post_r) rresult_clear();

    int rc = 0;
    std::string clist;
    for (int32_t n : numbers)
        if (n != 0) clist += (clist.empty() ? "" : " ") + std::to_string(n);
    if (!is_name && !clist.empty()) {
        if (static_cast<int>(clist.size()) >= line_max) rc = 1000;
        rresult_set_macro("clist", clist.c_str(), static_cast<int>(clist.size()));
    }
    if (is_name && !matname.empty()) rresult_set_macro("clist", matname.c_str(), static_cast<int>(matname.size()));
    rresult_set_scalar("k_autoCns", automatic, STAMP_VISIBLE);
    return rc;
}

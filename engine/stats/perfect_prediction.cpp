#include "engine/stats/perfect_prediction.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int LINE_SIZE = 400;
constexpr size_t RULE_COLUMNS = 4;
constexpr char RULES_MATRIX[] = "rules";

enum class Rule { none, away_success, away_failure, above, below };

std::string value_text(double v) {
    char buf[FMT_RESULT_MAX + 1];
    std::string s = format_number_to(buf, "%9.0g", v);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

void text(const std::string &t) {
    out_class = OUT_TEXT;
    out_text(t.c_str());
}

// Removes the rows whose value of column j differs from v (compared in
// single precision, as the values are stored) and the column itself. The
// caller makes sure that some row goes.
int apply(EstSample *s, size_t j, double v) {
    const size_t k = static_cast<size_t>(s->k), n = s->obs.size();
    const float fv = static_cast<float>(v);
    size_t out = 0;
    int dropped = 0;
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<float>(s->x[i * k + j]) != fv) {
            ++dropped;
            continue;
        }
        s->obs[out] = s->obs[i];
        s->y[out] = s->y[i];
        if (!s->w.empty()) s->w[out] = s->w[i];
        if (!s->offset.empty()) s->offset[out] = s->offset[i];
        if (!s->group.empty()) s->group[out] = s->group[i];
        for (size_t c = 0, d = 0; c < k; ++c)
            if (c != j) s->x[out * (k - 1) + d++] = s->x[i * k + c];
        ++out;
    }
    s->obs.resize(out);
    s->y.resize(out);
    if (!s->w.empty()) s->w.resize(out);
    if (!s->offset.empty()) s->offset.resize(out);
    if (!s->group.empty()) s->group.resize(out);
    s->x.resize(out * (k - 1));
    s->names.erase(s->names.begin() + static_cast<long>(j));
    s->omitted.erase(s->omitted.begin() + static_cast<long>(j));
    --s->k;
    return dropped;
}

int count_away(const EstSample &s, size_t j, double v) {
    const size_t k = static_cast<size_t>(s.k);
    const float fv = static_cast<float>(v);
    int n = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) n += static_cast<float>(s.x[i * k + j]) != fv;
    return n;
}

void recount(EstSample *s) {
    if (s->w.empty() || s->weight_kind != WEIGHT_FW) {
        s->n_eff = static_cast<double>(s->obs.size());
        return;
    }
    int64_t t = 0;
    for (double w : s->w) t += static_cast<int64_t>(w);
    s->fw_total = t;
    s->n_eff = static_cast<double>(t);
}

}  // namespace

int outcome_does_not_vary() {
    out_class = OUT_ERROR;
    out_text("outcome does not vary; remember:");
    out_newline();
    out_spaces(34);
    out_text("0 = negative outcome,");
    out_newline();
    out_spaces(8);
    out_text("all other nonmissing values = positive outcome");
    out_newline();
    return 2000;
}

int perfect_prediction_rules(EstSample *s, std::vector<PerfectRule> *rules) {
    for (bool applied = true; applied;) {
        applied = false;
        const size_t n = s->obs.size();
        if (n == 0) {
            error(2000);
            return 2000;
        }
        int n1 = 0;
        for (double y : s->y) n1 += y != 0;
        if (n1 == 0 || n1 == static_cast<int>(n)) return outcome_does_not_vary();
        const size_t k = static_cast<size_t>(s->k);
        const size_t p = s->has_cons ? k - 1 : k;
        for (size_t j = 0; j < p && !applied; ++j) {
            double mn[2] = {system_missing, system_missing}, mx[2] = {-system_missing, -system_missing};
            for (size_t i = 0; i < n; ++i) {
                const int c = s->y[i] != 0;
                const double v = s->x[i * k + j];
                if (v < mn[c]) mn[c] = v;
                if (v > mx[c]) mx[c] = v;
            }
            const std::string &name = s->names[j];
            if (mn[0] == mx[0] && mn[1] == mx[1] && mn[0] == mn[1]) continue;
            struct Cand {
                Rule r;
                double v;
            };
            std::vector<Cand> cands;
            if (mn[0] == mx[0] && (mn[0] == mn[1] || mn[0] == mx[1])) cands.push_back({Rule::away_success, mn[0]});
            if (mn[1] == mx[1] && (mn[1] == mn[0] || mn[1] == mx[0])) cands.push_back({Rule::away_failure, mn[1]});
            if (mx[0] == mn[1]) cands.push_back({Rule::above, mx[0]});
            if (mn[0] == mx[1]) cands.push_back({Rule::below, mn[0]});
            if (cands.empty() && mn[1] > mx[0]) {
                text("outcome = " + name + " > " + value_text(mx[0]) + " predicts data perfectly\n");
                return 2000;
            }
            if (cands.empty() && mn[0] > mx[1]) {
                text("outcome = " + name + " <= " + value_text(mx[1]) + " predicts data perfectly\n");
                return 2000;
            }
            for (const Cand &c : cands) {
                if (count_away(*s, j, c.v) == 0) continue;
                PerfectRule r;
                r.name = name;
                r.value = c.v;
                r.type = c.r == Rule::above ? PERFECT_RULE_ABOVE
                         : c.r == Rule::below ? PERFECT_RULE_BELOW
                                              : PERFECT_RULE_AWAY;
                r.outcome = c.r == Rule::away_success ? 1 : c.r == Rule::away_failure ? 0 : -1;
                r.dropped = apply(s, j, c.v);
                perfect_rule_note(r);
                if (rules) rules->push_back(r);
                recount(s);
                applied = true;
                break;
            }
        }
        if (s->k == 0) return error(102);
    }
    return 0;
}

void perfect_rule_note(const PerfectRule &r) {
    if (r.type == PERFECT_RULE_COLLINEAR) {
        est_note_collinear(r.name.c_str());
        return;
    }
    const std::string v = value_text(r.value);
    if (r.type == PERFECT_RULE_AWAY)
        text("note: " + r.name + " != " + v + " predicts " + (r.outcome == 1 ? "success" : "failure") +
             " perfectly\n");
    else
        text("note: outcome = " + r.name + (r.type == PERFECT_RULE_ABOVE ? " > " : " < ") + v +
             " predicts data perfectly except for\n      " + r.name + " == " + v + " subsample:\n");
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "      %s dropped and %d obs not used\n\n", r.name.c_str(), r.dropped);
    text(line);
}

int perfect_rules_post(const std::vector<PerfectRule> &rules, bool eresult) {
    const int ns = eresult ? MATNS_E : MATNS_R;
    const size_t n = rules.empty() ? 1 : rules.size();
    std::vector<double> m(n * RULE_COLUMNS, 0.0);
    Stripe rows(n), cols(RULE_COLUMNS);
    for (size_t i = 0; i < rules.size(); ++i) {
        const PerfectRule &r = rules[i];
        m[i * RULE_COLUMNS] = r.type;
        m[i * RULE_COLUMNS + 1] = r.value;
        m[i * RULE_COLUMNS + 2] = r.outcome;
        m[i * RULE_COLUMNS + 3] = r.dropped;
        rows[i].name = r.name;
    }
    if (rules.empty()) rows[0].name = "r1";
    for (size_t j = 0; j < RULE_COLUMNS; ++j) cols[j].name = "c" + std::to_string(j + 1);
    const int saved = matrix_namespace;
    matrix_namespace = ns;
    const bool ok = matrix_put_dense(RULES_MATRIX, m.data(), static_cast<int>(n), static_cast<int>(RULE_COLUMNS)) != nullptr &&
                    stripe_put(RULES_MATRIX, matrix_rowstripe_type(ns), rows) == 0 &&
                    stripe_put(RULES_MATRIX, matrix_colstripe_type(ns), cols) == 0;
    matrix_namespace = saved;
    if (ok) return 0;
    if (eresult) est_clear_all();
    return error(950);
}

void perfect_rules_read(std::vector<PerfectRule> *rules) {
    rules->clear();
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_E;
    MatrixView v;
    Stripe rows;
    if (matrix_find(RULES_MATRIX, &v) != nullptr && v.cols == static_cast<int>(RULE_COLUMNS) &&
        stripe_get(RULES_MATRIX, matrix_rowstripe_type(MATNS_E), &rows) == 0 &&
        rows.size() == static_cast<size_t>(v.rows)) {
        std::vector<double> m(static_cast<size_t>(v.rows) * RULE_COLUMNS);
        matrix_view_to_dense(&v, m.data());
        for (size_t i = 0; i < rows.size(); ++i) {
            PerfectRule r;
            r.type = static_cast<int>(m[i * RULE_COLUMNS]);
            if (r.type == 0) continue;
            r.value = m[i * RULE_COLUMNS + 1];
            r.outcome = static_cast<int>(m[i * RULE_COLUMNS + 2]);
            r.dropped = static_cast<int>(m[i * RULE_COLUMNS + 3]);
            r.name = rows[i].name;
            rules->push_back(r);
        }
    }
    matrix_namespace = saved;
}

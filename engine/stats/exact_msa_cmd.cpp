// The exact conditional distribution command (see the header).
#include "engine/stats/exact_msa_cmd.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/scalars.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/int_text.h"
#include "engine/stats/exact_network.h"
#include "engine/stats/exact_weights.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

const double kEpsDefault = std::ldexp(1.0, -26);
const double kEpsMin = std::ldexp(1.0, -52);
const double kOverflow = std::ldexp(1.0, 1023);
const double kMemoryMax = 4294967296.0;
constexpr int HASHSIZE_MAX = EXACT_SIZE_INDEX_MAX;
constexpr int NAME_TEXT = NAME_SIZE + 1;

int err(const char *text, int rc) {
    out_class = OUT_ERROR;
    out_text(text);
    return rc;
}

// The observations of the in range, read once.
struct Data {
    int n = 0;
    std::vector<double> y, w, x, e, g;   // x: n rows of K
    std::vector<int> group;              // group index of each row
    std::vector<uint8_t> starts;         // a group starts at the row
};

struct Request {
    std::string f;
    bool condcons = false, log = true, poisson = false;
    int exposure = 0, group = 0;
    std::vector<int> condvars;   // positions among the covariates
};

int parse_options(ParseRecord *rec, ExactRun *run, Request *q) {
    char buf[NAME_TEXT * 4];
    opt_words(&cmd_tok, rec, "f", 1, buf, sizeof buf, 1);
    if (buf[0] == '\0') return err("f() required\n", 198);
    q->f = buf;
    q->condcons = opt_switch(&cmd_tok, rec, "condcons", 8, 0) != 0;
    opt_words(&cmd_tok, rec, "eps", 3, buf, sizeof buf, 1);
    run->eps = kEpsDefault;
    if (buf[0] != '\0') {
        double e = 0;
        if (scalar_get(buf, &e, true) != 0) return 111;
        if (!(e >= 0 && e < 1)) return err("invalid epsilon\n", 198);
        run->eps = e < kEpsMin ? kEpsMin : e;
    }
    q->log = opt_switch(&cmd_tok, rec, "log", 3, 1) != 0;
    q->poisson = run->poisson = opt_switch(&cmd_tok, rec, "poisson", 1, 0) != 0;
    opt_words(&cmd_tok, rec, "exposure", 6, buf, sizeof buf, 1);
    if (buf[0] != '\0') {
        const int v = var_lookup(buf, VL_EXISTING, 0);
        if (v <= 0) return v < 0 ? -v : 111;
        q->exposure = v;
    }
    int hs = opt_int(&cmd_tok, rec, "hashsize", 4, 0);
    if (hs != 0) {
        if (hs >= HASHSIZE_MAX || hs < 0) hs = HASHSIZE_MAX;
        char note[96];
        std::snprintf(note, sizeof note, "{p 0 7 2}note: hash table is set to size %d{p_end}\n", exact_table_size(hs));
        out_class = OUT_TEXT;
        if (hs > 0) out_tagl(note);
    }
    const int bs = opt_int(&cmd_tok, rec, "blocksize", 5, 0);
    if (bs >= EXACT_BLOCK_MIN && bs <= EXACT_BLOCK_MAX) {
        run->block_size = bs;
        char note[96];
        std::snprintf(note, sizeof note, "{p 0 7 2}note: memory block size %d{p_end}\n", bs);
        out_class = OUT_TEXT;
        out_tagl(note);
    }
    double mem = 0;
    if (opt_numbers(&cmd_tok, rec, "memory", 3, &mem, 1, true) == 1 && mem > 0 && mem < kMemoryMax)
        run->memory_limit = mem > EXACT_MEMORY_DEFAULT ? mem : EXACT_MEMORY_DEFAULT;
    std::vector<int32_t> cv(static_cast<size_t>(rec->nvars) + 1);
    const int ncv = opt_varlist(&cmd_tok, rec, "condvars", 8, cv.data(), rec->nvars);
    for (int i = 0; i < ncv; ++i) {
        int pos = -1;
        for (int j = 1; j < rec->nvars; ++j)
            if (rec->vl_vr[j] == cv[static_cast<size_t>(i)]) pos = j - 1;
        if (pos < 0) return 111;
        q->condvars.push_back(pos);
    }
    opt_words(&cmd_tok, rec, "group", 5, buf, sizeof buf, 1);
    if (buf[0] != '\0') {
        const int v = var_lookup(buf, VL_EXISTING, 0);
        if (v <= 0) return v < 0 ? -v : 111;
        q->group = v;
    }
    return 0;
}

bool group_change(double g, double prev, double eps) { return std::fabs(g - prev) > eps * std::fabs(g); }

// Reads the rows and forms the groups. 0 or 416.
int read_data(ParseRecord *rec, const ExactRun *run, const Request &q, Data *d) {
    const int K = run->K;
    const int first = rec->in_first, last = rec->in_last < cur_N ? rec->in_last : cur_N;
    BreakPoller poll;
    int g = -1;
    double prev = 0;
    for (int obs = first; obs <= last; ++obs) {
        if (poll.step()) return out_break;
        double w = 1;
        if (rec->has_weight) {
            w = 0;
            if (!rec->has_if || ifpgm_true(rec, obs)) {
                double v = 0;
                const int rc = weight_value_check(rec, &v, obs);
                if (rc > 0) return error(rc);
                if (rc == 0 && v > 0) w = v;
            }
        }
        d->w.push_back(w);
        d->y.push_back(dsa_get_num(dsa_current, rec->vl_vr[0], obs));
        for (int j = 0; j < K; ++j) d->x.push_back(dsa_get_num(dsa_current, rec->vl_vr[j + 1], obs));
        d->e.push_back(q.exposure ? dsa_get_num(dsa_current, q.exposure, obs) : 0.0);
        bool start = obs == first;
        if (q.group) {
            const double gv = dsa_get_num(dsa_current, q.group, obs);
            if (num_is_missing(gv)) return err("group() has missing values\n", 416);
            start = start || group_change(gv, prev, run->eps);
            prev = gv;
        }
        if (start) ++g;
        d->group.push_back(g < 0 ? 0 : g);
        d->starts.push_back(start ? 1 : 0);
    }
    if (int rc = cond_eval_take()) return error(rc);
    d->n = static_cast<int>(d->y.size());
    return 0;
}

struct Summary {
    double N = 0, sy = 0, largest_w = 0, events = 0;
    std::vector<double> yx, gsy, gn;
};

// The first data pass and the conditioning records. 0, 416 or 459.
int summarise(ExactRun *run, const Request &q, const Data &d, Summary *s) {
    const int K = run->K, n = d.n;
    const int G = run->G;
    s->yx.assign(static_cast<size_t>(K), 0.0);
    s->gsy.assign(static_cast<size_t>(G > 0 ? G : 1), 0.0);
    s->gn.assign(static_cast<size_t>(G > 0 ? G : 1), 0.0);
    ExactCondSet &cs = run->cond;
    cs.vars.assign(q.condvars.size(), ExactCondVar{});
    const size_t nc = q.condvars.size();
    for (size_t i = 0; i < nc; ++i) {
        ExactCondVar &v = cs.vars[i];
        v.position = q.condvars[i];
        v.A.assign(nc, 0.0);
        v.B.assign(nc, 0.0);
        v.C.assign(nc, 0.0);
        v.D.assign(nc, 0.0);
    }
    BreakPoller poll;
    for (int i = 0; i < n; ++i) {
        if (poll.step()) return out_break;
        const double y = d.y[static_cast<size_t>(i)], w = d.w[static_cast<size_t>(i)];
        if (num_is_missing(y)) return err("depvar has missing values\n", 416);
        if (num_is_missing(w)) return err("weights has missing values\n", 416);
        if (w > s->largest_w) s->largest_w = w;
        s->N += w;
        if (!std::isfinite(s->N) || s->N >= kOverflow) return err("sum of the frequency weights overflowed\n", 459);
        s->sy += w * y;
        if (!std::isfinite(s->sy) || s->sy >= kOverflow) return err("dependent variable sum overflowed\n", 459);
        if (G >= 1) {
            const size_t g = static_cast<size_t>(d.group[static_cast<size_t>(i)]);
            if (g >= s->gsy.size()) return EXACT_RC_ABORTED;
            s->gsy[g] += w * y;
            s->gn[g] += w;
        }
        const double *x = &d.x[static_cast<size_t>(i) * K];
        for (int j = 0; j < K; ++j) {
            if (num_is_missing(x[j])) return err("data has missing values\n", 416);
            s->yx[static_cast<size_t>(j)] += x[j] * (w * y);
        }
        for (ExactCondVar &v : cs.vars) {
            const double xv = x[v.position];
            if (!(std::fabs(xv) <= run->eps || std::fabs(xv - 1) <= run->eps)) v.binary = false;
            const double m = w * xv;
            v.total += m;
            v.r_pos += (std::fabs(m) + m) / 2;
            v.r_neg += (m - std::fabs(m)) / 2;
        }
    }
    s->events = s->sy;
    if (G >= 1) {
        s->events = 0;
        for (double t : s->gsy) s->events = std::max(s->events, t);
    }
    cs.n_binary = 0;
    for (const ExactCondVar &v : cs.vars) cs.n_binary += v.binary ? 1 : 0;
    if (cs.n_binary >= 2 || (cs.n_binary >= 1 && G >= 1)) {
        for (int i = 0; i < n; ++i) {
            if (poll.step()) return out_break;
            const double w = d.w[static_cast<size_t>(i)];
            const double *x = &d.x[static_cast<size_t>(i) * K];
            for (size_t a = 0; a < nc; ++a) {
                ExactCondVar &v = cs.vars[a];
                if (!v.binary) continue;
                const bool xa = std::floor(x[v.position] + 0.5) != 0;
                if (G >= 1) (xa ? v.C[a] : v.A[a]) += w;
                for (size_t b = 0; b < nc; ++b) {
                    if (b == a || !cs.vars[b].binary) continue;
                    const bool xb = std::floor(x[cs.vars[b].position] + 0.5) != 0;
                    if (xa && !xb) v.A[b] += w;
                    else if (!xa && xb) v.B[b] += w;
                    else if (xa && xb) v.C[b] += w;
                }
            }
        }
    }
    cs.targets = s->yx;
    cs.sy = s->sy;
    cs.N = s->N;
    return 0;
}

int enumerate(ExactRun *run, const Request &q, const Data &d, const Summary &s) {
    ExactCondSet &cs = run->cond;
    const int n = d.n;
    char buf[128];
    char num[INT_TEXT_DIGITS_MAX + 1];
    if (q.log) {
        out_class = OUT_TEXT;
        if (!q.poisson) out_newline();
        out_tagl("{text}Enumerating sample-space combinations:\n");
    }
    for (int i = 1; i <= n; ++i) {
        const size_t r = static_cast<size_t>(i - 1);
        const double w = d.w[r];
        ExactObs obs;
        obs.weight = w;
        obs.x = &d.x[r * static_cast<size_t>(run->K)];
        if (q.poisson && q.exposure) {
            obs.exposure = d.e[r];
            if (num_is_missing(obs.exposure)) return err("exposure() has missing values\n", 416);
        }
        if (run->G >= 1) {
            const size_t g = static_cast<size_t>(d.group[r]);
            cs.group_mode = d.starts[r] ? 2 : 1;
            if (d.starts[r]) {
                cs.T_g = s.gsy[g];
                cs.W_g = s.gn[g];
                cs.P_g = 0;
            }
            cs.P_g += w;
        } else {
            cs.group_mode = 0;
            cs.T_g = s.sy;
            cs.W_g = s.N;
            cs.P_g += w;
        }
        cs.processed += w;
        exact_obs_prepare(run, i - 1, n, d.x.data(), d.w.data());
        const int t = (i - 1) % 2, u = i % 2;
        if (int rc = exact_layer_prepare(run, t, u)) run->pending = rc;
        if (run->pending) {
            std::snprintf(buf, sizeof buf, "unrecoverable errror on observation %d\n", i);
            return err(buf, run->pending);
        }
        const int rc = exact_step(run, t, u, obs);
        if (rc) {
            if (rc == 909) {
                std::snprintf(buf, sizeof buf, "out of memory on observation %d, number of enumerations %ld\n", i,
                              run->layers[u].nodes(run->block_size));
                err(buf, rc);
            }
            return rc;
        }
        if (q.log) {
            out_class = OUT_TEXT;
            out_text("observation ");
            out_text(int_text_commas(num, 0, i));
            std::snprintf(buf, sizeof buf, ":{col 18}enumerations = %10ld\n", run->layers[u].nodes(run->block_size));
            out_tagl(buf);
        }
        if (out_break) return out_break;
    }
    return 0;
}

int put_row_matrix(const char *name, const std::vector<double> &v, const Stripe &cols) {
    if (v.empty()) return 0;
    if (matrix_put_dense(name, v.data(), 1, static_cast<int>(v.size())) == nullptr) return 950;
    Stripe rows(1);
    rows[0].name = "r1";
    if (stripe_put(name, matrix_rowstripe_type(MATNS_R), rows) || stripe_put(name, matrix_colstripe_type(MATNS_R), cols))
        return 950;
    return 0;
}

// Replaces the data by the last layer and posts r(). 0 or a code.
int output(ExactRun *run, const Request &q, const Data &d, const Summary &s, const std::vector<std::string> &names) {
    const ExactLayer &last = run->layers[d.n % 2];
    const long M = last.nodes(run->block_size);
    const int K = run->K;
    // The observed point, looked up before the data go.
    double c = 0;
    if (run->G >= 1) c = run->G == 1 ? s.gsy[0] : s.gsy[static_cast<size_t>(run->G - 1)];
    double key = c;
    for (double v : s.yx) key += std::fabs(v);
    ExactNode *seen = exact_find_or_add(run, &run->layers[d.n % 2], s.yx.data(), c, s.sy, key, false);
    if (seen == nullptr) return run->pending ? run->pending : EXACT_RC_ABORTED;
    const double n_seen = exact_output_frequency(run, seen->frequency);

    dataset_clear(false);
    if (int rc = dsa_add_obs(dsa_current, static_cast<int>(M), true)) {
        char buf[64];
        out_class = OUT_ERROR;
        out_tagl("{error}{p}could not allocate memory for\n");
        std::snprintf(buf, sizeof buf, "%ld enumerations; see\n", M);
        out_tagl(buf);
        out_tagl("{help exlogistic##enumerations:exlogistic} for information on memory usage{p_end}\n");
        return rc;
    }
    if (int rc = var_add(q.f.c_str(), ST_DOUBLE)) return rc;
    for (const std::string &nm : names)
        if (int rc = var_add(nm.c_str(), ST_DOUBLE)) return rc;
    const int fvar = var_find(q.f.c_str());
    std::vector<int> xvars;
    for (const std::string &nm : names) xvars.push_back(var_find(nm.c_str()));
    int obs = 0;
    for (int b : last.used)
        exact_tree_walk(last.table[static_cast<size_t>(b)], [&](const ExactNode *node) {
            ++obs;
            dsa_set_num(dsa_current, fvar, obs, exact_output_frequency(run, node->frequency));
            for (int j = 0; j < K; ++j) dsa_set_num(dsa_current, xvars[static_cast<size_t>(j)], obs, node->statistics[j]);
        });
    if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
    ds_changed_bump();

    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_R;
    auto restore = on_scope_exit([&] { matrix_namespace = saved_ns; });
    Stripe cols;
    for (const std::string &nm : names) cols.push_back(StripeElem{"", nm, ""});
    if (int rc = put_row_matrix("yx", s.yx, cols)) return rc;
    if (run->G >= 2) {
        Stripe gcols;
        for (int g = 0; g < run->G; ++g) gcols.push_back(StripeElem{"", "g" + std::to_string(g), ""});
        if (int rc = put_row_matrix("gsy", s.gsy, gcols)) return rc;
        if (int rc = put_row_matrix("gn", s.gn, gcols)) return rc;
    }
    rresult_set_scalar("n", n_seen, STAMP_VISIBLE);
    rresult_set_scalar("N", s.N, STAMP_VISIBLE);
    rresult_set_scalar("sy", s.sy, STAMP_VISIBLE);
    if (exact_output_scaled(run)) rresult_set_scalar("scale", exact_output_scale(run), STAMP_VISIBLE);
    return 0;
}

int finish(int rc) {
    if (rc == EXACT_RC_TOO_MANY_BLOCKS) {
        out_class = OUT_ERROR;
        out_tagl("{error}{p}exceeded exact logistic/Poisson memory limits{p_end}\n");
        return error(909);
    }
    if (rc == 909) {
        out_class = OUT_ERROR;
        out_tagl("{error}{p}the operating system refuses to provide the requested memory{p_end}\n");
        return rc;
    }
    if (rc == EXACT_RC_ABORTED) return err("computations aborted unexpectedly\n", rc);
    return rc;
}

int exact_run(ParseRecord *rec) {
    ExactRun run;
    Request q;
    if (rec->nvars < 1) return error(102);
    run.K = rec->nvars - 1;
    if (int rc = parse_options(rec, &run, &q)) return rc;
    run.eps_exponent = binary_exponent(run.eps);
    std::vector<std::string> names;
    for (int j = 1; j < rec->nvars; ++j) names.emplace_back(dsa_var_name(dsa_current, rec->vl_vr[j]));

    Data d;
    if (int rc = read_data(rec, &run, q, &d)) return rc;
    run.G = q.group ? (d.group.empty() ? 0 : d.group.back() + 1) : (q.condcons ? 1 : 0);
    if (run.G == 1)
        for (int &g : d.group) g = 0;
    if (run.G == 0) std::fill(d.starts.begin(), d.starts.end(), 0);
    Summary s;
    if (int rc = summarise(&run, q, d, &s)) return finish(rc);
    if (int rc = exact_engine_init(&run)) return finish(rc);
    if (int rc = exact_weights_init(&run, s.largest_w, s.events)) return finish(rc);
    std::vector<double> zero(static_cast<size_t>(run.K), 0.0);
    ExactLayer &root_layer = run.layers[0];
    ExactNode *root = exact_node_new(&run, &root_layer, 0, zero.data(), 0, 0);
    if (root == nullptr) return finish(run.pending);
    root->frequency = exact_root_frequency(&run);
    root_layer.table[0] = root;
    root_layer.used.push_back(0);
    if (int rc = enumerate(&run, q, d, s)) return finish(rc);
    return finish(output(&run, q, d, s, names));
}

}  // namespace

int exact_msa_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_FW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    weight_assume_note(rec, WEIGHT_FW);
    const OutputStateGuard saved;
    return exact_run(rec);
}

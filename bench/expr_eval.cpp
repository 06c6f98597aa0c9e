// Evaluates 2*x + 1 over 10,000,000 observations through the evaluator entry
// that generate and replace run per observation, and reports the time per
// observation.
//
// Usage: expr_eval [observations]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr long DEFAULT_OBS = 10000000;
constexpr long BATCH = 100000;

}  // namespace

int main(int argc, char **argv) {
    long n_obs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : DEFAULT_OBS;
    if (n_obs < 1 || n_obs > 2147483620L) {
        std::fprintf(stderr, "expr_eval: observations must be 1 to 2147483620\n");
        return 2;
    }
    DsaStore *s = dsa_create(true, true);
    if (!s || dsa_restart(s) != 0) return 1;
    dsa_make_current(s);
    if (int rc = dsa_add_var(s, ST_DOUBLE, "x", "%10.0g"); rc != 0) return 1;
    for (long done = 0; done < n_obs; done += BATCH) {
        long n = n_obs - done < BATCH ? n_obs - done : BATCH;
        if (dsa_add_obs(s, static_cast<int>(n), false) != 0) return 1;
        for (long i = done + 1; i <= done + n; i++)
            dsa_set_num(s, 1, static_cast<int>(i), static_cast<double>(i % 1000) / 7);
    }
    cmd_parse_startup();

    std::string text = "2*x + 1";
    Tokenizer tok;
    tok_init(&tok, text.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    if (int rc = expr_compile(&tok, &prog, EXPR_NUMERIC, false, false, nullptr, 0); rc != 0) {
        std::fprintf(stderr, "expr_eval: compile failed (%d)\n", rc);
        return 1;
    }
    obs_range_first = 1;
    obs_range_last = static_cast<int>(n_obs);

    double sum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; i <= n_obs; i++) {
        double x = 0;
        if (expr_eval_double_fast(&cmd_parse, &prog, static_cast<int>(i), &x) != 0) return 1;
        sum += x;
    }
    auto t1 = std::chrono::steady_clock::now();
    double secs = std::chrono::duration<double>(t1 - t0).count();
    std::printf("2*x + 1 over %ld observations: %.3f s, %.1f ns per observation (checksum %.6g)\n",
                n_obs, secs, secs * 1e9 / static_cast<double>(n_obs), sum);
    expr_prog_destroy(&prog);
    return 0;
}

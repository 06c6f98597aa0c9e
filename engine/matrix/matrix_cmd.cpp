#include "engine/matrix/matrix_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/names_or_all.h"
#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/matrix_input.h"
#include "engine/expr/matrix_subscript.h"
#include "engine/expr/matrix_values.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/accumulation.h"
#include "engine/matrix/accum_kernels.h"
#include "engine/matrix/constraint_matrices.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/matrix/matrix_eigenvalues.h"
#include "engine/matrix/matrix_join.h"
#include "engine/matrix/matrix_mlout.h"
#include "engine/matrix/matrix_score.h"
#include "engine/matrix/matrix_svd.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/matrix/vector_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include <cmath>

namespace {

constexpr const char *SCRATCH_NAMES[] = {"<mat1>", "<mat2>", "<mat3>"};
constexpr int VERSION_OLD_LIST = 1100;   // the built-in listing runs below it

struct ProgramGuard {
    ExprProgram prog;
    ProgramGuard() { expr_prog_clear(&prog); }
    ~ProgramGuard() { expr_prog_destroy(&prog); }
};

// Compiles and runs a numeric subscript at the tokenizer: the zero-based
// index, or -1 with *rc set.
int subscript(int *rc) {
    ProgramGuard g;
    matrix_namespace = MATNS_ESTIMATION;
    *rc = expr_compile_std(&g.prog, EXPR_NUMERIC, true, false);
    if (*rc) return -1;
    double x = expr_eval_double(nullptr, &g.prog, 1);
    if (MissingValue::is_missing(x)) {
        *rc = error(503);
        return -1;
    }
    double r = std::floor(x + 0.5) - 1;
    // Checked against the target's real size once it is found; a fixed
    // bound here would refuse valid cells of a matrix wider than it.
    if (r < 0 || r >= MAT_DIM_MAX) {
        *rc = error(503);
        return -1;
    }
    return static_cast<int>(r);
}

int subscript_assign(const std::string &name) {
    int rc = 0;
    const int row = subscript(&rc);
    if (rc) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ",") != 0) return error(198);
    const int col = subscript(&rc);
    if (rc) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "]") != 0) return error(198);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    const char *tmp = "<matsub>";
    struct DropTmp {
        const char *n;
        ~DropTmp() { matrix_drop_name(n); }
    } drop{tmp};
    {
        ProgramGuard g;
        matrix_namespace = MATNS_ESTIMATION;
        if ((rc = expr_compile_matrix(&g.prog, EXPR_NUM_OR_MATRIX, false, false, true))) return rc;
        if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
        if ((rc = expr_eval_into_matrix(&g.prog, tmp))) return rc;
    }
    matrix_namespace = MATNS_PLAIN;
    MatrixView val, tgt;
    matrix_find(tmp, &val);
    if (!matrix_find(name.c_str(), &tgt) || tgt.rows == 0 || tgt.cols == 0)
        return err_matrix_not_found(name.c_str());
    if (tgt.kind != MAT_DENSE) {
        // Re-store densely, keeping the names.
        std::vector<double> d(static_cast<size_t>(tgt.rows) * tgt.cols);
        matrix_view_to_dense(&tgt, d.data());
        if (!matrix_put_dense(name.c_str(), d.data(), tgt.rows, tgt.cols)) {
            matrix_drop_name(name.c_str());
            return 950;
        }
        matrix_find(name.c_str(), &tgt);
    }
    if (row + val.rows > tgt.rows || col + val.cols > tgt.cols) return error(503);
    for (int i = 0; i < val.rows; ++i)
        for (int j = 0; j < val.cols; ++j) matrix_set_elem(&tgt, row + i, col + j, matrix_elem(&val, i, j));
    return 0;
}

int matrix_define() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = reserved_name_check(name.c_str())) return rc;
    const std::string next = tok_get(&cmd_tok, tok_delims);
    if (next == "[") return subscript_assign(name);
    if (next != "=") return error(198);
    bool handled = false;
    if (int rc = matrix_subscript_try(name, &handled); handled) return rc;
    ProgramGuard g;
    matrix_namespace = MATNS_ESTIMATION;
    if (int rc = expr_compile_matrix(&g.prog, EXPR_NUM_OR_MATRIX, false, false, true)) return rc;
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    return expr_eval_into_matrix(&g.prog, name.c_str());
}

// Store letter of a reference token read without splitting parentheses.
char ref_store(const char *t) {
    if (t[0] != '\0' && t[1] == '(') return t[0] == 'r' ? 'r' : t[0] == 'e' ? 'e' : 'm';
    if (std::strncmp(t, "return(", 7) == 0) return 'R';
    return 'm';
}

int matrix_rename_cmd() {
    MatrixRef from, to;
    if (int rc = parse_matrix_ref(&from, 1)) return rc;
    if (int rc = parse_matrix_ref(&to, 2)) return rc;
    if (int rc = reserved_name_check(to.name)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int fk = matrix_store_type(from.store), tk = matrix_store_type(to.store);
    if (fk == tk && std::strcmp(from.name, to.name) == 0) {
        if (pool_find(from.name, fk) == nullptr) return err_matrix_ref_not_found(&from);
        return 0;
    }
    if (!replace && pool_find(to.name, tk) != nullptr) {
        char text[MATRIX_REF_TEXT_SIZE];
        const std::string noun = std::string("matrix ") + matrix_ref_text(text, &to);
        return name_error(3, noun.c_str());
    }
    void *p = pool_find(from.name, fk);
    if (p == nullptr) return err_matrix_ref_not_found(&from);
    matrix_drop_all(to.name, tk);
    pool_rename(p, to.name);
    if (fk != tk) pool_set_type(p, tk);
    stripe_move(to.name, matrix_rowstripe_type(tk), from.name, matrix_rowstripe_type(fk));
    stripe_move(to.name, matrix_colstripe_type(tk), from.name, matrix_colstripe_type(fk));
    return 0;
}

int matrix_drop_cmd() {
    std::vector<std::string> names;
    bool all = false;
    if (int rc = names_or_all_check(MATNS_PLAIN, "matrix", &names, &all)) return rc;
    if (all) {
        const int kinds[] = {9, 10, 50, 11, 51};
        for (int k : kinds) pool_free_type(k);
        return 0;
    }
    for (const std::string &n : names) matrix_drop_name(n.c_str());
    return 0;
}

int matrix_dir() {
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, MATNS_PLAIN, nullptr); p != nullptr;
         p = pool_next(p, name, MATNS_PLAIN, nullptr)) {
        MatrixView v;
        matrix_namespace = MATNS_PLAIN;
        matrix_find(name, &v);
        char line[300];
        std::snprintf(line, sizeof line, "    %9s[%d,%d]\n", name, v.rows, v.cols);
        if (out_text(line)) return out_break;
    }
    return 0;
}

int pass_on(const char *word) {
    std::string line = std::string("_matrix_cmds ") + word + " " + tok_rest(&cmd_tok);
    return exec_command_text(line.c_str());
}

int not_available(const char *word) {
    out_class = OUT_ERROR;
    out_text("matrix ");
    out_text(word);
    out_text(" is not available");
    out_newline();
    return 199;
}

using SubHandler = int (*)();

struct SubRow {
    const char *word;
    int min;          // 0: the whole word
    SubHandler run;   // null: not available in this build
};

int sub_define() { return matrix_define(); }
int sub_colprefix() { return matrix_prefix_cmd(true); }
int sub_coleq() { return matrix_names_cmd(true, true); }
int sub_colnames() { return matrix_names_cmd(false, true); }
int sub_rowprefix() { return matrix_prefix_cmd(false); }
int sub_roweq() { return matrix_names_cmd(true, false); }
int sub_rownames() { return matrix_names_cmd(false, false); }

// Order decides which subcommand an abbreviation selects.
constexpr SubRow SUBCOMMANDS[] = {
    {"input", 2, matrix_input},      {"define", 3, sub_define},   {"accum", 2, accum_cmd},
    {"cat", 0, matrix_cat_cmd},             {"colprefix", 4, sub_colprefix}, {"coleq", 4, sub_coleq},
    {"colnames", 4, sub_colnames},   {"dir", 1, matrix_dir},      {"dispCns", 7, disp_cns_cmd},
    {"dissimilarity", 3, matrix_dissimilarity_cmd},   {"drop", 4, matrix_drop_cmd}, {"eigenvalues", 8, matrix_eigenvalues_cmd},
    {"list", 1, matrix_list},        {"glsaccum", 4, matrix_glsaccum_cmd},    {"opaccum", 7, matrix_opaccum_cmd},
    {"makeCns", 6, make_cns_cmd},         {"mlout", 4, matrix_mlout},      {"post", 4, ereturn_post_cmd},
    {"rowprefix", 4, sub_rowprefix}, {"roweq", 4, sub_roweq},     {"rownames", 4, sub_rownames},
    {"score", 3, matrix_score_cmd},           {"substitute", 3, sub_define}, {"svd", 3, matrix_svd_cmd},
    {"symeigen", 4, matrix_symeigen_cmd},        {"vecaccum", 4, matrix_vecaccum_cmd},    {"repost", 6, ereturn_repost_cmd},
    {"rename", 3, matrix_rename_cmd},
};

}  // namespace

const char *matrix_ref_text(char *buf, const MatrixRef *ref) {
    switch (ref->store) {
    case 'm': std::snprintf(buf, MATRIX_REF_TEXT_SIZE, "%s", ref->name); break;
    case 'r': std::snprintf(buf, MATRIX_REF_TEXT_SIZE, "r(%s)", ref->name); break;
    case 'e': std::snprintf(buf, MATRIX_REF_TEXT_SIZE, "e(%s)", ref->name); break;
    default: std::snprintf(buf, MATRIX_REF_TEXT_SIZE, "return(%s)", ref->name); break;
    }
    return buf;
}

int err_matrix_ref_not_found(const MatrixRef *ref) {
    char text[MATRIX_REF_TEXT_SIZE];
    const std::string noun = std::string("matrix ") + matrix_ref_text(text, ref);
    return err_not_found(noun.c_str());
}

int parse_matrix_ref(MatrixRef *out, int mode) {
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    std::string t = tok_get(&cmd_tok, tok_delims_noparen);
    if (t.empty()) return error(198);
    out->store = ref_store(t.c_str());
    if (out->store == 'm') {
        tok_restore_pos(&cmd_tok, &pos);
        t = tok_get(&cmd_tok, tok_delims);
        if (int rc = name_check(t.c_str(), true)) return rc;
        std::snprintf(out->name, sizeof out->name, "%s", t.c_str());
        return 0;
    }
    if (mode == 0) return error(198);
    if (mode == 2) {
        if (out->store == 'r') return error(198);
        if (out->store == 'e' && program_results_class != 3) return error(152);
        if (out->store == 'R' && program_results_class != 1) return error(151);
    }
    tok_restore_pos(&cmd_tok, &pos);
    tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") != 0) return error(198);
    t = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(t.c_str(), true)) return rc;
    std::snprintf(out->name, sizeof out->name, "%s", t.c_str());
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0) return error(198);
    return 0;
}

int matrix_cmd() {
    matrix_namespace = MATNS_PLAIN;
    obs_range_first = 1;
    obs_range_last = cur_N;
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    const std::string word = tok_get(&cmd_tok, tok_delims);
    TokenPos after;
    tok_save_pos(&cmd_tok, &after);
    const std::string next = tok_get(&cmd_tok, tok_delims);
    if (next[0] == '=' || next[0] == '[') {
        tok_restore_pos(&cmd_tok, &start);
        return matrix_define();
    }
    tok_restore_pos(&cmd_tok, &after);
    for (const SubRow &row : SUBCOMMANDS) {
        const bool hit = row.min == 0 ? word == row.word : abbrev_match(word.c_str(), row.word, row.min) != 0;
        if (!hit) continue;
        if (row.run == matrix_list && version_in_force >= VERSION_OLD_LIST) break;
        if (row.run == nullptr) return not_available(row.word);
        return row.run();
    }
    return pass_on(word.c_str());
}

int matrix_cmd_entry(int) {
    const int rc = matrix_cmd();
    if (rc != 0)
        for (const char *n : SCRATCH_NAMES) matrix_drop_name(n);
    return rc;
}

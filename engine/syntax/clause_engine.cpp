#include "engine/syntax/clause_engine.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/option_spec.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/syntax_cmd.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// Result names are cut like this before version 7.
constexpr int OLD_RESULT_NAME_MAX = 7;
constexpr int RESULT_NAME_MAX = 127;

bool is_word(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// "(#)" after min or max.
bool read_paren_int(Tokenizer *tok, int32_t *out) {
    if (!is_word(tok_get(tok, tok_delims_nohash), "(")) return false;
    int n = 0;
    if (text_to_int_strict(tok_get(tok, tok_delims_nohash), &n) != 0) return false;
    *out = n;
    return is_word(tok_get(tok, tok_delims_nohash), ")");
}

struct WeightWord {
    const char *name;
    uint8_t bit;
};
constexpr WeightWord kWeightWords[] = {
    {"fweight", WEIGHT_FW},
    {"aweight", WEIGHT_AW},
    {"iweight", WEIGHT_IW},
    {"pweight", WEIGHT_PW},
};

// The source text of a compiled expression, leading blanks removed.
std::string expr_source(const ExprProgram *prog) {
    if (prog == nullptr || prog->text_begin == nullptr || prog->text_end == nullptr ||
        prog->text_end < prog->text_begin)
        return std::string();
    const char *p = prog->text_begin;
    while (p < prog->text_end && *p == ' ') ++p;
    std::string s(p, prog->text_end);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const char *type_word(TypeRestriction r) {
    switch (r) {
    case TYPE_NUMERIC: return "string";
    case TYPE_STRING: return "numeric";
    case TYPE_STR_FIXED: return "non-str#";
    case TYPE_STRL: return "non-strL";
    default: return "";
    }
}

bool type_refused(TypeRestriction r, StorageType t) {
    switch (r) {
    case TYPE_NUMERIC: return vartype_is_string(t);
    case TYPE_STRING: return vartype_is_numeric(t);
    case TYPE_STR_FIXED: return !vartype_is_str(t);
    case TYPE_STRL: return !vartype_is_strl(t);
    default: return false;
    }
}

int store_result(const char *name, const std::string &value) {
    char key[RESULT_KEY_SIZE];
    result_macro_key(key, name);
    return macro_set(key, value.c_str()) != 0 ? 950 : 0;
}

}  // namespace

char *result_macro_key(char *out, const char *name) {
    const int cut = version_in_force < 700 ? OLD_RESULT_NAME_MAX : RESULT_NAME_MAX;
    std::snprintf(out, RESULT_KEY_SIZE, "_%.*s", cut, name);
    return out;
}

int clause_spec_read(const char *name, ParseClause *clause) {
    std::memset(static_cast<void *>(clause), 0, sizeof *clause);
    clause->max_count = maxvar;
    clause->existing = 1;
    clause->prefix = 1;
    clause->generate = syntax_mode ? 0 : 1;
    char key[RESULT_KEY_SIZE];
    std::snprintf(key, sizeof key, "_%s", name);
    const char *value = macro_value(key);
    if (value == nullptr) {
        clause->mode = CLAUSE_NOT_ALLOWED;
        return 0;
    }
    clause->mode = CLAUSE_OPTIONAL;
    std::string text(value, strnlen(value, CLAUSE_SPEC_READ_MAX));
    macro_drop(key);

    Tokenizer tok;
    tok_init(&tok, text.data());
    for (const char *w = tok_get(&tok, tok_delims_nohash); w[0] != 0;
         w = tok_get(&tok, tok_delims_nohash)) {
        if (is_word(w, "min")) {
            if (!read_paren_int(&tok, &clause->min_count)) return 197;
        } else if (is_word(w, "max")) {
            if (!read_paren_int(&tok, &clause->max_count)) return 197;
        } else if (abbrev_match(w, "required", 3)) {
            clause->mode = CLAUSE_REQUIRED;
        } else if (abbrev_match(w, "optional", 3)) {
            clause->mode = CLAUSE_OPTIONAL;
        } else if (is_word(w, "new")) {
            clause->existing = 0;
        } else if (abbrev_match(w, "existing", 2)) {
            clause->existing = 1;
        } else if (is_word(w, "ts")) {
            clause->ts = 1;
        } else if (is_word(w, "fv")) {
            clause->fv = 1;
        } else if (is_word(w, "fvanova")) {
            clause->fv = clause->fvanova = 1;
        } else if (is_word(w, "lv")) {
            clause->fv = clause->lv = 1;
        } else if (abbrev_match(w, "generate", 3)) {
            clause->generate = 1;
        } else if (abbrev_match(w, "noprefix", 3)) {
            clause->prefix = 0;
        } else if (abbrev_match(w, "prefix", 1)) {
            clause->prefix = 1;
        } else if (abbrev_match(w, "none", 4)) {
            clause->none = 1;
        } else if (abbrev_match(w, "numeric", 3)) {
            clause->type_restriction = TYPE_NUMERIC;
        } else if (abbrev_match(w, "string", 3)) {
            clause->type_restriction = TYPE_STRING;
        } else if (abbrev_match(w, "str#", 4)) {
            clause->type_restriction = TYPE_STR_FIXED;
        } else if (abbrev_match(w, "strL", 4)) {
            clause->type_restriction = TYPE_STRL;
        } else {
            bool found = false;
            for (const WeightWord &ww : kWeightWords) {
                if (!abbrev_match(w, ww.name, 2)) continue;
                if (clause->weight_mask == 0) clause->first_weight = ww.bit;
                clause->weight_mask |= ww.bit;
                found = true;
                break;
            }
            if (!found) return 197;
        }
    }
    return clause->max_count < clause->min_count ? 197 : 0;
}

int varlist_result_text(char *out, TypeRestriction restriction, const char *name, bool is_option,
                        const char *sortindex, const char *byindex) {
    std::string text;
    const ParseRecord &rec = cmd_parse;
    for (int i = 0; i < rec.nvars; ++i) {
        const TsOp *op = rec.ntsops != 0 ? rec.vl_rcp[i].op : nullptr;
        const int v = op != nullptr ? rec.vl_rcp[i].var : rec.vl_vr[i];
        if (dsa_current == nullptr || v < 1 || v > cur_K) continue;
        const char *vname = dsa_var_name(dsa_current, v);
        if ((sortindex != nullptr && sortindex[0] && is_word(vname, sortindex)) ||
            (byindex != nullptr && byindex[0] && is_word(vname, byindex)))
            continue;
        if (type_refused(restriction, cur_tables.typ[v - 1])) {
            out_tagl_reset();
            out_class = OUT_ERROR;
            out_apply_class();
            std::string msg = std::string(type_word(restriction)) + " variables not allowed";
            if (name != nullptr) {
                msg += " in ";
                msg += is_option ? std::string("option {bf}") + name + "(){sf}" : std::string(name);
            }
            msg += ";\n{bf}";
            msg += vname;
            msg += "{sf} is a ";
            msg += type_word(restriction);
            msg += " variable\n";
            out_tagl(msg.c_str());
            return 109;
        }
        std::string piece = op != nullptr ? std::string(tsop_format(op, true)) + vname : vname;
        if (static_cast<long>(text.size() + 1 + piece.size()) > line_max - 5) return error(103);
        if (!text.empty()) text += ' ';
        text += piece;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

int fv_string_check(const ParseRecord *, const char *, bool) {
    // String variables are refused as factor variables by the term parser;
    // the plain list's own type test covers the rest.
    return 0;
}

int parse_clauses(char *work) {
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    if (syntax_mode) {
        int rc = 0;
        if (syntax_name_spec.kind == 1) rc = syntax_take_anything();
        else if (syntax_name_spec.kind == 2) rc = syntax_take_names();
        if (rc) return rc;
        tok_save_pos(&cmd_tok, &start);
    }

    ParseClause varlist, usingc, ifc, inc, expc, weight;
    const struct {
        const char *name;
        ParseClause *clause;
    } clauses[] = {{"varlist", &varlist}, {"using", &usingc}, {"if", &ifc},
                   {"in", &inc},          {"exp", &expc},     {"weight", &weight}};
    for (const auto &c : clauses)
        if (clause_spec_read(c.name, c.clause)) return error(197);

    char sortindex[CLAUSE_INDEX_NAME_MAX + 1];
    char byindex[CLAUSE_INDEX_NAME_MAX + 1];
    macro_get_n("__sortindex", sortindex, sizeof sortindex);
    macro_get_n("__byindex", byindex, sizeof byindex);

    if ((expc.mode != CLAUSE_NOT_ALLOWED && weight.mode != CLAUSE_NOT_ALLOWED) ||
        weight.mode == CLAUSE_REQUIRED)
        return error(198);

    static OptionSpecList options;
    if (option_specs_read(&options)) return error(197);

    // s(tsops) and s(fvops) describe this parse only.
    if (varlist.ts || varlist.fv) sresult_clear();

    ParseRecord &rec = cmd_parse;
    rec.varlist_spec = varlist.mode;
    rec.tsop_spec = varlist.ts ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    rec.fv_spec = varlist.fv ? 1 : CLAUSE_NOT_ALLOWED;
    rec.fv_anova = varlist.fvanova;
    rec.lv_allowed = varlist.lv;
    rec.vl_existing = varlist.existing;
    rec.in_spec = inc.mode;
    rec.using_spec = usingc.mode;
    rec.weight_spec = weight.mode;
    rec.weight_mask = weight.weight_mask;
    rec.if_spec = ifc.mode == CLAUSE_REQUIRED ? CLAUSE_OPTIONAL : ifc.mode;
    rec.exp_spec = expc.mode;
    rec.options_spec = options.count > 0 ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;

    tok_restore_pos(&cmd_tok, &start);
    // A factor-variable list lives only while its text is handed on.
    auto release = on_scope_exit([&] { fv_cmd_toc_release(&rec); });
    if (int rc = parse_std_syntax(&cmd_tok, &rec)) return rc;

    if (!rec.has_varlist && (varlist.mode == CLAUSE_NOT_ALLOWED || varlist.none)) rec.nvars = 0;
    const int terms = rec.nvars;
    if (terms < varlist.min_count) return error(102);
    if (terms > varlist.max_count) return error(103);
    if (ifc.mode == CLAUSE_REQUIRED && !rec.has_if) {
        err_line("if exp required");
        return 100;
    }

    if (rec.fv_active && rec.fv_terms) {
        // A factor-variable list is handed on as its terms, not its variables.
        if (int rc = store_result("varlist", fv_toc_terms_text(*rec.fv_terms))) return rc;
        sresult_set_macro("fvops", "true");
    } else if (varlist.mode != CLAUSE_NOT_ALLOWED && rec.nvars > 0 && (!varlist.none || rec.has_varlist)) {
        if (int rc = varlist_result_text(work, varlist.type_restriction, "varlist", false,
                                         sortindex, byindex))
            return rc;
        if (int rc = store_result("varlist", work)) return rc;
        if (syntax_mode && !varlist.existing) {
            macro_drop("_typlist");
            std::string types;
            for (int i = 0; i < rec.nvars; ++i) {
                const int v = rec.vl_vr[i];
                if (v < 1 || v > cur_K) continue;
                if (!types.empty()) types += ' ';
                types += vartype_name(cur_tables.typ[v - 1]);
            }
            if (int rc = store_result("typlist", types)) return rc;
            if (!varlist.generate) drop_scratch_vars();
        }
    }

    if (rec.ntsops != 0) sresult_set_macro("tsops", "true");

    if (rec.has_in) {
        const std::string value = std::string(inc.prefix ? "in " : "") +
                                  std::to_string(rec.in_first) + "/" + std::to_string(rec.in_last);
        if (int rc = store_result("in", value)) return rc;
    }
    if (rec.using_name[0] != 0) {
        std::string value = usingc.prefix ? "using " : "";
        if (version_in_force >= 600 && usingc.prefix)
            value += std::string("`\"") + rec.using_name + "\"'";
        else
            value += rec.using_name;
        if (int rc = store_result("using", value)) return rc;
    }
    if (rec.has_if) {
        const std::string value = std::string(ifc.prefix ? "if " : "") + expr_source(rec.ifpgm);
        if (int rc = store_result("if", value)) return rc;
    }
    if (rec.has_weight) {
        const bool prefix = expc.mode != CLAUSE_NOT_ALLOWED ? expc.prefix : weight.prefix;
        const std::string value = std::string(prefix ? "= " : "") + expr_source(rec.wepgm);
        if (int rc = store_result("exp", value)) return rc;
        if (weight.mode != CLAUSE_NOT_ALLOWED) {
            const uint8_t saved = internal_op;
            internal_op = 1;
            weight_assume_note(&rec, weight.first_weight);
            internal_op = saved;
            char wname[8];
            if (int rc = store_result("weight", weight_name(wname, rec.weight_kind))) return rc;
        }
    }

    if (int rc = options_match(&options, work, sortindex, byindex)) return rc;

    // New variables start empty and stay past this command.
    if (dsa_current != nullptr) {
        const int n_obs = cur_N;
        int since_poll = 0;
        for (int v = scratch_var_floor + 1; v <= cur_K; ++v) {
            const StorageType t = cur_tables.typ[v - 1];
            if (vartype_is_str(t)) {
                for (int i = 1; i <= n_obs; ++i) dsa_set_str(dsa_current, v, i, "");
            } else if (vartype_is_numeric(t)) {
                for (int i = 1; i <= n_obs; ++i) dsa_set_num(dsa_current, v, i, system_missing);
            }
            if (break_poll(&since_poll) && out_break) return 1;
        }
    }
    if (out_break) return 1;
    scratch_var_floor = cur_K;
    return 0;
}

#include "engine/interp/errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/error_messages.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"
#include "engine/output/number_format.h"
#include "engine/system/message_tables.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

uint8_t error_reset_flag = 1;

namespace {

void line(const char *text) {
    out_text(text);
    out_newline();
}

// "<op>:  " on one line, or "<op>" alone on its line when it is long.
constexpr size_t OP_OWN_LINE = 30;

ReturnCode operator_message(const char *op, const char *text, ReturnCode rc) {
    out_class = OUT_ERROR;
    if (op != nullptr) {
        out_text(op);
        if (std::strlen(op) >= OP_OWN_LINE)
            out_newline();
        else
            out_text(":  ");
    }
    line(text);
    return rc;
}

// "<what> not found" after an optional reset of the tagl state.
ReturnCode named_not_found(const char *what, const char *name) {
    out_class = OUT_ERROR;
    if (what != nullptr) {
        out_text(what);
        out_text(" ");
    }
    out_tagl_reset();
    out_text(name != nullptr ? name : "");
    out_text(" ");
    line("not found");
    return 111;
}

const char *or_empty(const char *s) { return s != nullptr ? s : ""; }

// The message of one table entry, in the class already set.
void write_entry(const CodeMessage &m, int code) {
    switch (m.form) {
    case MsgForm::Plain:
        line(m.text);
        break;
    case MsgForm::Tagl:
        out_apply_class();
        out_tagl(m.text);
        out_newline();
        break;
    case MsgForm::Note:
        out_class = OUT_TEXT;
        line(m.text);
        break;
    case MsgForm::ByNote:
        // Under by an empty group is worth a note, not an error.
        if (by_state != 0) out_class = OUT_TEXT;
        line(m.text);
        break;
    case MsgForm::NotFound:
        name_error(5, m.text);
        break;
    case MsgForm::WidthAdvice:
        line(m.text);
        dataset_width_advice(dsa_current);
        break;
    case MsgForm::Special:
        switch (code) {
        case 131:
            out_tagl_reset();
            out_text("not possible with ");
            out_tagl("{bf:test}");
            out_newline();
            break;
        case 907:
            line(m.text);
            err_maxvar_advice();
            break;
        case 908:
            line(m.text);
            err_matsize_advice();
            break;
        case 914:
            err_tempfile_advice();
            break;
        }
        break;
    }
}

// Copies a message piece that holds one "%s" into msgbuf with name in place
// of it. The piece is used as a pattern, never as a printf format, so a piece
// with other directives cannot read arguments that are not there.
void fill_piece(const char *piece, const char *name) {
    std::string s = piece;
    size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, or_empty(name));
    std::snprintf(msgbuf, MSGBUF_SIZE, "%s", s.c_str());
}

// One wrapped advice paragraph; value, when given, follows line value_after.
void advice_paragraph(const char *const *lines, int count, int value_after,
                      const char *value) {
    out_tagl("{p 4 4 2}\n");
    for (int i = 0; i < count; i++) {
        out_tagl(lines[i]);
        out_tagl("\n");
        if (i == value_after) {
            out_text(value);
            out_tagl("\n");
        }
    }
    out_tagl("{p_end}\n");
}

// The maxvar and matsize advice differ only in their first paragraph and one
// line of the second.
void size_advice(const char *const (&first)[4], const char *emptycells, int setting) {
    char value[32];
    std::snprintf(value, sizeof value, "%d.", setting);
    const char *second[] = {
        "If you are using {help fvvarlist:factor variables} and",
        "included an interaction that has lots of missing cells,",
        emptycells,
        "reduce the required matrix size; see help",
        "{help set emptycells}.",
    };
    static constexpr const char *kThird[] = {
        "If you are using {help fvvarlist:factor variables}, you",
        "might have accidentally treated a continuous variable as",
        "a categorical, resulting in lots of categories.",
        "Use the {cmd:c.} operator on such variables.",
    };
    out_class = OUT_ERROR;
    out_apply_class();
    advice_paragraph(first, 4, 2, value);
    out_newline();
    advice_paragraph(second, 5, -1, nullptr);
    out_newline();
    advice_paragraph(kThird, 4, -1, nullptr);
}

}  // namespace

ReturnCode error(int code) {
    if (code == 0) return 0;
    OutputStateGuard guard;
    if (error_reset_flag) {
        out_class = OUT_ERROR;
        out_tagl_reset();
    }
    const CodeMessage *m = error_message_find(code);
    if (m == nullptr) return code;
    write_entry(*m, code);
    return m->returns == RC_SAME ? code : m->returns;
}

ReturnCode error_in_context(const char *context, int code, bool colon) {
    if (context == nullptr || context[0] == '\0') return error(code);
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_tagl_reset();
    out_apply_class();
    out_tagl("{p 0 4 2}");
    out_text(context);
    if (colon) out_text(":");
    out_text(" ");
    uint8_t saved_flag = error_reset_flag;
    error_reset_flag = 0;
    ReturnCode rc = error(code);
    error_reset_flag = saved_flag;
    out_tagl("{p_end}\n");
    return rc;
}

ReturnCode err_line(const char *text, ReturnCode rc) {
    out_error(text);
    out_newline();
    return rc;
}

ReturnCode err_close_brace_missing() {
    return err_line("program error:  matching close brace not found", 198);
}

ReturnCode err_quotes_unbalanced() { return err_line("quotes unbalanced", 198); }

ReturnCode err_unmatched_quote() { return err_line("unmatched quote", 198); }

ReturnCode err_code_after_brace(int brace) {
    out_class = OUT_ERROR;
    out_text("program error:  code follows on the same line as ");
    out_text(brace == '{' ? "open" : "close");
    line(" brace");
    return 198;
}

ReturnCode err_operator_invalid(const char *op) {
    return operator_message(op, "operator invalid", 198);
}

ReturnCode err_operator_d20(const char *op) {
    return operator_message(op, "operator invalid:  D20 is maximum allowed difference", 198);
}

ReturnCode err_operator_too_long(const char *op) {
    return operator_message(op, "operator too long", 1000);
}

ReturnCode err_not_found(const char *name) { return named_not_found(nullptr, name); }

ReturnCode err_equation_unknown(const char *name) { return named_not_found("equation", name); }

ReturnCode err_variable_not_found(const char *name) {
    out_class = OUT_ERROR;
    out_tagl_reset();
    out_text("variable");
    out_text(" ");
    out_tagl("{bf}");
    out_error(or_empty(name));
    out_tagl("{sf} ");
    line("not found");
    return 111;
}

ReturnCode err_ambiguous_abbrev(const char *name) {
    out_class = OUT_ERROR;
    out_tagl_reset();
    out_tagl("{bf}");
    out_error(or_empty(name));
    out_tagl("{sf} ");
    line("ambiguous abbreviation");
    return 111;
}

ReturnCode err_macro_not_found(const char *key) {
    key = or_empty(key);
    out_class = OUT_ERROR;
    if (key[0] == '_') {
        out_text("local macro `");
        out_text(key + 1);
        out_text("' ");
        line("not found");
        return 111;
    }
    out_text("global macro $");
    out_tagl_reset();
    out_text(key);
    out_text(" ");
    line("not found");
    return 111;
}

ReturnCode err_regressor_not_found(const char *name) { return named_not_found("regressor", name); }

ReturnCode err_label_not_found(const char *name) { return named_not_found("label", name); }

ReturnCode err_matrix_not_found(const char *name) { return named_not_found("matrix", name); }

ReturnCode err_equation_not_found(const char *name) {
    out_class = OUT_ERROR;
    out_text("equation ");
    if (name != nullptr) {
        out_text(name);
        out_text(" ");
    }
    line("not found");
    return 303;
}

ReturnCode err_required(const char *what) {
    return err_line((std::string(or_empty(what)) + " required").c_str(), 100);
}

ReturnCode err_not_allowed(const char *what) {
    return err_line((std::string(or_empty(what)) + " not allowed").c_str(), 101);
}

ReturnCode err_invalid(const char *what) {
    return err_line((std::string("invalid ") + or_empty(what)).c_str(), 198);
}

ReturnCode name_error(int kind, const char *name) {
    const bool named = name != nullptr && name[0] != '\0';
    const std::string prefix = named ? std::string(name) + " " : std::string();
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    switch (kind) {
    case 1:
        line((prefix + "invalid name").c_str());
        return 198;
    case 2:
        line((prefix + "invalid varname").c_str());
        return 198;
    case 3:
        line((std::string(or_empty(name)) + " already defined").c_str());
        return 110;
    case 4:
        line((std::string(or_empty(name)) + " ambiguous abbreviation").c_str());
        return 111;
    case 5:
        line((std::string(or_empty(name)) + " not found").c_str());
        return 111;
    case 6:
        line((prefix + "not labeled").c_str());
        return 182;
    default:
        return error(9202);
    }
}

ReturnCode err_format_piece(const char *name, int piece, int code) {
    char buf[ERRMSG_PIECE_SIZE];
    fill_piece(errmsg_piece(buf, piece), name);
    out_msgbuf();
    return code;
}

int err_piece(int piece) {
    char buf[ERRMSG_PIECE_SIZE];
    out_class = OUT_ERROR;
    return out_text(errmsg_piece(buf, piece));
}

int err_name_prefix(const char *name) {
    out_class = OUT_ERROR;
    out_text(or_empty(name));
    return out_text(" ");
}

ReturnCode err_found_where_expected(const char *found, bool quote_found,
                                    const char *expected, bool quote_expected) {
    if (found == nullptr || found[0] == '\0') {
        found = "nothing";
        quote_found = false;
    }
    if (expected == nullptr || expected[0] == '\0') {
        expected = "nothing";
        quote_expected = false;
    }
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p}");
    if (quote_found) out_text("'");
    // The found text is whatever the user typed; as plain text a stray brace
    // in it cannot open a markup directive.
    const size_t len = std::strlen(found);
    if (quote_found && len > FWE_FOUND_MAX) {
        out_text(std::string(found, 19).c_str());
        out_text("...");
        out_text(found + len - 3);
    } else {
        out_text(found);
    }
    if (quote_found) out_text("'");
    out_tagl("\nfound where\n");
    if (quote_expected) out_text("'");
    out_tagl(expected);
    if (quote_expected) out_text("'");
    out_tagl("\nexpected{p_end}\n");
    return 198;
}

ReturnCode numlist_error(int code, bool single_number) {
    static constexpr const char *kNumlist[] = {
        "invalid numlist",
        "invalid numlist has too few elements",
        "invalid numlist has too many elements",
        "invalid numlist has elements out of order",
        "invalid numlist has elements outside of allowed range",
        "invalid numlist has noninteger elements",
        "invalid numlist has missing values",
    };
    static constexpr const char *kSingle[] = {
        "invalid number",
        "number required",
        "single number required",
        "invalid numlist has elements out of order",
        "invalid number, outside of allowed range",
        "invalid number, noninteger value",
        "invalid number, missing not allowed",
    };
    if (code < 121 || code > 127) return 0;
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_tagl_reset();
    out_apply_class();
    line((single_number ? kSingle : kNumlist)[code - 121]);
    return code;
}

ReturnCode note_no_observations() {
    out_class = OUT_TEXT;
    line("no observations");
    return 0;
}

void err_maxvar_advice() {
    static constexpr const char *kFirst[] = {
        "You have attempted to use an interaction with too many ",
        "levels or attempted to fit a model with too many",
        "variables.  You need to increase maxvar; it is currently",
        "Use {cmd:set maxvar}; see help {help maxvar}.",
    };
    size_advice(kFirst, "either increase maxvar or {cmd:set emptycells drop} to", maxvar);
}

void err_matsize_advice() {
    static constexpr const char *kFirst[] = {
        "You have attempted to create a matrix with too many rows",
        "or columns or attempted to fit a model with too many",
        "variables.  You need to increase matsize; it is currently",
        "Use {cmd:set matsize}; see help {help matsize}.",
    };
    size_advice(kFirst, "either increase matsize or {cmd:set emptycells drop} to", matsize);
}

void err_tempfile_advice() {
    line("op. sys. refused to allow Kelvo to open temporary file.");
    line((std::string("    Unix told Kelvo the temporary directory is \"") + tmpdir_name() + "\".").c_str());
    line("    Verify the directory exists and is writeable by you.");
    line("    You can change the identity of this directory by setting the");
    line("    Unix environment variable TMPDIR.");
}

#include "engine/matrix/fv_row_label.h"

#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int FVWRAPON_WORD_SIZE = 64;

uint8_t sw(ParseRecord *rec, const char *name, int minabbrev, int dflt) {
    return static_cast<uint8_t>(opt_switch(&cmd_tok, rec, name, minabbrev, dflt));
}

std::string space_tag(int n) { return "{space " + std::to_string(n) + "}"; }

// Reads fvwrapon(): 0 word, 1 width; dflt when absent; -1 after the error.
int read_wrapon(ParseRecord *rec, int dflt) {
    char word[FVWRAPON_WORD_SIZE] = "";
    opt_words(&cmd_tok, rec, "fvwrapon", 8, word, sizeof word, 1);
    if (!word[0]) return dflt;
    const size_t n = std::strlen(word);
    if (n >= 2 && std::strncmp(word, "word", n) == 0 && n <= 4) return 0;
    if (n >= 2 && std::strncmp(word, "width", n) == 0 && n <= 5) return 1;
    err_line("invalid fvwrapon() option;", 198);
    err_line((std::string("suboption ") + word + " not allowed").c_str(), 198);
    return -1;
}

int read_wrap_lines(ParseRecord *rec) {
    const int n = opt_int(&cmd_tok, rec, "fvwrap", 6, fvwrap);
    return n >= 2 ? n - 1 : 0;
}

bool ends_in_separator(const std::string &s) {
    return !s.empty() && std::strchr("#*@|", s.back()) != nullptr;
}

bool interaction_kind(int kind) { return kind == 4 || kind == 5; }

}  // namespace

int fvlab_width(const std::string &s) { return utf8_display_width(s.c_str(), static_cast<int>(s.size())); }

int fvlab_state_init(FvRowLabel *label) {
    *label = FvRowLabel{};
    label->b = label->std_err = label->beta = system_missing;
    return 0;
}

void fvlab_state_free(FvRowLabel *label) {
    label->name_lines.clear();
    label->op_lines.clear();
    label->level_lines.clear();
}

int fvdisp_parse_opts(ParseRecord *rec, FvDisplayOpts *o, bool resolved, bool with_formats) {
    const int d1 = resolved ? 0 : FVDISP_NOT_GIVEN;
    const int d2 = resolved ? 1 : FVDISP_NOT_GIVEN;
    o->vsquish = sw(rec, "vsquish", 7, 0);
    o->allbaselevels = sw(rec, "allbaselevels", 7, d1);
    o->baselevels = sw(rec, "baselevels", 4, d1);
    if (o->allbaselevels == 1) o->baselevels = 1;
    o->emptycells = sw(rec, "emptycells", 5, d2);
    o->omitted = sw(rec, "omitted", 4, d2);
    o->lstretch = sw(rec, "lstretch", 4, d2);
    o->coeflegend = sw(rec, "coeflegend", 10, 0);
    o->selegend = sw(rec, "selegend", 8, 0);
    o->noci = sw(rec, "noci", 4, 0);
    o->nopvalues = sw(rec, "nopvalues", 4, 0);
    if (with_formats) {
        char buf[FVDISP_FORMAT_MAX + 1];
        std::string *dst[] = {&o->cformat, &o->sformat, &o->pformat};
        const char *names[] = {"cformat", "sformat", "pformat"};
        for (int i = 0; i < 3; ++i) {
            buf[0] = 0;
            opt_words(&cmd_tok, rec, names[i], 2, buf, sizeof buf, 1);
            *dst[i] = buf;
        }
    }
    if (o->coeflegend == 1 && o->selegend == 1)
        return err_line("only one of coeflegend or selegend is allowed", 198);
    return 0;
}

int fvdisp_parse_layout(ParseRecord *rec, FvLabelLayout *l, bool resolved, bool summary_mode) {
    *l = FvLabelLayout{};
    const int unset = resolved ? -1 : FVDISP_NOT_GIVEN;
    l->fvlabel = sw(rec, "fvlabel", 5, unset == -1 ? fvlabel : unset);
    l->wrap_lines = read_wrap_lines(rec);
    const int wrapon = read_wrapon(rec, unset == -1 ? fvwrapon : unset);
    if (wrapon < 0) return 198;
    l->wrap_on_width = static_cast<uint8_t>(wrapon);
    l->nocommas = sw(rec, "nocommas", 8, 0);
    if (summary_mode) {
        l->width = FVLAB_WIDTH_DEFAULT;
        l->first = l->constant = l->name = l->vbar = 1;
        return 0;
    }
    l->indent = opt_int(&cmd_tok, rec, "indent", 6, 0);
    if (l->indent < 0) l->indent = 0;
    l->width = opt_int(&cmd_tok, rec, "width", 1, FVLAB_WIDTH_DEFAULT);
    if (l->width < FVLAB_WIDTH_MIN) l->width = FVLAB_WIDTH_MIN;
    l->nextra = opt_int(&cmd_tok, rec, "nextra", 6, 0);
    l->wextra = opt_int(&cmd_tok, rec, "wextra", 6, 0);
    l->first = sw(rec, "first", 3, 0);
    l->constant = sw(rec, "constant", 1, 1);
    l->name = sw(rec, "name", 1, 1);
    l->vbar = sw(rec, "vbar", 4, 1);
    l->v0bar = sw(rec, "v0bar", 5, 0);
    l->v1bar = sw(rec, "v1bar", 5, 1);
    if (l->vbar) l->v1bar = 1;
    l->v1space = sw(rec, "v1space", 5, 0);
    l->nolevel = sw(rec, "nolevel", 5, 0);
    l->compare = sw(rec, "compare", 7, 0);
    l->coding = sw(rec, "coding", 6, 0);
    l->versus = sw(rec, "versus", 6, 0);
    l->joint = sw(rec, "joint", 5, 0);
    if (l->joint) l->coding = 1;
    l->gsem = sw(rec, "gsem", 4, 0);
    l->mecmd = sw(rec, "mecmd", 5, 0);
    l->sem = sw(rec, "sem", 3, 0);
    if (l->sem) l->star = sw(rec, "star", 4, 0);
    if (l->sem && l->gsem) return err_line("only one of sem or gsem is allowed", 198);
    if (l->compare && l->coding) return err_line("only one of compare or coding is allowed", 198);
    if (l->compare && l->versus) return err_line("only one of compare or versus is allowed", 198);
    if (l->coding && l->versus) return err_line("only one of coding or versus is allowed", 198);
    if (l->nextra <= 0 || l->wextra <= 0 || !l->v1bar) l->nextra = l->wextra = 0;
    return 0;
}

int fvlab_row_shown(const FvRowLabel &label, const FvDisplayOpts *o) {
    const bool baselevels = o != nullptr && o->baselevels == 1;
    const bool allbase = o != nullptr && o->allbaselevels == 1;
    const bool emptycells = o == nullptr || o->emptycells != 0;
    const bool omitted = o == nullptr || o->omitted != 0;
    if (label.base && !baselevels) return 0;
    if (label.omitted && !omitted) return 0;
    if (label.empty && !emptycells) return 0;
    if (interaction_kind(label.kind) && label.base && label.all_base && !allbase) return 0;
    return 1;
}

void fvlab_print_line(const std::string &text, FvLabelLayout *l, int shift, bool more) {
    out_class = OUT_TEXT;
    const int indent = l->indent + (l->align_left ? l->extra_indent : 0);
    if (indent > 0) out_tagl(space_tag(indent).c_str());
    if (l->v0bar) out_tagl("{c |} ");
    out_class = OUT_TEXT;
    const int w = fvlab_width(text);
    if (l->align_left) {
        out_text(text.c_str());
        if (l->width - w > 0) out_tagl(space_tag(l->width - w).c_str());
    } else {
        const int pad = l->width + shift - w;
        if (pad > 0) out_tagl(space_tag(pad).c_str());
        out_text(text.c_str());
    }
    out_text(shift < 0 ? "  " : shift == 0 ? " " : "");
    if (l->vbar || (more && l->v1bar)) out_tagl("{c |}");
    else if (l->v1space) out_text(" ");
    if (!more) return;
    for (int k = 0; k < l->nextra; ++k) out_tagl((space_tag(l->wextra) + "{c |}").c_str());
    out_newline();
}

namespace {

// Entries 2..n of a list that holds the unfitted text first.
std::vector<std::string> shown_lines(const std::vector<std::string> &list) {
    if (list.size() <= 1) return list;
    return std::vector<std::string>(list.begin() + 1, list.end());
}

}  // namespace

int fvlab_print(const FvRowLabel &label, const FvDisplayOpts *o, FvLabelLayout *l) {
    const bool vsquish = o != nullptr && o->vsquish == 1;
    const std::vector<std::string> names = shown_lines(label.name_lines);
    const std::vector<std::string> ops = shown_lines(label.op_lines);
    std::vector<std::string> levels;
    if (!l->nolevel) levels = l->star ? std::vector<std::string>{"[*]"} : shown_lines(label.level_lines);

    if (l->name && !vsquish && l->not_first_row && (label.gap_before || l->first)) fvlab_print_line("", l, 0, true);
    if (l->name && (l->first || label.new_term || label.name_always)) {
        const bool after = !ops.empty() || !levels.empty();
        for (size_t i = 0; i < names.size(); ++i) {
            const int shift = interaction_kind(label.kind) && ends_in_separator(names[i]) ? 1 : 0;
            fvlab_print_line(names[i], l, shift, i + 1 < names.size() || after);
        }
    }
    if (l->align_left) {
        l->indent += l->extra_indent;
        l->align_left = 0;
    }
    for (size_t i = 0; i < ops.size(); ++i) {
        const bool last = i + 1 == ops.size();
        fvlab_print_line(ops[i], l, last ? 0 : -1, !last || !levels.empty());
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string t = levels[i];
        int shift = -1;
        if (interaction_kind(label.kind) && ends_in_separator(t)) {
            t.insert(t.size() - 1, " ");
            shift = 1;
        }
        fvlab_print_line(t, l, shift, i + 1 < levels.size());
    }
    return 0;
}

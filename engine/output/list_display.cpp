#include "engine/output/list_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/output/list_cmd.h"
#include "engine/output/list_table.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int RC_NO_MEMORY = 9710;
constexpr int RC_OVERFLOW = 1000;
constexpr int RC_BAD_PICTURE = 91001;
constexpr int RC_CELL_IN_FRAME = 91002;
constexpr int RC_BAD_CODE = 91003;

// Codes that carry one operand word.
constexpr int32_t CODE_NAME = 'V';
constexpr int32_t CODE_HLINE = 'd';
constexpr int32_t CODE_SPACES = 'e';

struct ProgramOwner {
    ListDisplayProgram p{nullptr, 0, 0};
    ~ProgramOwner() { std::free(p.codes); }
};

int put(ListDisplayProgram *prog, int32_t code) {
    if (prog->fill >= prog->capacity) return RC_OVERFLOW;
    prog->codes[prog->fill++] = code;
    return 0;
}

void shift(ListPicture *p) { std::memcpy(p->above, p->line, sizeof p->above); }

const char *glyph(int code) {
    switch (code) {
    case '(': return "{c TLC}";
    case ')': return "{c TRC}";
    case '[': return "{c BLC}";
    case ']': return "{c BRC}";
    case '<': return "{c LT}";
    case '>': return "{c RT}";
    case 'T': return "{c TT}";
    case '=': return "{c BT}";
    case '+': return "{c +}";
    case '|': return "{c |}";
    default: return nullptr;
    }
}

const char *row_label(int obs) { return obs == -1 ? "Mean" : obs == -2 ? "Sum" : "N"; }

void overflow_message(int placed) {
    out_class = OUT_ERROR;
    char text[200];
    out_tagl("{p}\n");
    std::snprintf(text, sizeof text,
                  "Area for internal area alloc2 needs to be larger than %d.\n", placed);
    out_text(text);
    out_text("This should not happen but, to get around the problem, you can specify\n");
    std::snprintf(text, sizeof text, "option ALLOC2(#) with a value larger than %d.\n", placed);
    out_text(text);
    out_tagl("{p_end}\n");
}

}  // namespace

int list_pack_line(const ListColumnSet *set, int first, int lead_width, int linesize,
                   int *natural_width) {
    int total = lead_width + set->columns[static_cast<size_t>(first)].width + 5;
    int end = first + 1;
    while (end < set->ncols) {
        const int next = total + set->columns[static_cast<size_t>(end)].width + 3;
        if (next > linesize) break;
        total = next;
        ++end;
    }
    *natural_width = total;
    return end;
}

void list_picture_frame(ListPicture *p, int kind) {
    std::memset(p->line, ' ', sizeof p->line);
    p->line[p->width] = 0;
    p->line[0] = '%';
    static const char left[4] = {'|', '(', '<', '['};
    static const char right[4] = {'|', ')', '>', ']'};
    const int l = p->lead_width + 1, r = p->width - 1;
    if (kind > 0)
        for (int i = l + 1; i < r; ++i) p->line[i] = '-';
    if (l < p->width) p->line[l] = left[kind];
    if (r >= 0 && r < p->width) p->line[r] = right[kind];
}

void list_picture_merge(ListPicture *p) {
    for (int i = 0; i < p->width; ++i) {
        char &N = p->line[i];
        char &A = p->above[i];
        if (N == '-') {
            if (A == '(') N = '[';
            else if (A == ')') N = ']';
            else if (std::strchr("+<>T|", A) && A) N = '=';
        }
        if (A == '=') {
            if (N == '=' || N == '[' || N == ']' || N == '|') A = '+';
        } else if (A == '-') {
            if (N && std::strchr("+<=>|", N)) A = 'T';
            else if (N == '[') A = '(';
            else if (N == ']') A = ')';
        }
    }
}

void list_picture_cells(ListPicture *p, const ListColumnSet *set, int first, int end,
                        int natural_width) {
    std::memset(p->line, ' ', sizeof p->line);
    p->line[p->width] = 0;
    p->line[0] = '%';
    p->line[p->lead_width + 1] = '|';
    p->line[p->width - 1] = '|';
    int d = p->width - natural_width;
    int pos = p->lead_width + 2;
    auto at = [&](char ch) {
        if (pos < p->width) p->line[pos] = ch;
        ++pos;
    };
    for (int c = first; c < end; ++c) {
        const int e = d / (end - c);
        d -= e;
        for (int k = 0; k < e / 2; ++k) at('_');
        at('_');
        at('B');
        for (int k = 1; k < set->columns[static_cast<size_t>(c)].width; ++k) at(' ');
        at('_');
        for (int k = 0; k < e - e / 2; ++k) at('_');
        at('|');
    }
    list_picture_merge(p);
}

int list_picture_compile(ListDisplayProgram *prog, ListPicture *p, int kind, int line, bool more) {
    if (kind == 'V')
        if (int rc = put(prog, 'S')) return rc;
    const char *a = p->above;
    for (int i = 0; i < p->width; ++i) {
        const char ch = a[i];
        int rc = 0;
        if (std::strchr("#%()+<=>T[]", ch) && ch) {
            rc = put(prog, ch);
        } else if (ch == '-' || ch == '_') {
            int n = 1;
            while (i + 1 < p->width && a[i + 1] == ch) ++n, ++i;
            if (ch == '-') {
                rc = put(prog, CODE_HLINE);
                if (!rc) rc = put(prog, n);
            } else if (n >= 2) {
                rc = put(prog, CODE_SPACES);
                if (!rc) rc = put(prog, n);
            } else {
                rc = put(prog, 'c');
            }
        } else if (ch == 'B') {
            if (kind == 'f') return RC_CELL_IN_FRAME;
            if (kind == 'V') {
                rc = put(prog, CODE_NAME);
                if (!rc) rc = put(prog, line);
            } else {
                rc = put(prog, 'D');
            }
        } else if (ch == ' ') {
            continue;
        } else if (ch == '|') {
            const bool left = i > 0 && std::strchr("(+-<=T[", a[i - 1]) && a[i - 1];
            const bool right = i + 1 < p->width && std::strchr(")+-=>T]", a[i + 1]) && a[i + 1];
            rc = put(prog, left && right ? '+' : left ? '>' : right ? '<' : '|');
        } else {
            return RC_BAD_PICTURE;
        }
        if (rc) return rc;
    }
    if (kind == 'V' && more)
        if (int rc = put(prog, 'R')) return rc;
    return put(prog, 'a');
}

int list_dipgm_build(ListOptions *o, ListColumnSet *set, ListDisplayProgram *row,
                     ListDisplayProgram *header) {
    if (set->ncols == 0) {
        if (int rc = put(row, 'b')) return rc;
        return put(header, 'b');
    }
    int width = 0;
    for (int first = 0; first < set->ncols;) {
        int n = 0;
        first = list_pack_line(set, first, set->lead_width, o->linesize, &n);
        width = std::max(width, n);
    }
    width = std::min(width, LIST_BLOCK_MAX);
    ListPicture rp{}, hp{};
    rp.lead_width = hp.lead_width = set->lead_width;
    rp.width = hp.width = width;
    list_picture_frame(&rp, 1);
    list_picture_frame(&hp, 1);
    const bool separate = o->header_every != 0;
    const int name_lines = std::max(set->name_lines, 2);
    for (int first = 0; first < set->ncols;) {
        int n = 0;
        const int end = list_pack_line(set, first, set->lead_width, o->linesize, &n);
        const bool last = end >= set->ncols;
        auto cells_step = [&](ListPicture *p, ListDisplayProgram *prog) {
            shift(p);
            list_picture_cells(p, set, first, end, n);
            if (first == 0) p->line[0] = '#';
            return list_picture_compile(prog, p, 'f', 0, false);
        };
        auto names_step = [&](ListPicture *p, ListDisplayProgram *prog) {
            for (int i = 1; i < name_lines; ++i) {
                shift(p);
                if (first == 0) p->line[0] = '%';
                const int number = set->single_row ? 0 : i;
                if (int rc = list_picture_compile(prog, p, 'V', number, i < name_lines - 1)) return rc;
            }
            return 0;
        };
        auto frame_step = [&](ListPicture *p, ListDisplayProgram *prog, bool data) {
            shift(p);
            list_picture_frame(p, last ? 3 : 2);
            list_picture_merge(p);
            int rc = data ? list_picture_compile(prog, p, 'D', 0, false) : 0;
            shift(p);
            return rc;
        };
        if (!separate) {
            if (int rc = cells_step(&rp, row)) return rc;
            if (int rc = names_step(&rp, row)) return rc;
            if (int rc = frame_step(&rp, row, true)) return rc;
        } else {
            if (int rc = cells_step(&rp, row)) return rc;
            if (int rc = frame_step(&rp, row, true)) return rc;
            if (int rc = cells_step(&hp, header)) return rc;
            if (int rc = names_step(&hp, header)) return rc;
            if (int rc = frame_step(&hp, header, false)) return rc;
        }
        first = end;
    }
    if (int rc = list_picture_compile(row, &rp, 'f', 0, false)) return rc;
    if (separate)
        if (int rc = list_picture_compile(header, &hp, 'f', 0, false)) return rc;
    if (int rc = put(row, 'b')) return rc;
    if (int rc = put(header, 'b')) return rc;
    if (o->debug) {
        out_class = OUT_RESULT;
        char text[64];
        std::snprintf(text, sizeof text, "using %d for dipgm\n", row->fill + 1);
        out_text(text);
    }
    return 0;
}

int list_dipgm_run(ParseRecord *rec, ListDisplayProgram *prog, ListOptions *o,
                   ListColumnSet *set, int obs) {
    out_newline();
    int cell = 0, name = 0, saved = 0;
    char text[INT_TEXT_WIDTH_MAX + 2];
    for (int pc = 0; pc < prog->fill; ++pc) {
        const int32_t code = prog->codes[pc];
        if (const char *g = glyph(code)) {
            out_class = OUT_TEXT;
            out_tagl(g);
            continue;
        }
        switch (code) {
        case '#':
            out_class = OUT_TEXT;
            if (obs > 0 && set->number_rows) {
                const int shown = (by_state != 0 && !o->absolute) ? obs - rec->in_first + 1 : obs;
                int_text_right(text, std::max(set->lead_width - 1, 0), shown);
                out_text(text);
                out_text(".");
            } else if (obs < 0 && o->labvar == -1) {
                std::snprintf(text, sizeof text, "%*s", set->lead_width, row_label(obs));
                out_text(text);
            } else {
                out_spaces(set->lead_width);
            }
            out_space();
            break;
        case '%':
            out_class = OUT_TEXT;
            out_spaces(set->lead_width + 1);
            break;
        case 'D':
            if (out_break) return out_break;
            if (obs == 0) return RC_BAD_CODE;
            if (cell >= set->ncols) return RC_BAD_CODE;
            if (obs > 0) {
                list_data_cell(rec, o, set, cell, obs);
                out_class = OUT_RESULT;
            } else {
                list_summary_cell(rec, o, set, cell, obs);
                out_class = cell == o->labvar ? OUT_TEXT : OUT_RESULT;
            }
            out_text(msgbuf);
            ++cell;
            break;
        case 'V': {
            if (out_break) return out_break;
            const int line = prog->codes[++pc];
            if (name >= set->ncols) return RC_BAD_CODE;
            out_class = OUT_TEXT;
            if (obs < 0 && name == o->labvar) {
                out_spaces(set->columns[static_cast<size_t>(name)].width);
            } else {
                list_name_cell(rec, o, set, name, set->single_row ? 1 : line);
                out_text(msgbuf);
            }
            ++name;
            break;
        }
        case 'S': saved = name; break;
        case 'R': name = saved; break;
        case 'a': out_newline(); break;
        case 'b': return 0;
        case 'c': out_class = OUT_TEXT; out_space(); break;
        case 'd': {
            const int n = prog->codes[++pc];
            std::snprintf(text, sizeof text, "{hline %d}", n);
            out_class = OUT_TEXT;
            out_tagl(text);
            break;
        }
        case 'e':
            out_class = OUT_TEXT;
            out_spaces(prog->codes[++pc]);
            break;
        default:
            return RC_BAD_CODE;
        }
    }
    return 0;
}

int list_display_layout(ParseRecord *rec, ListOptions *o, ListColumnSet *set) {
    const int ncols = set->ncols;
    const int name_lines = std::max(set->name_lines, 2);
    int capacity = o->alloc2;
    if (capacity <= 0)
        capacity = (o->header_every != 0 ? (9 * name_lines + 9) : (9 * name_lines + 18)) * ncols + 510;
    if (o->debug) {
        out_class = OUT_RESULT;
        char text[64];
        std::snprintf(text, sizeof text, "allocating %d to dipgm\n", capacity);
        out_text(text);
    }
    ProgramOwner row, header;
    row.p.codes = static_cast<int32_t *>(std::calloc(static_cast<size_t>(capacity), sizeof(int32_t)));
    header.p.codes = static_cast<int32_t *>(std::calloc(static_cast<size_t>(capacity), sizeof(int32_t)));
    if (!row.p.codes || !header.p.codes) return RC_NO_MEMORY;
    row.p.capacity = header.p.capacity = capacity;
    if (int rc = list_dipgm_build(o, set, &row.p, &header.p)) {
        if (rc == RC_OVERFLOW) overflow_message(std::max(row.p.fill, header.p.fill));
        return rc;
    }
    const bool separate = o->header_every != 0;
    if (separate && o->header)
        if (int rc = list_dipgm_run(rec, &header.p, o, set, 0)) return rc;
    int blocks = 0;
    for (int i = list_first_obs(rec); i <= list_last_obs(rec); ++i) {
        if (int rc = list_poll()) return rc;
        if (!list_obs_selected(rec, i)) continue;
        if (separate) {
            if (blocks == o->header_every) {
                out_newline();
                if (int rc = list_dipgm_run(rec, &header.p, o, set, 0)) return rc;
                blocks = 1;
            } else {
                ++blocks;
            }
        }
        if (int rc = list_dipgm_run(rec, &row.p, o, set, i)) return rc;
        if (set->single_row) break;
    }
    if (o->any_summary && !set->single_row) {
        if (separate && blocks == o->header_every) {
            out_newline();
            if (int rc = list_dipgm_run(rec, &header.p, o, set, 0)) return rc;
        }
        const int rows[3] = {-1, -2, -3};
        const bool want[3] = {o->want_mean, o->want_sum, o->want_n};
        for (int r = 0; r < 3; ++r)
            if (want[r])
                if (int rc = list_dipgm_run(rec, &row.p, o, set, rows[r])) return rc;
    }
    return 0;
}

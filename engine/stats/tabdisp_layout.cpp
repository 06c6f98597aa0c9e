// Widths, blocks and printing of tabdisp's table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/var_lookup.h"
#include "engine/stats/tabdisp_state.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr int TITLE_MAX_COLS = 320;
constexpr int STUB_GROW_MAX = 9;
constexpr int MAX_BY = TD_NBY;

int width(const std::string &t) { return tabdisp_text_width(t); }

// t cut to at most n display columns, never inside a character.
std::string cut(const std::string &t, int n) {
    if (width(t) <= n) return t;
    std::string r = t;
    while (!r.empty() && width(r) > n) {
        size_t k = r.size() - 1;
        while (k > 0 && (static_cast<unsigned char>(r[k]) & 0xC0) == 0x80) --k;
        r.resize(k);
    }
    return r;
}

void spaces(int n) {
    if (n > 0) out_spaces(n);
}

void text(const std::string &t) { out_text(t.c_str()); }

std::string var_title(int var) {
    char label[VARLABEL_SIZE];
    var_label_get(var, label);
    if (label[0] && width(label) <= TITLE_MAX_COLS) return label;
    return cut(abbrev_varname(dsa_var_name(dsa_current, var), TITLE_MAX_COLS), TITLE_MAX_COLS);
}

std::vector<std::string> wrap(const std::string &src, int limit) {
    std::vector<std::string> lines, words;
    std::string w;
    for (char ch : src) {
        if (ch == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += ch;
        }
    }
    if (!w.empty()) words.push_back(w);
    std::string line;
    for (size_t i = 0; i < words.size();) {
        const std::string &word = words[i];
        const int need = width(line) + (line.empty() ? 0 : 1) + width(word);
        if (need <= limit) {
            if (!line.empty()) line += ' ';
            line += word;
            ++i;
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        } else {
            std::string piece = cut(word, limit);
            if (piece.empty()) piece = word.substr(0, 1);
            lines.push_back(piece);
            words[i] = word.substr(piece.size());
            if (words[i].empty()) ++i;
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

void align(const std::string &t, int w, bool centre, bool left) {
    const int r = w - width(t);
    if (left) {
        text(t);
        spaces(r);
    } else if (centre) {
        spaces(r - r / 2);
        text(t);
        spaces(r / 2);
    } else {
        spaces(r);
        text(t);
    }
}

struct Table {
    TabdispState *st;
    int nvars;
    int sw, cw, csep, scsep, LS;

    int fit(int ncols, int s, int c, int cs) const {
        const int k = (LS - c - s - 3) / (c + cs) + 1;
        return std::min(k, ncols);
    }
    int ncol() const { return st->cls[TD_COL].var ? st->cls[TD_COL].count() : 0; }
    int nsc() const { return st->cls[TD_SUPER].var ? st->cls[TD_SUPER].count() : 0; }
    int B(int c, int cs) const { return c + (ncol() - 1) * (c + cs); }
    int fit_super(int s, int c, int cs, int scs, bool bounded) const {
        const int b = B(c, cs);
        int m = 0;
        while (s + 3 + (m + 1) * b + m * scs <= LS && (!bounded || m < nsc())) ++m;
        return m;
    }

    void rule(const char *corner, int right) {
        char b[120];
        std::snprintf(b, sizeof b, "{hline %d}%s{hline %d}\n", sw + 1, corner, right);
        out_class = OUT_TEXT;
        out_tagl(b);
    }

    std::string stub_title() const {
        std::string t;
        for (int b = 0; b < st->nby; ++b) {
            if (b) t += ", ";
            t += var_title(st->cls[TD_BY + b].var);
        }
        if (st->nby) t += " and ";
        return t + var_title(st->cls[TD_ROW].var);
    }

    // The header of a block: the stub title bottom-aligned, the column title
    // centred above the last `extra` lines, which last_lines(i) continues.
    template <class F>
    void header(int right_width, int extra, F &&last_lines) {
        const std::vector<std::string> stub = wrap(stub_title(), sw);
        std::vector<std::string> ct;
        if (nvars >= 2) {
            std::string t = var_title(st->cls[TD_COL].var);
            if (nvars == 3) t = var_title(st->cls[TD_SUPER].var) + " and " + t;
            ct = wrap(t, right_width);
        }
        const int ns = static_cast<int>(stub.size()), nt = static_cast<int>(ct.size());
        const int H = std::max(ns, nt + extra);
        out_newline();
        rule("{c TT}", right_width);
        for (int line = 0; line < H; ++line) {
            out_class = OUT_TEXT;
            const int si = line - (H - ns);
            if (si < 0) spaces(sw);
            else if (ns == 1) align(stub[0], sw, false, false);
            else align(stub[static_cast<size_t>(si)], sw, false, true);
            text(" ");
            out_vbar();
            const int ti = line - (H - extra - nt);
            if (ti >= 0 && ti < nt) {
                const std::string t = cut(ct[static_cast<size_t>(ti)], right_width);
                align(t, right_width, true, false);
            } else if (line >= H - extra) {
                last_lines(line - (H - extra));
            }
            out_newline();
        }
        rule("{c +}", right_width);
    }

    void cell(const TabdispLevel &lv, int k) {
        const TabdispText t = tabdisp_cell_text(*st, lv, k);
        out_class = OUT_RESULT;
        if (t.literal) {
            align(cut(t.text, cw), cw, st->center, false);
        } else if (st->center) {
            const int pad = (cw - st->cellmax) / 2;
            spaces(cw - width(t.text) - pad);
            text(t.text);
            spaces(pad);
        } else {
            align(t.text, cw, false, false);
        }
    }

    bool row_blank(TabdispLevel lv, const std::vector<int> &supers, int c0, int c1) {
        for (int k = 0; k < st->ncell; ++k) {
            if (nvars == 1) {
                if (!tabdisp_cell_text(*st, lv, k).blank) return false;
                continue;
            }
            const size_t nsup = nvars == 3 ? supers.size() : 1;
            for (size_t si = 0; si < nsup; ++si) {
                if (nvars == 3) lv[TD_SUPER] = supers[si];
                for (int j = c0; j < c1; ++j) {
                    lv[TD_COL] = j;
                    if (!tabdisp_cell_text(*st, lv, k).blank) return false;
                }
            }
        }
        return true;
    }

    // The stub of a row: its label, then " | ".
    void row_label(int obs) {
        bool literal;
        std::string t = tabdisp_display_text(*st, st->cls[TD_ROW], obs, &literal);
        out_class = OUT_TEXT;
        if (literal) align(cut(t, sw), sw, false, st->left);
        else align(t, sw, false, false);
    }

    void cont_stub() {
        out_class = OUT_TEXT;
        spaces(sw + 1);
        out_vbar();
        text(" ");
    }

    // Rows of every by() combination; cells(level) prints a row's lines.
    template <class Cells>
    int body(int right_width, const std::vector<int> &supers, int c0, int c1, Cells &&cells) {
        const int nby = st->nby;
        std::vector<int> idx(static_cast<size_t>(nby), 0);
        bool first = true;
        for (;;) {
            bool empty_by = false;
            for (int b = 0; b < nby; ++b) empty_by = empty_by || st->cls[TD_BY + b].count() == 0;
            if (empty_by) break;
            if (!first) rule("{c +}", right_width);
            first = false;
            TabdispLevel lv{};
            for (int b = 0; b < nby; ++b) {
                const TabdispClass &c = st->cls[TD_BY + b];
                lv[static_cast<size_t>(TD_BY + b)] = idx[static_cast<size_t>(b)];
                bool literal;
                std::string t = tabdisp_display_text(*st, c, c.values[static_cast<size_t>(idx[static_cast<size_t>(b)])], &literal);
                if (literal) t = cut(t, sw);
                out_class = OUT_TEXT;
                text(t);
                spaces(sw + 1 - width(t));
                out_vbar();
                out_newline();
            }
            const TabdispClass &rows = st->cls[TD_ROW];
            for (int r = 0; r < rows.count(); ++r) {
                lv[TD_ROW] = r;
                if (st->concise && row_blank(lv, supers, c0, c1)) continue;
                const int obs = rows.values[static_cast<size_t>(r)];
                bool literal;
                const bool is_total = tabdisp_display_text(*st, rows, obs, &literal) == "Total";
                if (is_total && (nvars == 1 || st->ncell == 1)) {
                    cont_stub();
                    out_newline();
                }
                row_label(obs);
                text(" ");
                out_vbar();
                text(" ");
                cells(lv);
                if (out_break) return out_break;
                if (nvars > 1 && st->ncell > 1 && r < rows.count() - 1) {
                    cont_stub();
                    out_newline();
                }
            }
            int b = nby - 1;
            while (b >= 0 && ++idx[static_cast<size_t>(b)] >= st->cls[TD_BY + b].count()) idx[static_cast<size_t>(b--)] = 0;
            if (b < 0) break;
        }
        rule("{c BT}", right_width);
        return out_break;
    }
};

std::string heading(int var, int cw) {
    char label[VARLABEL_SIZE];
    var_label_get(var, label);
    if (label[0] && width(label) <= cw) return label;
    std::string n = dsa_var_name(dsa_current, var);
    if (cw >= 5) n = abbrev_varname(n.c_str(), cw);
    return cut(n, cw);
}

int layout1(Table &t) {
    TabdispState *st = t.st;
    int hmax = 0;
    for (int k = 0; k < st->ncell; ++k) {
        char label[VARLABEL_SIZE];
        var_label_get(st->cell[k].var, label);
        const std::string h = label[0] && width(label) <= TITLE_MAX_COLS ? std::string(label)
                                                                        : std::string(dsa_var_name(dsa_current, st->cell[k].var));
        hmax = std::max(hmax, width(h));
    }
    const int n = st->ncell;
    if (st->cw_default) {
        const int f = std::max(10, st->colwidth);
        const int b = std::min(std::max(hmax, f), 20);
        if (t.fit(n, t.sw, b, t.csep) < n && t.fit(n, t.sw, st->colwidth, t.csep) >= n) {
            int w = st->colwidth;
            while (t.fit(n, t.sw, w + 1, t.csep) >= n) ++w;
            t.cw = w;
        } else {
            t.cw = b;
        }
    }
    if (st->csep_default && t.fit(n, t.sw, t.cw, 1) >= n) t.csep = t.fit(n, t.sw, t.cw, 2) >= n ? 2 : 1;
    const int p = std::max(1, t.fit(n, t.sw, t.cw, t.csep));
    for (int first = 0; first < n; first += p) {
        const int end = std::min(n, first + p);
        const int right = t.cw + (t.cw + t.csep) * (end - first - 1) + 1;
        const std::vector<std::string> stub = wrap(t.stub_title(), t.sw);
        const int H = static_cast<int>(stub.size());
        out_newline();
        t.rule("{c TT}", right);
        for (int line = 0; line < H; ++line) {
            out_class = OUT_TEXT;
            if (H == 1) align(stub[0], t.sw, false, false);
            else align(stub[static_cast<size_t>(line)], t.sw, false, true);
            text(" ");
            out_vbar();
            if (line == H - 1) {
                text(" ");
                for (int k = first; k < end; ++k) {
                    if (k > first) spaces(t.csep);
                    align(heading(st->cell[k].var, t.cw), t.cw, st->center, false);
                }
            }
            out_newline();
        }
        t.rule("{c +}", right);
        const std::vector<int> none;
        if (int rc = t.body(right, none, 0, 0, [&](const TabdispLevel &lv) {
                for (int k = first; k < end; ++k) {
                    if (k > first) spaces(t.csep);
                    t.cell(lv, k);
                }
                out_newline();
            }))
            return rc;
    }
    return 0;
}

void column_values(Table &t, int c0, int c1) {
    TabdispState *st = t.st;
    const TabdispClass &c = st->cls[TD_COL];
    for (int j = c0; j < c1; ++j) {
        if (j > c0) spaces(t.csep);
        bool literal;
        const std::string v = tabdisp_display_text(*st, c, c.values[static_cast<size_t>(j)], &literal);
        align(cut(v, t.cw), t.cw, st->center, false);
    }
}

int block2(Table &t, int c0, int c1) {
    TabdispState *st = t.st;
    const int k = c1 - c0;
    const int right = t.cw + (t.cw + t.csep) * (k - 1) + 1;
    t.header(right, 1, [&](int) {
        text(" ");
        column_values(t, c0, c1);
    });
    const std::vector<int> none;
    return t.body(right, none, c0, c1, [&](TabdispLevel lv) {
        for (int v = 0; v < st->ncell; ++v) {
            if (v) t.cont_stub();
            for (int j = c0; j < c1; ++j) {
                if (j > c0) spaces(t.csep);
                lv[TD_COL] = j;
                t.cell(lv, v);
            }
            out_newline();
        }
    });
}

int layout2(Table &t) {
    TabdispState *st = t.st;
    const int ncol = t.ncol();
    if (st->cw_default) t.cw = st->colwidth;
    if (st->sw_default) t.sw = st->rowwidth;
    if (st->csep_default) t.csep = 1;
    const int F = t.fit(ncol, t.sw, t.cw, t.csep);
    if (st->csep_default) t.csep = t.fit(ncol, t.sw, t.cw, 2) < F ? 1 : 2;
    if (st->sw_default)
        while (t.sw + 1 <= STUB_GROW_MAX && t.fit(ncol, t.sw + 1, t.cw, t.csep) == F) ++t.sw;
    const int per = std::max(1, (t.LS - t.cw - t.sw - 3) / (t.cw + t.csep) + 1);
    for (int c0 = 0; c0 < ncol; c0 += per)
        if (int rc = block2(t, c0, std::min(ncol, c0 + per))) return rc;
    return 0;
}

int block3(Table &t, int s0, int s1) {
    TabdispState *st = t.st;
    const int m = s1 - s0, ncol = t.ncol();
    const int B = t.B(t.cw, t.csep);
    const int right = m * (t.scsep + B) - t.scsep + 1;
    t.header(right, 2, [&](int which) {
        text(" ");
        const TabdispClass &sc = st->cls[TD_SUPER];
        for (int s = s0; s < s1; ++s) {
            if (s > s0) spaces(t.scsep);
            if (which == 0) {
                bool literal;
                std::string v = tabdisp_display_text(*st, sc, sc.values[static_cast<size_t>(s)], &literal);
                int r = B - width(v);
                if (B == 4) {
                    v = cut(v, 4);
                    r = 2;
                } else if (r < 4 && B > 4) {
                    v = cut(v, B - 4);
                    r = B - width(v);
                }
                char b[80];
                std::snprintf(b, sizeof b, "{hline %d}", (r - r / 2) - 1);
                out_tagl(b);
                text(" " + v + " ");
                std::snprintf(b, sizeof b, "{hline %d}", r / 2 - 1);
                out_tagl(b);
            } else {
                column_values(t, 0, ncol);
            }
        }
    });
    std::vector<int> supers;
    for (int s = s0; s < s1; ++s) supers.push_back(s);
    return t.body(right, supers, 0, ncol, [&](TabdispLevel lv) {
        for (int v = 0; v < st->ncell; ++v) {
            if (v) t.cont_stub();
            for (int s = s0; s < s1; ++s) {
                if (s > s0) spaces(t.scsep);
                lv[TD_SUPER] = s;
                for (int j = 0; j < ncol; ++j) {
                    if (j) spaces(t.csep);
                    lv[TD_COL] = j;
                    t.cell(lv, v);
                }
            }
            out_newline();
        }
    });
}

int layout3(Table &t) {
    TabdispState *st = t.st;
    if (st->cw_default) t.cw = st->colwidth;
    if (st->sw_default) t.sw = st->rowwidth;
    if (st->csep_default) t.csep = 1;
    if (st->scsep_default) t.scsep = 1;
    const int K = t.fit_super(t.sw, t.cw, t.csep, t.scsep, true);
    if (st->scsep_default) {
        if (t.fit_super(t.sw, t.cw, t.csep, 2, true) == K) {
            t.scsep = 2;
            bool stop = false;
            if (!st->csep_default) {
                stop = t.csep < 2;
            } else if (t.fit_super(t.sw, t.cw, 2, 2, true) == K) {
                t.csep = 2;
            } else {
                t.csep = 1;
                stop = true;
            }
            if (!stop) {
                if (t.fit_super(t.sw, t.cw, t.csep, 4, true) == K) t.scsep = 4;
                else if (t.fit_super(t.sw, t.cw, t.csep, 3, true) == K) t.scsep = 3;
            }
        } else {
            t.scsep = 1;
        }
    }
    if (st->sw_default)
        while (t.sw + 1 <= STUB_GROW_MAX && t.fit_super(t.sw + 1, t.cw, t.csep, t.scsep, true) == K) ++t.sw;
    const int per = t.fit_super(t.sw, t.cw, t.csep, t.scsep, false);
    if (per >= 1) {
        for (int s0 = 0; s0 < t.nsc(); s0 += per)
            if (int rc = block3(t, s0, std::min(t.nsc(), s0 + per))) return rc;
        return 0;
    }
    // Not even one super-column fits: it becomes the last by() variable.
    out_class = OUT_TEXT;
    text("note: table too wide, ");
    text(dsa_var_name(dsa_current, st->cls[TD_SUPER].var));
    text(" moved to by()\n");
    if (st->nby >= MAX_BY) {
        out_class = OUT_ERROR;
        text("too many by() variables\n");
        return 103;
    }
    // Keep the cell lookup keyed by the moved variable's slot.
    std::map<TabdispLevel, int> moved;
    for (const auto &[lv, obs] : st->first_obs) {
        TabdispLevel k = lv;
        k[static_cast<size_t>(TD_BY + st->nby)] = k[TD_SUPER];
        k[TD_SUPER] = 0;
        moved.emplace(k, obs);
    }
    st->first_obs = std::move(moved);
    st->cls[TD_BY + st->nby] = st->cls[TD_SUPER];
    st->cls[TD_SUPER] = TabdispClass{};
    ++st->nby;
    int rw = 0;
    for (int c : {TD_ROW, TD_BY, TD_BY + 1, TD_BY + 2, TD_BY + 3}) {
        const TabdispClass &cl = st->cls[c];
        if (!cl.var) continue;
        for (int obs : cl.values) {
            const TabdispText v = tabdisp_value_text(*st, true, cl, obs);
            rw = std::max(rw, width(v.literal && v.text.empty() ? (st->totals ? "Total" : "") : v.text));
        }
    }
    st->rowwidth = std::clamp(rw, 4, 40);
    t.nvars = 2;
    t.sw = st->sw_default ? st->rowwidth : st->stubwidth;
    return layout2(t);
}

}  // namespace

int tabdisp_layout(TabdispState *st, int nvars) {
    Table t{st, nvars, st->stubwidth, st->cellwidth, st->csepwidth, st->scsepwidth, linesize};
    const OutputStateGuard saved;
    int rc;
    if (nvars == 1) rc = layout1(t);
    else if (nvars == 2) rc = layout2(t);
    else rc = layout3(t);
    return rc;
}

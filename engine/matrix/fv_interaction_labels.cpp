#include "engine/matrix/fv_interaction_labels.h"

#include <algorithm>
#include <cstring>

#include "engine/interp/exec_levels.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_labels.h"
#include "engine/matrix/ms_queries.h"
#include "engine/system/utf8.h"

namespace {

constexpr size_t FIT_NAME_MAX = 32;   // a longer single word is text, not a name
constexpr const char *ELLIPSIS = "..";

int width(const std::string &s) { return fvlab_width(s); }

// Bytes of s that fill at most cols display columns.
size_t bytes_for_cols(const std::string &s, int cols) {
    if (cols <= 0) return 0;
    const int off = utf8_column_offset(s.c_str(), static_cast<int>(s.size()), cols);
    if (off < 0 || static_cast<size_t>(off) > s.size()) return std::min(s.size(), static_cast<size_t>(cols));
    return static_cast<size_t>(off);
}

// s cut to cols columns with ".." after it; byte positions when the column
// cut would leave nothing or touch the end.
std::string cut_with_dots(const std::string &s, int cols) {
    size_t cut = bytes_for_cols(s, cols);
    if (cut == 0 || cut + 2 > s.size()) cut = cols > 0 && static_cast<size_t>(cols) < s.size() ? static_cast<size_t>(cols) : 0;
    return s.substr(0, cut) + ELLIPSIS;
}

// The tail of text, whole words dropped from its front until it fits in w.
std::string fitting_tail(const std::string &text, int w) {
    std::string rest = text;
    while (width(rest) > w) {
        const size_t blank = rest.find(' ');
        if (blank == std::string::npos) break;
        rest.erase(0, blank + 1);
    }
    return rest;
}

std::string fitting_tail_width(const std::string &text, int w) {
    std::string rest = text;
    while (!rest.empty() && width(rest) > w) {
        const size_t step = bytes_for_cols(rest, 1);
        rest.erase(0, std::max<size_t>(step, 1));
    }
    return rest;
}

void wrap(const std::string &text, int w, int n, bool at_width, std::vector<std::string> *lines) {
    std::string t = text;
    char end = 0;
    if (!t.empty() && std::strchr("#)*@|", t.back()) != nullptr) {
        end = t.back();
        t.pop_back();
    }
    if (t.empty()) return;
    w = std::clamp(w, 1, FVLAB_ROW_SCRATCH_MAX);
    const int last_w = end == ')' ? w - 1 : w;
    if ((at_width || t.find(' ') != std::string::npos) && n > 0 && static_cast<int>(t.size()) > w) {
        int made = 0;
        while (width(t) > last_w) {
            ++made;
            size_t cut = bytes_for_cols(t, w);
            size_t next = cut;
            if (!at_width) {
                if (cut < t.size() && t[cut] == ' ') {
                    next = cut + 1;
                } else {
                    const size_t blank = t.rfind(' ', cut == 0 ? 0 : cut - 1);
                    if (blank != std::string::npos && blank > 0) {
                        cut = blank;
                        next = blank + 1;
                    }
                }
            }
            if (next == 0) break;   // nothing fits: the fitting below cuts it
            std::string line = t.substr(0, cut);
            std::string rest = t.substr(std::min(next, t.size()));
            if (made == n && width(rest) > last_w) {
                // The last extra line: mark the cut and keep the text's end.
                const int room = w - 2 - (end == ')' ? 1 : 0);
                lines->push_back(t.substr(0, bytes_for_cols(t, room)) + ELLIPSIS);
                t = at_width ? fitting_tail_width(rest, last_w) : fitting_tail(rest, last_w);
                break;
            }
            lines->push_back(line);
            t = rest;
            if (made >= n) break;
        }
    }
    lines->push_back(fvlab_fit_text(t, last_w) + (end ? std::string(1, end) : ""));
}

// The piece of factor j at element index as it stands in a level line.
struct Piece {
    std::string text;
    bool labelled = false;
    std::string left, right;   // contrast parts
};

}  // namespace

std::string fvlab_fit_text(const std::string &text, int w) {
    std::string t = text;
    const bool open = !t.empty() && t[0] == '(';
    if (open) t.erase(0, 1);
    char end = 0;
    if (!t.empty() && (t.back() == '#' || t.back() == ')')) {
        end = t.back();
        t.pop_back();
    }
    const int set_aside = (open ? 1 : 0) + (end ? 1 : 0);
    if (t.find(' ') == std::string::npos && t.size() <= FIT_NAME_MAX) {
        const int room = w - set_aside;
        if (width(t) > room && room > 0) t = abbrev_varname(t.c_str(), room);
    } else {
        const int limit = w - set_aside;
        const int cut = set_aside == 2 ? w - 4 : set_aside == 0 ? w - 2 : w - 3;
        if (width(t) > limit) t = cut_with_dots(t, cut);
    }
    return (open ? "(" : "") + t + (end ? std::string(1, end) : "");
}

void fvlab_wrap_word(const std::string &text, int w, int n, std::vector<std::string> *lines) {
    wrap(text, w, n, false, lines);
}

void fvlab_wrap_width(const std::string &text, int w, int n, std::vector<std::string> *lines) {
    wrap(text, w, n, true, lines);
}

void fvlab_wrap(const std::string &text, int w, const FvLabelLayout &l, std::vector<std::string> *lines) {
    if (l.wrap_on_width == 1) fvlab_wrap_width(text, w, l.wrap_lines, lines);
    else fvlab_wrap_word(text, w, l.wrap_lines, lines);
}

void fvlab_split_at_separators(const std::string &name, char sep, int w, std::vector<std::string> *lines) {
    std::string rest = name;
    while (width(rest) > w) {
        char s = 0;
        for (char c : {sep, '|', '@'})
            if (rest.find(c) != std::string::npos) {
                s = c;
                break;
            }
        if (s == 0) {
            label_wrap(lines, rest, w, 0);
            return;
        }
        size_t best = std::string::npos;
        for (size_t p = rest.find(s); p != std::string::npos && p + 1 <= static_cast<size_t>(w); p = rest.find(s, p + 1))
            best = p;
        if (best == std::string::npos) {
            const size_t p = rest.find(s);
            std::vector<std::string> parts;
            label_wrap(&parts, rest.substr(0, p), w - 1, 0);
            if (!parts.empty()) parts.back() += s;
            lines->insert(lines->end(), parts.begin(), parts.end());
            rest.erase(0, p + 1);
            continue;
        }
        lines->push_back(rest.substr(0, best + 1));
        rest.erase(0, best + 1);
    }
    if (!rest.empty()) lines->push_back(rest);
}

int fvlab_interaction(FvRowLabel *label, const FvDisplayOpts *, FvLabelLayout *l, const FvLabelStripe &s, int first,
                      int index) {
    const MatStripeSpec &sp = s.specs[static_cast<size_t>(index)];
    const int w = l->width;
    const char ordinary = sp.kind == SPEC_PRODUCT ? '*' : '#';
    const size_t nf = sp.factors.size();
    label->nfactors = static_cast<int32_t>(nf);
    const bool has_prev = index > first;
    const bool other_term = has_prev && s.where[static_cast<size_t>(index) - 1] != s.where[static_cast<size_t>(index)];
    label->new_term = !has_prev || other_term;
    label->gap_before = other_term;

    // Markers.
    if (s.freq[static_cast<size_t>(index)] == 0) {
        label->empty = 1;
    } else if (ms_spec_omitted(sp)) {
        bool any_base = false, all_base = nf > 0, marked_o = false;
        for (const SpecFactor &f : sp.factors) {
            any_base = any_base || f.base == 1;
            all_base = all_base && f.base == 1;
            marked_o = marked_o || f.o != 0;
        }
        if (any_base && !marked_o) label->base = 1;
        else label->omitted = 1;
        label->all_base = all_base;
    }

    bool compare = l->compare != 0, coding = l->coding != 0;
    const bool versus = l->versus != 0;
    bool some_coding = false;
    for (const SpecFactor &f : sp.factors) some_coding = some_coding || f.coding != 0;
    if (caller_version > FVLAB_VERSION_CODING && !l->keep_coding && some_coding && !versus) coding = true;

    // Name line.
    std::string name;
    bool own_seen = false;
    for (size_t j = 0; j < nf; ++j) {
        const SpecFactor &f = sp.factors[j];
        if (j > 0) {
            const bool own = f.sep != 0 && !own_seen;
            name += own ? f.sep : ordinary;
            own_seen = own_seen || f.sep != 0;
        }
        std::string head = (!coding && !versus) ? fv_coding_text(f.coding) : "";
        head += f.op;
        name += head.empty() ? f.name : head + "." + f.name;
    }
    for (const SpecContinuous &c : sp.continuous) {
        if (!name.empty()) name += ordinary;
        name += "c" + c.op + "." + c.name;
    }
    for (const SpecLatent &lt : sp.latent) {
        if (!name.empty()) name += ordinary;
        std::string t = lt.op.empty() ? lt.name : lt.op + "." + lt.name;
        if (!lt.path.empty()) {
            t += "[";
            for (size_t k = 0; k < lt.path.size(); ++k) t += (k ? ">" : "") + lt.path[k];
            t += "]";
        }
        name += t;
    }
    label->name_lines.push_back(name);
    if (width(name) > w) fvlab_split_at_separators(name, ordinary, w, &label->name_lines);
    if (nf == 0) return 0;

    // Level pieces.
    std::vector<FvFactorInfo> info;
    std::vector<const ValueLabel *> vls;
    bool any_label = false;
    for (size_t j = 0; j < nf; ++j) {
        info.push_back(fvlab_factor_info(s, index, j));
        const SpecFactor &f = sp.factors[j];
        vls.push_back(f.coding == 14 ? nullptr : fvlab_value_label(f.name, *l));
        any_label = any_label || !fvlab_level_text(vls.back(), f.level).empty();
    }
    auto number = [&](size_t j, int x, bool right) {
        const std::string t = fvlab_level_text(vls[j], x);
        if (!t.empty()) return t;
        const int fw = coding ? fvlab_level_width(info[j], right) : fvlab_level_width(info[j], false);
        std::string d = std::to_string(x);
        return fw > static_cast<int>(d.size()) ? std::string(static_cast<size_t>(fw) - d.size(), ' ') + d : d;
    };
    std::vector<std::string> &lv = label->level_lines;
    if (compare) {
        auto group = [&](bool right) {
            std::string g = nf > 1 ? "(" : "";
            for (size_t j = 0; j < nf; ++j) {
                const SpecFactor &f = sp.factors[j];
                if (j) g += any_label ? "#" : " ";
                g += number(j, right && f.subid >= 0 ? f.subid : f.level, right);
            }
            return g + (nf > 1 ? ")" : "");
        };
        const std::string a = group(false), b = group(true);
        lv.push_back(a + " vs " + b);
        if (width(lv[0]) >= w) {
            lv.push_back(fvlab_fit_text(a, w - 1));
            lv.push_back("vs");
            lv.push_back(fvlab_fit_text(b, w - 1));
        }
        return 0;
    }
    std::vector<Piece> pieces(nf);
    std::vector<char> seps(nf, 0);
    bool after_own = false;
    for (size_t j = 0; j < nf; ++j) {
        const SpecFactor &f = sp.factors[j];
        Piece &p = pieces[j];
        if (after_own || !coding) {
            p.text = number(j, f.level, false);
            p.labelled = !fvlab_level_text(vls[j], f.level).empty();
        } else if (!l->joint || f.coding != 0) {
            p.text = fvlab_contrast_text(info[j], f.level, f.subid, vls[j], l->joint != 0, &p.left, &p.right);
            p.labelled = !fvlab_level_text(vls[j], f.level).empty();
        } else {
            p.text = "(joint)";
        }
        if (j + 1 < nf) {
            const char own = sp.factors[j + 1].sep;
            after_own = own != 0;
            seps[j] = any_label && !coding ? (own != 0 ? own : ordinary) : ' ';
        }
    }
    std::string text;
    for (size_t j = 0; j < nf; ++j) {
        text += pieces[j].text;
        if (j + 1 < nf) text += seps[j];
    }
    lv.push_back(text);
    if (width(text) < w) return 0;
    const int fw = w - 1;
    if (coding) {
        std::string line;
        for (size_t j = 0; j < nf; ++j) {
            const Piece &p = pieces[j];
            if (width(p.text) > fw) {
                if (!line.empty()) lv.push_back(fvlab_fit_text(line, fw));
                line.clear();
                if (p.labelled && l->fvlabel == 1) fvlab_wrap(p.text, fw, *l, &lv);
                else if (!p.right.empty()) {
                    fvlab_wrap("(" + p.left, fw, *l, &lv);
                    lv.push_back("vs");
                    fvlab_wrap(p.right + ")", fw, *l, &lv);
                } else {
                    lv.push_back(fvlab_fit_text(p.text, fw));
                }
                continue;
            }
            if (!line.empty() && width(line) + 1 + width(p.text) > fw) {
                lv.push_back(fvlab_fit_text(line, fw));
                line.clear();
            }
            line += (line.empty() ? "" : " ") + p.text;
        }
        if (!line.empty()) lv.push_back(line);
    } else if (any_label) {
        for (size_t j = 0; j < nf; ++j)
            fvlab_wrap(pieces[j].text + (j + 1 < nf ? std::string(1, seps[j]) : ""), fw, *l, &lv);
    } else {
        std::string line;
        for (size_t j = 0; j < nf; ++j) {
            if (!line.empty() && width(line) + 1 + width(pieces[j].text) > fw) {
                lv.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + pieces[j].text;
        }
        if (!line.empty()) lv.push_back(line);
    }
    return 0;
}

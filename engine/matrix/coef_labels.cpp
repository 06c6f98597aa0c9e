#include "engine/matrix/coef_labels.h"

#include "engine/interp/var_lookup.h"
#include "engine/system/utf8.h"

namespace {

int width(const std::string &s) { return utf8_display_width(s.c_str(), static_cast<int>(s.size())); }

std::string abbrev(const std::string &name, int w) {
    if (width(name) <= w) return name;
    return abbrev_varname(name.c_str(), w);
}

std::string level_text(const SpecFactor &f, bool omitted, bool with_coding) {
    std::string t = with_coding ? fv_coding_text(f.coding) : "";
    t += std::to_string(f.level);
    if (f.base == 1) t += "b";
    else if (omitted) t += "o";
    if (f.subid >= 0) t += "vs" + std::to_string(f.subid);
    return t;
}

std::string path_text(const std::vector<std::string> &path) {
    if (path.empty()) return std::string();
    std::string t = "[";
    for (size_t k = 0; k < path.size(); ++k) t += (k ? ">" : "") + path[k];
    return t + "]";
}

// A head ("1b", "cL") and a name as one member group of wrapped lines.
void member_lines(std::vector<std::string> *out, const std::string &head, const std::string &name, int w) {
    std::vector<std::string> lines;
    label_wrap(&lines, head, w, 0);
    if (lines.empty()) {
        out->push_back(abbrev(name, w));
        return;
    }
    std::string &last = lines.back();
    const int room = w - width(last) - 1;
    if (width(name) <= room) {
        last += "." + name;
    } else if (room >= LABEL_NAME_MIN) {
        last += "." + abbrev(name, room);
    } else {
        last += ".";
        lines.push_back(abbrev(name, w));
    }
    out->insert(out->end(), lines.begin(), lines.end());
}

// "e." and a name, or the name, fitted to w.
std::string name_line(const std::string &name, bool e, int w) {
    if (!e) return abbrev(name, w);
    if (width(name) + 2 <= w) return "e." + name;
    if (w - 2 >= LABEL_NAME_MIN) return "e." + abbrev(name, w - 2);
    return abbrev("e." + name, w);
}

void wrapped(const MatStripeSpec &s, int w, std::vector<std::string> *out) {
    const bool om = s.omitted != 0;
    switch (s.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR: {
        const SpecContinuous c = s.continuous.empty() ? SpecContinuous{} : s.continuous[0];
        label_wrap(out, std::string(om && s.kind == SPEC_PLAIN ? "o" : "") + c.op, w, '.');
        out->push_back(name_line(c.name, s.kind == SPEC_ERROR_VAR, w));
        return;
    }
    case SPEC_FACTOR: {
        if (s.factors.empty()) return;
        const SpecFactor &f = s.factors[0];
        label_wrap(out, level_text(f, om, true) + f.op, w, '.');
        out->push_back(abbrev(f.name, w));
        return;
    }
    case SPEC_LATENT: {
        if (s.latent.empty()) return;
        const SpecLatent &l = s.latent[0];
        label_wrap(out, std::string(om ? "o" : "") + l.op, w, '.');
        label_wrap(out, name_line(l.name, l.e, w) + path_text(l.path), w, 0);
        return;
    }
    default: {
        const char sep = s.kind == SPEC_PRODUCT ? '*' : '#';
        std::vector<std::vector<std::string>> groups;
        for (const SpecFactor &f : s.factors) {
            groups.emplace_back();
            member_lines(&groups.back(), level_text(f, om, true) + f.op, f.name, w);
        }
        for (const SpecContinuous &c : s.continuous) {
            groups.emplace_back();
            if (c.e) member_lines(&groups.back(), c.op + "e", c.name, w);
            else member_lines(&groups.back(), std::string("c") + (om ? "o" : "") + c.op, c.name, w);
        }
        for (const SpecLatent &l : s.latent) {
            groups.emplace_back();
            label_wrap(&groups.back(), l.op + (l.e ? "e" : "") + "." + l.name + path_text(l.path), w, 0);
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            if (g + 1 < groups.size() && !groups[g].empty()) groups[g].back() += sep;
            out->insert(out->end(), groups[g].begin(), groups[g].end());
        }
        return;
    }
    }
}

// The one-line form, or false when the element needs the wrapped form.
bool single(const MatStripeSpec &s, int t, std::string *line) {
    matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, line, SPEC_EQ_SOURCE_SIZE);
    if (width(*line) < t) return true;
    const bool om = s.omitted != 0;
    std::string head, name;
    switch (s.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR: {
        const SpecContinuous c = s.continuous.empty() ? SpecContinuous{} : s.continuous[0];
        head = s.kind == SPEC_ERROR_VAR ? c.op + "e." : std::string(om ? "o" : "") + c.op;
        if (s.kind == SPEC_PLAIN && !head.empty()) head += ".";
        name = c.name;
        break;
    }
    case SPEC_FACTOR:
        if (s.factors.empty()) return false;
        head = level_text(s.factors[0], om, true) + s.factors[0].op + ".";
        name = s.factors[0].name;
        break;
    case SPEC_LATENT: {
        if (s.latent.empty()) return false;
        const SpecLatent &l = s.latent[0];
        head = l.op + (l.e ? "e." : l.op.empty() ? "" : ".");
        const int room = t - width(head);
        if (l.path.empty()) {
            if (room < LABEL_NAME_MIN) return false;
            *line = head + abbrev(l.name, room);
            return true;
        }
        const int n = static_cast<int>(l.path.size());
        const int share = (room - n - 1) / (n + 1);
        if (share < LABEL_NAME_MIN) return false;
        std::vector<std::string> p;
        for (const std::string &x : l.path) p.push_back(abbrev(x, share));
        *line = head + abbrev(l.name, share) + path_text(p);
        return true;
    }
    default:
        return false;
    }
    const int room = t - width(head);
    if (room < LABEL_NAME_MIN) return false;
    *line = head + abbrev(name, room);
    return true;
}

}  // namespace

void label_wrap(std::vector<std::string> *list, const std::string &text, int w, char end_char) {
    std::string rest = text;
    while (w > 0 && width(rest) > w) {
        int cut = utf8_column_offset(rest.c_str(), static_cast<int>(rest.size()), w);
        if (cut <= 0 || cut > static_cast<int>(rest.size())) cut = w;
        list->push_back(rest.substr(0, static_cast<size_t>(cut)));
        rest.erase(0, static_cast<size_t>(cut));
    }
    if (rest.empty()) return;
    if (end_char != 0) rest += end_char;
    list->push_back(rest);
}

void matstripe_element_labels(const MatStripeSpec &spec, int w, bool single_line, bool narrow,
                              bool eq_colon, std::vector<std::string> *lines) {
    const int we = single_line ? w + LABEL_SINGLE_EXTRA : w;
    std::string eq = spec.eq_name;
    if (width(eq) >= we) eq = abbrev(eq, eq_colon ? we - 1 : we);
    if (!eq.empty() && eq_colon) eq += ":";
    lines->push_back(eq);
    if (single_line) {
        std::string line;
        if (single(spec, narrow ? w : w + LABEL_SINGLE_EXTRA, &line)) {
            lines->push_back(line);
            return;
        }
    }
    wrapped(spec, w, lines);
}

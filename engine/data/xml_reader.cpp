#include "engine/data/xml_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "engine/data/file_services.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/system/fd_io.h"
#include "engine/system/settings.h"

namespace {

constexpr size_t READ_STEP = 1024;
constexpr size_t MAX_REF_DIGITS = 128;
constexpr int MAX_DEPTH = 10000;   // deeper nesting is refused, not recursed into

int poll_count = 0;

struct Reader {
    int fd = -1;
    int status = 1;   // 1 more, 0 failure, -1 end of file
    std::string buf;
    size_t consumed = 0;
};

// Discards consumed text and reads until the rest holds a '>' (or the end).
void read_more(Reader *r) {
    r->buf.erase(0, r->consumed);
    r->consumed = 0;
    std::vector<char> chunk(READ_STEP);
    for (;;) {
        const int n = fd_read_all(r->fd, chunk.data(), static_cast<int>(chunk.size()));
        if (n < 0) {
            r->status = 0;
            return;
        }
        if (n == 0) {
            r->status = -1;
            return;
        }
        // A NUL ends the text of its chunk.
        const size_t keep = strnlen(chunk.data(), static_cast<size_t>(n));
        r->buf.append(chunk.data(), keep);
        r->status = 1;
        if (r->buf.find('>') != std::string::npos) return;
    }
}

bool name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
           c >= 0xF8;
}

bool name_char(unsigned char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == '_' || c == 0xB7;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void attr_error(const std::string &element, const std::string &attr, const char *tail) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_text(("element: " + element).c_str());
    out_newline();
    out_text(("attribute " + attr + tail).c_str());
    out_newline();
}

// Name and attributes of the tag text between '<' (tag[0]) and '>'.
void read_tag(XmlNode *node, const std::string &tag) {
    size_t i = 1;
    if (i < tag.size() && (tag[i] == '/' || tag[i] == '!' || tag[i] == '?')) ++i;
    if (i >= tag.size() || !name_start(static_cast<unsigned char>(tag[i]))) return;
    const size_t start = i;
    while (i < tag.size() && name_char(static_cast<unsigned char>(tag[i]))) ++i;
    node->name = tag.substr(start, i - start);
    // A declaration (<!DOCTYPE, <!ELEMENT ...) carries no attributes.
    if (tag[1] == '!') return;
    const size_t end = tag.size() - 1;   // the '>'
    for (;;) {
        while (i < end && is_space(tag[i])) ++i;
        if (i >= end || !name_start(static_cast<unsigned char>(tag[i]))) return;
        const size_t a = i;
        while (i < end && name_char(static_cast<unsigned char>(tag[i]))) ++i;
        XmlAttr attr;
        attr.name = tag.substr(a, i - a);
        const size_t eq = tag.find('=', i);
        if (eq == std::string::npos || eq >= end) {
            attr_error(node->name, attr.name, " name must be followed with equal sign");
            return;
        }
        const size_t q = tag.find_first_of("'\"", eq);
        if (q == std::string::npos || q >= end) {
            attr_error(node->name, attr.name, "'s value was not delimited with quotes");
            return;
        }
        for (size_t k = eq + 1; k < q; ++k)
            if (!is_space(tag[k])) {
                attr_error(node->name, attr.name, "'s value not delimited with quotes");
                return;
            }
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string::npos || close >= end) return;
        attr.value = tag.substr(q + 1, close - q - 1);
        xml_unescape(&attr.value);
        node->attrs.push_back(std::move(attr));
        i = close + 1;
    }
}

int unlink_child(XmlNode *parent, XmlNode *child) {
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
        if (it->get() == child) {
            parent->children.erase(it);
            return 0;
        }
    return err_line("insufficient resources to recover from XML callback", 950);
}

int complete(XmlDoc *doc, XmlNode *parent, XmlNode *node) {
    if (node->name.empty()) return 0;
    for (const auto &h : doc->handlers)
        if (h.first == node->name) {
            const int rc = h.second(doc, node);
            if (rc == 0) return unlink_child(parent, node);
            return rc > 0 ? rc : 0;
        }
    return 0;
}

int parse_level(Reader *r, XmlDoc *doc, XmlNode *parent, int depth) {
    break_poll(&poll_count);
    if (out_break) return out_break;
    if (depth > MAX_DEPTH) return err_line("bad XML syntax", 610);
    while (r->status == 1) {
        const size_t lt = r->buf.find('<', r->consumed);
        const size_t gt = r->buf.find('>', r->consumed);
        if (lt == std::string::npos) {
            // Text after the last tag waits for the next one.
            read_more(r);
            if (r->status == -1) return out_break;
            if (r->status == 0) return error(692);
            continue;
        }
        const size_t after_gt = gt == std::string::npos || gt > lt ? r->consumed : gt + 1;
        size_t w = after_gt;
        while (w < lt && is_space(r->buf[w])) ++w;
        if (w < lt && gt != std::string::npos && gt < lt) {
            auto text = std::make_unique<XmlNode>();
            text->kind = XML_TEXT;
            text->text = r->buf.substr(after_gt, lt - after_gt);
            xml_unescape(&text->text);
            text->parent = parent;
            parent->children.push_back(std::move(text));
        }
        const size_t e = r->buf.find('>', lt);
        if (e == std::string::npos) {
            const size_t keep = lt;
            r->consumed = keep;
            read_more(r);
            if (r->status == -1) return out_break;
            if (r->status == 0) return error(692);
            continue;
        }
        r->consumed = lt + 1;
        auto owned = std::make_unique<XmlNode>();
        XmlNode *node = owned.get();
        node->parent = parent;
        parent->children.push_back(std::move(owned));
        const size_t inner_lt = r->buf.find('<', lt + 1);
        if (inner_lt != std::string::npos && inner_lt < e) continue;
        const std::string tag = r->buf.substr(lt, e - lt + 1);
        r->consumed = e;   // the '>' stays as the end of the text search
        if (debug) {
            out_class = OUT_TEXT;
            out_text(tag.c_str());
            out_newline();
        }
        const char last = tag.size() >= 2 ? tag[tag.size() - 2] : ' ';
        XmlNodeKind kind = last == '/' ? XML_EMPTY : last == '-' ? XML_COMMENT : XML_MARKUP;
        read_tag(node, tag);
        const char first = tag.size() > 1 ? tag[1] : ' ';
        if (first == '!' || first == '?') node->declaration = true;
        else if (first == '/') kind = XML_END_TAG;
        else if (kind != XML_EMPTY) kind = XML_ELEMENT;
        node->kind = kind;
        if (kind == XML_ELEMENT) {
            if (int rc = parse_level(r, doc, node, depth + 1)) return rc;
            if (int rc = complete(doc, parent, node)) return rc;
        } else if (kind == XML_COMMENT) {
            parent->children.pop_back();
        } else if (kind == XML_EMPTY) {
            if (int rc = complete(doc, parent, node)) return rc;
        } else if (kind == XML_END_TAG) {
            const bool match = parent != &doc->top && node->name == parent->name;
            parent->children.pop_back();
            if (!match) return err_line("bad XML syntax", 610);
            return out_break;
        }
    }
    return out_break;
}

XmlNode *find_in(XmlNode *node, const char *name, int kind, bool siblings) {
    for (XmlNode *n = node; n;) {
        if (n->kind == kind && n->name == name) return n;
        for (auto &c : n->children)
            if (XmlNode *hit = find_in(c.get(), name, kind, false)) return hit;
        if (!siblings || !n->parent) break;
        // The next sibling.
        auto &list = n->parent->children;
        XmlNode *next = nullptr;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i].get() == n) next = list[i + 1].get();
        n = next;
    }
    return nullptr;
}

}  // namespace

int xml_parse_file(const char *path, XmlDoc *doc) {
    doc->top.children.clear();
    Reader r;
    r.fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (r.fd < 0) return file_error_report(603, path);
    read_more(&r);
    int rc = out_break;
    if (r.status == 1 || (r.status == -1 && r.buf.find('>') != std::string::npos)) {
        r.status = 1;
        rc = parse_level(&r, doc, &doc->top, 0);
    }
    ::close(r.fd);
    return rc;
}

int xml_register(XmlDoc *doc, const char *name, XmlHandler handler) {
    for (const auto &h : doc->handlers)
        if (h.first == name) return 9999;
    doc->handlers.emplace_back(name, handler);
    return 0;
}

int xml_unregister(XmlDoc *doc, const char *name) {
    for (auto it = doc->handlers.begin(); it != doc->handlers.end(); ++it)
        if (it->first == name) {
            doc->handlers.erase(it);
            return 0;
        }
    return 9999;
}

int xml_doc_free(XmlDoc *doc) {
    doc->top.children.clear();
    doc->handlers.clear();
    return out_break;
}

const XmlAttr *xml_attr_find(const XmlNode *node, const char *name) {
    if (!node) return nullptr;
    for (const XmlAttr &a : node->attrs)
        if (a.name == name) return &a;
    return nullptr;
}

XmlNode *xml_find(XmlNode *node, const char *name, int kind) { return node ? find_in(node, name, kind, true) : nullptr; }

XmlNode *xml_find_child(XmlNode *node, const char *name, int kind) {
    if (!node) return nullptr;
    for (auto &c : node->children)
        if (XmlNode *hit = find_in(c.get(), name, kind, false)) return hit;
    return nullptr;
}

std::string xml_text(const XmlNode *node) {
    std::string out;
    if (!node) return out;
    for (const auto &c : node->children) {
        if (c->kind == XML_TEXT) out += c->text;
        else if (c->kind == XML_ELEMENT) out += xml_text(c.get());
    }
    return out;
}

void xml_unescape(std::string *text) {
    std::string &s = *text;
    static const std::pair<const char *, char> NAMED[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    size_t i = 0;
    while ((i = s.find('&', i)) != std::string::npos) {
        bool done = false;
        for (const auto &[ent, ch] : NAMED)
            if (s.compare(i, std::strlen(ent), ent) == 0) {
                s.replace(i, std::strlen(ent), 1, ch);
                ++i;
                done = true;
                break;
            }
        if (done) continue;
        if (s.compare(i, 2, "&#") == 0) {
            const bool hex = i + 2 < s.size() && s[i + 2] == 'x';
            size_t j = i + (hex ? 3 : 2);
            unsigned value = 0;
            size_t digits = 0;
            while (j < s.size() && digits <= MAX_REF_DIGITS) {
                const char c = s[j];
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else break;
                value = value * (hex ? 16U : 10U) + static_cast<unsigned>(d);
                ++digits;
                ++j;
            }
            if (digits > 0 && digits <= MAX_REF_DIGITS && j < s.size() && s[j] == ';') {
                const unsigned char byte = static_cast<unsigned char>(value & 0xFFU);
                if (byte == 0) {
                    s.erase(i, j + 1 - i);
                } else {
                    s.replace(i, j + 1 - i, 1, static_cast<char>(byte));
                    ++i;
                }
                continue;
            }
        }
        ++i;
    }
}

void xml_escape(std::string *text) {
    std::string out;
    out.reserve(text->size());
    for (char c : *text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    *text = std::move(out);
}

int xml_report(int code, const char *text, const char *name) {
    const std::string t = text ? text : "", n = name ? name : "";
    const auto line = [](int cls, const std::string &s) {
        out_class = static_cast<uint8_t>(cls);
        out_apply_class();
        out_text(s.c_str());
        out_newline();
    };
    const auto file610 = [] { return file_error_report(610, ""); };
    switch (code) {
    case 101:
        line(OUT_ERROR, "malformed XML document");
        if (text) line(OUT_ERROR, t);
        return file610();
    case 102: line(OUT_ERROR, "could not find " + (text ? t + " attribute" : std::string("attribute")) + (name ? " in tag " + n : "")); return file610();
    case 103: line(OUT_ERROR, "variable " + (text ? t + " " : "") + "has no type"); return file610();
    case 104: line(OUT_ERROR, t + " is an invalid string type"); return file610();
    case 105: line(OUT_ERROR, t + " is an unknown type"); return file610();
    case 106: line(OUT_ERROR, "could not set value label" + (text ? " for " + t : "")); return file610();
    case 107: line(OUT_ERROR, "could not set display format" + (text ? " for " + t : "")); return file610();
    case 108: line(OUT_ERROR, "could not set variable label" + (text ? " for " + t : "")); return file610();
    case 110: line(OUT_ERROR, "display format is too long"); return file610();
    case 111: line(OUT_ERROR, "invalid DTD specification" + (text ? " " + t : "")); return 198;
    case 113:
        out_class = OUT_TEXT;
        out_apply_class();
        out_text("(");
        if (text) {
            out_class = OUT_RESULT;
            out_apply_class();
            out_text((t + " ").c_str());
            out_class = OUT_TEXT;
            out_apply_class();
        }
        out_text("option ignored when using ");
        if (name) {
            out_class = OUT_RESULT;
            out_apply_class();
            out_text((n + " ").c_str());
            out_class = OUT_TEXT;
            out_apply_class();
        }
        out_text("doctype)");
        out_newline();
        return out_break;
    case 100:
        line(OUT_ERROR, "data type of Excel column not consistent");
        line(OUT_TEXT, "specifying the missing option will import inconsistent values as missing data");
        line(OUT_TEXT, "while the allstring option will import all as strings");
        return file610();
    case 114: line(OUT_ERROR, "invalid cell range"); return 198;
    case 115: line(OUT_ERROR, (text ? t : std::string("unrecognizable")) + " XML doctype"); return 198;
    case 116: line(OUT_TEXT, "(more " + t + " in requested cell range than in data)"); return out_break;
    default: return code;
    }
}

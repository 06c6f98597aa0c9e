#include "engine/data/xml_dataset.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dta_format.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/data/vars_brought_in.h"
#include "engine/data/vlab_edit.h"
#include "engine/data/xml_excel_reader.h"
#include "engine/data/xml_reader.h"
#include "engine/data/xml_spreadsheet.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/display_format.h"
#include "engine/output/int_text.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int ROOT_LEGIBLE = 0;
constexpr int ROOT_FLAT = -100;
constexpr int DS_FORMAT = 113;
constexpr int OBS_MAX = 2147483620;
constexpr size_t LABEL_KEEP = 319;
constexpr size_t VLABEL_NAME_KEEP = 127;
constexpr size_t VALUE_KEEP = 2046;
constexpr size_t LABEL_TEXT_KEEP = 31999;
constexpr size_t STAMP_KEEP = 98;
constexpr size_t CHAR_MAX_BYTES = 67784;
constexpr int WORD_SIZE = 129;
constexpr size_t MARKER_TAIL = 64;

int poll_count = 0;

bool poll() {
    break_poll(&poll_count);
    return out_break != 0;
}

// ---- writing ---------------------------------------------------------------

struct Writer {
    int fd = -1;
    int rc = 0;
    // One line at level (tabs when level > 0); false once anything failed.
    bool line(const std::string &text, int level) {
        if (rc) return false;
        std::string l(level > 0 ? static_cast<size_t>(level) : 0, '\t');
        l += text;
        l += '\n';
        if (fd_write_all(fd, l.data(), static_cast<int>(l.size())) != static_cast<int>(l.size())) {
            err_line("I/O error on write");
            rc = 693;
        } else if (out_break) {
            rc = out_break;
        }
        return rc == 0;
    }
};

std::string esc(std::string s) {
    xml_escape(&s);
    return s;
}

std::string type_name(StorageType t) {
    switch (t) {
    case ST_BYTE: return "byte";
    case ST_INT: return "int";
    case ST_LONG: return "long";
    case ST_FLOAT: return "float";
    case ST_DOUBLE: return "double";
    default: return "str" + std::to_string(vartype_width(t));
    }
}

// The text of one value. Numbers are written with as many digits as they
// need to read back exactly; missing values by their display format.
std::string value_text(int v, int i) {
    DsaStore *s = dsa_current;
    const StorageType t = s->typ[v - 1];
    if (vartype_is_str(t)) return strcell_text(v, i, ST_STR_MAX);
    const double x = dsa_get_num(s, v, i);
    char buf[FMT_RESULT_MAX + 64];
    if (num_is_missing(x)) {
        char fmt[FMT_SLOT_SIZE];
        fmt_printf_form(fmt, dsa_var_format(s, v));
        format_number_to(buf, fmt, x);
        return trim_blanks(buf);
    }
    switch (t) {
    case ST_BYTE:
    case ST_INT:
    case ST_LONG: std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(x)); break;
    case ST_FLOAT: std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(x))); break;
    default: std::snprintf(buf, sizeof buf, "%.17g", x); break;
    }
    return buf;
}

struct SaveSet {
    std::vector<int> vars;
    std::vector<int> obs;
};

void write_header(Writer *w, const SaveSet &set, int H) {
    w->line("<header>", H);
    w->line("<ds_format>" + std::to_string(DS_FORMAT) + "</ds_format>", H + 1);
    w->line("<byteorder>LOHI</byteorder>", H + 1);
    w->line("<filetype>1</filetype>", H + 1);
    w->line("<nvar>" + std::to_string(set.vars.size()) + "</nvar>", H + 1);
    w->line("<nobs>" + std::to_string(set.obs.size()) + "</nobs>", H + 1);
    w->line("<data_label>" + esc(dataset_label) + "</data_label>", H + 1);
    char stamp[DTA_TIMESTAMP_SIZE + 8];
    dta_timestamp_now(stamp);
    w->line(std::string("<time_stamp>") + trim_blanks(stamp) + "</time_stamp>", H + 1);
    w->line("</header>", H);
}

void write_descriptors(Writer *w, const SaveSet &set, int D) {
    DsaStore *s = dsa_current;
    w->line("<descriptors>", D);
    w->line("<typelist>", D + 1);
    for (int v : set.vars)
        if (!poll()) w->line("<type varname='" + std::string(dsa_var_name(s, v)) + "'>" + type_name(s->typ[v - 1]) + "</type>", D + 2);
    w->line("</typelist>", D + 1);
    w->line("<varlist>", D + 1);
    for (int v : set.vars)
        if (!poll()) w->line("<variable varname='" + std::string(dsa_var_name(s, v)) + "'/>", D + 2);
    w->line("</varlist>", D + 1);
    w->line("<srtlist>", D + 1);
    for (size_t k = 0; k < set.vars.size() && s->srt && s->srt[k] != 0; ++k) {
        const int v = s->srt[k];
        if (std::find(set.vars.begin(), set.vars.end(), v) == set.vars.end()) break;
        if (!poll()) w->line("<sort varname='" + std::string(dsa_var_name(s, v)) + "'/>", D + 2);
    }
    w->line("</srtlist>", D + 1);
    w->line("<fmtlist>", D + 1);
    for (int v : set.vars)
        if (!poll()) w->line("<fmt varname='" + std::string(dsa_var_name(s, v)) + "'>" + dsa_var_format(s, v) + "</fmt>", D + 2);
    w->line("</fmtlist>", D + 1);
    w->line("<lbllist>", D + 1);
    for (int v : set.vars)
        if (!poll())
            w->line("<lblname varname='" + std::string(dsa_var_name(s, v)) + "'>" + dsa_var_vlabel(s, v) + "</lblname>", D + 2);
    w->line("</lbllist>", D + 1);
    w->line("</descriptors>", D);
}

void write_rest(Writer *w, const SaveSet &set, int L, bool legible) {
    DsaStore *s = dsa_current;
    w->line("<variable_labels>", L);
    for (int v : set.vars) {
        if (poll()) break;
        char label[DSA_LABEL_SIZE + 8] = "";
        var_label_copy(v, label, sizeof label);
        w->line("<vlabel varname='" + std::string(dsa_var_name(s, v)) + "'>" + esc(label) + "</vlabel>", L + 1);
    }
    w->line("</variable_labels>", L);
    w->line("<expansion>", L);
    char owner[POOL_NAME_SIZE], name[CHAR_NAME_SIZE];
    const char *contents = nullptr;
    for (void *c = char_iterate(nullptr, nullptr, owner, name, &contents); c && w->rc == 0;
         c = char_iterate(c, nullptr, owner, name, &contents)) {
        if (poll()) break;
        w->line("<char name='" + esc(name) + "' vname='" + esc(owner) + "'>" + esc(contents ? contents : "") + "</char>", L + 1);
    }
    w->line("</expansion>", L);
    w->line("<data>", L);
    int k = 0;
    for (int i : set.obs) {
        if (poll() || w->rc) break;
        ++k;
        w->line(legible ? "<o num='" + std::to_string(k) + "'>" : std::string("<o>"), L + 1);
        for (int v : set.vars) {
            if (poll()) break;
            const std::string open = legible ? "<v varname='" + std::string(dsa_var_name(s, v)) + "'>" : std::string("<v>");
            w->line(open + esc(value_text(v, i)) + "</v>", L + 2);
        }
        w->line("</o>", L + 1);
    }
    w->line("</data>", L);
    w->line("<value_labels>", L);
    char lname[POOL_NAME_SIZE];
    for (void *e = pool_next(nullptr, lname, POOL_VALUE_LABEL, nullptr); e && w->rc == 0;
         e = pool_next(e, lname, POOL_VALUE_LABEL, nullptr)) {
        if (poll()) break;
        const auto *vl = static_cast<const ValueLabel *>(e);
        w->line("<vallab name='" + std::string(lname) + "'>", L + 1);
        if (vl->n > 0 && vlab_max_text_len(vl) > 0) {
            std::vector<char> text(static_cast<size_t>(vlab_max_text_len(vl)) + 2);
            for (int j = 0; j < vl->n && w->rc == 0; ++j) {
                if (poll()) break;
                double value;
                vlab_entry_copy(vl, j, text.data(), static_cast<int>(text.size()), &value);
                const int32_t code = vlab_val(vl)[j];
                w->line("<label value='" + std::to_string(code) + "'>" + esc(text.data()) + "</label>", L + 2);
            }
        }
        w->line("</vallab>", L + 1);
    }
    w->line("</value_labels>", L);
}

int write_document(int fd, const SaveSet &set, bool legible, bool dtd) {
    Writer w;
    w.fd = fd;
    const int L = legible ? ROOT_LEGIBLE : ROOT_FLAT;
    w.line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", L);
    if (dtd) {
        static const char *const DTD[][2] = {
            {"0", "<!DOCTYPE dta ["},
            {"1", "<!ELEMENT dta (header, descriptors,"}, {"2", "variable_labels, expansion,"}, {"2", "data, value_labels)>"},
            {"1", "<!ELEMENT header (ds_format, byteorder,"}, {"2", "filetype, nvar, nobs, data_label,"}, {"2", "time_stamp)>"},
            {"1", "<!ELEMENT ds_format (#PCDATA)>"}, {"1", "<!ELEMENT byteorder (#PCDATA)>"},
            {"1", "<!ELEMENT filetype (#PCDATA)>"}, {"1", "<!ELEMENT nvar (#PCDATA)>"}, {"1", "<!ELEMENT nobs (#PCDATA)>"},
            {"1", "<!ELEMENT data_label (#PCDATA)>"}, {"1", "<!ELEMENT time_stamp (#PCDATA)>"},
            {"1", "<!ELEMENT descriptors (typelist, varlist,"}, {"2", "srtlist, fmtlist, lbllist)>"},
            {"1", "<!ELEMENT typelist (type)+>"}, {"1", "<!ELEMENT type (#PCDATA)>"},
            {"1", "<!ATTLIST type varname IDREF #REQUIRED>"}, {"1", "<!ELEMENT varlist (variable)+>"},
            {"1", "<!ELEMENT variable EMPTY>"}, {"1", "<!ATTLIST variable varname ID #REQUIRED>"},
            {"1", "<!ELEMENT srtlist (sort)*>"}, {"1", "<!ELEMENT sort EMPTY>"},
            {"1", "<!ATTLIST sort varname IDREF #REQUIRED>"}, {"1", "<!ELEMENT fmtlist (fmt)+>"},
            {"1", "<!ELEMENT fmt (#PCDATA)>"}, {"1", "<!ATTLIST fmt varname IDREF #REQUIRED>"},
            {"1", "<!ELEMENT lbllist (lblname)*>"}, {"1", "<!ELEMENT lblname (#PCDATA)>"},
            {"1", "<!ATTLIST lblname varname IDREF #REQUIRED>"}, {"1", "<!ELEMENT variable_labels (vlabel)*>"},
            {"1", "<!ELEMENT vlabel (#PCDATA)>"}, {"1", "<!ATTLIST vlabel varname IDREF #REQUIRED>"},
            {"1", "<!ELEMENT expansion (char)*>"}, {"1", "<!ELEMENT char (#PCDATA)>"},
            {"1", "<!ATTLIST char name  NMTOKEN #REQUIRED>"}, {"1", "<!ATTLIST char vname NMTOKEN #REQUIRED>"},
            {"1", "<!ELEMENT data (o)*>"}, {"1", "<!ELEMENT o (v)*>"}, {"1", "<!ATTLIST o num NMTOKEN #IMPLIED>"},
            {"1", "<!ELEMENT v (#PCDATA)*>"}, {"1", "<!ATTLIST v varname IDREF #IMPLIED>"},
            {"1", "<!ELEMENT value_labels (vallab)*>"}, {"1", "<!ELEMENT vallab (label)+>"},
            {"1", "<!ATTLIST vallab name  NMTOKEN #REQUIRED>"}, {"1", "<!ELEMENT label (#PCDATA)>"},
            {"1", "<!ATTLIST label value NMTOKEN #REQUIRED>"}, {"0", "]>"}};
        for (const auto &row : DTD) w.line(row[1], L + (row[0][0] - '0'));
    }
    w.line("<dta>", L);
    write_header(&w, set, L + 1);
    write_descriptors(&w, set, L + 1);
    write_rest(&w, set, L + 1, legible);
    w.line("</dta>", L);
    return w.rc;
}

// ---- reading ---------------------------------------------------------------

struct UseState {
    int row = 0;
    bool header_seen = false;
} use;

int var_number(const std::string &name) {
    const int v = var_lookup(name.c_str(), VL_EXISTING_QUIET, 0);
    return v > 0 && v <= cur_K ? v : 0;
}

int on_header(XmlDoc *doc, XmlNode *node) {
    use.row = 0;
    XmlNode *nobs = xml_find(doc->top.children.empty() ? nullptr : doc->top.children.front().get(), "nobs", XML_ELEMENT);
    if (!nobs) {
        xml_report(101, "nobs element was not found", nullptr);
        return error(2000);
    }
    const long long n = std::atoll(xml_text(nobs).c_str());
    if (n < 0) return err_line("bad nobs data; must be positive integer", 2000);
    if (n > OBS_MAX) {
        char num[INT_TEXT_WIDTH_MAX + 1];
        out_class = OUT_ERROR;
        out_apply_class();
        out_tagl(("too many observations\n{p 4 4 2}\nXML dataset contains more than\n" +
                  std::string(int_text_commas(num, 0, OBS_MAX)) +
                  " observations.\n{bf:xmlsave} (a command from an older version of Kelvo)\ncannot process that many observations.\n{p_end}\n")
                     .c_str());
        return 1001;
    }
    if (n > cur_N) {
        if (int rc = dsa_add_obs(dsa_current, static_cast<int>(n - cur_N), true)) return rc;
    } else if (n < cur_N) {
        dsa_keep_obs(dsa_current, static_cast<int>(n));
    }
    dsa_publish(dsa_current);
    use.header_seen = true;
    XmlNode *label = xml_find(node, "data_label", XML_ELEMENT);
    if (!label) return xml_report(101, "no data_label element found", nullptr);
    std::string text = xml_text(label).substr(0, LABEL_KEEP);
    std::snprintf(dataset_label, sizeof dataset_label, "%s", text.c_str());
    if (!text.empty()) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text(("(" + text + ")").c_str());
        out_newline();
    }
    XmlNode *stamp = xml_find(node, "time_stamp", XML_ELEMENT);
    if (!stamp) return xml_report(101, "no time_stamp element found", nullptr);
    macro_put("S_FNDATE", xml_text(stamp).substr(0, STAMP_KEEP).c_str());
    return 0;
}

int type_of(const std::string &text, const std::string &name, int *type) {
    if (text == "byte") *type = ST_BYTE;
    else if (text == "int") *type = ST_INT;
    else if (text == "long") *type = ST_LONG;
    else if (text == "float") *type = ST_FLOAT;
    else if (text == "double") *type = ST_DOUBLE;
    else if (text.compare(0, 3, "str") == 0) {
        const long w = std::atol(text.c_str() + 3);
        if (w > ST_STR_MAX) return xml_report(104, text.c_str(), nullptr);
        if (w <= 0) return xml_report(105, text.c_str(), nullptr);
        *type = static_cast<int>(w);
    } else {
        (void)name;
        return xml_report(105, text.c_str(), nullptr);
    }
    return 0;
}

int on_varlist(XmlDoc *doc, XmlNode *node) {
    XmlNode *types = xml_find(doc->top.children.empty() ? nullptr : doc->top.children.front().get(), "typelist", XML_ELEMENT);
    if (!types) return xml_report(101, "no typelist element found", nullptr);
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        if (poll()) return out_break;
        const XmlAttr *a = xml_attr_find(c.get(), "varname");
        if (!a) return xml_report(102, "varname", "type");
        if (name_check(a->value.c_str(), false) != 0) return name_error(2, a->value.c_str());
        for (auto &t : types->children) {
            if (t->kind != XML_ELEMENT && t->kind != XML_EMPTY) continue;
            const XmlAttr *ta = xml_attr_find(t.get(), "varname");
            if (!ta) return xml_report(102, "varname", "type");
            if (ta->value != a->value) continue;
            if (t->children.empty() || t->children.front()->kind != XML_TEXT)
                return xml_report(103, a->value.c_str(), nullptr);
            int type = 0;
            if (int rc = type_of(t->children.front()->text, a->value, &type)) return rc;
            if (int rc = var_add(a->value.c_str(), type)) return rc;
            break;
        }
    }
    return 0;
}

int on_srtlist(XmlDoc *, XmlNode *node) {
    DsaStore *s = dsa_current;
    int k = 0;
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        const XmlAttr *a = xml_attr_find(c.get(), "varname");
        if (!a) return xml_report(102, "varname", "sort");
        const int v = var_number(a->value);
        if (!v || k >= cur_K) break;
        s->srt[k++] = static_cast<int16_t>(v);
    }
    if (s->srt && k <= cur_K) s->srt[k] = 0;
    return 0;
}

// fmtlist, lbllist and variable_labels: one text per variable.
int on_per_var(XmlNode *node, const char *tag, int missing_code, int what) {
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        if (poll()) return out_break;
        const XmlAttr *a = xml_attr_find(c.get(), "varname");
        if (!a) return xml_report(102, "varname", tag);
        const std::string text = xml_text(c.get());
        if (what == 0 && text.empty()) continue;
        const int v = var_number(a->value);
        if (!v) return xml_report(missing_code, a->value.c_str(), nullptr);
        if (what == 0) {
            if (text.size() >= static_cast<size_t>(DSA_FMT_SIZE)) return xml_report(110, nullptr, nullptr);
            std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%s", text.c_str());
        } else if (what == 1) {
            std::snprintf(dsa_var_vlabel(dsa_current, v), DSA_LBL_SIZE, "%s", text.substr(0, VLABEL_NAME_KEEP).c_str());
        } else {
            var_label_set(v, text.substr(0, LABEL_KEEP).c_str(), nullptr);
        }
    }
    return 0;
}

int on_fmtlist(XmlDoc *, XmlNode *node) { return on_per_var(node, "fmt", 107, 0); }
int on_lbllist(XmlDoc *, XmlNode *node) { return on_per_var(node, "lblname", 106, 1); }
int on_varlabels(XmlDoc *, XmlNode *node) { return on_per_var(node, "vlabel", 108, 2); }

int on_expansion(XmlDoc *, XmlNode *node) {
    const size_t keep = std::min<size_t>(static_cast<size_t>(line_max), CHAR_MAX_BYTES) - 2;
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        if (poll()) return out_break;
        const XmlAttr *n = xml_attr_find(c.get(), "name");
        if (!n) return xml_report(102, "name", "char");
        const XmlAttr *o = xml_attr_find(c.get(), "vname");
        if (!o) return xml_report(102, "vname", "char");
        char_set(o->value.c_str(), n->value.c_str(), xml_text(c.get()).substr(0, keep).c_str());
    }
    return 0;
}

int on_obs(XmlDoc *, XmlNode *node) {
    ++use.row;
    // Rows beyond nobs, or before the header, have no place in the dataset.
    if (!use.header_seen || use.row > cur_N) return 0;
    int v = 0;
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        if (poll()) return out_break;
        const XmlAttr *a = xml_attr_find(c.get(), "varname");
        v = a ? var_number(a->value) : v + 1;
        if (v < 1 || v > cur_K) continue;
        const std::string text = xml_text(c.get()).substr(0, VALUE_KEEP);
        if (vartype_is_str(dsa_current->typ[v - 1])) {
            dsa_set_str(dsa_current, v, use.row, text.c_str());
        } else {
            double x;
            if (text_to_double(text.c_str(), &x, true) != 0) x = MissingValue::of_double(0);
            dsa_set_num(dsa_current, v, use.row, x);
        }
    }
    return 0;
}

int on_value_labels(XmlDoc *, XmlNode *node) {
    for (auto &c : node->children) {
        if (c->kind != XML_ELEMENT && c->kind != XML_EMPTY) continue;
        if (poll()) return out_break;
        const XmlAttr *n = xml_attr_find(c.get(), "name");
        if (!n) return xml_report(102, "name", "vallab");
        if (vlab_find(n->value.c_str())) {
            out_class = OUT_TEXT;
            out_apply_class();
            out_text(("(label " + n->value + " already defined)").c_str());
            out_newline();
            continue;
        }
        if (name_check(n->value.c_str(), false) != 0) return xml_report(102, "name", "vallab");
        if (!vlab_alloc(n->value.c_str(), 0, 0)) return vlab_last_error();
        for (auto &l : c->children) {
            if (l->kind != XML_ELEMENT && l->kind != XML_EMPTY) continue;
            const XmlAttr *a = xml_attr_find(l.get(), "value");
            if (!a) return xml_report(102, "value", "label");
            double x = std::atof(a->value.c_str());
            // Extended missing values travel as the long type's codes.
            if (x > MissingValue::LONG_DOT && x <= double(MissingValue::LONG_DOT) + (MissingValue::CODE_COUNT - 1) &&
                x == std::floor(x))
                x = MissingValue::of_double(static_cast<int>(x) - MissingValue::LONG_DOT);
            else if (!(std::fabs(x) <= MissingValue::LONG_MAX_VALUE) || x != std::floor(x))
                continue;
            ValueLabel *vl = vlab_find(n->value.c_str());
            const int at = vlab_find_value(vl, x, nullptr, 0, 1);
            if (vl->n > 0 && at >= 0) continue;
            const int pos = vl->n == 0 ? 0 : -(at + 1);
            if (!vlab_insert(vl, pos, x, xml_text(l.get()).substr(0, LABEL_TEXT_KEEP).c_str())) return vlab_last_error();
        }
    }
    return 0;
}

bool contains(const std::string &hay, const char *needle) { return hay.find(needle) != std::string::npos; }

// "dta", "excel" or "" (not recognised).
std::string detect(const char *path, int *rc) {
    *rc = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *rc = file_error_report(603, path);
        return "";
    }
    std::string text;
    std::vector<char> chunk(4096);
    std::string found;
    for (;;) {
        if (contains(text, "progid=\"Excel.Sheet\"") || contains(text, "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"")) {
            found = "excel";
            break;
        }
        if (contains(text, "<byteorder>") || contains(text, "<ds_format>")) {
            found = "dta";
            break;
        }
        // Keep a tail long enough for a marker cut by the read.
        if (text.size() > MARKER_TAIL) text.erase(0, text.size() - MARKER_TAIL);
        const int n = fd_read_all(fd, chunk.data(), static_cast<int>(chunk.size()));
        if (n <= 0) break;
        text.append(chunk.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return found;
}

int parse_save_line(bool *two_forms_varlist) {
    ParseRecord *rec = &cmd_parse;
    Tokenizer saved;
    tok_save(&cmd_tok, &saved);
    bool varlist = false;
    const std::string first = tok_get(&cmd_tok, tok_delims);
    if (!first.empty() && is_varlist_end(first.c_str())) varlist = true;
    for (std::string w = first; !varlist && !w.empty(); w = tok_get(&cmd_tok, tok_delims))
        if (w == "using") varlist = true;
    tok_restore(&cmd_tok, &saved);
    if (!varlist) tok_push_back(&cmd_tok, "using");
    *two_forms_varlist = varlist;
    return 0 * rec->nvars;
}

}  // namespace

int xmlsave_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    bool varlist = false;
    parse_save_line(&varlist);
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_REQUIRED : CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars <= 0) return error(111);
    if (cur_N == 0) return error(2000);
    SaveSet set;
    for (int k = 0; k < rec->nvars; ++k) set.vars.push_back(rec->vl_vr[k]);
    for (int v : set.vars)
        if (vartype_is_strl(dsa_current->typ[v - 1])) {
            err_line("data cannot be saved because of strLs");
            out_tagl("{p 4 4 2}Data contain one or more {bf:strL} variables.  Either {bf:drop} the {bf:strL} variables "
                     "or use {bf:recast} with the {bf:force} option to change them to {bf:str}{it:#} variables.{p_end}\n");
            return 459;
        }
    Tokenizer *t = &cmd_tok;
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    const bool legible = opt_switch(t, rec, "legible", 3, 0) == 1;
    const bool dtd = opt_switch(t, rec, "dtd", 3, 0) == 1;
    char doctype[WORD_SIZE] = "";
    opt_words(t, rec, "doctype", 3, doctype, sizeof doctype, 1);
    if (!doctype[0]) str_copy_bounded(doctype, "dta", sizeof doctype);
    if (std::strcmp(doctype, "dta") != 0 && std::strcmp(doctype, "excel") != 0) return xml_report(111, doctype, nullptr);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    parse_using_path_complete(rec, "xml");
    const std::string path = rec->using_name;
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? std::min(rec->in_last, cur_N) : cur_N;
    for (int i = first; i <= last; ++i)
        if (!rec->has_if || std_ifpgm_true(i)) set.obs.push_back(i);
    if (int rc = cond_eval_take()) return rc;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (replace ? 0 : O_EXCL), 0666);
    if (fd < 0) return file_error_report(errno == EEXIST ? 602 : 603, path.c_str());
    int rc = std::strcmp(doctype, "excel") == 0 ? xml_write_workbook(fd, set.vars, set.obs, legible)
                                                : write_document(fd, set, legible, dtd);
    if (::close(fd) != 0 && rc == 0) rc = err_line("I/O error on write", 693);
    if (rc) {
        ::unlink(path.c_str());
        return rc;
    }
    out_class = OUT_TEXT;
    out_apply_class();
    out_text(("file " + path + " saved").c_str());
    out_newline();
    macro_set("S_FN", path.c_str());
    dataset_set_filename(path.c_str());
    char stamp[DTA_TIMESTAMP_SIZE + 8];
    dta_timestamp_now(stamp);
    macro_set("S_FNDATE", stamp);
    return 0;
}

int xmluse_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    opt_clear_data(&cmd_tok);
    bool varlist = false;
    parse_save_line(&varlist);
    parse_record_reset_specs(rec);
    rec->varlist_spec = varlist ? CLAUSE_REQUIRED : CLAUSE_NOT_ALLOWED;
    rec->vl_existing = 1;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (cur_N > 0) return error(18);
    Tokenizer *t = &cmd_tok;
    opt_switch(t, rec, "clear", 5, 0);
    char doctype[WORD_SIZE] = "";
    opt_words(t, rec, "doctype", 3, doctype, sizeof doctype, 1);
    if (doctype[0] && std::strcmp(doctype, "dta") != 0 && std::strcmp(doctype, "excel") != 0)
        return xml_report(111, doctype, nullptr);
    static const char *const EXCEL_ONLY[][2] = {{"firstrow", "5"}, {"missing", "4"},   {"datestring", "4"},
                                                 {"nocompress", "6"}, {"allstring", "3"}};
    std::vector<std::string> given;
    ExcelOptions excel;
    bool *flags[] = {&excel.firstrow, &excel.missing, &excel.datestring, &excel.nocompress, &excel.allstring};
    for (size_t k = 0; k < 5; ++k)
        if (opt_switch(t, rec, EXCEL_ONLY[k][0], EXCEL_ONLY[k][1][0] - '0', 0) == 1) {
            given.emplace_back(EXCEL_ONLY[k][0]);
            *flags[k] = true;
        }
    char word[WORD_SIZE] = "";
    opt_words(t, rec, "sheet", 5, word, sizeof word, 1);
    if (word[0]) given.emplace_back("sheet");
    excel.sheet = word;
    opt_words(t, rec, "cells", 4, word, sizeof word, 1);
    if (word[0]) given.emplace_back("cells");
    excel.cells = word;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    parse_using_path_complete(rec, "xml");
    const std::string path = rec->using_name;
    const auto fail = [](int rc) {
        dataset_clear(true);
        dataset_set_filename("");
        macro_set("S_FN", "");
        macro_set("S_FNDATE", "");
        return rc;
    };
    if (!file_exists(path.c_str())) return file_error_report(601, path.c_str());
    int rc = 0;
    const std::string found = detect(path.c_str(), &rc);
    if (rc) return rc;
    if (found.empty()) return xml_report(115, nullptr, nullptr);
    if (!doctype[0]) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text(("(using doctype(" + found + ") for " + path + ")").c_str());
        out_newline();
        out_flush();
    } else if (found != doctype) {
        return xml_report(115, "incompatible", nullptr);
    }
    if (found == "excel") {
        rc = xml_excel_load(path.c_str(), excel);
        if (rc) return fail(rc);
        macro_set("S_FN", path.c_str());
        dataset_set_filename(path.c_str());
        ds_vars_brought_in();
        ds_vars_noted(cur_K);
        return 0;
    }
    for (const std::string &g : given) xml_report(113, g.c_str(), "dta");
    use = UseState{};
    XmlDoc doc;
    const std::pair<const char *, XmlHandler> HANDLERS[] = {
        {"header", on_header},   {"varlist", on_varlist},           {"srtlist", on_srtlist},
        {"fmtlist", on_fmtlist}, {"lbllist", on_lbllist},           {"variable_labels", on_varlabels},
        {"expansion", on_expansion}, {"o", on_obs}, {"value_labels", on_value_labels}};
    for (const auto &h : HANDLERS) xml_register(&doc, h.first, h.second);
    rc = xml_parse_file(path.c_str(), &doc);
    xml_doc_free(&doc);
    if (rc) return fail(rc);
    macro_set("S_FN", path.c_str());
    dataset_set_filename(path.c_str());
    ds_vars_brought_in();
    ds_vars_noted(cur_K);
    return 0;
}

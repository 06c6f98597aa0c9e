#include "engine/data/xml_excel_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <vector>

#include "engine/data/compress_cmd.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/xml_reader.h"
#include "engine/expr/date_calendar.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr size_t NAME_KEEP = 127;
constexpr size_t CELL_KEEP = 2046;
constexpr int STR_COLUMN = ST_STR_MAX;

struct State {
    ExcelOptions o;
    int first_row = 0, last_row = 0, first_col = 0, last_col = 0;
    bool range = false;
    int counter = 0;
    bool sheet_found = false;
    bool vars_made = false;
    int stored = 0;
    int poll_count = 0;
} st;

enum CellKind { CELL_EMPTY, CELL_TEXT, CELL_NUMBER, CELL_DATE };

struct Cell {
    int col = 0;
    CellKind kind = CELL_EMPTY;
    std::string text;
    std::string type;
};

int column_number(const std::string &letters) {
    long n = 0;
    for (char c : letters) {
        n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
        if (n > 1000000) return -1;
    }
    return static_cast<int>(n);
}

// The cells of a row with their column numbers (ss:Index moves the count).
int row_cells(XmlNode *row, std::vector<Cell> *out) {
    int k = 0;
    for (auto &c : row->children) {
        if (c->name != "Cell" || (c->kind != XML_ELEMENT && c->kind != XML_EMPTY)) continue;
        ++k;
        if (const XmlAttr *ix = xml_attr_find(c.get(), "ss:Index")) {
            const int at = std::atoi(ix->value.c_str());
            if (at > k) k = at;
        }
        Cell cell;
        cell.col = k;
        XmlNode *data = xml_find_child(c.get(), "Data", XML_ELEMENT);
        if (!data) data = xml_find_child(c.get(), "Data", XML_EMPTY);
        if (data) {
            const XmlAttr *t = xml_attr_find(data, "ss:Type");
            if (!t) return xml_report(102, "ss:Type", "Data");
            cell.type = t->value;
            cell.text = xml_text(data).substr(0, CELL_KEEP);
            if (st.o.allstring || cell.type == "String" || cell.type == "Error") cell.kind = CELL_TEXT;
            else if (cell.type == "Number" || cell.type == "Boolean") cell.kind = CELL_NUMBER;
            else if (cell.type == "DateTime") cell.kind = st.o.datestring ? CELL_TEXT : CELL_DATE;
            else cell.kind = CELL_TEXT;
        }
        out->push_back(std::move(cell));
    }
    return 0;
}

bool in_range(int col) { return !st.range || (col >= st.first_col && col <= st.last_col); }
int var_of(int col) { return st.range ? col - st.first_col + 1 : col; }

int store_cell(int v, int obs, const Cell &c) {
    DsaStore *s = dsa_current;
    if (v < 1 || v > cur_K || obs < 1 || obs > cur_N) return 0;
    const StorageType t = s->typ[v - 1];
    if (vartype_is_str(t)) {
        if (c.kind == CELL_NUMBER || c.kind == CELL_DATE) {
            if (!st.o.missing) return xml_report(100, nullptr, nullptr);
            dsa_set_str(s, v, obs, "");
            return 0;
        }
        dsa_set_str(s, v, obs, c.text.c_str());
        return 0;
    }
    double x = MissingValue::of_double(0);
    if (c.kind == CELL_NUMBER || c.kind == CELL_DATE) {
        static const std::regex DATE("^([12][0-9][0-9][0-9])-([01][0-9])-([0-3][0-9])T.+$");
        const char *fmt = dsa_var_format(s, v);
        const char *p = fmt + 1;
        if (*p == '-') ++p;
        const bool daily = fmt[0] == '%' && (p[0] == 'd' || (p[0] == 't' && p[1] == 'd'));
        std::smatch m;
        if (daily) {
            if (std::regex_match(c.text, m, DATE))
                x = date_mdy(std::atof(m[2].str().c_str()), std::atof(m[3].str().c_str()), std::atof(m[1].str().c_str()));
            else if (!st.o.missing)
                x = 0;
        } else {
            x = std::atof(c.text.c_str());
        }
    } else if (c.kind == CELL_TEXT && !st.o.missing) {
        return xml_report(100, nullptr, nullptr);
    }
    dsa_set_num(s, v, obs, x);
    return 0;
}

int make_vars(XmlNode *row, const std::vector<Cell> &cells) {
    XmlNode *table = row->parent;
    if (!table || table->name != "Table") return xml_report(101, "couldn't find Table element", nullptr);
    long long n;
    if (st.range) {
        n = st.last_row - st.first_row + 1 - (st.o.firstrow ? 1 : 0);
    } else {
        const XmlAttr *rows = xml_attr_find(table, "ss:ExpandedRowCount");
        if (!rows) return xml_report(102, "ss:ExpandedRowCount", "Table");
        n = std::atoll(rows->value.c_str());
        if (n < 0) return err_line("bad ss:ExpandedRowCount value; must be positive integer", 2000);
        if (!xml_attr_find(table, "ss:ExpandedColumnCount")) return xml_report(102, "ss:ExpandedColumnCount", "Table");
        n -= st.o.firstrow ? 1 : 0;
    }
    if (n < 0) n = 0;
    std::vector<Cell> names;
    if (st.o.firstrow) {
        XmlNode *first = xml_find_child(table, "Row", XML_ELEMENT);
        if (!first) return xml_report(101, "can not find Row element", nullptr);
        if (int rc = row_cells(first, &names)) return rc;
    }
    int last_col = 0;
    for (const Cell &c : cells) last_col = std::max(last_col, c.col);
    for (const Cell &c : names) last_col = std::max(last_col, c.col);
    for (int col = 1; col <= last_col; ++col) {
        if (!in_range(col)) continue;
        char dflt[32];
        std::snprintf(dflt, sizeof dflt, "var%d", col);
        std::string name = dflt;
        for (const Cell &c : names)
            if (c.col == col && c.kind != CELL_EMPTY) name = c.text.substr(0, NAME_KEEP);
        if (st.o.firstrow && name != dflt) {
            if (reserved_name_check(name.c_str()) != 0) return 198;
            std::string spaced = name;
            for (char &ch : spaced)
                if (ch == ' ') ch = '_';
            if (spaced != name) {
                out_class = OUT_TEXT;
                out_apply_class();
                out_text(("(spaces converted to underscores for variable name: " + spaced + ")").c_str());
                out_newline();
                name = spaced;
            }
            if (name_check(name.c_str(), false) != 0 || var_find(name.c_str()) > 0) {
                out_class = OUT_TEXT;
                out_apply_class();
                out_text(("(" + name + " is invalid variable name; renaming to " + dflt + ")").c_str());
                out_newline();
                name = dflt;
            }
        }
        int type = STR_COLUMN;
        for (const Cell &c : cells)
            if (c.col == col && (c.kind == CELL_NUMBER || c.kind == CELL_DATE)) type = ST_DOUBLE;
        if (int rc = var_add(name.c_str(), type)) return rc;
        for (const Cell &c : cells)
            if (c.col == col && c.kind == CELL_DATE) std::snprintf(dsa_var_format(dsa_current, cur_K), DSA_FMT_SIZE, "%%td");
    }
    if (n > 0) {
        if (int rc = dsa_add_obs(dsa_current, static_cast<int>(n), true)) return rc;
        dsa_publish(dsa_current);
    }
    st.vars_made = true;
    return 0;
}

int on_last_saved(XmlDoc *, XmlNode *) { return 0; }

int on_row(XmlDoc *, XmlNode *row) {
    break_poll(&st.poll_count);
    if (out_break) return out_break;
    XmlNode *ws = row->parent;
    while (ws && ws->name != "Worksheet") ws = ws->parent;
    if (!ws) {
        xml_report(101, "could not find Worksheet element", nullptr);
        return 0;
    }
    const XmlAttr *sheet = xml_attr_find(ws, "ss:Name");
    if (!sheet) {
        xml_report(102, "ss:Name", "Table");
        return 0;
    }
    if (st.o.sheet.empty()) st.o.sheet = sheet->value;
    if (sheet->value != st.o.sheet) return 0;
    st.sheet_found = true;
    if (st.range) {
        if (st.counter <= 0 && -st.counter < st.first_row - 1) {
            --st.counter;
            return 0;
        }
        if (st.counter <= 0) st.counter = 0;
        if (st.counter > 0 && st.counter == st.last_row - st.first_row + 1) return 0;
    }
    if (!st.vars_made && st.o.firstrow && st.counter == 0) {
        st.counter = 1;
        return -1;
    }
    std::vector<Cell> cells;
    if (int rc = row_cells(row, &cells)) return rc;
    if (!st.vars_made) {
        if (int rc = make_vars(row, cells)) return rc;
        if (st.range && st.last_col - st.first_col > cur_K) xml_report(116, "variables", nullptr);
    }
    const int obs = st.o.firstrow ? st.counter : st.counter + 1;
    std::vector<bool> done(static_cast<size_t>(cur_K) + 1, false);
    for (const Cell &c : cells) {
        if (!in_range(c.col)) continue;
        const int v = var_of(c.col);
        if (v < 1 || v > cur_K) continue;
        if (int rc = store_cell(v, obs, c)) return rc;
        done[static_cast<size_t>(v)] = true;
    }
    for (int v = 1; v <= cur_K; ++v)
        if (!done[static_cast<size_t>(v)] && obs >= 1 && obs <= cur_N) {
            if (vartype_is_str(dsa_current->typ[v - 1])) dsa_set_str(dsa_current, v, obs, "");
            else dsa_set_num(dsa_current, v, obs, MissingValue::of_double(0));
        }
    ++st.counter;
    st.stored = std::max(st.stored, obs);
    return 0;
}

}  // namespace

int xml_excel_load(const char *path, const ExcelOptions &options) {
    st = State{};
    st.o = options;
    if (!st.o.cells.empty()) {
        static const std::regex RANGE("(([A-Za-z]+)([0-9]+)):(([A-Za-z]+)([0-9]+))");
        std::smatch m;
        if (!std::regex_search(st.o.cells, m, RANGE)) return xml_report(114, nullptr, nullptr);
        st.first_row = std::atoi(m[3].str().c_str());
        st.last_row = std::atoi(m[6].str().c_str());
        st.first_col = column_number(m[2].str());
        st.last_col = column_number(m[5].str());
        if (st.first_row < 1 || st.first_col < 1 || st.last_row < st.first_row || st.last_col < st.first_col)
            return xml_report(114, nullptr, nullptr);
        st.range = true;
    }
    XmlDoc doc;
    xml_register(&doc, "LastSaved", on_last_saved);
    xml_register(&doc, "Row", on_row);
    int rc = xml_parse_file(path, &doc);
    xml_doc_free(&doc);
    if (rc) return rc;
    if (st.range && cur_N > st.stored) {
        xml_report(116, "observations", nullptr);
        dsa_keep_obs(dsa_current, st.stored);
        dsa_publish(dsa_current);
    }
    if (!st.sheet_found) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_text(("(excel sheet " + (st.o.sheet.empty() ? std::string() : st.o.sheet + " ") + "not found; no data loaded)").c_str());
        out_newline();
        return 0;
    }
    if (st.o.nocompress || cur_K == 0) return 0;
    const OutputStateGuard saved;
    if (out_quiet_level != 5) out_quiet_level = 3;
    char empty[] = "";
    tok_init(&cmd_tok, empty);
    rc = compress_cmd(0);
    return rc;
}

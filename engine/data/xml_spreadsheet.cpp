#include "engine/data/xml_spreadsheet.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/data/xml_reader.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/output/text_ops.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int ROOT_LEGIBLE = 0;
constexpr int ROOT_FLAT = -100;

int poll_count = 0;

struct Out {
    int fd = -1;
    int rc = 0;
    std::string pending;
    // A piece at level (tabs when level > 0); end closes the line.
    void piece(const std::string &text, int level, bool end) {
        if (rc) return;
        if (level > 0) pending.append(static_cast<size_t>(level), '\t');
        pending += text;
        if (!end) return;
        pending += '\n';
        if (fd_write_all(fd, pending.data(), static_cast<int>(pending.size())) != static_cast<int>(pending.size())) {
            err_line("I/O error on write");
            rc = 693;
        } else if (out_break) {
            rc = out_break;
        }
        pending.clear();
    }
    void line(const std::string &text, int level) { piece(text, level, true); }
};

std::string cell_text(int v, int i, bool *number, bool *missing) {
    DsaStore *s = dsa_current;
    const StorageType t = s->typ[v - 1];
    *missing = false;
    *number = !vartype_is_string(t);
    if (!*number) {
        std::string text = strcell_text(v, i, ST_STR_MAX);
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        return trim_blanks(buf.data());
    }
    const double x = dsa_get_num(s, v, i);
    if (num_is_missing(x)) {
        *missing = true;
        return "";
    }
    char buf[64];
    if (t == ST_DOUBLE) std::snprintf(buf, sizeof buf, "%.17g", x);
    else if (t == ST_FLOAT) std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(x)));
    else std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(x));
    return buf;
}

}  // namespace

int xml_write_workbook(int fd, const std::vector<int> &vars, const std::vector<int> &obs, bool legible) {
    Out o;
    o.fd = fd;
    const int L = legible ? ROOT_LEGIBLE : ROOT_FLAT, W = L + 1;
    o.line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", L);
    o.line("<?mso-application progid=\"Excel.Sheet\"?>", L);
    o.line("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"", L);
    o.line(" xmlns:o=\"urn:schemas-microsoft-com:office:office\"", L);
    o.line(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"", L);
    o.line(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"", L);
    o.line(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">", L + 1);
    o.line("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">", W);
    for (const char *e : {"Author", "LastAuthor", "Created", "LastSaved", "Company", "Version"})
        o.line(std::string("<") + e + "></" + e + ">", W + 1);
    o.line("</DocumentProperties>", W);
    o.line("<ExcelWorkbook  xmlns=\"urn:schemas-microsoft-com:office:excel\">", W);
    o.line("<ProtectStructure>False</ProtectStructure>", W + 1);
    o.line("<ProtectWindows>False</ProtectWindows>", W + 1);
    o.line("</ExcelWorkbook>", W);
    o.line("<Styles>", W);
    o.line("<Style ss:ID=\"s1\">", W + 1);
    o.line("<Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"/>", W + 2);
    o.line("<Font ss:Bold=\"1\"/>", W + 2);
    o.line("<NumberFormat/>", W + 2);
    o.line("</Style>", W + 1);
    o.line("</Styles>", W);
    o.line("<Names>", W);
    o.line("</Names>", W);
    o.line("<Worksheet ss:Name=\"Sheet1\">", W);
    // The row count announced is the rows written: a reader sizes the
    // dataset by it.
    o.line("<Table ss:ExpandedColumnCount=\"" + std::to_string(vars.size()) + "\" ss:ExpandedRowCount=\"" +
               std::to_string(obs.size() + 1) + "\"",
           W + 1);
    o.line(" x:FullRows=\"1\" x:FullColumns=\"1\">", W + 1);
    if (!vars.empty()) {
        o.line("<Row>", W + 2);
        for (int v : vars) {
            std::string name = dsa_var_name(dsa_current, v);
            o.line("<Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + name + "</Data></Cell>", W + 3);
        }
        o.line("</Row>", W + 2);
    }
    for (int i : obs) {
        break_poll(&poll_count);
        if (out_break || o.rc) break;
        o.line("<Row>", W + 2);
        for (int v : vars) {
            break_poll(&poll_count);
            if (out_break) break;
            bool number, missing;
            std::string text = cell_text(v, i, &number, &missing);
            o.piece("<Cell>", W + 3, false);
            if (!missing) {
                xml_escape(&text);
                o.piece("<Data ss:Type=\"", W + 3, false);
                o.piece(std::string(number ? "Number" : "String") + "\">" + text + "</Data>", 0, false);
            }
            o.piece("</Cell>", W + 2, true);
        }
        o.line("</Row>", W + 2);
    }
    o.line("</Table>", W + 1);
    o.line("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">", W + 1);
    o.line("<ProtectedObjects>False</ProtectedObjects>", W + 2);
    o.line("<ProtectedScenarios>False</ProtectedScenarios>", W + 2);
    o.line("</WorksheetOptions>", W + 1);
    o.line("</Worksheet>", W);
    o.line("</Workbook>", L);
    return o.rc ? o.rc : out_break;
}

#include "engine/output/translate_cmd.h"

#include <fcntl.h>
#include <hpdf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/log_translate.h"
#include "engine/output/ostream.h"
#include "engine/output/pdf_text.h"
#include "engine/output/print_job.h"
#include "engine/output/ps_text.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"

namespace {

constexpr double PAGE_WIDTH_IN = 8.5;
constexpr double PAGE_HEIGHT_IN = 11;
constexpr double MARGIN_PT = 72;
constexpr int FONT_SIZE = 9;
constexpr int FONT_SIZE_MIN = 5;
constexpr int FONT_SIZE_MAX = 20;

enum Target { TARGET_PS, TARGET_PDF };

struct Job {
    Target kind = TARGET_PS;
    PsPrintSettings ps;
    PdfPrintSettings pdf;
    int cols = 0, lines = 0;
};

void default_styles(PrintStyle *styles) {
    for (int i = 0; i < PS_STYLE_COUNT; i++) styles[i] = PrintStyle{0, 0, 0, 0, false, false};
    styles[3] = PrintStyle{255, 0, 0, 0, false, false};  // error
    styles[5] = PrintStyle{0, 0, 255, 0, false, false};  // link
    styles[6].bold = true;                               // highlight
}

int job_callback(void *user, const RenderedLine *line, int code) {
    auto *j = static_cast<Job *>(user);
    switch (code) {
    case PRINT_ASK_BEGIN: return 0;
    case PRINT_ASK_PAGE_LENGTH: return j->lines;
    case PRINT_ASK_WIDTH: return j->cols;
    case PRINT_ASK_NUMBERING: return 0;
    case PRINT_ASK_VALUE: return 0;
    default: break;
    }
    if (j->kind == TARGET_PS) return ps_text_callback(&j->ps, line, code);
    pdf_text_callback(&j->pdf, line, code);
    return 0;
}

int to_job(void *user, RenderedLine *line, int code) {
    if (line && code == OSTREAM_LINE) printjob_line(static_cast<PrintJob *>(user), line, 1);
    return 0;
}

bool ends_with(const std::string &s, const char *suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    std::string tail = s.substr(s.size() - n);
    for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == suffix;
}

}  // namespace

int translate_cmd(int) {
    char source[PATH_BUF_SIZE], target[PATH_BUF_SIZE];
    if (int rc = tok_get_filename(&cmd_tok, source)) return error(rc == 7197 ? 198 : rc);
    if (int rc = tok_get_filename(&cmd_tok, target)) return error(rc == 7197 ? 198 : rc);
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    bool header = opt_switch(&cmd_tok, rec, "header", 6, 1) == 1;
    bool numbers = opt_switch(&cmd_tok, rec, "cmdnumber", 6, 0) == 1;
    int font_size = opt_int(&cmd_tok, rec, "fontsize", 5, FONT_SIZE);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (check_range_int("fontsize", font_size, FONT_SIZE_MIN, FONT_SIZE_MAX)) return 198;

    path_expand_tilde_sized(source, sizeof source, 1);
    path_expand_tilde_sized(target, sizeof target, 1);
    path_make_absolute_sized(source, sizeof source);
    path_make_absolute_sized(target, sizeof target);
    Job job;
    std::string t = target;
    if (ends_with(t, ".ps"))
        job.kind = TARGET_PS;
    else if (ends_with(t, ".pdf"))
        job.kind = TARGET_PDF;
    else
        return err_line("target must be a .ps or .pdf file", 198);
    bool tagl = ends_with(source, ".tagl");

    int in_fd;
    do {
        in_fd = ::open(source, O_RDONLY | O_CLOEXEC);
    } while (in_fd < 0 && errno == EINTR);
    if (in_fd < 0) return file_error_report(errno == ENOENT ? 601 : 603, source);
    auto close_in = on_scope_exit([&] { ::close(in_fd); });
    if (!replace && ::access(target, F_OK) == 0) return file_error_report(602, target);

    double usable_w = PAGE_WIDTH_IN * 72 - 2 * MARGIN_PT, usable_h = PAGE_HEIGHT_IN * 72 - 2 * MARGIN_PT;
    job.cols = static_cast<int>(usable_w / (PS_CHAR_WIDTH * font_size));
    job.lines = static_cast<int>(usable_h / font_size);
    if (job.cols > PRINTJOB_WIDTH_MAX) job.cols = PRINTJOB_WIDTH_MAX;

    int out_fd = -1;
    HPDF_Doc doc = nullptr;
    auto cleanup = on_scope_exit([&] {
        if (out_fd >= 0) ::close(out_fd);
        if (doc) HPDF_Free(doc);
    });
    if (job.kind == TARGET_PS) {
        out_fd = ostream_log_file_open(target, 2);
        if (out_fd < 0) return file_error_report(errno == EROFS ? 608 : 603, target);
        PsPrintSettings &s = job.ps;
        s.fd = out_fd;
        s.margin_left = s.margin_top = s.margin_right = s.margin_bottom = MARGIN_PT;
        s.header = header;
        s.cmdnumbers = numbers;
        s.font_size = font_size;
        s.cols_per_line = job.cols;
        s.lines_per_page = job.lines;
        default_styles(s.styles);
    } else {
        doc = HPDF_New(nullptr, nullptr);
        if (!doc) return error(909);
        PdfPrintSettings &s = job.pdf;
        s.doc = doc;
        s.margin_left = s.margin_top = s.margin_right = s.margin_bottom = MARGIN_PT;
        s.header = header;
        s.cmdnumbers = numbers;
        s.font_size = font_size;
        s.page_width = PAGE_WIDTH_IN;
        s.page_height = PAGE_HEIGHT_IN;
        s.lines_per_page = job.lines;
        default_styles(s.styles);
    }

    PrintJob *pj = printjob_begin(job_callback, &job, false);
    if (!pj) return error(909);
    OutputStream *src = ostream_new(0);
    if (!src) {
        printjob_free(pj);
        return error(909);
    }
    ostream_set_width(src, job.cols);
    ostream_set_line_callback(src, to_job, pj);
    char piece[LOG_TR_PIECE];
    char pending = 0;
    ostream_lines_begin(&pending, src);
    int rc = 0, poll = 0;
    bool read_failed = false;
    for (;;) {
        ssize_t n;
        do {
            n = ::read(in_fd, piece, sizeof piece);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            read_failed = n < 0;
            break;
        }
        if (tagl)
            ostream_write_lines(src, piece, static_cast<int>(n), &pending);
        else
            ostream_write_text_lines(src, piece, static_cast<int>(n), &pending);
        break_poll(&poll);
        if ((rc = out_break) != 0) break;
    }
    ostream_flush(src);
    ostream_close(src);
    if (!rc) printjob_line(pj, nullptr, 1009);
    printjob_free(pj);

    bool failed = read_failed;
    if (!rc && job.kind == TARGET_PDF && HPDF_SaveToFile(doc, target) != HPDF_OK) failed = true;
    if (job.kind == TARGET_PS) {
        failed = failed || job.ps.write_failed;
        if (::close(out_fd) != 0) failed = true;
        out_fd = -1;
    }
    if (rc || failed) {
        ::unlink(target);
        if (rc) return rc;
        std::string m = std::string("I/O error: file ") + (read_failed ? source : target) +
                        (read_failed ? " could not be read" : " could not be written");
        return err_line(m.c_str(), 691);
    }
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_apply_class();
    std::string done = std::string("(file ") + target + " written in " +
                       (job.kind == TARGET_PS ? "PostScript" : "PDF") + " format)\n";
    out_text(done.c_str());
    return 0;
}

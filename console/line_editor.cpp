#include "console/line_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/macro_store.h"
#include "engine/syntax/name_completion.h"
#include "engine/system/review.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

constexpr int FKEY_TEXT_MAX = 299;
constexpr int TAB_STEP = 8;

class Editor {
public:
    explicit Editor(int capacity) : cap_(capacity) {}

    int width() const { return term.columns - 3 > 1 ? term.columns - 3 : 1; }

    void write(const std::string &s) { term_write(s.data(), s.size()); }
    void flush() { term_flush(); }

    // The screen cursor follows the text index; rows are relative to the
    // line's first row.
    void move_to(int idx) {
        const int w = width();
        const int r0 = cursor_ / w, r1 = idx / w;
        for (int r = r0; r > r1; --r) write(term.up);
        for (int r = r0; r < r1; ++r) write("\n");
        write("\r");
        write(r1 == 0 ? ". " : "> ");
        write(text_.substr(static_cast<size_t>(r1 * w), static_cast<size_t>(idx - r1 * w)));
        cursor_ = idx;
    }

    // Writes text from the cursor to the end, wrapping; the cursor ends there.
    void write_rest() {
        const int w = width();
        for (int i = cursor_; i < static_cast<int>(text_.size()); ++i) {
            write(std::string(1, text_[static_cast<size_t>(i)]));
            cursor_ = i + 1;
            if (cursor_ % w == 0) write("\n> ");
        }
    }

    void clear_below() {
        if (term.cd[0]) write(term.cd);
        else if (term.ce[0]) write(term.ce);
    }

    // Redraws from index from, clears what the old text left, returns the
    // cursor to keep.
    void redraw_from(int from, int keep) {
        move_to(from);
        write_rest();
        clear_below();
        move_to(keep);
    }

    void put(char c) {
        if (cursor_ >= cap_) return;
        if (cursor_ < static_cast<int>(text_.size())) text_[static_cast<size_t>(cursor_)] = c;
        else text_ += c;
        write(std::string(1, c));
        ++cursor_;
        if (cursor_ % width() == 0) write("\n> ");
    }

    void insert(char c) {
        if (cursor_ >= static_cast<int>(text_.size())) return put(c);
        if (static_cast<int>(text_.size()) + 1 >= cap_) return;
        text_.insert(static_cast<size_t>(cursor_), 1, c);
        redraw_from(cursor_, cursor_ + 1);
    }

    void left() {
        if (cursor_ > 0) move_to(cursor_ - 1);
    }
    void right() {
        if (cursor_ < static_cast<int>(text_.size())) move_to(cursor_ + 1);
    }

    void delete_char() {
        if (cursor_ >= static_cast<int>(text_.size())) return;
        text_.erase(static_cast<size_t>(cursor_), 1);
        redraw_from(cursor_, cursor_);
    }

    // On a character followed by more text: delete it; on the last one:
    // erase it; at the end nothing is deleted. Then one place left.
    void backspace() {
        const int len = static_cast<int>(text_.size());
        if (cursor_ < len - 1) delete_char();
        else if (cursor_ == len - 1) {
            text_.pop_back();
            redraw_from(cursor_, cursor_);
        }
        left();
    }

    void clear_to_end() {
        text_.resize(static_cast<size_t>(cursor_));
        redraw_from(cursor_, cursor_);
    }

    void replace(const std::string &s) {
        const int keep_row = 0;
        move_to(keep_row);
        text_ = s.substr(0, static_cast<size_t>(cap_));
        write_rest();
        clear_below();
    }

    // A new width: the old rows were reflowed by the terminal; start the
    // line over on the current row.
    void resized() {
        write("\r");
        clear_below();
        write(". ");
        cursor_ = 0;
        write_rest();
    }

    // Entry n of the review buffer (0 the most recent); past the oldest,
    // and for n < 0, an empty line.
    void recall(int n) {
        std::string s;
        if (n >= 0) {
            std::string buf(static_cast<size_t>(cap_) + 1, '\0');
            if (review_get_into(n, buf.data(), cap_ + 1)) s = buf.c_str();
        }
        replace(s);
    }

    int cursor() const { return cursor_; }
    const std::string &text() const { return text_; }

private:
    int cap_;
    int cursor_ = 0;
    std::string text_;
};

}  // namespace

bool console_editor_usable() {
    return !plain_output && term.type && term.up[0] && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int console_edit_line(char *buf, int size) {
    if (size < 1) return 0;
    Editor ed(size - 1);
    if (dsa_current) dsa_downsize(dsa_current);
    term_take_resized();
    bool insert_mode = false;
    int hist = -1;
    std::string pending;
    size_t pending_at = 0;
    term_raw_begin();
    int result = 0;
    for (;;) {
        ed.flush();
        int key;
        if (pending_at < pending.size()) {
            key = static_cast<unsigned char>(pending[pending_at++]);
            if (key == '\n') key = TKEY_ENTER;
        } else {
            key = term_read_key();
        }
        if (key == -2 || term_take_resized()) {
            ed.resized();
            if (key == -2) continue;
        }
        if (key < 0) {
            result = -1;
            break;
        }
        const int w = ed.width();
        const int len = static_cast<int>(ed.text().size());
        switch (key) {
        case TKEY_ENTER: ed.move_to(len); break;
        case TKEY_UP:
            if (ed.cursor() >= w) ed.move_to(ed.cursor() - w);
            else ed.recall(++hist);
            break;
        case TKEY_DOWN:
            if (ed.cursor() / w < len / w) ed.move_to(std::min(len, ed.cursor() + w));
            else if (hist >= 0) ed.recall(--hist);
            break;
        case TKEY_RIGHT: ed.right(); break;
        case TKEY_LEFT: ed.left(); break;
        case TKEY_HOME: ed.move_to(0); break;
        case TKEY_END: ed.move_to(len); break;
        case TKEY_BACKSPACE: ed.backspace(); break;
        case TKEY_ERASE: ed.replace(""); break;
        case TKEY_HACK: ed.clear_to_end(); break;
        case TKEY_INSERT: insert_mode = !insert_mode; break;
        case TKEY_DELETE: ed.delete_char(); break;
        case TKEY_TAB_FWD:
            // The editor only runs with cursor addressing, so Tab always
            // completes the word before the cursor.
            {
                std::string out(COMPLETION_OUT_SIZE, '\0');
                complete_at_cursor(ed.text().c_str(), out.data(), ed.cursor());
                for (const char *p = out.c_str(); *p; ++p) ed.insert(*p);
            }
            break;
        case TKEY_TAB_BACK:
            for (int i = 0; i < TAB_STEP; ++i) ed.left();
            break;
        case TKEY_RECALL_N: {
            int n = std::atoi(ed.text().c_str());
            if (n >= 1) ed.recall(hist = n - 1);
            break;
        }
        case TKEY_PGUP: ed.recall(++hist); break;
        case TKEY_PGDN:
            if (hist >= 0) ed.recall(--hist);
            break;
        default:
            if (key >= TKEY_F1 && key <= TKEY_F10) {
                const std::string name = "F" + std::to_string(key - TKEY_F1 + 1);
                const char *v = macro_get(name.c_str(), nullptr);
                if (v) {
                    pending.assign(v, std::min(std::strlen(v), static_cast<size_t>(FKEY_TEXT_MAX)));
                    if (!pending.empty() && pending.back() == ';') pending.back() = '\n';
                    pending_at = 0;
                }
            } else if (key < 256 && key >= 32 && key != 255 && key != 127) {
                if (insert_mode) ed.insert(static_cast<char>(key));
                else ed.put(static_cast<char>(key));
            }
            break;
        }
        if (key == TKEY_ENTER) {
            result = len;
            break;
        }
    }
    ed.flush();
    term_raw_end();
    if (result < 0) return -1;
    std::memcpy(buf, ed.text().c_str(), ed.text().size() + 1);
    return result;
}

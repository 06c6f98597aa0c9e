// tagl renderer state and the rendered-line record.
//
// Every OutputStream carries one TaglState: the rendering mode, the line
// being built (text, attribute runs, links, markers, faces), the pending word
// of paragraph mode and the input held back between writes. All of it is
// fixed-size so that rendering allocates nothing per line or word.
//
// A finished line leaves the renderer as a RenderedLine: a byte block whose
// fields are read by offset (16-bit values in machine byte order). The
// accessors below are the one place that knows the layout.
#pragma once
#include <cstdint>
#include <cstring>

// Rendering modes of a stream.
enum TaglMode : int {
    TAGL_MODE_NONE = 0,
    TAGL_MODE_ASIS = 1,
    TAGL_MODE_LINE = 2,
    TAGL_MODE_PARA = 3,
    TAGL_MODE_OLDHELP = 4,
};

// The 16-bit style word. Its low three bits are the output class.
constexpr uint16_t TAGL_CLASS_MASK = 0x07;
constexpr uint16_t TAGL_CLASS_RESULT = 1;
constexpr uint16_t TAGL_CLASS_TEXT = 2;
constexpr uint16_t TAGL_CLASS_ERROR = 4;
constexpr uint16_t TAGL_CLASS_INPUT = 5;
constexpr uint16_t TAGL_CLASS_LINK = 6;
constexpr uint16_t TAGL_CLASS_HILITE = 7;
constexpr uint16_t TAGL_ITALIC = 0x08;
constexpr uint16_t TAGL_BOLD = 0x10;
constexpr uint16_t TAGL_FONT_MASK = 0x18;
constexpr uint16_t TAGL_UNDERLINE = 0x20;
constexpr uint16_t TAGL_FACE_TOGGLE = 0x40;
constexpr uint16_t TAGL_LINEDRAW = 0x80;
constexpr uint16_t TAGL_SUPER = 0x100;
constexpr uint16_t TAGL_SUB = 0x200;
constexpr uint16_t TAGL_STYLE_DEFAULT = TAGL_CLASS_TEXT;

// Limits of one line and of the renderer's buffers. The line text stops at
// 254 bytes because the record stores its length plus one in one byte.
constexpr int TAGL_LINE_TEXT_MAX = 254;
constexpr int TAGL_MAX_RUNS = TAGL_LINE_TEXT_MAX + 1;  // each run but the last holds a byte
constexpr int TAGL_LINK_TABLE_MAX = 765;   // count byte and link records
constexpr int TAGL_LINK_TARGET_MAX = 254;  // target bytes without the NUL
constexpr int TAGL_MARKER_LIST_MAX = 387;  // names with their NULs
constexpr int TAGL_MARKER_NAME_MAX = 128;
constexpr int TAGL_FACE_LIST_MAX = 765;
constexpr int TAGL_FACE_NAME_MAX = 254;
constexpr int TAGL_WORD_MAX = 255;         // pending word of paragraph mode
constexpr int TAGL_HOLD_MAX = 1023;        // input held back between writes
constexpr int TAGL_SCAN_CHUNK = 1024;
constexpr int TAGL_ARG_MAX = 254;          // one argument token
constexpr int TAGL_NAME_MAX = 14;          // a directive name
// Directives nested deeper than this are shown as they stand, so that
// pathological input cannot exhaust the stack.
constexpr int TAGL_NEST_MAX = 16;
constexpr int TAGL_WIDTH_MIN = 40;
constexpr int TAGL_WIDTH_MAX = 255;
constexpr int TAGL_WIDTH_DEFAULT = 79;

// The rendered-line record; a print job's slot holds one.
constexpr int RENDERED_LINE_MAX = 3216;

struct RenderedLine {
    uint8_t bytes[RENDERED_LINE_MAX];
};

// Field offsets of a RenderedLine.
constexpr int RLINE_SIZE = 0;        // u16: record size plus one
constexpr int RLINE_MARKERS = 2;     // u16: offset of the marker list
constexpr int RLINE_FACES = 4;       // u16: offset of the face list
constexpr int RLINE_TEXT = 6;        // u16: offset of the text
constexpr int RLINE_RUNS = 8;        // u16: offset of the run table
constexpr int RLINE_CONTINUES = 10;  // u8: 1 for a paragraph's later line
constexpr int RLINE_TEXT_LEN = 11;   // u8: text length plus one
constexpr int RLINE_LINKS = 12;      // link table

inline uint16_t rline_u16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void rline_put_u16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }

inline int rline_size(const RenderedLine *l) { return rline_u16(l->bytes + RLINE_SIZE) - 1; }
inline const char *rline_text(const RenderedLine *l)
{
    return reinterpret_cast<const char *>(l->bytes + rline_u16(l->bytes + RLINE_TEXT));
}
inline int rline_text_len(const RenderedLine *l) { return l->bytes[RLINE_TEXT_LEN] - 1; }
inline const uint8_t *rline_runs(const RenderedLine *l) { return l->bytes + rline_u16(l->bytes + RLINE_RUNS); }
inline const uint8_t *rline_links(const RenderedLine *l) { return l->bytes + RLINE_LINKS; }
inline const char *rline_markers(const RenderedLine *l)
{
    return reinterpret_cast<const char *>(l->bytes + rline_u16(l->bytes + RLINE_MARKERS));
}
inline const char *rline_faces(const RenderedLine *l)
{
    return reinterpret_cast<const char *>(l->bytes + rline_u16(l->bytes + RLINE_FACES));
}
inline bool rline_continues(const RenderedLine *l) { return l->bytes[RLINE_CONTINUES] != 0; }

struct TaglRun {
    uint16_t start;
    uint16_t style;
};

enum TaglLinkState : uint8_t {
    TAGL_LINK_NONE = 0,
    TAGL_LINK_OPEN = 1,
    TAGL_LINK_CONTINUED = 2,
};

// The renderer's part of an OutputStream.
struct TaglState {
    int depth;                 // active tagl_render calls since the last mode switch
    unsigned switch_count;     // grows at every mode switch
    char held[TAGL_HOLD_MAX + 1];
    int held_len;
    uint8_t join;              // clear: the next line end in line mode is swallowed
    uint8_t lineend_memory;    // previous top-level paragraph input ended a line
    uint8_t swallow_newline;   // set by {p_end}
    uint8_t mode_switched;

    // The line being built.
    int saved_width;
    int indent_first;
    int indent_next;
    char text[TAGL_LINE_TEXT_MAX + 2];
    int len;
    int cols;                  // display width of text
    uint8_t line_empty;
    TaglRun runs[TAGL_MAX_RUNS];
    int nruns;

    // Links of the line: the table as it goes into the record.
    uint8_t links[TAGL_LINK_TABLE_MAX];
    int links_len;             // bytes used, count byte included
    int open_link_at;          // offset of the open link's record
    uint8_t link_state;
    uint8_t link_kind;
    char link_target[TAGL_LINK_TARGET_MAX + 2];

    char markers[TAGL_MARKER_LIST_MAX + 1];
    int markers_len;
    char faces[TAGL_FACE_LIST_MAX + 1];
    int faces_len;
    char face[TAGL_FACE_NAME_MAX + 1];
    char face_last[TAGL_FACE_NAME_MAX + 1];
    uint8_t face_changed;
    uint8_t in_face;

    // Paragraph mode.
    char word[TAGL_WORD_MAX + 1];
    uint16_t word_style[TAGL_WORD_MAX + 1];
    int word_len;
    uint8_t blank_state;       // 0 word, 1 sentence end, 2 unit placed directly
    int blank_count;
    uint16_t blank_style;
    int para_lines;
    uint8_t empty_after;
    uint8_t link_close_pending;
    uint8_t symbol_flag;
    int p2col[5];

    char oldhelp[TAGL_HOLD_MAX + 1];
    int oldhelp_len;

    char argbuf[TAGL_ARG_MAX + 2];
    RenderedLine record;       // built at each delivery
};

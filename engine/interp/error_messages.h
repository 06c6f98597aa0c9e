// The standard message of each return code, as a table that `error` scans.
//
// An entry covers the codes lo..hi. Most are one plain line in the error
// class; the form says where an entry needs more (markup with help links,
// the text class, an advice paragraph, a code that `error` hands back in
// place of its own).
#pragma once
#include <cstdint>

enum class MsgForm : uint8_t {
    Plain,        // the text, plain, then a line end
    Tagl,         // the text as markup (it carries help links)
    Note,         // plain, in the text class: a note, not an error
    ByNote,       // plain; in the text class while a by prefix runs groups
    NotFound,     // the text and "not found", through name_error kind 5
    WidthAdvice,  // the text, then the dataset store's width advice
    Special,      // composed in errors.cpp
};

// Marks an entry whose code is returned unchanged.
constexpr int32_t RC_SAME = -1;

struct CodeMessage {
    int32_t lo;
    int32_t hi;
    const char *text;
    MsgForm form = MsgForm::Plain;
    int32_t returns = RC_SAME;
};

// The entry covering code, or nullptr when the code has no message.
const CodeMessage *error_message_find(int code);

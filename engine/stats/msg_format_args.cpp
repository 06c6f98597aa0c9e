// Formatted message with arguments (see the header).
#include "engine/stats/msg_format_args.h"

#include <string>
#include <vector>

#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/ui_resources.h"

char *msg_format_args(char *out, int outlen, const char *text) {
    if (out == nullptr || outlen <= 0) return nullptr;
    const char *src = text != nullptr ? text : "";
    std::vector<std::string> words;
    Tokenizer tok;
    tok_init(&tok, src);
    for (;;) {
        const char *w = tok_get(&tok, tok_delims);
        if (*w == '\0') break;
        words.emplace_back(w[0] == '"' ? w + 1 : w);
    }
    if (words.empty()) {
        str_copy_bounded(out, src, outlen);
        return out;
    }
    std::vector<char *> args;
    for (size_t i = 1; i < words.size(); ++i) args.push_back(words[i].data());
    if (ui_message_format(words[0].c_str(), args.data(), static_cast<int>(args.size()), out, outlen)) return nullptr;
    return out;
}

/*
 * Flattens a comment in place, writing behind the read pointer.
 */
#include "setup/comment_line.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

int MakeCommentOneLine(char* text) {
    int out = 0;
    bool pendingBlank = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsLineBreak(*p)) {
            // No blank goes before the first kept character, and a trailing run adds none.
            pendingBlank = out > 0;
            continue;
        }
        if (pendingBlank) text[out++] = ' ';
        pendingBlank = false;
        text[out++] = *p;
    }
    text[out] = '\0';
    return out;
}

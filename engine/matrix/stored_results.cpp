#include "engine/matrix/stored_results.h"

int matrix_lookup_kind = MATRIX_KIND_DEFAULT;

namespace {
int last_hit = RESULT_NONE;
}

void rresult_clear() {}
void rresult_reset() {}
int rresult_set_macro(const char *, const char *, int) { return 0; }
int rresult_set_scalar(const char *, double, int) { return 0; }
void rresult_drop(const char *) {}

int rresult_find(const char *) { return last_hit = RESULT_NONE; }
int eresult_find(const char *) { return last_hit = RESULT_NONE; }
int sresult_find(const char *) { return last_hit = RESULT_NONE; }
int return_results_find(const char *) { return last_hit = RESULT_NONE; }
void result_lookup_clear() { last_hit = RESULT_NONE; }

char *result_last_text(char *buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return buffer;
}

#include "graphics/graph_queries.h"

namespace {
void no_answer(char *out, size_t out_size)
{
    if (out && out_size > 0)
        out[0] = '\0';
}
}

void gdi_query(const char *, char *out, size_t out_size) { no_answer(out, out_size); }
void gedi_query(const char *, char *out, size_t out_size) { no_answer(out, out_size); }
void sedi_query(const char *, char *out, size_t out_size) { no_answer(out, out_size); }

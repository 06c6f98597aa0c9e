// Queries of the graph device, the graph editor and the SEM builder, asked by
// the gdi(), _gedi() and _sedi() macro references.
//
// No graph window exists yet: every query answers with the empty text.
#pragma once
#include <cstddef>

void gdi_query(const char *arg, char *out, size_t out_size);
void gedi_query(const char *arg, char *out, size_t out_size);
void sedi_query(const char *arg, char *out, size_t out_size);

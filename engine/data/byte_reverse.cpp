#include "engine/data/byte_reverse.h"

void byte_reverse(void *p, int len) {
    unsigned char *b = static_cast<unsigned char *>(p);
    for (int i = 0, j = len - 1; i < j; i++, j--) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

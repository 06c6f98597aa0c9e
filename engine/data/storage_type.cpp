// Storage-type codes: widths and names.
#include "engine/data/storage_type.h"
#include "engine/interp/number_text.h"

#include <cstdio>
#include <cstring>


int vartype_width(StorageType t) {
    switch (t) {
    case ST_DOUBLE: case ST_LEGACY_DOUBLE: return 8;
    case ST_FLOAT: case ST_LEGACY_FLOAT: return 4;
    case ST_LONG: case ST_LEGACY_LONG: return 4;
    case ST_INT: case ST_LEGACY_INT: return 2;
    case ST_BYTE: case ST_LEGACY_BYTE: return 1;
    case ST_STRL: case ST_STRL_LOADING: return 8;
    default: return t;
    }
}

const char *vartype_name(StorageType t) {
    static char str_name[16];
    switch (t) {
    case ST_DOUBLE: case ST_LEGACY_DOUBLE: return "double";
    case ST_FLOAT: case ST_LEGACY_FLOAT: return "float";
    case ST_LONG: case ST_LEGACY_LONG: return "long";
    case ST_INT: case ST_LEGACY_INT: return "int";
    case ST_BYTE: case ST_LEGACY_BYTE: return "byte";
    case ST_STRL: case ST_STRL_LOADING: return "strL";
    default: break;
    }
    std::snprintf(str_name, sizeof str_name, "str%u", static_cast<unsigned>(t));
    return str_name;
}

StorageType vartype_from_name(const char *name) {
    struct TypeWord {
        const char *word;
        StorageType type;
    };
    static constexpr TypeWord words[] = {
        {"float", ST_FLOAT}, {"double", ST_DOUBLE}, {"int", ST_INT},
        {"long", ST_LONG},   {"byte", ST_BYTE},     {"strL", ST_STRL},
    };
    if (!name) return ST_NONE;
    for (const TypeWord &w : words)
        if (std::strcmp(name, w.word) == 0) return w.type;
    if (std::strncmp(name, "str", 3) != 0) return ST_NONE;
    int width = 0;
    if (text_to_int(name + 3, &width) != 0 || width < 1 || width > ST_STR_MAX) return ST_NONE;
    return static_cast<StorageType>(width);
}

StorageType vartype_modernize(StorageType t) {
    return t >= ST_LEGACY_DOUBLE ? static_cast<StorageType>(t - 5) : t;
}

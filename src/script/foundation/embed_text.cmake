# Script mode: writes OUT, a C++ source holding the foundation texts as bytes.
# The short text is TRAITS; the long text is TRAITS followed by TYPES.
file(READ ${TRAITS} traits_hex HEX)
file(READ ${TYPES} types_hex HEX)
string(LENGTH "${traits_hex}" traits_digits)
string(LENGTH "${types_hex}" types_digits)
math(EXPR traits_size "${traits_digits} / 2")
math(EXPR long_size "(${traits_digits} + ${types_digits}) / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," traits_bytes "${traits_hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," types_bytes "${types_hex}")
file(WRITE ${OUT}.tmp
"// Generated from src/script/foundation/*.qms at build time; do not edit.\n"
"#include \"script/traits/foundation.h\"\n\n"
"namespace qm::foundation {\nnamespace {\n"
"const unsigned char longBytes[] = {${traits_bytes}${types_bytes}};\n"
"} // namespace\n\n"
"std::string_view shortText() { return {reinterpret_cast<const char*>(longBytes), ${traits_size}}; }\n"
"std::string_view longText() { return {reinterpret_cast<const char*>(longBytes), ${long_size}}; }\n\n"
"} // namespace qm::foundation\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)

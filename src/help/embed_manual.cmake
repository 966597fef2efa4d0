# Writes OUT, a C++ source whose manual_source() returns the bytes of IN.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}
  "// Made from share/KOVALOG.TXT when the program is built; do not edit.\n"
  "#include \"help/manual.h\"\n"
  "namespace kova::help {\n"
  "namespace {\n"
  "const char kSource[] = {${bytes} 0};\n"
  "}  // namespace\n"
  "std::string_view manual_source() { return {kSource, sizeof kSource - 1}; }\n"
  "}  // namespace kova::help\n")

// kovaform: writes the .FRM files of readable form sources, and optionally a C++
// source holding their bytes, so that the program carries the forms it installs.
//   kovaform --out DIR [--cpp FILE] SOURCE.form ...
// DIR/NAME.FRM for each SOURCE (NAME its file name without ".form").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "services/report/form_source.h"
#include "services/report/frm_file.h"

namespace {

// Holds one finished form in memory. main builds one for each source and writes nothing until all
// of them have been parsed, encoded and read back, so a bad source stops the run before any output
// exists. The .FRM files and the optional C++ source are then written from the same bytes.
struct Built {
  std::string name;  // "LOGHEAD.FRM"
  std::string bytes;
};

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name. Only the last dot counts: "share/a.b.form" gives "a.b.FRM".
std::string base_name(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".FRM";
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string cpp_source(const std::vector<Built>& forms) {
  std::string out =
      "// Written by kovaform from share/*.form: the report forms an installation ships.\n"
      "#include \"data/shipped_forms.h\"\n\nnamespace kova::data {\n\nnamespace {\n";
  for (size_t i = 0; i < forms.size(); ++i) {
    // Arrays are numbered, not named after their forms, because a file name need not be a valid
    // C++ identifier.
    out += "const unsigned char kForm" + std::to_string(i) + "[] = {";
    for (size_t k = 0; k < forms[i].bytes.size(); ++k) {
      if (k % 20 == 0) out += "\n ";
      // The cast keeps bytes above 127 positive: 0xFF comes out as 255, where a signed char would
      // give -1, a narrowing error in the generated braces.
      out += " " + std::to_string(static_cast<unsigned char>(forms[i].bytes[k])) + ",";
    }
    out += "\n};\n";
  }
  out += "const ShippedForm kForms[] = {\n";
  // The length comes from sizeof, so zero bytes inside a form do not cut it short.
  for (size_t i = 0; i < forms.size(); ++i)
    out += "    {\"" + forms[i].name + "\", {reinterpret_cast<const char*>(kForm" + std::to_string(i) +
           "), sizeof kForm" + std::to_string(i) + "}},\n";
  out +=
      "};\n\n}  // namespace\n\nstd::span<const ShippedForm> shipped_forms() { return kForms; }\n\n}  // namespace "
      "kova::data\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir, cpp;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, falls through and is taken as a source.
    if (a == "--out" && i + 1 < argc)
      out_dir = argv[++i];
    else if (a == "--cpp" && i + 1 < argc)
      cpp = argv[++i];
    else
      sources.push_back(a);
  }
  if (out_dir.empty() || sources.empty()) {
    std::cerr << "usage: kovaform --out DIR [--cpp FILE] SOURCE.form ...\n";
    return 2;
  }
  std::vector<Built> forms;
  for (const std::string& src : sources) {
    std::ifstream in(src, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it passes here and reaches the parser
    // as empty text.
    if (!in) {
      std::cerr << src << ": cannot be read\n";
      return 1;
    }
    try {
      Built b{base_name(src), kova::report::write_frm(kova::report::parse_form_source(text.str()))};
      kova::report::read_frm(b.bytes);  // what the program will read must read
      forms.push_back(std::move(b));
    } catch (const std::exception& e) {
      std::cerr << src << ": " << e.what() << "\n";
      return 1;
    }
  }
  for (const Built& b : forms)
    if (!write_file(out_dir + "/" + b.name, b.bytes)) {
      std::cerr << out_dir << "/" << b.name << ": cannot be written\n";
      return 1;
    }
  if (!cpp.empty() && !write_file(cpp, cpp_source(forms))) {
    std::cerr << cpp << ": cannot be written\n";
    return 1;
  }
  return 0;
}

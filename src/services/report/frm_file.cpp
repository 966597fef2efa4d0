// The .FRM layout: 55 text offsets at 114, the NUL-ended texts from 224, 24 column
// blocks of 12 bytes from 1676, then the page settings and options from 1964.
#include "services/report/frm_file.h"

#include <cstdint>

namespace kova::report {

namespace {

// Converts between the bytes of a form file and a Form, with the same position constants for both
// directions. Reading follows each text number in the settings and column blocks through the
// offset table into the text area, and throws FormDamaged at the first value that fails a check.
// Writing runs the other way: TextArea stores each text, and the number it returns goes into the
// block that uses the text.
constexpr size_t kOffsetsAt = 114;
constexpr int kTexts = 55;
constexpr size_t kTextAreaAt = 224;
constexpr size_t kTextAreaSize = 1440;
constexpr size_t kColumnsAt = 1676;
constexpr size_t kColumnSize = 12;
constexpr size_t kSettingsAt = 1964;
// Stands for an empty text, which therefore takes neither an offset slot nor room in the text
// area.
constexpr uint16_t kNone = 0xFFFF;

// Low byte first: bytes 34 12 (hex) give 0x1234. The casts to uint8_t keep a byte of 0x80 or more
// from being sign-extended into the high byte.
uint16_t word_at(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

void put_word(std::string& b, size_t at, uint16_t w) {
  b[at] = static_cast<char>(w & 0xFF);
  b[at + 1] = static_cast<char>(w >> 8);
}

// Text `number` of the form, "" for none.
std::string text_at(std::string_view b, uint16_t number, const char* what) {
  if (number == kNone) return {};
  if (number >= kTexts)
    throw FormDamaged(std::string(what) + ": text number " + std::to_string(number) + " past the 55 texts");
  // The offset counts from the start of the text area, not of the file. Number 54, the last, has
  // its offset at 222 and 223, right before that area.
  const size_t start = word_at(b, kOffsetsAt + 2u * number);
  if (start >= kTextAreaSize) throw FormDamaged(std::string(what) + ": text starts outside the text area");
  // Limiting the view to the text area keeps the search for the NUL from running on into the
  // column blocks.
  const std::string_view area = b.substr(kTextAreaAt, kTextAreaSize);
  const size_t nul = area.find('\0', start);
  if (nul == std::string_view::npos) throw FormDamaged(std::string(what) + ": text without its NUL");
  return std::string(area.substr(start, nul - start));
}

}  // namespace

Form read_frm(std::string_view b) {
  // Must come before the reads below, which use fixed positions without a bounds check of their
  // own.
  if (b.size() < kFrmSize) throw FormDamaged("a form file has 1990 bytes, this one " + std::to_string(b.size()));
  b = b.substr(0, kFrmSize);
  Form f;
  const size_t s = kSettingsAt;
  f.title = text_at(b, word_at(b, s), "title");
  f.group = text_at(b, word_at(b, s + 2), "group");
  f.subgroup = text_at(b, word_at(b, s + 4), "subgroup");
  f.group_heading = text_at(b, word_at(b, s + 6), "group heading");
  f.subgroup_heading = text_at(b, word_at(b, s + 8), "subgroup heading");
  f.page_width = word_at(b, s + 10);
  f.lines_per_page = word_at(b, s + 12);
  f.left_margin = word_at(b, s + 14);
  f.right_margin = word_at(b, s + 16);
  const int count = word_at(b, s + 18);
  f.double_space = b[s + 20] == 'Y';
  f.summary = b[s + 21] == 'Y';
  f.page_per_group = b[s + 22] == 'Y';
  f.options = static_cast<uint8_t>(b[s + 23]);

  if (f.page_width < 1) throw FormDamaged("page width 0");
  if (f.lines_per_page < 1) throw FormDamaged("lines per page 0");
  if (f.left_margin + f.right_margin > f.page_width) throw FormDamaged("margins wider than the page");
  // Also keeps the loop inside the column blocks: 24 blocks of 12 bytes from 1676 end at 1964,
  // where the settings start.
  if (count < 1 || count > kMaxColumns) throw FormDamaged(std::to_string(count) + " columns (1 to 24)");
  for (int c = 0; c < count; ++c) {
    const size_t at = kColumnsAt + kColumnSize * static_cast<size_t>(c);
    const std::string what = "column " + std::to_string(c + 1);
    FormColumn col;
    col.width = word_at(b, at);
    col.total = b[at + 5] == 'Y';
    // Not checked against the width here; the report run limits the decimals it shows to the
    // column's width.
    col.decimals = word_at(b, at + 6);
    col.contents = text_at(b, word_at(b, at + 8), what.c_str());
    col.heading = text_at(b, word_at(b, at + 10), what.c_str());
    if (col.width < 1 || col.width > f.page_width) throw FormDamaged(what + ": width " + std::to_string(col.width));
    if (col.contents.empty()) throw FormDamaged(what + ": no contents");
    f.columns.push_back(std::move(col));
  }
  return f;
}

namespace {

// Lays the texts into the text area, one NUL-ended copy per distinct text.
class TextArea {
 public:
  explicit TextArea(std::string& bytes) : b_(bytes) {}
  // Returns the text's number. "NAME" added first gets number 0 at offset 0, then "AGE" gets
  // number 1 at offset 5; adding "NAME" again returns 0 and uses no more room.
  uint16_t add(const std::string& text) {
    if (text.empty()) return kNone;
    for (int i = 0; i < count_; ++i)
      if (texts_[static_cast<size_t>(i)] == text) return static_cast<uint16_t>(i);
    if (count_ == kTexts) throw std::invalid_argument("more than 55 texts");
    // Reading stops at the first NUL, so such a text would come back cut short.
    if (text.find('\0') != std::string::npos) throw std::invalid_argument("a text holds a NUL");
    if (used_ + text.size() + 1 > kTextAreaSize)
      throw std::invalid_argument("the texts pass the 1440 bytes of the text area");
    put_word(b_, kOffsetsAt + 2u * static_cast<size_t>(count_), static_cast<uint16_t>(used_));
    // Replaces as many bytes as it writes, so the file keeps its size. The ending NUL is the zero
    // already in the buffer, counted in the next line.
    b_.replace(kTextAreaAt + used_, text.size(), text);
    used_ += text.size() + 1;
    texts_[static_cast<size_t>(count_)] = text;
    return static_cast<uint16_t>(count_++);
  }
  size_t used() const { return used_; }

 private:
  std::string& b_;
  std::string texts_[kTexts];
  int count_ = 0;
  size_t used_ = 0;
};

}  // namespace

std::string write_frm(const Form& f) {
  if (f.columns.empty() || f.columns.size() > kMaxColumns) throw std::invalid_argument("a form has 1 to 24 columns");
  // The zero fill matters: it supplies the NUL after each text and the value of the bytes not set
  // below.
  std::string b(kFrmSize, '\0');
  put_word(b, 0, 2);  // the signature dBASE writes; not read back
  TextArea texts(b);
  for (size_t c = 0; c < f.columns.size(); ++c) {
    const FormColumn& col = f.columns[c];
    const size_t at = kColumnsAt + kColumnSize * c;
    put_word(b, at, static_cast<uint16_t>(col.width));
    b[at + 5] = col.total ? 'Y' : 'N';
    put_word(b, at + 6, static_cast<uint16_t>(col.decimals));
    put_word(b, at + 8, texts.add(col.contents));
    put_word(b, at + 10, texts.add(col.heading));
  }
  const size_t s = kSettingsAt;
  put_word(b, s, texts.add(f.title));
  put_word(b, s + 2, texts.add(f.group));
  put_word(b, s + 4, texts.add(f.subgroup));
  put_word(b, s + 6, texts.add(f.group_heading));
  put_word(b, s + 8, texts.add(f.subgroup_heading));
  put_word(b, s + 10, static_cast<uint16_t>(f.page_width));
  put_word(b, s + 12, static_cast<uint16_t>(f.lines_per_page));
  put_word(b, s + 14, static_cast<uint16_t>(f.left_margin));
  put_word(b, s + 16, static_cast<uint16_t>(f.right_margin));
  put_word(b, s + 18, static_cast<uint16_t>(f.columns.size()));
  b[s + 20] = f.double_space ? 'Y' : 'N';
  b[s + 21] = f.summary ? 'Y' : 'N';
  b[s + 22] = f.page_per_group ? 'Y' : 'N';
  b[s + 23] = static_cast<char>(f.options);
  // Set last, because the used size is final only once all texts are added. It counts the NULs:
  // "NAME" and "AGE" make 9.
  put_word(b, 2, static_cast<uint16_t>(texts.used()));
  return b;
}

}  // namespace kova::report

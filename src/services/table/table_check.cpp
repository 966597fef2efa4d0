// The check of a table: header against file size, every record's encoding and every
// memo text it names.
#include <algorithm>

#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/error.h"

namespace kova::table {

// Collects the faults of a table as lines of text, first from the end of the file, then from its
// records. The notes already held in notes_ lead the list and count toward max_faults; what no
// longer fits is only counted. The record count is read afresh before any offset is worked out
// from it. Memo texts are gathered during the pass over the records and compared with each other
// after it, because shared blocks show only once every text is known.
std::vector<std::string> Table::check(size_t max_faults) {
  std::vector<std::string> faults = notes_;
  size_t skipped = 0;
  auto add = [&](std::string text) {
    if (faults.size() < max_faults)
      faults.push_back(std::move(text));
    else
      ++skipped;
  };
  read_count();
  uint64_t size = 0;
  io::Status st = io_.size(h_, size);
  if (!st.ok()) fail("size", st);
  // The offset where one more record would start is also the place of the end mark, where
  // rebuild() writes it.
  uint64_t end = hdr_.record_offset(count_ + 1);
  if (hdr_.count == count_) {
    char mark = 0;
    size_t got = 0;
    st = io_.read_at(h_, &mark, 1, end, got);
    if (!st.ok()) fail("read", st);
    const bool marked = got == 1 && mark == static_cast<char>(kEndOfFile);
    const uint64_t past = size - end - (marked ? 1 : 0);  // bytes after the records and any mark
    if (got == 0) {
      add("the end-of-file mark 0x1A after the last record is missing");
    } else if (past > (marked ? 0u : 1u)) {
      // An append writes its records (and a mark behind them) before the count: one
      // that died leaves them there, counted by no one.
      const uint64_t records = past / hdr_.record_len;
      std::string text =
          "the file has " + std::to_string(past) + " bytes after the last record" +
          (marked ? std::string(" and its end mark") : std::string(" where its end mark 0x1A should be"));
      // With records of 50 bytes, 100 unmarked bytes after the last record give 100 / 50 = 2
      // records. A tail shorter than one record gives 0 and is reported by its size alone.
      if (records > 0 && !marked)
        text += ": " + std::to_string(records) + (records == 1 ? " record" : " records") +
                " of an append that did not finish, counted by no reader";
      add(text + "; the next append or a pack removes them");
    } else if (!marked) {
      // Just a single wrong byte in the mark's own place gets here; a longer tail went to the
      // branch above.
      add("the byte after the last record is not the end-of-file mark 0x1A");
    }
  }
  if (hdr_.has_memo() && !memo_) add("the memo file " + memo_path_for(path_) + " is not open");
  io::FileInfo work;
  const std::string work_path = work_file_path();
  if (io_.stat(work_path, work).ok())
    add("the work file " + work_path + " (" + std::to_string(work.size) +
        " bytes) of a pack that did not finish lies beside the table; the next exclusive open or pack removes it");

  struct Text {
    uint32_t block, blocks, recno;
    // Points into hdr_.fields, so the header must not be replaced while texts is in use.
    const FieldDesc* field;
  };
  std::vector<Text> texts;
  read_in_batches([&](uint32_t first, std::string_view records) {
    for (size_t at = 0; at < records.size(); at += hdr_.record_len) {
      const char* rec = records.data() + at;
      // Record numbers start at 1 and first is the number of the batch's first record: with first
      // 10486, records of 100 bytes and at 300, this is record 10489.
      const uint32_t recno = first + static_cast<uint32_t>(at / hdr_.record_len);
      const std::string where = "record " + std::to_string(recno);
      if (rec[0] != static_cast<char>(kLiveFlag) && rec[0] != static_cast<char>(kDeletedFlag))
        add(where + ": the deleted flag is neither blank nor *");
      for (const FieldDesc& f : hdr_.fields) {
        std::string why = field_fault(f, rec + f.offset);
        if (!why.empty()) {
          add(where + ": field " + f.name + " " + why);
          // A field with a bad encoding gives no block number to rely on, so its memo text is not
          // followed.
          continue;
        }
        if (f.type == 'M' && memo_) {
          uint32_t block = memo_block(std::string_view(rec + f.offset, static_cast<size_t>(f.len)));
          uint32_t blocks = 0;
          // Besides the fault text this fills in how many blocks the text takes; a field with 0
          // blocks can overlap nothing and is not kept.
          std::string chain = memo_->chain_fault(block, &blocks);
          if (!chain.empty())
            add(where + ": field " + f.name + " " + chain);
          else if (blocks > 0)
            texts.push_back({block, blocks, recno, &f});
        }
      }
    }
  });
  // Two fields whose texts share blocks would damage each other when one is rewritten.
  std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.block < b.block; });
  // Comparing neighbours is enough to find out whether blocks are shared: if any two runs overlap,
  // the run sorted right after the earlier one overlaps it too. A text at block 8 with 3 blocks
  // ends before 11, so a next text at 10 is a fault and one at 11 is not. The sum is taken in 64
  // bits so that it cannot wrap.
  for (size_t i = 1; i < texts.size(); ++i) {
    const Text& prev = texts[i - 1];
    if (texts[i].block < static_cast<uint64_t>(prev.block) + prev.blocks)
      add("record " + std::to_string(texts[i].recno) + ": field " + texts[i].field->name +
          " shares memo blocks with record " + std::to_string(prev.recno) + " field " + prev.field->name);
  }
  // Added directly, as add() would only count it as skipped too; the list can therefore be longer
  // than max_faults.
  if (skipped > 0) faults.push_back("... and " + std::to_string(skipped) + " more faults");
  return faults;
}

}  // namespace kova::table

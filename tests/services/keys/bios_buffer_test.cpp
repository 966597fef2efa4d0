// The BIOS-style buffer: capacity of 15 keys, order, and the scan-code table.
#include "services/keys/bios_buffer.h"

#include <gtest/gtest.h>

#include "services/keys/key_codes.h"

namespace kova {
namespace {

// Checks the ring of key words and the functions that turn scan codes and key names into key
// codes. Words go in with stuff and come out of take in the same order, with an empty result when
// nothing is left. Decoding is a separate step, so the ring tests can use arbitrary words.
TEST(BiosKeyBuffer, HoldsFifteenKeysInOrderAndDropsTheSixteenth) {
  BiosKeyBuffer b;
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(b.stuff(static_cast<uint16_t>(0x1E00 + 'a' + i)));
  EXPECT_FALSE(b.stuff(0x1C0D));
  EXPECT_EQ(b.size(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(b.take(), 0x1E00 + 'a' + i);
  EXPECT_FALSE(b.take());
}

TEST(BiosKeyBuffer, WrapsAroundTheRing) {
  BiosKeyBuffer b;
  // Eighty words pass through room for fifteen, so the positions wrap several times. Round 0 also
  // shows that a word of 0 is stored and returned like others.
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(b.stuff(static_cast<uint16_t>(round)));
    ASSERT_TRUE(b.stuff(static_cast<uint16_t>(round + 1000)));
    EXPECT_EQ(b.take(), round);
    EXPECT_EQ(b.take(), round + 1000);
  }
  EXPECT_TRUE(b.empty());
}

TEST(DecodeKeyWord, MapsTheMouseDriverWordsAndTheScanCodeTable) {
  struct Case {
    uint16_t word;
    int code;
  };
  // A nonzero low byte is normally the character itself, as in 0x1C0D giving 13; with a zero low
  // byte the scan code decides. 0xE0 depends on the high byte: 0x48E0 is Up like 0x4800, while
  // 0x00E0 is character 224.
  const Case cases[] = {
      {0x1C0D, 13},  {0x011B, 27},  {0x3B00, 28},  {0x4D00, 4},   {0x4B00, 19},  {0x5000, 24},  {0x4800, 5},
      {0x3C00, -1},  {0x4400, -9},  {0x4700, 1},   {0x4900, 18},  {0x4F00, 6},   {0x5100, 3},   {0x5200, 22},
      {0x5300, 7},   {0x0F00, 271}, {0x1900, 281}, {0x2100, 289}, {0x1300, 275}, {0x1000, 272}, {0x3200, 306},
      {0x5400, -10}, {0x5D00, -19}, {0x5E00, -20}, {0x7100, -39}, {0x7300, 26},  {0x7400, 2},   {0x7500, 23},
      {0x7600, 30},  {0x7700, 29},  {0x8400, 31},  {0x48E0, 5},   {0x0041, 'A'}, {0x00FF, 255}, {0x00E0, 224},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_key_word(c.word), c.code) << std::hex << c.word;
  EXPECT_FALSE(decode_key_word(0x0000));
  EXPECT_FALSE(decode_key_word(0x9900));
}

TEST(KeyCodes, AltLettersFollowThePcScanCodes) {
  // An Alt letter is 256 plus its scan code: P has 0x19, or 25, which gives 281.
  EXPECT_EQ(key::alt_letter('P'), 281);
  EXPECT_EQ(key::alt_letter('f'), 289);
  EXPECT_EQ(key::alt_letter('R'), 275);
  EXPECT_EQ(key::alt_letter('a'), 286);
  EXPECT_EQ(key::alt_letter('m'), 306);
  EXPECT_FALSE(key::alt_letter('1'));
  EXPECT_EQ(key::function_key(1), 28);
  EXPECT_EQ(key::function_key(5), -4);
  EXPECT_EQ(key::function_key(10), -9);
}

}  // namespace
}  // namespace kova

// The small helpers every screen of the shell and the subsystems calls by name:
// padding, trimming, printed centring, the tone, the record status line, insert flag.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::shell {

// PCENTER1: the text centred in `width` columns on the printer row PROW() + offset.
void pcenter1(Runtime& rt, std::string_view text, int row_offset, int width);

// PAD: cut or padded with blanks on the right to exactly `length` characters.
std::string pad(std::string_view text, int length);
// ALLTRIM: without leading and trailing blanks.
std::string alltrim(std::string_view text);
// UPPER(ALLTRIM(text)), for comparing names and key texts.
std::string upper_alltrim(std::string_view text);

// TTONE: TONE(frequency, ticks of about 1/18 second).
void ttone(Runtime& rt, double frequency, double ticks);
// The low double tone that marks a refused choice.
void refusal_tones(Runtime& rt);

// SHOW_INS2: "<INSERT ON>" or 11 blanks at row 24, column 4, after the insert mode
// of the input fields.
void show_ins2(Runtime& rt);
// TOG_INS2: switches insert mode and shows it with the cursor hidden meanwhile.
void tog_ins2(Runtime& rt);
// STATLINE2: the record status line of the browse screens on row 24 for the table
// of the current work area ("<NONE>", "<EOF>", "<DELETED>", "17/230").
void statline2(Runtime& rt);

}  // namespace kova::shell

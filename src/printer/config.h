// CONFIG, "3  CONFIGURATION": the list of the fourteen settings, each changed on its
// own small screen (PCONFIG) and saved at once.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::printer {

// The configuration menu: restores the settings from D_DBLOC + "KOVALOG.cfg", then
// lists ARRCON until Esc, running PCONFIG for the setting chosen.
void config(Runtime& rt);

// PCONFIG(OPT1): the screen of setting 1 to 14. A confirmed change is saved to
// D_DBLOC + "KOVALOG.cfg" (setting 8 also to "KOVALOG.CFG" in the current
// directory); Esc restores the settings from that file. Either way a Down key is
// queued, so the list reopens on the next setting.
void pconfig(Runtime& rt, int option);

}  // namespace kova::printer

// The reports not yet part of the program: their menu entries come straight back.
#include "reports/report_entries.h"

namespace kova {

void report1(Runtime&) {}
void report2(Runtime&) {}
void labels(Runtime&) {}
void cfrpt(Runtime&) {}
void viewrpt(Runtime&) {}

}  // namespace kova

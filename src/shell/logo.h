// LOGO: the title animation shown once per start; its text rises line by line into a
// blue double box, and keys pressed meanwhile are thrown away.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

void logo(Runtime& rt);

}  // namespace kova::shell

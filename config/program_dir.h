// Where the running executable lives: the first place the system file and
// the help file are looked for.
#pragma once

#include <string>

namespace kivra {

// Directory of the running executable, ending with '/' ("./" when
// /proc/self/exe cannot be read).
std::string ProgramDir();

}  // namespace kivra

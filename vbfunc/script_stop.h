// A request that every keystroke script being sent stops before its next
// key: the program is ending (a termination signal). Safe to make from a
// signal handler; it stays made for the rest of the process.
#pragma once

namespace kivra {

void RequestScriptStop() noexcept;
bool ScriptStopRequested() noexcept;

}  // namespace kivra

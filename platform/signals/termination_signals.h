// SIGTERM, SIGINT and SIGHUP end the program through its event loop, so
// that everything it borrowed is given back on the way out (keys released,
// a lent keycode returned, lock states restored) instead of the process
// dying in the middle of a keystroke script.
#pragma once

class QObject;

namespace kivra {

// Installs the handlers. At a signal, `atOnce` runs inside the handler (it
// must be async-signal-safe: it can tell a running script to stop before its
// next key), and the application's event loop is then asked to quit from a
// socket notifier on a self-pipe. `parent` owns the notifier. False when
// the pipe or a handler could not be set up. A second signal ends the
// program at once, by the signal's default action.
bool QuitOnTerminationSignals(QObject* parent, void (*atOnce)() noexcept);

}  // namespace kivra

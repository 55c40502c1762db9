// Kivra's window service inside GNOME Shell. On Wayland the shell gives
// ordinary programs no way to see or raise other windows, so this service
// answers exactly what Kivra needs and nothing more: the list of windows a
// user can switch to, which one is active, activating one, and keeping one
// above the others. It has no way to run code, read files or start
// processes.
//
// The interface is exported on the shell's own connection to the session
// bus, so it is reached only as org.gnome.Shell at KIVRA_OBJECT_PATH.
// This file is shared by the two builds of the extension (GNOME 43-44 and
// GNOME 45+); the build wraps it with the imports and the entry points of
// each (legacy_*.js, module_*.js).

const KIVRA_OBJECT_PATH = '/org/kivra/Kivra/Windows';

const KIVRA_INTERFACE = `<node>
  <interface name="org.kivra.Kivra.Windows1">
    <!-- From the top of the stacking order down: id, title, window class,
         application id, process id (0 when unknown), stacking position
         (0 is the top), whether it has the focus, whether it is minimised. -->
    <method name="ListWindows">
      <arg name="windows" type="a(tsssuubb)" direction="out"/>
    </method>
    <!-- The focused window's id; 0 when no window has the focus. -->
    <method name="ActiveWindow">
      <arg name="id" type="t" direction="out"/>
    </method>
    <!-- Restores, raises and focuses the window; false when there is no
         such window. -->
    <method name="Activate">
      <arg name="id" type="t" direction="in"/>
      <arg name="done" type="b" direction="out"/>
    </method>
    <!-- Keeps the window above all others (or lets it go back). -->
    <method name="SetAbove">
      <arg name="id" type="t" direction="in"/>
      <arg name="above" type="b" direction="in"/>
      <arg name="done" type="b" direction="out"/>
    </method>
  </interface>
</node>`;

// Windows a user switches between: not menus, tooltips or the shell's own.
const SWITCHABLE_TYPES = [
    Meta.WindowType.NORMAL,
    Meta.WindowType.DIALOG,
    Meta.WindowType.MODAL_DIALOG,
    Meta.WindowType.UTILITY,
];

class KivraWindowService {
    constructor(activate) {
        // Main.activateWindow, handed in by the wrapper: it also switches to
        // the window's workspace.
        this._activate = activate;
        this._exported = null;
    }

    // Outside an input event the shell's event time may be 0 or stale, and
    // mutter takes an activation older than the focused window's last use
    // for focus stealing (it raises without focusing). Its event times are
    // milliseconds of the monotonic clock, so now is that.
    _now() {
        return Math.floor(GLib.get_monotonic_time() / 1000) % 0x100000000;
    }

    export() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(KIVRA_INTERFACE, this);
        this._exported.export(Gio.DBus.session, KIVRA_OBJECT_PATH);
    }

    unexport() {
        if (this._exported === null)
            return;
        this._exported.unexport();
        this._exported = null;
    }

    _windows() {
        const windows = global.get_window_actors()
            .map(actor => actor.get_meta_window())
            .filter(w => w !== null && !w.is_override_redirect() &&
                SWITCHABLE_TYPES.includes(w.get_window_type()));
        // The display sorts from the bottom up.
        return global.display.sort_windows_by_stacking(windows).reverse();
    }

    _find(id) {
        return this._windows().find(w => w.get_id() === id) || null;
    }

    ListWindows() {
        const tracker = Shell.WindowTracker.get_default();
        const focus = global.display.focus_window;
        return this._windows().map((w, position) => {
            const app = tracker.get_window_app(w);
            const appId = app !== null && app.get_id() !== null
                ? app.get_id().replace(/\.desktop$/, '') : '';
            return [
                w.get_id(),
                w.get_title() || '',
                w.get_wm_class() || '',
                appId,
                Math.max(w.get_pid(), 0),
                position,
                w === focus,
                w.minimized,
            ];
        });
    }

    ActiveWindow() {
        const focus = global.display.focus_window;
        return focus !== null ? focus.get_id() : 0;
    }

    Activate(id) {
        const w = this._find(id);
        if (w === null)
            return false;
        if (w.minimized)
            w.unminimize();
        this._activate(w, this._now());
        return true;
    }

    SetAbove(id, above) {
        const w = this._find(id);
        if (w === null)
            return false;
        if (above)
            w.make_above();
        else
            w.unmake_above();
        return true;
    }
}

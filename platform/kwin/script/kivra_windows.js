// Kivra's window helper inside KWin. KWin gives scripts the window list and
// activation that Wayland keeps from ordinary clients; this script serves
// them to one Kivra process over D-Bus.
//
// Kivra cannot call into a script, so the script asks: it calls Kivra's
// Next() with the result of the last command, and Kivra answers (when it
// has something to do) with the next command. Every result carries the
// whole list of application windows and the active one, so that one exchange
// answers any question. The service name below is filled in by Kivra when
// it loads the script.

var kivraService = "@KIVRA_SERVICE@";
var kivraPath = "/KWinWindows";
var kivraInterface = "org.kivra.KWinWindows";

// Plasma 6 renamed the list and the active window; ask the workspace which
// names it has.
var plasma6 = typeof workspace.windowList === "function";

function allWindows() {
    return plasma6 ? workspace.windowList() : workspace.clientList();
}

function activeWindow() {
    return plasma6 ? workspace.activeWindow : workspace.activeClient;
}

function activate(w) {
    if (plasma6) workspace.activeWindow = w;
    else workspace.activeClient = w;
}

function idOf(w) {
    return String(w.internalId);
}

// Application windows and their dialogs (a save dialog is a step of a
// reading); no panels, menus or tooltips.
function listed(w) {
    return w.normalWindow || w.dialog;
}

function listedWindows() {
    var list = allWindows();
    var out = [];
    for (var i = 0; i < list.length; ++i)
        if (listed(list[i])) out.push(list[i]);
    return out;
}

// Top of the stacking order first where the workspace tells it (Plasma 6);
// else (Plasma 5) the active window first and then the newest.
function windowsTopDown() {
    var normal = listedWindows();
    if (workspace.stackingOrder === undefined) {
        var active = activeWindow();
        var rest = normal.filter(function (w) { return w !== active; }).reverse();
        return active && listed(active) ? [active].concat(rest) : rest;
    }
    var order = workspace.stackingOrder;
    var out = [];
    for (var i = order.length - 1; i >= 0; --i)
        if (listed(order[i])) out.push(order[i]);
    return out;
}

function find(id) {
    var list = listedWindows();
    for (var i = 0; i < list.length; ++i)
        if (idOf(list[i]) === id) return list[i];
    return null;
}

function describe(w) {
    return {
        id: idOf(w),
        caption: String(w.caption),
        resourceClass: String(w.resourceClass),
        desktopFile: String(w.desktopFileName),
        pid: w.pid,
        active: w.active,
        minimized: w.minimized,
        keepAbove: w.keepAbove
    };
}

function run(command) {
    var w;
    switch (command.op) {
    case "list":
        return true;
    case "activate":
        w = find(command.id);
        if (w === null) return false;
        if (w.minimized) w.minimized = false;
        activate(w);
        return true;
    case "restore":
        w = find(command.id);
        if (w === null) return false;
        w.minimized = false;
        return true;
    case "above":
        // Every normal window of the asking process (Kivra's own).
        var found = false;
        var list = listedWindows();
        for (var i = 0; i < list.length; ++i) {
            if (list[i].pid !== command.pid) continue;
            list[i].keepAbove = command.on;
            found = true;
        }
        return found;
    default:
        return false;
    }
}

function report(seq, ok) {
    var windows = windowsTopDown().map(describe);
    var active = activeWindow();
    return JSON.stringify({
        seq: seq,
        ok: ok,
        plasma6: plasma6,
        active: active ? idOf(active) : "",
        windows: windows
    });
}

function next(answer) {
    var command;
    try {
        command = JSON.parse(String(answer));
    } catch (e) {
        command = { op: "" };
    }
    if (command.op === "quit") return;
    var result = "";
    if (command.op !== "idle") {
        var ok = false;
        try {
            ok = run(command);
        } catch (e) {
            print("kivra: " + e);
        }
        result = report(command.seq, ok);
    }
    callDBus(kivraService, kivraPath, kivraInterface, "Next", result, next);
}

callDBus(kivraService, kivraPath, kivraInterface, "Next", report(0, true), next);

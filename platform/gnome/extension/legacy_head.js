// Kivra window service, built for GNOME Shell 43 and 44 (imports and the
// init/enable/disable entry points). Generated from windows_service.js.
'use strict';

const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;


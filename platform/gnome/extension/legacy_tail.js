
class KivraExtension {
    enable() {
        this._service = new KivraWindowService(Main.activateWindow);
        this._service.export();
    }

    disable() {
        if (this._service)
            this._service.unexport();
        this._service = null;
    }
}

/* exported init */
function init() {
    return new KivraExtension();
}


export default class KivraExtension extends Extension {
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

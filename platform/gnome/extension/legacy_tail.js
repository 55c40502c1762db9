
let service = null;

/* exported init enable disable */
function init() {
}

function enable() {
    service = new KivraWindowService(Main.activateWindow);
    service.export();
}

function disable() {
    if (service !== null)
        service.unexport();
    service = null;
}

// Gamepads: the browser's standard layout, its buttons and left stick
// pressing the window's keys (the module's plix_web_pad, with the player's
// pad bindings), polled once a frame. The Guide button opens and closes the
// menu panel, and so does Start held for a second, as in the window; while
// the panel is open the buttons are its own.

// The left stick's place among a pad's buttons.
const kStickButton = 'stick';
// The character code of Esc: after the end, every button but Esc's plays again.
const kEscCode = 27;
// The standard layout's Guide (the maker's own button) and Start.
const kGuideButton = 16;
const kStartButton = 9;
// How long Start is held to open the menu panel, where a pad has no Guide.
const kHoldMillis = 1000;

// Polls the pads from now on; `start` starts the page from its cover,
// `playAgain` starts the next run after the end; `menu` ({ toggle(),
// isOpen(), padButton(index) }) is the menu panel.
export function pollGamepads(status, keys, { start, playAgain, menu }) {
    const padPressed = new Map();  // "pad index:button" -> held
    const startHeld = new Map();   // pad index -> when Start went down, while held

    // Button `name` of a pad is `down` now; `index` is the button plix_web_pad knows.
    function padEdge(name, down, index) {
        const was = padPressed.get(name) === true;
        padPressed.set(name, down);
        if (!down || was) return;
        if (index === kGuideButton && name.endsWith(':' + kGuideButton)) {
            if (status.state !== 'loading') menu.toggle();
            return;
        }
        if (menu.isOpen()) {
            menu.padButton(index);
            return;
        }
        if (status.paused) return;
        const encoded = keys.encodePadButton(index);
        if (encoded < 0) return;
        if (status.state === 'cover') start();
        // After the end, any button but Esc's plays again, as the button does.
        if (status.state === 'ended') {
            if ((encoded & 0xFF) !== kEscCode) playAgain();
            return;
        }
        keys.press(encoded);
    }

    function pollPads() {
        requestAnimationFrame(pollPads);
        if (!keys.ready() || !navigator.getGamepads) return;
        let pads;
        try {
            pads = navigator.getGamepads();
        } catch (error) {
            return;  // not allowed here
        }
        for (const pad of pads) {
            if (!pad || !pad.connected) continue;
            const held = [];
            pad.buttons.forEach((button, index) => {
                if (button && (button.pressed || button.value > 0.5)) held.push(index);
            });
            const stick = pad.axes.length > 0 ? keys.padStick(pad.axes[0]) : -1;
            for (let index = 0; index < pad.buttons.length; ++index) {
                padEdge(pad.index + ':' + index, held.includes(index), index);
            }
            // Start held for a second opens the panel (once a hold).
            if (!held.includes(kStartButton)) {
                startHeld.delete(pad.index);
            } else if (!startHeld.has(pad.index)) {
                startHeld.set(pad.index, performance.now());
            } else if (startHeld.get(pad.index) !== null &&
                       performance.now() - startHeld.get(pad.index) >= kHoldMillis) {
                startHeld.set(pad.index, null);
                if (status.state !== 'loading' && !menu.isOpen()) menu.toggle();
            }
            padEdge(pad.index + ':' + kStickButton, stick >= 0, stick);
        }
    }
    requestAnimationFrame(pollPads);
}

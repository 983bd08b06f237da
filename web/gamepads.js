// Gamepads: the browser's standard layout, its buttons and left stick
// pressing the window's keys (the module's plix_web_pad), polled once a frame.

// The left stick's place among a pad's buttons.
const kStickButton = 'stick';
// The character code of Esc: after the end, every button but Esc's plays again.
const kEscCode = 27;

// Polls the pads from now on; `start` starts the page from its cover,
// `playAgain` starts the next run after the end.
export function pollGamepads(status, keys, { start, playAgain }) {
    const padPressed = new Map();  // "pad index:button" -> held

    // Button `name` of a pad is `down` now; `index` is the button plix_web_pad knows.
    function padEdge(name, down, index) {
        const was = padPressed.get(name) === true;
        padPressed.set(name, down);
        if (!down || was || status.paused) return;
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
            padEdge(pad.index + ':' + kStickButton, stick >= 0, stick);
        }
    }
    requestAnimationFrame(pollPads);
}

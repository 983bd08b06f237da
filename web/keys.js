// The keys: what a keydown, a touch button or a gamepad's button means to
// the game (the module's plix_web_key and plix_web_pad, over the PC's key
// table), the keys waiting for the game's next Read key, and the keyboard
// on the page, which the page's own controls keep while one has the focus.

// The keydown's key name, for plix_web_key: longer names are no key of the PC.
const kKeyTextBytes = 32;
// The flags of a keydown for plix_web_key, as web_keys.hpp's key_flags.
const kKeyFlags = { shift: 1, ctrl: 2, alt: 4, meta: 8, repeat: 16, laptopKeys: 32, altGraph: 64 };
// The bit of an encoded key that marks a key the game acts on, which the
// page keeps from the browser (web_keys.hpp).
const kGameKeyBit = 1 << 17;
// How recently the game must have asked for a key for it to be waiting.
const kWaitMillis = 100;

// The bindings' text, for plix_web_key and plix_web_pad: at most this many bytes.
const kBindingsBytes = 4096;

export class KeyInput {
    // `status` (window.plix): whether the game runs; `settings`: the page's
    // (laptopKeys, and the player's key and pad bindings, keys and pad).
    constructor(status, settings) {
        this.status = status;
        this.settings = settings;
        this.module = null;
        this.keyText = 0;
        this.keyBindings = 0;  // the bindings' text in the module's memory
        this.padBindings = 0;
        this.keys = [];              // encoded, for the game's next Read key
        this.keyWaitAt = -Infinity;  // when the game last waited for a key
    }

    // The game's module is ready: keys mean something from now on.
    attach(module) {
        this.module = module;
        this.keyText = module._malloc(kKeyTextBytes);
        this.keyBindings = module._malloc(kBindingsBytes);
        this.padBindings = module._malloc(kBindingsBytes);
        this.bindingsChanged();
    }

    // The player's bindings changed (the menu panel): from the next key on.
    bindingsChanged() {
        if (!this.module) return;
        this.module.stringToUTF8(this.settings.keys.join('\n'), this.keyBindings, kBindingsBytes);
        this.module.stringToUTF8(this.settings.pad.join('\n'), this.padBindings, kBindingsBytes);
    }

    // Whether the game's module is ready.
    ready() {
        return this.module !== null;
    }

    // The flags of plix_web_key for a keydown `event`.
    flagsOf(event) {
        const altGraph = event.getModifierState && event.getModifierState('AltGraph');
        return (event.shiftKey ? kKeyFlags.shift : 0) | (event.ctrlKey ? kKeyFlags.ctrl : 0) |
               (event.altKey ? kKeyFlags.alt : 0) | (event.metaKey ? kKeyFlags.meta : 0) |
               (event.repeat ? kKeyFlags.repeat : 0) | this.laptopFlag() |
               (altGraph ? kKeyFlags.altGraph : 0);
    }

    // The laptop keys' flag, where the player chose them.
    laptopFlag() {
        return this.settings.laptopKeys ? kKeyFlags.laptopKeys : 0;
    }

    // What a keydown means to the game, encoded (web_keys.hpp), or -1; -1
    // too while the module is not ready.
    encodeKey(key, flags) {
        if (!this.module) return -1;
        // A direct call: ccall would take it for part of the sleeping run.
        this.module.stringToUTF8(key, this.keyText, kKeyTextBytes);
        return this.module._plix_web_key(this.keyText, flags, this.keyBindings);
    }

    // What gamepad button `index` presses, encoded, or -1.
    encodePadButton(index) {
        return this.module ? this.module._plix_web_pad(index, this.padBindings) : -1;
    }

    // The pad button the left stick leaned to `x` (-1 to 1) stands for, or -1.
    padStick(x) {
        return this.module ? this.module._plix_web_pad_stick(x) : -1;
    }

    // An encoded key for the game, while it runs.
    press(encoded) {
        if (encoded >= 0 && this.status.state === 'running') this.keys.push(encoded);
    }

    // A key from a touch button: as the key with nothing held.
    pressKey(key) {
        this.press(this.encodeKey(key, this.laptopFlag()));
    }

    // The game's next key, or -1 for none.
    next() {
        return this.keys.length > 0 ? this.keys.shift() : -1;
    }

    // A new run starts with no key waiting.
    clear() {
        this.keys.length = 0;
    }

    // The game is waiting for a key.
    keyWait() {
        this.keyWaitAt = performance.now();
    }

    // Whether the game waits for a key now: it asks again and again while it waits.
    waitingForKey() {
        return performance.now() - this.keyWaitAt < kWaitMillis;
    }
}

// Keys belong to the page's own controls while one of them has the focus.
export function inControl(target) {
    return target instanceof Element &&
           (target.closest('input, button, select, textarea, a[href]') !== null ||
            target.isContentEditable);
}

const kModifierKeys = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock',
                       'OS', 'Super', 'Hyper'];

// The keyboard on the page: on the start cover a key starts the page (and is
// the game's first key), while the game runs its keys go to `keys`.
// `start` starts the page; `sound` starts at a key where it was held;
// `offer` ({ arrow(), taken(event) }) offers the laptop keys when an arrow
// is pressed in a match while they are off, and takes the key that accepts.
// While the menu panel is open its keys are its own.
export function listenToKeyboard(keys, status, { sound, start, offer }) {
    window.addEventListener('keydown', (event) => {
        // F1 opens the menu panel (page.js), and the panel takes the keys while open.
        if (status.menuOpen || event.key === 'F1') return;
        sound.resumeOnKey();
        if (status.state === 'cover') {
            // A modifier alone, or a browser shortcut, does not start the game.
            if (kModifierKeys.includes(event.key) || event.ctrlKey || event.metaKey) return;
            event.preventDefault();
            start();
            // The key that starts the page is the game's first key too: "2"
            // on the cover starts Average with sound.
            keys.press(keys.encodeKey(event.key, keys.flagsOf(event)));
            return;
        }
        if (status.state !== 'running' || inControl(event.target)) return;
        if (offer.taken(event)) return;
        if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && status.stage === 1 &&
            !keys.settings.laptopKeys) {
            offer.arrow();
        }
        const encoded = keys.encodeKey(event.key, keys.flagsOf(event));
        if (encoded < 0) return;
        if ((encoded & kGameKeyBit) !== 0) event.preventDefault();
        keys.press(encoded);
    });
}

// A control of `panel` clicked or tapped gives the keyboard back to the
// game (the space bar then starts the next round, not the checkbox again);
// one reached from the keyboard keeps it, so Tab and Space work the page.
export function giveKeysBackOnClick(panel) {
    panel.addEventListener('pointerup', () => {
        setTimeout(() => {
            const focused = document.activeElement;
            if (focused && focused !== document.body && focused.closest('#panel')) focused.blur();
        }, 0);
    });
}

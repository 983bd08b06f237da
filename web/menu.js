// The menu panel: a dialog over the picture with the in-game menu's pages
// and entries, those a browser has, as the game's menu module tells them
// (plix3d_menu.js, the same rules as the window's menu: page_menu.hpp). The
// page fetches this script and that module when the panel first opens.
//
// The module knows the entries, their values, how Left and Right change
// each one and how keys and pad buttons are rebound; the panel shows its
// view, gives it the player's presses and puts the settings it changed into
// the page's own (each row names its page setting). Keys: Up and Down move,
// Left and Right change a value, Enter or Space chooses, Esc goes up a page
// and closes; a pad's d-pad, bottom and Back buttons do the same. While it
// is open the game is paused and its keys are the panel's.
import { canFullscreen, fullscreenElement, setFullscreen } from './layout.js';
import { recordingName } from './replays.js';
import { saveSettings } from './settings.js';

// MenuInput's numbers (game_menu.hpp).
const kInput = { Up: 0, Down: 1, Left: 2, Right: 3, Choose: 4, Back: 5 };
const kModifierKeys = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'OS'];
// The standard pad layout's buttons the panel moves with.
const kPadInputs = new Map([[12, kInput.Up], [13, kInput.Down], [14, kInput.Left],
                            [15, kInput.Right], [0, kInput.Choose], [8, kInput.Back],
                            [1, kInput.Back]]);

// The panel's style, fetched with it so that the page's first load carries none.
function loadStyle() {
    return new Promise((resolve) => {
        const link = document.createElement('link');
        link.rel = 'stylesheet';
        link.href = 'menu.css';
        link.onload = link.onerror = () => resolve();
        document.head.appendChild(link);
    });
}

// The menu module's script, loaded once.
function loadModule() {
    return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'plix3d_menu.js';
        script.onload = () => createPlixMenu().then(resolve, reject);
        script.onerror = () => reject(new Error('plix3d_menu.js did not load'));
        document.head.appendChild(script);
    });
}

// The page's settings as the menu module takes them: PAGESETTING=VALUE
// lines, one a value, yes or no for a switch; the volume 0 while the sound
// is off; full screen as it is now.
export function toLines(settings, fullscreen) {
    const lines = [];
    for (const [name, value] of Object.entries(settings)) {
        if (name === 'sound' || name === 'menuOpened') continue;
        if (name === 'volume') {
            lines.push('volume=' + (settings.sound ? value : 0));
        } else if (Array.isArray(value)) {
            for (const item of value) lines.push(name + '=' + item);
        } else if (typeof value === 'boolean') {
            lines.push(name + '=' + (value ? 'yes' : 'no'));
        } else {
            lines.push(name + '=' + value);
        }
    }
    lines.push('fullscreen=' + (fullscreen ? 'yes' : 'no'));
    return lines.join('\n');
}

// A setting's new `values` (the menu module's words) as the page keeps
// them, of the same kind as its value `now`.
export function fromValues(now, values) {
    if (Array.isArray(now)) return [...values];
    if (typeof now === 'boolean') return values[0] === 'yes';
    if (typeof now === 'number') return Number(values[0]);
    return values[0];
}

export class MenuPanel {
    // `page`: { dialog, title, lines, help, note, recordings, canvas,
    // menuButton, choose, stage, fullBar, leaveFull } elements; `parts`: the
    // page's { settings, status (window.plix), sound, picture, keys, pause,
    // tell(line) }.
    static async load(page, parts) {
        const [module] = await Promise.all([loadModule(), loadStyle()]);
        return new MenuPanel(module, page, parts);
    }

    constructor(module, page, parts) {
        this.module = module;
        this.page = page;
        this.parts = parts;
        this.settings = parts.settings;
        this.status = parts.status;
        this.menu = 0;      // the module's menu, while open
        this.view = null;   // what it shows
        this.pressed = null;  // the line last pressed
        this.onKey = (event) => this.key(event);
        page.dialog.addEventListener('cancel', (event) => event.preventDefault());
        page.dialog.addEventListener('click', (event) => {
            const button = event.target.closest('button[data-line]');
            if (button) this.press(kInput.Choose, Number(button.dataset.line));
        });
        page.dialog.addEventListener('close', () => this.closed());
        page.leaveFull.addEventListener('click', () => this.fullscreen(false));
        document.addEventListener('fullscreenchange', () => {
            const full = this.isFullscreen();
            page.fullBar.hidden = !full;
            // The browser takes Esc to leave full screen: the panel closes with it.
            if (!full && this.isOpen()) {
                this.close();
                parts.tell('Full screen left and the menu closed: nothing is lost, the ' +
                           'settings are kept', 4000);
            }
        });
    }

    // Full screen shows the picture alone (the stage), with its bar to leave it.
    fullscreen(on) {
        if (canFullscreen()) setFullscreen(this.page.stage, on);
    }

    isFullscreen() {
        return fullscreenElement() !== null;
    }

    // The page's own parts follow a setting the menu changed.
    applied(name) {
        const { sound, picture, keys, pause } = this.parts;
        if (name === 'volume') sound.applyGain();
        if (name === 'wholePixels') picture.fit();
        if (name === 'keys' || name === 'pad') keys.bindingsChanged();
        if (name === 'pauseOnFocusLoss') pause.update();
    }

    // The panel opened or closed: the game is held while it is open.
    opened(open) {
        this.page.menuButton.setAttribute('aria-expanded', String(open));
        this.page.choose.hidden = true;
        this.parts.pause.hold(open);
        if (open && !this.settings.menuOpened) {
            this.settings.menuOpened = true;
            saveSettings(this.settings);
        }
    }

    isOpen() {
        return this.page.dialog.open;
    }

    toggle() {
        if (this.isOpen()) this.close();
        else this.open();
    }

    // Opens at the top page, with the page's settings as they are now.
    open(pageName = '') {
        if (this.isOpen()) return;
        const lines = toLines(this.settings, this.isFullscreen());
        const text = this.module._malloc(this.module.lengthBytesUTF8(lines) + 1);
        this.module.stringToUTF8(lines, text, this.module.lengthBytesUTF8(lines) + 1);
        this.menu = this.module._plix_menu_new(text);
        this.module._free(text);
        this.show(JSON.parse(this.call('_plix_menu_open')));
        this.page.dialog.showModal();
        window.addEventListener('keydown', this.onKey, true);
        this.status.menuOpen = true;
        this.opened(true);
        if (pageName) this.goTo(pageName);
        this.focusSelected();
    }

    // Goes to the top page's entry that opens `pageName` (a test's or a
    // note's shortcut: "recordings").
    goTo(pageName) {
        const index = ['sound', 'display', 'controls', 'recordings', 'keysHelp']
            .indexOf(pageName);
        const labels = { sound: 'Sound', display: 'Display', controls: 'Controls',
                         recordings: 'Recordings', keysHelp: 'Keys help' };
        if (index < 0) return;
        const line = this.view.lines.find((l) => l.label === labels[pageName]);
        if (line) this.press(kInput.Choose, line.line);
    }

    close() {
        if (this.isOpen()) this.page.dialog.close();
    }

    // The dialog closed (by close(), or by the browser): the game has its
    // keys and its picture back.
    closed() {
        window.removeEventListener('keydown', this.onKey, true);
        if (this.menu) this.module._plix_menu_free(this.menu);
        this.menu = 0;
        this.status.menuOpen = false;
        this.opened(false);
        this.page.canvas.focus({ preventScroll: true });
    }

    call(name, ...args) {
        return this.module.UTF8ToString(this.module[name](this.menu, ...args));
    }

    // The line the focus is on, or -1.
    focusedLine() {
        const focused = document.activeElement;
        return focused && focused.dataset && focused.dataset.line !== undefined
            ? Number(focused.dataset.line) : -1;
    }

    press(input, line = this.focusedLine()) {
        this.pressed = this.view && line >= 0 ? this.view.lines[line] : null;
        this.done(JSON.parse(this.call('_plix_menu_press', input, line)));
    }

    // What the module answered to a press: the view, and what to do.
    done(outcome) {
        if (outcome.settingsChanged) this.takeChanges();
        if (outcome.screenshot) this.screenshot();
        if (outcome.close) {
            this.close();
            return;
        }
        this.show(outcome.view);
        this.focusSelected();
    }

    // The settings the module changed, into the page's.
    takeChanges() {
        const changed = JSON.parse(this.call('_plix_menu_changed'));
        const wasSilent = !this.settings.sound;
        for (const [name, values] of Object.entries(changed)) {
            if (name === 'fullscreen') {
                this.close();
                this.fullscreen(values[0] === 'yes');
                continue;
            }
            if (name === 'volume') {
                // The sound's on and off is the page's own field: the
                // volume stays as it was while the sound is off.
                const volume = Number(values[0]);
                this.settings.sound = volume > 0;
                const backOn = wasSilent && this.pressed && this.pressed.kind === 'soundOn';
                if (volume > 0 && !backOn) this.settings.volume = volume;
            } else {
                this.settings[name] = fromValues(this.settings[name], values);
            }
            this.applied(name);
        }
        if (changed.speaker) this.page.note.textContent = 'the speaker changes from the next game';
        saveSettings(this.settings);
    }

    // The game's screen, 320 x 200, as a PNG download.
    screenshot() {
        const name = recordingName(new Date(), '.png');
        this.page.canvas.toBlob((blob) => {
            if (!blob) return;
            const url = URL.createObjectURL(blob);
            const link = document.createElement('a');
            link.href = url;
            link.download = name;
            link.click();
            setTimeout(() => URL.revokeObjectURL(url), 60000);
        }, 'image/png');
        this.status.screenshot = name;
        this.notice = 'saved ' + name + ' to your downloads';
    }

    show(view) {
        this.view = view;
        const { title, lines, help, note, recordings } = this.page;
        title.textContent = view.title;
        lines.replaceChildren();
        const onRecordings = view.page === 'recordings';
        recordings.hidden = !onRecordings;
        for (const line of view.lines) {
            if (!line.inBrowser || (onRecordings && line.kind === 'text')) continue;
            if (line.kind === 'text') {
                const text = document.createElement('p');
                text.textContent = line.label;
                lines.appendChild(text);
                continue;
            }
            const button = document.createElement('button');
            button.type = 'button';
            button.dataset.line = String(line.line);
            button.setAttribute('aria-describedby', 'menu-help');
            const label = document.createElement('span');
            label.textContent = line.label + (line.opens ? ' ›' : '');
            button.appendChild(label);
            if (line.value) {
                const value = document.createElement('span');
                value.textContent = line.value;
                button.appendChild(value);
            }
            button.addEventListener('focus', () => {
                if (!this.view.capturing) help.textContent = line.help;
            });
            lines.appendChild(button);
        }
        help.textContent = view.help;
        note.textContent = this.notice || view.note;
        this.notice = '';
    }

    focusSelected() {
        const buttons = [...this.page.lines.querySelectorAll('button')];
        const chosen = buttons.find((b) => Number(b.dataset.line) === this.view.selected) ||
                       buttons[0];
        if (chosen) chosen.focus();
        if (this.view.capturing) this.page.help.textContent = this.view.help;
    }

    // Moves the focus `by` lines among the panel's buttons.
    move(by) {
        const buttons = [...this.page.dialog.querySelectorAll('button:not([hidden])')]
            .filter((b) => b.offsetParent !== null);
        const at = buttons.indexOf(document.activeElement);
        const next = buttons[Math.min(buttons.length - 1, Math.max(0, at + by))];
        if (next) next.focus();
    }

    key(event) {
        if (kModifierKeys.includes(event.key)) return;
        event.stopPropagation();
        const view = this.view;
        if (view.capturing && !view.awaitsButton && !view.clash) {
            event.preventDefault();
            if (event.repeat) return;
            const text = this.module._malloc(64);
            this.module.stringToUTF8(event.key, text, 64);
            const answer = this.module.UTF8ToString(this.module._plix_menu_key(this.menu, text));
            this.module._free(text);
            this.done(JSON.parse(answer));
            return;
        }
        if (event.key === 'F1') {
            event.preventDefault();
            this.close();
            return;
        }
        if (view.capturing && event.key === 'Escape') {
            event.preventDefault();
            this.done(JSON.parse(this.call('_plix_menu_cancel')));
            return;
        }
        const inRecordings = event.target.closest && event.target.closest('#recordings');
        switch (event.key) {
            case 'ArrowUp':
                event.preventDefault();
                this.move(-1);
                return;
            case 'ArrowDown':
                event.preventDefault();
                this.move(1);
                return;
            case 'ArrowLeft':
            case 'ArrowRight':
                event.preventDefault();
                if (!inRecordings) this.press(event.key === 'ArrowLeft' ? kInput.Left : kInput.Right);
                return;
            case 'Enter':
            case ' ':
                // The focused button's own click chooses it, as a screen
                // reader's does.
                if (event.repeat) event.preventDefault();
                return;
            case 'Escape':
                event.preventDefault();
                this.press(kInput.Back, -1);
                return;
            default:
                // Tab moves the focus within the panel; nothing reaches the game.
                if (event.key !== 'Tab') event.preventDefault();
        }
    }

    // A pad's button pressed while the panel is open (its index in the
    // standard layout): the panel's move, or the button a rebinding awaits.
    padButton(index) {
        const view = this.view;
        if (view.capturing && view.awaitsButton) {
            const answer = index === 8 ? this.call('_plix_menu_cancel')
                                       : this.call('_plix_menu_button', index);
            this.done(JSON.parse(answer));
            return;
        }
        const input = kPadInputs.get(index);
        if (input === undefined) return;
        if (input === kInput.Up || input === kInput.Down) {
            this.move(input === kInput.Up ? -1 : 1);
            return;
        }
        if (view.capturing && input === kInput.Back) {
            this.done(JSON.parse(this.call('_plix_menu_cancel')));
            return;
        }
        const focusedButton = document.activeElement;
        if (input === kInput.Choose && focusedButton && focusedButton.closest('#recordings')) {
            focusedButton.click();
            return;
        }
        this.press(input, input === kInput.Back ? -1 : this.focusedLine());
    }
}

// Pausing: a hidden tab, a window that lost its focus (unless the player
// chose otherwise) or the menu panel open holds the game.
//
// The game's clock is the steady clock less the time spent paused. While
// paused, the game's sleeps last until it resumes and the sound output
// holds what it had: the game, the note player and the pacing go on as
// if no time had passed.
export class PagePause {
    // `status` (window.plix): whether the game runs; it is told whether it
    // is paused and how often it was. `cover` says "Paused"; `sound` holds
    // its output; `wakeLock` follows every change; `settings` the page's
    // (pauseOnFocusLoss).
    constructor(status, { cover, sound, wakeLock, settings }) {
        this.status = status;
        this.settings = settings;
        this.held = false;  // the menu panel is open
        this.cover = cover;
        this.sound = sound;
        this.wakeLock = wakeLock;
        this.focused = document.hasFocus();
        this.hadFocus = this.focused;
        this.pausedAt = 0;
        this.pausedTotal = 0;
        this.sleeper = null;  // the game's wake-up, held while paused
        window.addEventListener('focus', () => {
            this.focused = true;
            this.hadFocus = true;
            this.update();
        });
        window.addEventListener('blur', () => {
            this.focused = false;
            this.update();
        });
        document.addEventListener('visibilitychange', () => this.update());
    }

    // The game's clock, in milliseconds.
    now() {
        return (this.status.paused ? this.pausedAt : performance.now()) - this.pausedTotal;
    }

    // The game's sleep of `millis`; `wakeUp` waits while the game is paused.
    sleep(millis, wakeUp) {
        setTimeout(() => {
            if (this.status.paused) {
                this.sleeper = wakeUp;
            } else {
                wakeUp();
            }
        }, millis);
    }

    // The menu panel opened (`on`) or closed.
    hold(on) {
        this.held = on;
        this.update();
    }

    // Pauses or resumes as the tab, the window's focus, the menu panel and
    // the game's state now want.
    update() {
        const status = this.status;
        const unfocused = this.settings.pauseOnFocusLoss && this.hadFocus && !this.focused;
        const unseen = document.hidden || unfocused || this.held;
        const pause = status.state === 'running' && unseen;
        if (pause && !status.paused) {
            status.paused = true;
            status.pauses += 1;
            this.pausedAt = performance.now();
            this.cover.hidden = false;
            this.sound.suspend();
        } else if (!pause && status.paused) {
            status.paused = false;
            this.pausedTotal += performance.now() - this.pausedAt;
            this.cover.hidden = true;
            this.sound.resume();
            if (this.sleeper) {
                const wakeUp = this.sleeper;
                this.sleeper = null;
                wakeUp();
            }
        }
        this.wakeLock.update();
    }
}

// The screen kept on while the game runs and is seen (the browser's Screen
// Wake Lock, where it has one).
export class ScreenWakeLock {
    // `status` (window.plix): whether the game runs and is paused; it is
    // told whether the lock is held.
    constructor(status) {
        this.status = status;
        this.lock = null;
        this.asked = false;
    }

    // Asks for the lock or lets it go, as the game's state now wants.
    update() {
        const status = this.status;
        const want = status.state === 'running' && !status.paused && !document.hidden;
        if (want && !this.lock && !this.asked && navigator.wakeLock) {
            this.asked = true;
            navigator.wakeLock.request('screen').then((lock) => {
                this.asked = false;
                this.lock = lock;
                status.wakeLock = true;
                // The browser lets it go when the tab is hidden.
                lock.addEventListener('release', () => {
                    if (this.lock === lock) {
                        this.lock = null;
                        status.wakeLock = false;
                    }
                });
                this.update();
            }, () => {
                this.asked = false;  // refused (no permission, or hidden): asked again later
            });
        } else if (!want && this.lock) {
            const lock = this.lock;
            this.lock = null;
            status.wakeLock = false;
            lock.release().catch(() => {});
        }
    }
}

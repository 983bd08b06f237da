// Touch: a tap on the left or right half of the picture turns left or
// right, a tap while the game waits for a key continues (Space), a tap on
// the title screen opens the level choice (as the cover's "Tap to start"
// promises), and the buttons below the picture press their keys; upright,
// two large zones below the picture turn for the thumbs during a match.

// `stage` holds the picture (`canvas`), the ☰ `menuButton` and the level
// choice `choose`; `buttons` are the touch buttons, each with its key in
// data-key (the thumb zones among them); `start` starts the page from its cover.
export function listenToTouch({ stage, canvas, menuButton, choose, buttons }, status, keys, start) {
    // Taps on the page's own things over the picture are theirs.
    const own = (target) => target === menuButton ||
                            target.closest('#ended, #choose, #full-bar, #offer') !== null;
    stage.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' || own(event.target)) return;
        if (status.state === 'cover') {
            event.preventDefault();
            start();
            return;
        }
        if (status.state !== 'running') return;
        event.preventDefault();
        if (keys.waitingForKey()) {
            keys.pressKey(' ');
            return;
        }
        if (status.stage === 0) {
            choose.hidden = false;
            return;
        }
        const box = canvas.getBoundingClientRect();
        keys.pressKey(event.clientX < box.left + box.width / 2 ? 'Insert' : 'Delete');
    });
    for (const button of buttons) {
        // Held off the focus, so that the keyboard stays the game's.
        const thumb = button.closest('#thumbs') !== null;
        button.addEventListener('pointerdown', (event) => {
            event.preventDefault();
            // A thumb zone turns at once, as the picture's halves do.
            if (!thumb || status.state !== 'running') return;
            keys.pressKey(keys.waitingForKey() ? ' ' : button.dataset.key);
        });
        button.addEventListener('click', () => {
            if (thumb && status.state === 'running') return;
            if (status.state === 'cover') start();
            choose.hidden = true;
            keys.pressKey(button.dataset.key);
        });
    }
}

// Touch: a tap on the left or right half of the picture turns left or
// right, a tap while the game waits for a key continues (Space), a tap on
// the title screen opens the level choice (as the cover's "Tap to start"
// promises), and the buttons below the picture press their keys; upright,
// two large zones below the picture turn for the thumbs during a match.

// `stage` holds the picture (`canvas`), the ☰ `menuButton` and the level
// choice `choose`; `buttons` are the touch buttons, each with its key in
// data-key (the thumb zones among them); `start` starts the page from its cover.
export function listenToTouch({ stage, canvas, menuButton, choose, buttons }, status, keys, start) {
    // The level choice holds the touch buttons' levels.
    for (const row of document.querySelectorAll('#touch .levels')) {
        const copy = row.cloneNode(true);
        copy.className = 'actions levels';
        choose.appendChild(copy);
    }
    buttons = [...buttons, ...choose.querySelectorAll('button')];
    // Taps on the page's own things over the picture are theirs.
    const own = (target) => target === menuButton ||
                            target.closest('#ended, #choose, #full-bar, #offer') !== null;
    let startTap = false;  // the cover's tap, whose click is still to come
    stage.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' || own(event.target)) return;
        startTap = false;
        if (status.state === 'cover') {
            event.preventDefault();
            start();
            // This tap's click comes once the cover has gone: it is not a tap on the title.
            startTap = true;
            return;
        }
        if (status.state !== 'running') return;
        // On the title screen the tap's click opens the level choice (below):
        // shown at once, the choice would take this very tap.
        if (status.stage === 0 && !keys.waitingForKey()) return;
        event.preventDefault();
        if (keys.waitingForKey()) {
            keys.pressKey(' ');
            return;
        }
        const box = canvas.getBoundingClientRect();
        keys.pressKey(event.clientX < box.left + box.width / 2 ? 'Insert' : 'Delete');
    });
    stage.addEventListener('click', (event) => {
        const fromCover = startTap;
        startTap = false;
        if (!fromCover && status.state === 'running' && status.stage === 0 && !own(event.target) &&
            matchMedia('(pointer: coarse)').matches) {
            choose.hidden = false;
        }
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

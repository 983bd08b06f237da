// Touch: a tap on the left or right half of the picture turns left or
// right, a tap while the game waits for a key continues (Space), and the
// buttons below the picture press their keys.

// `stage` holds the picture (`canvas`) and the ☰ `menuButton`; `buttons`
// are the touch buttons, each with its key in data-key; `start` starts the
// page from its cover.
export function listenToTouch({ stage, canvas, menuButton, buttons }, status, keys, start) {
    stage.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' || event.target === menuButton) return;
        if (status.state === 'cover') {
            event.preventDefault();
            start();
            return;
        }
        if (status.state !== 'running' || event.target.closest('#ended')) return;
        event.preventDefault();
        if (keys.waitingForKey()) {
            keys.pressKey(' ');
            return;
        }
        const box = canvas.getBoundingClientRect();
        keys.pressKey(event.clientX < box.left + box.width / 2 ? 'Insert' : 'Delete');
    });
    for (const button of buttons) {
        // Held off the focus, so that the keyboard stays the game's.
        button.addEventListener('pointerdown', (event) => event.preventDefault());
        button.addEventListener('click', () => {
            if (status.state === 'cover') start();
            keys.pressKey(button.dataset.key);
        });
    }
}

// The replay viewer on the page: the viewer's keys (the window's), a button
// for each of its actions, and its timeline over the picture (REPLAY, the
// time played and the total, the speed, what the viewer is doing, the round
// and level, and a bar of the whole recording with a mark at each round
// start and each crash), where a press, a drag or a touch seeks.
//
// The game's module runs the viewer (page_viewer.hpp): it takes the inputs
// queued here (next()), tells the timeline's marks once (marks()) and the
// view at each show (view()). Nothing here draws into the game's screen.

// The viewer's actions, numbered as the module's TheatreAction.
export const kActions = [
    'PlayPause', 'FrameBack', 'FrameForward', 'Back', 'Forward', 'LongBack', 'LongForward',
    'ToStart', 'ToEnd', 'PreviousRound', 'NextRound', 'NextCrash', 'Slower', 'Faster', 'Leave',
    'Close',
];
const actionNumber = (name) => kActions.indexOf(name);
// A seek is this plus the tick to seek to (page_viewer.hpp's kViewerSeekBase).
const kSeekBase = 1000;
// How long a touch on the picture shows the timeline, as a key does.
const kLingerMillis = 2000;

// The viewer's keys, as the window's: each key's action, with Shift, and
// whether a held key acts again.
const kKeys = new Map([
    [' ', ['PlayPause', 'PlayPause', false]],
    [',', ['FrameBack', 'FrameBack', true]],
    ['.', ['FrameForward', 'FrameForward', true]],
    ['ArrowLeft', ['Back', 'LongBack', true]],
    ['ArrowRight', ['Forward', 'LongForward', true]],
    ['Home', ['ToStart', 'ToStart', false]],
    ['End', ['ToEnd', 'ToEnd', false]],
    ['PageUp', ['PreviousRound', 'PreviousRound', false]],
    ['PageDown', ['NextRound', 'NextRound', false]],
    ['c', ['NextCrash', 'NextCrash', false]],
    ['C', ['NextCrash', 'NextCrash', false]],
    ['-', ['Slower', 'Slower', false]],
    ['[', ['Slower', 'Slower', false]],
    ['+', ['Faster', 'Faster', false]],
    ['=', ['Faster', 'Faster', false]],
    [']', ['Faster', 'Faster', false]],
    ['Escape', ['Leave', 'Leave', false]],
]);

// The viewer's key for a keydown: { taken, action } (action null for a held
// key that does not repeat); null for a key that is not the viewer's. With
// Ctrl, Alt or Meta held a key is the browser's.
export function viewerKey({ key, shiftKey, ctrlKey, altKey, metaKey, repeat }) {
    if (ctrlKey || altKey || metaKey) return null;
    const row = kKeys.get(key);
    if (!row) return null;
    const [plain, shifted, repeats] = row;
    if (repeat && !repeats) return { taken: true, action: null };
    return { taken: true, action: shiftKey ? shifted : plain };
}

// The tick under `clientX` on a bar whose box is `box`, for a recording
// `endTick` ticks long: the bar's left edge is tick 0, its right the end.
export function tickAt(box, clientX, endTick) {
    if (box.width <= 0) return 0;
    const fraction = Math.min(1, Math.max(0, (clientX - box.left) / box.width));
    return Math.round(fraction * endTick);
}

export class PageViewer {
    // `elements`: { app, stage, canvas, band (the timeline), left, right
    // (its text), bar, fill, buttons (the action buttons' box), clip (the
    // "Save clip" button) }; `status`
    // (window.plix) is told the viewer's last view; `sound` starts at a key
    // where it was held.
    constructor(elements, status, sound, inControl) {
        this.elements = elements;
        this.status = status;
        this.sound = sound;
        this.queue = [];
        this.active = false;
        this.endTick = 0;
        this.last = null;
        this.touchedAt = -Infinity;
        this.dragging = null;  // the pointer seeking on the bar
        status.viewer = {
            active: false, views: 0, view: null, shownAt: 0, marks: null, clip: null,
        };

        // Before the game's own key listener: the viewer's keys are its alone.
        window.addEventListener('keydown', (event) => {
            if (!this.active || inControl(event.target)) return;
            this.sound.resumeOnKey();
            const taken = viewerKey(event);
            if (!taken) return;
            event.preventDefault();
            event.stopImmediatePropagation();
            if (taken.action) this.push(actionNumber(taken.action));
        }, true);

        for (const button of elements.buttons.querySelectorAll('button[data-action]')) {
            // Held off the focus, so that the keyboard stays the viewer's.
            button.addEventListener('pointerdown', (event) => event.preventDefault());
            button.addEventListener('click', () => {
                if (!this.active) return;
                this.sound.resumeOnKey();
                this.push(actionNumber(button.dataset.action));
            });
        }

        // "Save clip": the first press marks in, the second marks out and
        // hands the span, in ticks, to `onClip`.
        this.onClip = null;
        this.markIn = null;
        if (elements.clip) {
            elements.clip.addEventListener('pointerdown', (event) => event.preventDefault());
            elements.clip.addEventListener('click', () => this.clipPressed());
        }

        const bar = elements.bar;
        bar.addEventListener('pointerdown', (event) => {
            if (!this.active || elements.band.hidden) return;
            event.preventDefault();
            event.stopPropagation();
            this.dragging = event.pointerId;
            bar.setPointerCapture(event.pointerId);
            this.seekAt(event.clientX);
        });
        bar.addEventListener('pointermove', (event) => {
            if (this.dragging === event.pointerId) this.seekAt(event.clientX);
        });
        const release = (event) => {
            if (this.dragging === event.pointerId) this.dragging = null;
        };
        bar.addEventListener('pointerup', release);
        // A seek by tick, as the bar's own (for tools: the seek benchmark).
        bar.addEventListener('plix-seek', (event) => {
            if (this.active) this.seekToTick(event.detail);
        });
        bar.addEventListener('pointercancel', release);
        // A touch on the picture brings the timeline up, as a key does.
        elements.stage.addEventListener('pointerdown', () => {
            if (!this.active) return;
            this.touchedAt = performance.now();
            this.draw();
            setTimeout(() => this.draw(), kLingerMillis + 50);
        });
        const place = () => this.place();
        window.addEventListener('resize', place);
        new ResizeObserver(place).observe(elements.stage);
    }

    // A replay starts in the viewer.
    begin() {
        this.active = true;
        this.queue = [];
        this.last = null;
        this.endTick = 0;
        this.markIn = null;
        this.showClipMark();
        this.elements.app.classList.add('viewing');
        this.elements.buttons.hidden = false;
        Object.assign(this.status.viewer,
                      { active: true, views: 0, view: null, marks: null, clip: null });
    }

    // The moment the viewer shows, as the mark in or (the second press) the
    // mark out of a clip; the span goes from the earlier mark to the later.
    clipPressed() {
        if (!this.active || !this.last) return;
        const tick = this.last.tick;
        if (this.markIn === null) {
            this.markIn = tick;
            this.status.viewer.clip = { markIn: tick, markOut: null };
        } else {
            const span = [Math.min(this.markIn, tick), Math.max(this.markIn, tick)];
            this.markIn = null;
            this.status.viewer.clip = { markIn: span[0], markOut: span[1] };
            if (this.onClip) this.onClip(span[0], span[1]);
        }
        this.showClipMark();
    }

    showClipMark() {
        const clip = this.elements.clip;
        if (clip) clip.textContent = this.markIn === null ? 'Save clip' : 'Mark out';
    }

    // The viewer has ended.
    end() {
        this.active = false;
        this.queue = [];
        this.dragging = null;
        this.elements.app.classList.remove('viewing');
        this.elements.buttons.hidden = true;
        this.elements.band.hidden = true;
        this.status.viewer.active = false;
    }

    // Queues an encoded input for the viewer; a seek replaces a seek queued
    // before it (a drag's moves come faster than seeks need).
    push(encoded) {
        if (encoded < 0) return;
        const last = this.queue.length - 1;
        if (encoded >= kSeekBase && last >= 0 && this.queue[last] >= kSeekBase) {
            this.queue[last] = encoded;
        } else {
            this.queue.push(encoded);
        }
    }

    // Seeks to the moment at tick `tick`.
    seekToTick(tick) {
        this.push(kSeekBase + Math.max(0, Math.round(tick)));
    }

    seekAt(clientX) {
        this.seekToTick(tickAt(this.elements.bar.getBoundingClientRect(), clientX, this.endTick));
    }

    // The module's next input, or -1.
    next() {
        return this.queue.length > 0 ? this.queue.shift() : -1;
    }

    // The recording's length in ticks and the ticks of its round starts and crashes.
    marks(endTick, rounds, crashes) {
        this.endTick = endTick;
        this.status.viewer.marks = { endTick, rounds, crashes };
        const bar = this.elements.bar;
        for (const mark of bar.querySelectorAll('.mark')) mark.remove();
        const add = (tick, kind) => {
            const mark = document.createElement('span');
            mark.className = 'mark ' + kind;
            mark.style.left = (endTick > 0 ? Math.min(100, tick / endTick * 100) : 0) + '%';
            bar.appendChild(mark);
        };
        rounds.forEach((tick) => add(tick, 'round'));
        crashes.forEach((tick) => add(tick, 'crash'));
    }

    // What the viewer shows now (page_viewer.hpp's view).
    view(view) {
        this.last = view;
        const status = this.status.viewer;
        status.view = view;
        status.views += 1;
        status.shownAt = performance.now();
        this.draw();
    }

    draw() {
        const view = this.last;
        const { band, left, right, fill, buttons } = this.elements;
        if (!this.active || !view) return;
        const shown = view.timelineShown || performance.now() < this.touchedAt + kLingerMillis;
        const state = view.seeking ? 'SEEKING' : view.atEnd ? 'END' : view.paused ? 'PAUSED' : '';
        left.textContent = 'REPLAY  ' + view.played + ' / ' + view.total + '  ' + view.speed +
                           (state ? '  ' + state : '');
        right.textContent = view.round > 0 ? 'ROUND ' + view.round + '  LEVEL ' + view.level : '';
        fill.style.width = (this.endTick > 0 ? Math.min(100, view.tick / this.endTick * 100) : 0) +
                           '%';
        const pause = buttons.querySelector('[data-action="PlayPause"]');
        pause.textContent = view.paused || view.atEnd ? '▶ Play' : '❚❚ Pause';
        if (band.hidden === shown) {
            band.hidden = !shown;
            if (shown) this.place();
        }
    }

    // The timeline along the bottom of the picture, as wide as it is.
    place() {
        const { band, canvas } = this.elements;
        if (band.hidden) return;
        band.style.left = canvas.offsetLeft + 'px';
        band.style.width = canvas.offsetWidth + 'px';
        band.style.top = (canvas.offsetTop + canvas.offsetHeight - band.offsetHeight) + 'px';
    }
}

// The library of runs: the last kKept runs in which a round was set up,
// kept in the browser's IndexedDB (the page has no folder a player can
// browse), and the "Recordings" panel that lists them, newest first, to
// open, download, delete or share.
//
// Storage that is full or missing (a private window, a quota, no
// IndexedDB) is said in one line of the panel; the game plays on. A new run
// is written in the same transaction that drops the oldest, so a write that
// fails drops nothing.

import { recordingName } from './replays.js';

export const kKept = 20;
const kDatabase = 'plix3d';
const kStore = 'runs';
// The note player's tick: 2048 periods of the 1193182 Hz timer.
const kTimerPeriodsPerTick = 2048;
const kTimerHz = 1193182;
const kLevelNames = { 49: 'Beginners', 50: 'Average', 51: 'Suicidal' };
// The lines with a tick last.
const kTicked = new Set(['key', 'break', 'time', 'round', 'end']);

// What the recording's `text` says of its run, as plix3d --recordings reads
// it: { level (the level key's code), round, ticks (of the end line or the
// last event), scores ({ you, computer }, from the end line, or null) }, or
// null where it set up no round.
export function summarize(text) {
    let round = null;
    let ticks = 0;
    let scores = null;
    for (const raw of text.split(/\r\n|\r|\n/)) {
        const line = raw.trim();
        if (line === '' || line.startsWith('#')) continue;
        const words = line.split(/[ \t]+/);
        if (!kTicked.has(words[0])) continue;
        const tick = Number(words[words.length - 1]);
        if (Number.isSafeInteger(tick) && tick >= 0) ticks = tick;
        if (words[0] === 'round' && words.length === 6) {
            round = { round: Number(words[1]), level: Number(words[2]) };
        } else if (words[0] === 'end' && words.length === 8) {
            scores = { you: Number(words[2]), computer: Number(words[3]) };
        }
    }
    if (round === null) return null;
    return { level: round.level, round: round.round, ticks, scores };
}

// "1 Beginners" for a level key's code 49, and so on; "?" for another.
export function levelText(code) {
    const name = kLevelNames[code];
    return name ? `${code - 48} ${name}` : '?';
}

// "mm:ss" of `ticks` of game time, "h:mm:ss" from an hour on.
export function gameTimeText(ticks) {
    const hundredths = Math.floor(ticks * kTimerPeriodsPerTick * 100 / kTimerHz);
    const seconds = Math.floor(hundredths / 100);
    const two = (n) => String(n).padStart(2, '0');
    const text = two(Math.floor(seconds / 60) % 60) + ':' + two(seconds % 60);
    return seconds < 3600 ? text : Math.floor(seconds / 3600) + ':' + text;
}

// A request's result as a promise.
function result(request) {
    return new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

// A transaction's end as a promise: rejected where it was abandoned.
function committed(transaction) {
    return new Promise((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error || new Error('the write was abandoned'));
    });
}

// Why storage failed, in the panel's words.
function storageWords(error) {
    if (error && error.name === 'QuotaExceededError') return 'the browser\'s storage is full';
    return 'the browser keeps no storage for this page (' + (error && error.message || error) + ')';
}

// The runs kept in IndexedDB: open() first; every call rejects where
// storage fails.
export class RunStore {
    constructor(indexedDB) {
        this.indexedDB = indexedDB;
        this.database = null;
    }

    async open() {
        if (!this.indexedDB) throw new Error('this browser has no IndexedDB');
        const request = this.indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => {
            request.result.createObjectStore(kStore, { keyPath: 'id', autoIncrement: true });
        };
        this.database = await new Promise((resolve, reject) => {
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
            request.onblocked = () => reject(new Error('the page\'s storage is held by another tab'));
        });
    }

    // Every run kept, newest first.
    async list() {
        const store = this.database.transaction(kStore).objectStore(kStore);
        const runs = await result(store.getAll());
        return runs.reverse();
    }

    // Keeps `run`, then drops the oldest past kKept, in one transaction.
    async add(run) {
        const transaction = this.database.transaction(kStore, 'readwrite');
        const store = transaction.objectStore(kStore);
        const finished = committed(transaction);
        try {
            store.add(run);
            store.getAllKeys().onsuccess = (event) => {
                const keys = event.target.result;
                for (const key of keys.slice(0, Math.max(0, keys.length - kKept))) store.delete(key);
            };
        } catch (error) {
            try { transaction.abort(); } catch { /* already ended */ }
            finished.catch(() => {});
            throw error;
        }
        await finished;
    }

    async remove(id) {
        const transaction = this.database.transaction(kStore, 'readwrite');
        transaction.objectStore(kStore).delete(id);
        await committed(transaction);
    }
}

// The "Recordings" panel (`elements`: { line, list }) over a RunStore.
// `actions`: open({ name, bytes }) plays a recording where the page is
// between runs (false where it is not), share({ name, bytes }) gives the
// line on a share link (a promise of { line, tooLong }).
export class Library {
    constructor(elements, store, actions) {
        this.line = elements.line;
        this.list = elements.list;
        this.store = store;
        this.actions = actions;
        this.ready = store.open().then(() => this.refresh(), (error) => {
            this.store = null;
            this.say('The recordings cannot be kept: ' + storageWords(error) + '.');
        });
    }

    say(text) {
        this.line.textContent = text;
        this.line.hidden = text === '';
    }

    // A run has ended: `text`, its recording or the recording replayed,
    // `replay` whether it was a replay. Runs that set up no round, and a
    // replay of a recording already kept, are not kept.
    async keep(text, replay, date) {
        await this.ready;
        const summary = summarize(text);
        if (!this.store || summary === null) return;
        try {
            if (replay && (await this.store.list()).some((run) => run.text === text)) return;
            await this.store.add({ text, date, replay, ...summary });
        } catch (error) {
            this.say('This run could not be kept: ' + storageWords(error) + '.');
            return;
        }
        await this.refresh();
    }

    async refresh() {
        let runs;
        try {
            runs = await this.store.list();
        } catch (error) {
            this.say('The recordings cannot be read: ' + storageWords(error) + '.');
            return;
        }
        this.list.replaceChildren(...runs.map((run) => this.item(run)));
        if (runs.length === 0) this.say('No runs kept yet.');
        else if (this.line.textContent === 'No runs kept yet.') this.say('');
    }

    item(run) {
        const item = document.createElement('li');
        item.dataset.id = run.id;
        const what = document.createElement('span');
        what.className = 'what';
        const date = new Date(run.date);
        what.textContent = date.toLocaleString() + ' · level ' + levelText(run.level) +
                           ', round ' + run.round + ' · ' + gameTimeText(run.ticks) +
                           (run.replay ? ' · replay' : '');
        item.append(what);
        const name = recordingName(date);
        const bytes = () => new TextEncoder().encode(run.text);
        const button = (label, action) => {
            const b = document.createElement('button');
            b.type = 'button';
            b.textContent = label;
            b.addEventListener('click', action);
            item.append(b);
            return b;
        };
        button('Open', () => {
            if (!this.actions.open({ name, bytes: bytes() })) {
                this.say('A recording opens between runs: end the game first.');
            }
        });
        button('Download', () => download(run.text, name));
        button('Share link', async () => {
            const shared = await this.actions.share({ name, bytes: bytes() });
            this.say(shared.line);
            if (shared.tooLong) {
                const link = document.createElement('a');
                link.textContent = ' Download';
                link.href = '#';
                link.addEventListener('click', (event) => {
                    event.preventDefault();
                    download(run.text, name);
                });
                this.line.append(link);
            }
        });
        button('Delete', async () => {
            try {
                await this.store.remove(run.id);
            } catch (error) {
                this.say('The run could not be deleted: ' + storageWords(error) + '.');
                return;
            }
            await this.refresh();
        });
        return item;
    }
}

function download(text, name) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
}

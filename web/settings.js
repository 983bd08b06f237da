// The page's settings: the ones it remembers between visits (in the
// browser's localStorage under one key, one JSON object) and the ones its
// address chooses (?trace, ?speed=N).
//
// Each remembered field is checked on its own: a field that is missing
// keeps its default, and one that is damaged (of the wrong kind, out of
// range) falls back to its default with one console warning, the others
// kept. New settings are new fields, so every earlier visit's choices carry
// over. The menu panel names these fields through the option table's rows
// (their page setting).

const kSettingsKey = 'plix3d.settings';
// The modelled machine's speeds, in percent, as plix3d's --speed takes them.
const kSlowestSpeed = 1;
const kFastestSpeed = 1000;

const isList = (value) => Array.isArray(value) && value.every(
    (pair) => typeof pair === 'string' && /^.[^=]*=./.test(pair));
// Each remembered field: its default and whether a stored value is one.
const kFields = {
    sound: [true, (v) => typeof v === 'boolean'],
    volume: [100, (v) => Number.isInteger(v) && v >= 0 && v <= 100],
    laptopKeys: [false, (v) => typeof v === 'boolean'],
    // Newer fields.
    speaker: ['clean', (v) => v === 'clean' || v === 'classic'],
    wholePixels: [false, (v) => typeof v === 'boolean'],
    pauseOnFocusLoss: [true, (v) => typeof v === 'boolean'],
    keys: [[], isList],
    pad: [[], isList],
    menuOpened: [false, (v) => typeof v === 'boolean'],
};

// The choices of the page's address (its query `search`): `traced` keeps the
// run's trace in plix.trace, for the browser test; `speed` runs the game's
// machine at that percent, 100 where the query gives no number.
export function addressChoices(search) {
    const params = new URLSearchParams(search);
    const asked = parseInt(params.get('speed') || '100', 10) || 100;
    return {
        traced: params.has('trace'),
        speed: Math.min(kFastestSpeed, Math.max(kSlowestSpeed, asked)),
    };
}

// The defaults, as a new player has them.
export function defaultSettings() {
    const settings = {};
    for (const [name, [standard]] of Object.entries(kFields)) {
        settings[name] = Array.isArray(standard) ? [] : standard;
    }
    return settings;
}

// The settings `stored` (the text kept under the key, or null) holds, each
// damaged field at its default with a warning to `console`.
export function readSettings(stored, console = globalThis.console) {
    const settings = defaultSettings();
    let saved = null;
    try {
        saved = JSON.parse(stored || 'null');
    } catch (error) {
        console.warn(`${kSettingsKey}: not JSON, the defaults are used`);
        return settings;
    }
    if (saved === null) return settings;
    if (typeof saved !== 'object' || Array.isArray(saved)) {
        console.warn(`${kSettingsKey}: not an object, the defaults are used`);
        return settings;
    }
    for (const [name, [, valid]] of Object.entries(kFields)) {
        if (!(name in saved)) continue;
        if (valid(saved[name])) {
            settings[name] = Array.isArray(saved[name]) ? [...saved[name]] : saved[name];
        } else {
            console.warn(`${kSettingsKey}: ${name} is damaged (${JSON.stringify(saved[name])}), ` +
                         'its default is used');
        }
    }
    return settings;
}

// The remembered settings, or the defaults where storage is off.
export function loadSettings() {
    let stored = null;
    try {
        stored = localStorage.getItem(kSettingsKey);
    } catch (error) {
        stored = null;  // storage off: the defaults
    }
    return readSettings(stored);
}

// Remembers `settings`, keeping any field of the stored object this page
// does not know (a later page's).
export function saveSettings(settings) {
    try {
        let kept = {};
        try {
            const stored = JSON.parse(localStorage.getItem(kSettingsKey) || '{}');
            if (stored && typeof stored === 'object' && !Array.isArray(stored)) kept = stored;
        } catch (error) {
            kept = {};
        }
        const fields = {};
        for (const name of Object.keys(kFields)) fields[name] = settings[name];
        localStorage.setItem(kSettingsKey, JSON.stringify({ ...kept, ...fields }));
    } catch (error) {
        // Storage off (a private window): the settings last this visit.
    }
}


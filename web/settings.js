// The page's settings: the ones it remembers between visits (sound, its
// volume and the laptop keys, in the browser's localStorage) and the ones
// its address chooses (?trace, ?speed=N).

const kSettingsKey = 'plix3d.settings';
// The modelled machine's speeds, in percent, as plix3d's --speed takes them.
const kSlowestSpeed = 1;
const kFastestSpeed = 1000;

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

// Puts the remembered settings into the page's controls ({ sound, volume,
// laptopKeys }: two checkboxes and a range).
export function loadSettings(controls) {
    let saved = null;
    try {
        saved = JSON.parse(localStorage.getItem(kSettingsKey) || 'null');
    } catch (error) {
        saved = null;  // storage off, or not ours: the defaults
    }
    if (!saved || typeof saved !== 'object') return;
    if (typeof saved.sound === 'boolean') controls.sound.checked = saved.sound;
    if (typeof saved.laptopKeys === 'boolean') controls.laptopKeys.checked = saved.laptopKeys;
    if (Number.isFinite(saved.volume)) {
        controls.volume.value = String(Math.min(100, Math.max(0, saved.volume)));
    }
}

// Remembers what the page's controls hold now.
export function saveSettings(controls) {
    try {
        localStorage.setItem(kSettingsKey, JSON.stringify({
            sound: controls.sound.checked, laptopKeys: controls.laptopKeys.checked,
            volume: Number(controls.volume.value),
        }));
    } catch (error) {
        // Storage off (a private window): the settings last this visit.
    }
}

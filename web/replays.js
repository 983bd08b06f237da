// Recordings: every run's recording, kept in memory and offered on the end
// page as "Download replay"; and replay files, chosen with "Play a replay…"
// or dropped onto the page between runs, read for playing back.

// The most a recording may hold (as plix3d reads it); a larger file is
// handed over one byte longer, and the game says why it is refused.
const kReplayBytes = 64 * 1024 * 1024;

// plix3d-YYYYMMDD-HHMMSS.replay, by the local time `date` the run started;
// with `extension` '.gif', a clip's name, by the time it was saved.
export function recordingName(date, extension = '.replay') {
    const two = (n) => String(n).padStart(2, '0');
    return 'plix3d-' + date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) +
           '-' + two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) +
           extension;
}

// The recording of the run going on, and the last one's on `downloadLink`;
// `status` (window.plix) holds the last one and its name, and gives the
// time the run started.
export class RunRecordings {
    constructor(downloadLink, status) {
        this.link = downloadLink;
        this.status = status;
        this.chunks = [];  // this run's recording so far
        this.url = null;
    }

    // A run starts.
    begin() {
        this.chunks = [];
    }

    // The next bytes of the run's recording.
    record(bytes) {
        this.chunks.push(bytes);
    }

    // The run of `replay` (its name, or null) has ended: a run played offers
    // its recording; a replay offers none.
    offer(replay) {
        const status = this.status;
        if (this.url) URL.revokeObjectURL(this.url);
        this.url = null;
        status.recording = null;
        this.link.hidden = replay !== null;
        if (replay === null) {
            status.recording = new Blob(this.chunks, { type: 'text/plain' });
            status.recordingName = recordingName(new Date(status.runStartedWall));
            this.url = URL.createObjectURL(status.recording);
            this.link.href = this.url;
            this.link.download = status.recordingName;
        }
        this.chunks = [];
    }
}

// Takes replay files between runs (on the start cover or the end page):
// from the `openButtons`, which open the `fileInput`, and dropped onto
// `dropTarget` (the window), `app` showing that it would take them. A file
// read goes to `play` ({ name, bytes }); one that cannot be read is said on
// `coverText` or `endedText`, whichever the player sees.
export function takeReplayFiles(
    { dropTarget, app, openButtons, fileInput, coverText, endedText }, status, play) {
    const betweenRuns = () => status.state === 'cover' || status.state === 'ended';

    function playFile(file) {
        if (!betweenRuns()) return;
        file.slice(0, kReplayBytes + 1).arrayBuffer().then((buffer) => {
            if (!betweenRuns()) return;
            play({ name: file.name, bytes: new Uint8Array(buffer) });
        }, (error) => {
            const shown = status.state === 'cover' ? coverText : endedText;
            shown.textContent = 'The replay file cannot be read: ' + error;
        });
    }

    for (const button of openButtons) {
        button.addEventListener('click', () => {
            if (betweenRuns()) fileInput.click();
        });
    }
    fileInput.addEventListener('change', () => {
        const file = fileInput.files && fileInput.files[0];
        fileInput.value = '';
        if (file) playFile(file);
    });

    // A file dragged over the page between runs is taken for a replay.
    function carriesFile(event) {
        return event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
    }
    dropTarget.addEventListener('dragover', (event) => {
        if (!carriesFile(event)) return;
        event.preventDefault();
        const taken = betweenRuns();
        event.dataTransfer.dropEffect = taken ? 'copy' : 'none';
        app.classList.toggle('dropping', taken);
    });
    dropTarget.addEventListener('dragleave', () => app.classList.remove('dropping'));
    dropTarget.addEventListener('drop', (event) => {
        app.classList.remove('dropping');
        if (!carriesFile(event)) return;
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (file) playFile(file);
    });
}

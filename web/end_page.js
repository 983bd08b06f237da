// The end page: what it says of a run that has ended, from the run's exit
// status (plix3d's), the fatal stop's message and the program's lines
// about the run, and where the run got to, from its recording.
import { levelText } from './library.js';

// The end page's words for a run of `replay` (the replayed file's name, or
// null for a run played) that ended with exit `status`, with the fatal
// stop's message `stoppedWith` (or null) and the program's `lines` about
// it: { text, lines, agreed }, where `agreed` is a replay that agreed with
// its recording to the end.
export function endWords(replay, status, stoppedWith, lines) {
    const agreed = replay !== null && (status === 0 || status === 1) && lines.length === 0;
    let text;
    if (stoppedWith !== null) {
        text = 'The program stopped: ' + stoppedWith;
    } else if (replay === null) {
        // Not 0 without a fatal stop: the page's machine itself failed.
        text = status === 0 ? 'The game has ended.' : 'The program stopped.';
    } else if (status === 2) {
        text = 'The replay cannot be played.';
    } else if (status === 4) {
        text = 'The replay differed from its recording (exit status 4).';
    } else {
        text = 'The replay has ended.';
    }
    const shown = lines.slice();
    if (agreed) shown.push('The replay agreed with its recording to the end.');
    return { text, lines: shown, agreed };
}

// The end page's line on where a run got to, from `summary` (library.js's
// summarize() of the recording played or replayed, or null): the level and
// round of its last round, and the scores of its end. A replay that did not
// agree to the end says it is the recording's, not the replay's.
export function resultWords(summary, replay, agreed) {
    if (summary === null) return '';
    let text = 'Level ' + levelText(summary.level) + ', round ' + summary.round;
    if (summary.scores) {
        text += ' · you ' + summary.scores.you + ', computer ' + summary.scores.computer;
    }
    return replay !== null && !agreed ? 'The recorded run: ' + text : text;
}

// The end page's text and lines (`elements`: { text, lines, result }), gathered as
// the run goes and shown when it ends; `status` (window.plix) is told the
// last run.
export class EndPage {
    constructor(elements, status) {
        this.textElement = elements.text;
        this.linesElement = elements.lines;
        this.resultElement = elements.result;
        this.status = status;
        this.stoppedWith = null;  // the fatal stop's message of this run
        this.lines = [];          // the program's lines about this run
    }

    // A run starts.
    begin() {
        this.stoppedWith = null;
        this.lines = [];
        this.textElement.textContent = 'The game has ended.';
    }

    // The program's fatal stop, with its message.
    stopped(message) {
        this.stoppedWith = message;
    }

    // A line of the program's about the run.
    note(line) {
        this.lines.push(line);
    }

    // The run of `replay` (its name, or null) has ended with exit `status`.
    show(replay, status) {
        const words = endWords(replay, status, this.stoppedWith, this.lines);
        this.status.lastRun = {
            replay: replay, status: status, lines: this.lines.slice(), agreed: words.agreed,
        };
        this.textElement.textContent = words.text;
        this.linesElement.textContent = words.lines.join('\n');
        this.linesElement.hidden = words.lines.length === 0;
        this.resultElement.textContent = '';
        this.resultElement.hidden = true;
    }

    // The run just shown got to where `summary` says (summarize()'s, or null).
    showResult(summary) {
        const last = this.status.lastRun;
        const text = resultWords(summary, last.replay, last.agreed);
        last.result = text;
        this.resultElement.textContent = text;
        this.resultElement.hidden = text === '';
    }
}

// The last screen of a run with anything on it: the program clears the
// screen as it ends, and the end page shows the screen before that, dimmed.
export class FinalScreen {
    constructor() {
        this.kept = null;     // the last frame with anything on it
        this.blank = false;   // the last frame presented was all one colour
    }

    // A run starts.
    begin() {
        this.kept = null;
        this.blank = false;
    }

    // The game presents `rgba` (320 x 200 RGBA bytes).
    saw(rgba) {
        const pixels = new Uint32Array(rgba.buffer, rgba.byteOffset, rgba.byteLength >> 2);
        const first = pixels[0];
        let i = 1;
        while (i < pixels.length && pixels[i] === first) ++i;
        this.blank = i === pixels.length;
        if (!this.blank) {
            if (!this.kept || this.kept.length !== rgba.length) this.kept = new Uint8Array(rgba.length);
            this.kept.set(rgba);
        }
    }

    // The run has ended: `picture` shows its last screen with anything on it.
    restore(picture) {
        if (this.blank && this.kept) picture.present(this.kept);
    }
}

// The game's sound on its way out: the page renders 48 kHz samples as real
// time passes and pushes them here; the output reads them with a short
// cushion, so that the gaps between the page's pushes are never heard.
//
// One file serves both outputs: the AudioWorklet loads it as its module, and
// the page loads it as a script for the ScriptProcessor fallback, which uses
// the same sample queue on the page's own thread.
'use strict';

// The queue of samples between the page and the sound output.
class PlixSampleQueue {
    // `outputRate`: samples per second of the output; the queue's samples are 48 kHz.
    constructor(outputRate) {
        this.step = 48000 / outputRate;
        this.chunks = [];
        this.position = 0;  // in the first chunk, fractional when resampling
        this.buffered = 0;  // samples queued, from `position` on
        this.priming = true;
        // Playing starts (and, after running dry, starts again) once 50 ms
        // are queued; beyond 250 ms the oldest are dropped (the page was held
        // up and then caught up in one burst), so the delay never grows.
        this.cushion = 2400;
        this.most = 12000;
    }

    push(samples) {
        this.chunks.push(samples);
        this.buffered += samples.length;
        while (this.buffered > this.most && this.chunks.length > 1) {
            this.buffered -= this.chunks[0].length - Math.floor(this.position);
            this.chunks.shift();
            this.position = 0;
        }
    }

    // Drops every sample queued; playing starts again once the cushion is queued.
    clear() {
        this.chunks = [];
        this.position = 0;
        this.buffered = 0;
        this.priming = true;
    }

    // Fills `out` with the next samples, silence where there are none.
    fill(out) {
        let i = 0;
        if (this.priming && this.buffered < this.cushion) {
            out.fill(0);
            return;
        }
        this.priming = false;
        while (i < out.length) {
            if (this.chunks.length === 0) {
                this.priming = true;
                break;
            }
            const chunk = this.chunks[0];
            out[i++] = chunk[Math.floor(this.position)];
            const before = Math.floor(this.position);
            this.position += this.step;
            const after = Math.floor(this.position);
            this.buffered -= Math.min(after, chunk.length) - before;
            if (after >= chunk.length) {
                this.position -= chunk.length;
                this.chunks.shift();
                this.buffered -= Math.floor(this.position);
            }
        }
        out.fill(0, i);
    }
}

if (typeof registerProcessor === 'function') {
    class PlixSoundProcessor extends AudioWorkletProcessor {
        constructor() {
            super();
            // `sampleRate` is the audio context's, global in the worklet's scope.
            this.queue = new PlixSampleQueue(sampleRate);
            this.port.onmessage = (event) => {
                if (event.data === 'drop') {
                    this.queue.clear();
                } else {
                    this.queue.push(event.data);
                }
            };
        }

        process(inputs, outputs) {
            this.queue.fill(outputs[0][0]);
            return true;
        }
    }
    registerProcessor('plix-sound', PlixSoundProcessor);
}

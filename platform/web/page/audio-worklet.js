// Plays the music from the ring the program's mixer fills in the page's shared memory
// (web/portable/AudioRing): 16-bit interleaved stereo frames and the control words, which this
// processor moves as AudioRing::take does, step for step.
const WRITTEN = 0, READ = 1, PLAYED = 2, UNDERRUNS = 3, DISCARD_TO = 4, HELD = 5, RESUMED_AT = 6, WORDS = 7;

class QuorvinalRingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.port.onmessage = (event) => {
      const d = event.data;
      this.samples = new Int16Array(d.memory, d.ring, d.frames * 2);
      this.control = new Int32Array(d.memory, d.control, WORDS);
      this.frames = d.frames;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    if (!this.control) {
      return true;
    }
    const c = this.control;
    const n = left.length;
    let read = Atomics.load(c, READ);
    const discardTo = Atomics.load(c, DISCARD_TO);
    if (((discardTo - read) | 0) > 0) {
      read = discardTo; // what was queued before the discard is dropped, never heard
      Atomics.store(c, READ, read);
    }
    const written = Atomics.load(c, WRITTEN);
    const held = Atomics.load(c, HELD) !== 0;
    if (held || ((written - read) | 0) < n) {
      left.fill(0);
      right.fill(0);
      if (!held && read !== discardTo) {
        Atomics.add(c, UNDERRUNS, 1); // the mixer fell behind
      }
      return true;
    }
    const played = Atomics.load(c, PLAYED);
    if (read === discardTo) {
      Atomics.store(c, RESUMED_AT, played);
    }
    for (let i = 0; i < n; i++) {
      const at = ((read + i) >>> 0) % this.frames;
      left[i] = this.samples[2 * at] / 32768;
      right[i] = this.samples[2 * at + 1] / 32768;
    }
    Atomics.store(c, READ, (read + n) | 0);
    Atomics.store(c, PLAYED, (played + n) | 0);
    return true;
  }
}

registerProcessor("quorvinal-ring", QuorvinalRingPlayer);

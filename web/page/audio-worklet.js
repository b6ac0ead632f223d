// Plays the music from the ring buffer the program's mixer fills in the page's shared memory
// (web/WebAudioOutput): 16-bit interleaved stereo frames. The control words are the frames
// written (by the mixer), the frames played (by this processor: the demo's clock) and the
// render quanta that found the ring short (underruns).
class QuorvinalRingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.port.onmessage = (event) => {
      const d = event.data;
      this.samples = new Int16Array(d.memory, d.ring, d.frames * 2);
      this.control = new Int32Array(d.memory, d.control, 3);
      this.frames = d.frames;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    if (!this.control) {
      return true;
    }
    const n = left.length;
    const written = Atomics.load(this.control, 0);
    const played = Atomics.load(this.control, 1);
    if (((written - played) | 0) < n) {
      left.fill(0);
      right.fill(0);
      if (written !== 0) {
        Atomics.add(this.control, 2, 1); // the mixer fell behind: an underrun
      }
      return true;
    }
    for (let i = 0; i < n; i++) {
      const at = ((played + i) >>> 0) % this.frames;
      left[i] = this.samples[2 * at] / 32768;
      right[i] = this.samples[2 * at + 1] / 32768;
    }
    Atomics.store(this.control, 1, (played + n) | 0);
    return true;
  }
}

registerProcessor("quorvinal-ring", QuorvinalRingPlayer);

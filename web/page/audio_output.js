// The page's audio output on the browser's audio thread: plays the blocks of sound the page
// renders, and asks for the next one each time one is used up, so that a few stay queued.
class FrozeOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.queue = [];
    this.offset = 0;
    this.port.onmessage = (event) => this.queue.push(event.data);
    for (let i = 0; i < options.processorOptions.blocksAhead; ++i) this.port.postMessage(0);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let written = 0;
    while (written < out.length && this.queue.length) {
      const block = this.queue[0];
      const count = Math.min(out.length - written, block.length - this.offset);
      out.set(block.subarray(this.offset, this.offset + count), written);
      written += count;
      this.offset += count;
      if (this.offset === block.length) {
        this.queue.shift();
        this.offset = 0;
        this.port.postMessage(0);
      }
    }
    // The page was busy: silence until its block comes, and the game's clock puts it in place.
    out.fill(0, written);
    return true;
  }
}
registerProcessor('froze-output', FrozeOutput);

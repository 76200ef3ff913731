// The memory the page and its worker share, laid out here once: the key ring the
// program reads its keys from, and the mailbox that carries files and saves to it.
// Loaded by the page (a <script>) and by the worker (importScripts).
'use strict';

// Keys from the page to the program: a ring of 32-bit codes (a CP437 character, or an
// extended key's second code | 0x100) with its two counters and the worker's "waiting"
// mark. Int32 cells: [written, read, waiting, key 0 ... key SIZE-1].
class KeyRing {
  static SIZE = 256;
  static WAKE = 0x10000;  // not a key: only says that the mailbox has a message
  static WRITTEN = 0;
  static READ = 1;
  static WAITING = 2;
  static FIRST = 3;

  static create() { return new SharedArrayBuffer(4 * (KeyRing.FIRST + KeyRing.SIZE)); }

  constructor(buffer) { this.cells = new Int32Array(buffer); }

  // The page: one key in; false when the ring is full (the program is not reading:
  // the key is dropped, as a full PC keyboard buffer beeps).
  push(code) {
    const c = this.cells;
    const written = Atomics.load(c, KeyRing.WRITTEN), read = Atomics.load(c, KeyRing.READ);
    if (written - read >= KeyRing.SIZE) return false;
    c[KeyRing.FIRST + (written % KeyRing.SIZE)] = code;
    Atomics.store(c, KeyRing.WRITTEN, written + 1);
    Atomics.notify(c, KeyRing.WRITTEN);
    return true;
  }

  // The worker: the next code, or null when the ring is empty.
  take() {
    const c = this.cells;
    const written = Atomics.load(c, KeyRing.WRITTEN), read = Atomics.load(c, KeyRing.READ);
    if (read === written) return null;
    const code = c[KeyRing.FIRST + (read % KeyRing.SIZE)];
    Atomics.store(c, KeyRing.READ, read + 1);
    return code;
  }

  // The worker: blocks until a key comes or timeoutMs pass (no spinning).
  wait(timeoutMs) {
    const c = this.cells;
    const written = Atomics.load(c, KeyRing.WRITTEN);
    if (written !== Atomics.load(c, KeyRing.READ)) return;
    Atomics.store(c, KeyRing.WAITING, 1);
    Atomics.wait(c, KeyRing.WRITTEN, written, timeoutMs);
    Atomics.store(c, KeyRing.WAITING, 0);
  }

  // The program is blocked waiting for a key, with none waiting for it.
  waitingForKey() {
    const c = this.cells;
    return Atomics.load(c, KeyRing.WAITING) === 1 &&
      Atomics.load(c, KeyRing.WRITTEN) === Atomics.load(c, KeyRing.READ);
  }
}

// One message at a time from the page to the worker: a JSON header and a payload of
// bytes. Int32 control cells [state (0 free, 1 full), header length, payload length],
// then from byte 16 the header's UTF-8 followed by the payload.
class Mailbox {
  static BYTES = 8 << 20;
  static MAX_PAYLOAD = Mailbox.BYTES - 4096;  // the largest upload or save
  static STATE = 0;

  static create() { return new SharedArrayBuffer(16 + Mailbox.BYTES); }

  constructor(buffer) {
    this.control = new Int32Array(buffer, 0, 4);
    this.bytes = new Uint8Array(buffer, 16);
  }

  get free() { return Atomics.load(this.control, Mailbox.STATE) === 0; }

  // The page: false when the last message is not taken yet.
  post(header, payload) {
    if (!this.free) return false;
    const h = new TextEncoder().encode(JSON.stringify(header));
    if (h.length + payload.length > Mailbox.BYTES) throw new RangeError('message too large for the mailbox');
    this.bytes.set(h, 0);
    this.bytes.set(payload, h.length);
    this.control[1] = h.length;
    this.control[2] = payload.length;
    Atomics.store(this.control, Mailbox.STATE, 1);
    Atomics.notify(this.control, Mailbox.STATE);
    return true;
  }

  // The worker: {header, payload}, or null when there is no message.
  take() {
    if (Atomics.load(this.control, Mailbox.STATE) !== 1) return null;
    const headerLength = this.control[1], payloadLength = this.control[2];
    const header = JSON.parse(new TextDecoder().decode(this.bytes.slice(0, headerLength)));
    const payload = this.bytes.slice(headerLength, headerLength + payloadLength);
    Atomics.store(this.control, Mailbox.STATE, 0);
    return { header, payload };
  }

  // The worker: blocks until a message comes or timeoutMs pass.
  wait(timeoutMs) { Atomics.wait(this.control, Mailbox.STATE, 0, timeoutMs); }
}

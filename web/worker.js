// The worker side of the page: runs tola (tola.js/tola.wasm) and supplies what
// console/web_console.cpp and web/programs.cpp call as self.tolaWorker. The program may
// block here (Atomics.wait on the shared key ring or the mailbox) without freezing the
// page, which draws the screen and takes the keys.
'use strict';

const WORK = '/work';            // the user's folder, kept in the browser's storage
const EXAMPLES = '/tola/examples';
const RING = 256;                // keys the ring holds; shared layout: [written, read, waiting, keys...]
const WAKE = 0x10000;            // a "key" that only says: the mailbox has a message

let ring = null;                 // Int32Array over the page's SharedArrayBuffer
let mailControl = null;          // Int32Array: [state (0 free, 1 message), header length, payload length]
let mailBytes = null;            // Uint8Array: the header (JSON) then the payload
let known = new Map();           // path -> "mtime:size" of what the page has stored
let editing = false;

function post(message, transfer) { self.postMessage(message, transfer || []); }

// One message from the page, if there is one: {header, payload}.
function takeMail() {
  if (Atomics.load(mailControl, 0) !== 1) return null;
  const headerLength = mailControl[1], payloadLength = mailControl[2];
  const header = JSON.parse(new TextDecoder().decode(mailBytes.slice(0, headerLength)));
  const payload = mailBytes.slice(headerLength, headerLength + payloadLength);
  Atomics.store(mailControl, 0, 0);
  post({ type: 'mail-taken' });
  return { header, payload };
}

// The name of a file in the user's folder; only plain names, no paths.
function plainName(name) {
  return typeof name === 'string' && /^[^/\\\0]{1,255}$/.test(name) && name !== '.' && name !== '..';
}

// Written beside and renamed into place, so a file is never left half written.
function writeWhole(path, bytes) {
  const temp = path + '.~tmp';
  FS.writeFile(temp, bytes);
  FS.rename(temp, path);
}

function handleMail(mail) {
  const h = mail.header;
  if (h.op === 'upload') {
    if (!plainName(h.name)) return post({ type: 'notice', text: 'Nome di file non valido: ' + h.name });
    let replaced = false;
    try { FS.stat(WORK + '/' + h.name); replaced = true; } catch (e) { /* a new file */ }
    writeWhole(WORK + '/' + h.name, mail.payload);
    storeFiles();
    post({ type: 'notice', text: (replaced ? 'Sostituito ' : 'Caricato ') + h.name + ' (' + mail.payload.length + ' byte)' });
  } else if (h.op === 'save' && editing) {
    if (!plainName(h.name)) return post({ type: 'saved', ok: false, text: 'Nome di file non valido' });
    try {
      writeWhole(WORK + '/' + h.name, mail.payload);
      storeFiles();
      post({ type: 'saved', ok: true, name: h.name });
    } catch (e) {
      post({ type: 'saved', ok: false, text: String(e) });
    }
  } else if (h.op === 'close') {
    editing = false;
  }
}

// Walks the user's folder; what changed since the page last stored it goes there.
function storeFiles() {
  const seen = new Map();
  const changed = [];
  (function walk(dir) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..' || name.endsWith('.~tmp')) continue;
      const path = dir + '/' + name;
      let st;
      try { st = FS.stat(path); } catch (e) { post({ type: 'log', text: 'stat ' + path + ': ' + e.errno }); continue; }
      if (FS.isDir(st.mode)) { walk(path); continue; }
      if (!FS.isFile(st.mode)) continue;
      const rel = path.slice(WORK.length + 1);
      const tag = st.mtime.getTime() + ':' + st.size + ':' + st.ino;
      seen.set(rel, tag);
      if (known.get(rel) === tag) continue;
      try { changed.push({ path: rel, data: FS.readFile(path) }); } catch (e) { post({ type: 'log', text: 'read ' + path + ': ' + e.errno + ' mode ' + st.mode.toString(8) }); }
    }
  })(WORK);
  const removed = [...known.keys()].filter((p) => !seen.has(p));
  known = seen;
  if (changed.length || removed.length)
    post({ type: 'files', changed, removed }, changed.map((f) => f.data.buffer));
}

self.tolaWorker = {
  charset(glyphs) { post({ type: 'charset', glyphs: Array.from(glyphs) }); },
  show(cells, row, col, cursor) { post({ type: 'screen', cells, row, col, cursor }, [cells.buffer]); },
  bell() { post({ type: 'bell' }); },
  download(name, bytes) { post({ type: 'download', name, bytes }, [bytes.buffer]); },
  storeFiles,

  // The next key (code | 0x100 for an extended key), or -1 when none came in time.
  key(timeoutMs) {
    const deadline = performance.now() + timeoutMs;
    for (;;) {
      const mail = takeMail();
      if (mail) handleMail(mail);
      const written = Atomics.load(ring, 0), read = Atomics.load(ring, 1);
      if (read !== written) {
        const k = ring[3 + (read % RING)];
        Atomics.store(ring, 1, read + 1);
        if (k !== WAKE) return k;
        continue;
      }
      const left = deadline - performance.now();
      if (left <= 0) return -1;
      Atomics.store(ring, 2, 1);  // blocked on the keyboard (the tests wait for this)
      Atomics.wait(ring, 0, written, left);
      Atomics.store(ring, 2, 0);
    }
  },

  // The page's editor on a file of the user's folder (name as the shell gives it, a
  // path), at a line (0: the top) with the last compile's error lines ("7,9") marked;
  // returns when the user leaves it. Saves come through the mailbox.
  edit(path, line = 0, errorLines = '') {
    let name = path.startsWith(WORK + '/') ? path.slice(WORK.length + 1) : path;
    if (name.startsWith('./')) name = name.slice(2);
    let data = new Uint8Array(0), exists = false;
    if (name && plainName(name)) {
      try { data = FS.readFile(WORK + '/' + name); exists = true; } catch (e) { /* a new file */ }
    } else {
      name = '';
    }
    editing = true;
    const marks = errorLines ? errorLines.split(',').map(Number) : [];
    post({ type: 'edit', name, exists, data, line, errorLines: marks });
    while (editing) {
      const mail = takeMail();
      if (mail) { handleMail(mail); continue; }
      Atomics.wait(mailControl, 0, 0, 1000);
    }
  },
};

self.onmessage = (event) => {
  const m = event.data;
  if (m.type !== 'start') return;
  ring = new Int32Array(m.keys);
  mailControl = new Int32Array(m.mail, 0, 4);
  mailBytes = new Uint8Array(m.mail, 16);
  self.Module = {
    noInitialRun: true,
    print: (text) => post({ type: 'log', text }),
    printErr: (text) => post({ type: 'log', text }),
    onRuntimeInitialized() {
      FS.mkdir(WORK);
      for (const f of m.files) {
        const parts = f.path.split('/');
        let dir = WORK;
        for (const p of parts.slice(0, -1)) {
          dir += '/' + p;
          try { FS.mkdir(dir); } catch (e) { /* there already */ }
        }
        FS.writeFile(WORK + '/' + f.path, f.data);
        const st = FS.stat(WORK + '/' + f.path);
        known.set(f.path, st.mtime.getTime() + ':' + st.size + ':' + st.ino);
      }
      if (m.firstVisit)
        for (const name of FS.readdir(EXAMPLES))
          if (name !== '.' && name !== '..') FS.writeFile(WORK + '/' + name, FS.readFile(EXAMPLES + '/' + name));
      FS.chdir(WORK);
      storeFiles();
      post({ type: 'running' });
      let status = 0;
      try {
        status = callMain([]);
      } catch (e) {
        post({ type: 'log', text: 'tola: ' + e });
        status = 1;
      }
      try { storeFiles(); } catch (e) { /* nothing more to store */ }
      post({ type: 'exit', status });
    },
  };
  importScripts('tola.js');
};

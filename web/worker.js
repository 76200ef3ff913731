// The worker side of the page: runs tola (tola.js/tola.wasm) and supplies what
// console/web_console.cpp and web/programs.cpp call as self.tolaWorker. The program may
// block here (Atomics.wait on the shared key ring or the mailbox) without freezing the
// page, which draws the screen and takes the keys.
'use strict';

// The page's files of one version go together: this worker was started as
// worker.js?v=VERSION and asks for its own files with the same mark.
const VERSION_QUERY = self.location.search;
importScripts('channel.js' + VERSION_QUERY);

const WORK = '/work';            // the user's folder, kept in the browser's storage
const EXAMPLES = '/tola/examples';

let ring = null;                 // KeyRing over the page's shared memory
let mailbox = null;              // Mailbox over the page's shared memory
let known = new Map();           // path -> "mtime:size" of what the page has stored
let editing = false;

function post(message, transfer) { self.postMessage(message, transfer || []); }

// One message from the page, if there is one: {header, payload}.
function takeMail() {
  const mail = mailbox.take();
  if (mail) post({ type: 'mail-taken' });
  return mail;
}

// The name under which the folder holds a file of this name, matched without regard
// to case as DOS names are; null when there is none.
function existingName(name) {
  const upper = name.toUpperCase();
  for (const n of FS.readdir(WORK)) {
    if (n.toUpperCase() !== upper) continue;
    try { if (FS.isFile(FS.stat(WORK + '/' + n).mode)) return n; } catch (e) { /* gone */ }
  }
  return null;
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

// A file put into the folder: an upload (replaces a file of its exact name) or a file of
// a teacher's pack (never replaces a file of the same name, in any case, unless the
// user said so: then it goes over that file). The page hears what happened.
function putFile(h, payload) {
  const answer = { type: 'put', batch: h.batch, name: h.name, size: payload.length };
  if (!plainName(h.name)) return post({ ...answer, error: 'Nome di file non valido' });
  let target = h.name, replaced = false;
  if (h.op === 'pack-file') {
    const existing = existingName(h.name);
    if (existing !== null && !h.replace) return post({ ...answer, kept: existing });
    if (existing !== null) { target = existing; replaced = true; }
  } else {
    try { FS.stat(WORK + '/' + h.name); replaced = true; } catch (e) { /* a new file */ }
  }
  try {
    writeWhole(WORK + '/' + target, payload);
  } catch (e) {
    return post({ ...answer, error: 'Non scritto (' + (e.errno !== undefined ? 'errore ' + e.errno : e) + ')' });
  }
  storeFiles();
  post({ ...answer, name: target, replaced });
}

function handleMail(mail) {
  const h = mail.header;
  if (h.op === 'upload' || h.op === 'pack-file') {
    putFile(h, mail.payload);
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
      const k = ring.take();
      if (k !== null) {
        if (k !== KeyRing.WAKE) return k;
        continue;
      }
      const left = deadline - performance.now();
      if (left <= 0) return -1;
      ring.wait(left);  // marked as blocked on the keyboard while it waits (the tests look)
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
      mailbox.wait(1000);
    }
  },
};

self.onmessage = (event) => {
  const m = event.data;
  if (m.type !== 'start') return;
  ring = new KeyRing(m.keys);
  mailbox = new Mailbox(m.mail);
  self.Module = {
    noInitialRun: true,
    locateFile: (file) => file + VERSION_QUERY,  // tola.wasm and tola.data of this version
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
  importScripts('tola.js' + VERSION_QUERY);
};

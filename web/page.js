// The page: starts the worker that runs tola, draws its screen, sends it the keys,
// keeps the user's folder in the browser's storage, and offers the editor, uploads
// and downloads. window.tola gives the screen and the files to the browser tests.
'use strict';

const RING_SIZE = 256, WAKE_KEY = 0x10000;
const MAIL_BYTES = 8 << 20;  // the largest upload or save: 8 MB less its header
const UPLOADABLE = /\.(t|rir|inc)$/i;

const started = performance.now();
const statusLine = document.getElementById('status');
const screen = new TextScreen(document.getElementById('screen'));
let unicodeToCp437 = new Map();
let store = null;
let worker = null;
let ring = null, mailControl = null, mailBytes = null;
const mailQueue = [];
let running = false, ended = false;
let editor = null;

function say(text) { statusLine.textContent = text; }

function pushKey(code) {
  if (!ring || ended) return;
  const written = Atomics.load(ring, 0), read = Atomics.load(ring, 1);
  if (written - read >= RING_SIZE) return;  // the program is not reading: the key is dropped, as a full PC buffer beeps
  ring[3 + (written % RING_SIZE)] = code;
  Atomics.store(ring, 0, written + 1);
  Atomics.notify(ring, 0);
}

// Messages to the worker that carry bytes go through the shared mailbox, one at a time.
function sendMail(header, payload) {
  mailQueue.push({ header, payload: payload || new Uint8Array(0) });
  nextMail();
}

function nextMail() {
  if (!mailQueue.length || Atomics.load(mailControl, 0) !== 0) return;
  const { header, payload } = mailQueue.shift();
  const h = new TextEncoder().encode(JSON.stringify(header));
  mailBytes.set(h, 0);
  mailBytes.set(payload, h.length);
  mailControl[1] = h.length;
  mailControl[2] = payload.length;
  Atomics.store(mailControl, 0, 1);
  Atomics.notify(mailControl, 0);
  pushKey(WAKE_KEY);
}

function refreshFileList() {
  const list = document.getElementById('file-list');
  list.textContent = '';
  for (const path of store.list()) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = path;
    link.title = 'Scarica ' + path;
    link.onclick = (e) => { e.preventDefault(); downloadBytes(path.split('/').pop(), store.files.get(path).data); };
    item.appendChild(link);
    list.appendChild(item);
  }
}

function onWorkerMessage(event) {
  const m = event.data;
  switch (m.type) {
    case 'charset':
      screen.setCharset(m.glyphs);
      unicodeToCp437 = new Map();
      m.glyphs.forEach((u, b) => { if (b >= 32 && !unicodeToCp437.has(u)) unicodeToCp437.set(u, b); });
      break;
    case 'screen':
      screen.update(m.cells, m.row, m.col, m.cursor);
      if (!window.tola.firstScreenMs) window.tola.firstScreenMs = performance.now() - started;
      break;
    case 'files':
      store.apply(m.changed, m.removed).then(refreshFileList, (e) => say('Archivio del browser: ' + e));
      break;
    case 'mail-taken': nextMail(); break;
    case 'download':
      downloadBytes(m.name, m.bytes, 'text/plain');
      say('Stampa offerta come ' + m.name);
      window.tola.downloads.push({ name: m.name, text: new TextDecoder().decode(m.bytes) });
      break;
    case 'edit':
      editor.show(m.name, m.exists, m.data, screen.glyphs, m.line, m.errorLines);
      break;
    case 'saved': editor.saveDone(m.ok, m.text); break;
    case 'bell': beep(); break;
    case 'notice': say(m.text); break;
    case 'log': console.log(m.text); break;
    case 'running':
      running = true;
      say(store instanceof MemoryStore
        ? 'Attenzione: questo browser non dà spazio alla pagina, i file si perdono chiudendola (scaricarli con il .zip).'
        : 'Pronto.');
      break;
    case 'exit':
      ended = true;
      say('Fine del lavoro (stato ' + m.status + '): i file restano salvati. Ricaricare la pagina per ricominciare.');
      document.getElementById('restart').hidden = false;
      break;
  }
}

let audio = null;
function beep() {
  try {
    audio = audio || new AudioContext();
    const o = audio.createOscillator(), g = audio.createGain();
    o.frequency.value = 800;
    g.gain.value = 0.05;
    o.connect(g).connect(audio.destination);
    o.start();
    o.stop(audio.currentTime + 0.12);
  } catch (e) { /* no sound */ }
}

document.addEventListener('keydown', (event) => {
  if (editor && editor.open) return;
  if (event.target && (event.target.tagName === 'INPUT' || event.target.tagName === 'BUTTON') && event.key === 'Enter') return;
  const code = pcKeyCode(event, unicodeToCp437);
  if (code === null) return;
  event.preventDefault();
  pushKey(code);
});

function setUpButtons() {
  for (const b of document.querySelectorAll('#keys button')) {
    b.addEventListener('mousedown', (e) => e.preventDefault());  // the focus stays on the screen
    b.addEventListener('click', () => {
      const [shift, n] = b.dataset.key.startsWith('S') ? [true, b.dataset.key.slice(1)] : [false, b.dataset.key];
      if (n === 'Esc') pushKey(27);
      else if (n === 'Break') pushKey(3);
      else if (n === 'CtrlN') pushKey(14);  // R.I.R.'s next place to fill: the browser keeps Ctrl+N
      else pushKey(functionKey(Number(n), shift, false, false));
    });
  }
  const upload = document.getElementById('upload');
  upload.addEventListener('change', async () => {
    for (const file of upload.files) {
      if (!UPLOADABLE.test(file.name)) { say('Si caricano solo file .T, .RIR e .INC: ' + file.name); continue; }
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (bytes.length > MAIL_BYTES - 4096) { say('File troppo grande: ' + file.name); continue; }
      sendMail({ op: 'upload', name: file.name }, bytes);
    }
    upload.value = '';
  });
  document.getElementById('zip').addEventListener('click', () => {
    const files = store.list().map((path) => ({ path, data: store.files.get(path).data, date: store.files.get(path).date }));
    downloadBytes('tola.zip', makeZip(files), 'application/zip');
  });
  document.getElementById('restart').addEventListener('click', () => location.reload());
}

async function start() {
  if (!self.crossOriginIsolated) {
    say('Il server non manda le intestazioni di isolamento (Cross-Origin-Opener-Policy e ' +
        'Cross-Origin-Embedder-Policy): servire la pagina con web/serve.py.');
    return;
  }
  // One page of the folder at a time: a second one would store over the first one's files.
  if (navigator.locks) {
    const held = await new Promise((resolve) => {
      navigator.locks.request('tola-folder', { ifAvailable: true }, (lock) => {
        resolve(!!lock);
        return lock ? new Promise(() => {}) : undefined;  // kept while the page is open
      });
    });
    if (!held) {
      say('TOLA è già aperto in un\'altra scheda di questo browser: chiuderla, poi ricaricare questa.');
      return;
    }
  }
  try {
    store = await FileStore.open();
  } catch (e) {
    store = new MemoryStore();
  }
  const firstVisit = await store.load();
  refreshFileList();
  const keys = new SharedArrayBuffer(4 * (3 + RING_SIZE));
  const mail = new SharedArrayBuffer(16 + MAIL_BYTES);
  ring = new Int32Array(keys);
  mailControl = new Int32Array(mail, 0, 4);
  mailBytes = new Uint8Array(mail, 16);
  editor = new TextEditor(document.getElementById('editor'),
    (name, bytes) => sendMail({ op: 'save', name }, bytes),
    () => { sendMail({ op: 'close' }); document.getElementById('screen').focus(); });
  worker = new Worker('worker.js');
  worker.onmessage = onWorkerMessage;
  worker.onerror = (e) => say('Errore: ' + e.message);
  const files = store.list().map((path) => ({ path, data: store.files.get(path).data }));
  worker.postMessage({ type: 'start', keys, mail, files, firstVisit });
  say(firstVisit ? 'Primo avvio: preparo gli esempi ...' : 'Avvio ...');
}

window.tola = {
  firstScreenMs: 0,
  downloads: [],
  screenText: () => screen.text(),
  attribute: (row, col) => screen.attribute(row, col),
  attributes: () => Array.from({ length: 2000 }, (_, i) => screen.cells[2 * i + 1]),
  cursor: () => screen.cursor,
  version: () => screen.version,
  files: () => (store ? store.list() : []),
  fileText: (path) => new TextDecoder().decode(store.files.get(path).data),
  running: () => running,
  // The program is blocked waiting for a key (not computing, not polling).
  waitingForKey: () => !!ring && Atomics.load(ring, 2) === 1 && Atomics.load(ring, 0) === Atomics.load(ring, 1),
  ended: () => ended,
  editorOpen: () => !!(editor && editor.open),
};

setUpButtons();
start().catch((e) => say('Errore: ' + e));

// The page: makes sure it is isolated (the service worker sw.js where the server does
// not send the headers), starts the worker that runs tola, draws its screen at the
// largest size the window takes, sends it the keys and the text typed, keeps the
// user's folder in the browser's storage, and offers the editor, uploads, a teacher's
// pack (#pacchetto=esercizi.zip), a program shown read-only (#programma=CIAO.T) and
// downloads. window.tola gives the screen, the files and the keys to the browser tests.
'use strict';

const UPLOADABLE = /\.(t|rir|inc)$/i;
const SHOWABLE = /\.(t|inc)$/i;       // a program or a library, shown as text
const SIDE_WIDTH = 172;               // page.css's --side-width
const KEY_STRIP = 44;                 // the key row under the screen, kept in view where it costs little
const RELOAD_MARK = 'tola-isolating'; // this tab reloaded once to come under the service worker
// The files of one version go together: index.html, as the build writes it, asks for
// the page's files as NAME?v=VERSION, and the worker is started the same way.
const VERSION = document.documentElement.dataset.version || '';
const VERSION_QUERY = VERSION ? '?v=' + VERSION : '';

const started = performance.now();
const statusLine = document.getElementById('status');
const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const screen = new TextScreen(canvas);
let unicodeToCp437 = new Map();
let charsetReady = null;
const charsetKnown = new Promise((resolve) => { charsetReady = resolve; });
let store = null;
let worker = null;
let ring = null, mailbox = null;
const mailQueue = [];
let running = false, ended = false;
let registered = null;                // the service worker's registration, once asked for
let editor = null;
const keyLog = [];                    // the last keys given to the program (for the tests)
let keysGiven = 0;

function say(text) { statusLine.textContent = text; }

function pushKey(code) {
  if (!ring || ended) return;
  if (ring.push(code) && code !== KeyRing.WAKE) {
    keysGiven++;
    keyLog.push(code);
    if (keyLog.length > 64) keyLog.shift();
  }
}

const typing = new ScreenInput(document.getElementById('typing'), pushKey, () => unicodeToCp437,
  (text) => say('Questi caratteri non ci sono nel codice PC (437), non arrivano: ' + text));

// A file for the folder: to the program while it runs; once it has ended, straight into
// the browser's storage, where the next start finds it (the same rules as the worker's).
function putFile(header, payload) {
  if (!ended) { sendMail(header, payload); return; }
  const answer = { type: 'put', batch: header.batch, name: header.name, size: payload.length };
  if (!/^[^\/\\\0]{1,255}$/.test(header.name) || header.name === '.' || header.name === '..') {
    onWorkerMessage({ data: { ...answer, error: 'Nome di file non valido' } });
    return;
  }
  let target = header.name, replaced = false;
  const existing = store.list().find((p) => p.toUpperCase() === header.name.toUpperCase());
  if (header.op === 'pack-file' && existing !== undefined) {
    if (!header.replace) { onWorkerMessage({ data: { ...answer, kept: existing } }); return; }
    target = existing;
    replaced = true;
  } else if (header.op === 'upload') {
    replaced = store.files.has(header.name);
  }
  store.apply([{ path: target, data: payload }], []).then(() => {
    refreshFileList();
    onWorkerMessage({ data: { ...answer, name: target, replaced } });
  }, (e) => onWorkerMessage({ data: { ...answer, error: 'Non scritto (' + e + ')' } }));
}

// Messages to the worker that carry bytes go through the shared mailbox, one at a time.
function sendMail(header, payload) {
  mailQueue.push({ header, payload: payload || new Uint8Array(0) });
  nextMail();
}

function nextMail() {
  if (!mailQueue.length || !mailbox.free) return;
  const { header, payload } = mailQueue.shift();
  mailbox.post(header, payload);
  pushKey(KeyRing.WAKE);
}

// --- Layout: the screen as large as the window takes it.

function layOut() {
  const width = document.documentElement.clientWidth, height = window.innerHeight;
  const whole = Math.min(width / 800, height / 500);
  const beside = Math.min((width - SIDE_WIDTH) / 800, height / 500);
  let layout, areaW, areaH;
  if (beside >= 0.95 * whole) {
    layout = 'side'; areaW = width - SIDE_WIDTH; areaH = height;
  } else {
    layout = 'below'; areaW = width;
    areaH = Math.min(width / 800, (height - KEY_STRIP) / 500) >= 0.95 * whole ? height - KEY_STRIP : height;
  }
  document.body.dataset.layout = layout;
  document.body.style.height = height + 'px';
  const size = screen.fit(areaW, areaH);
  const stageH = layout === 'side' ? height : size.height;
  stage.style.width = areaW + 'px';
  stage.style.height = stageH + 'px';
  // on whole device pixels, so that the canvas is shown as drawn
  const ratio = screen.ratio;
  const left = Math.floor((areaW * ratio - canvas.width) / 2) / ratio;
  const top = Math.floor((stageH * ratio - canvas.height) / 2) / ratio;
  for (const e of [canvas, typing.field]) {
    e.style.left = left + 'px';
    e.style.top = top + 'px';
  }
  typing.field.style.width = size.width + 'px';
  typing.field.style.height = size.height + 'px';
}

// A zoom changes the pixel ratio, which a resize does not always tell (nor, in every
// browser, the media query): looked at now and then as well.
function watchPixelRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => { layOut(); watchPixelRatio(); }, { once: true });
}
setInterval(() => { if ((window.devicePixelRatio || 1) !== screen.ratio) layOut(); }, 250);

// --- What the worker says.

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
      charsetReady();
      break;
    case 'screen':
      screen.update(m.cells, m.row, m.col, m.cursor);
      if (!window.tola.firstScreenMs) window.tola.firstScreenMs = performance.now() - started;
      break;
    case 'files':
      store.apply(m.changed, m.removed).then(refreshFileList, (e) => say('Archivio del browser: ' + e));
      break;
    case 'mail-taken': nextMail(); break;
    case 'put': {
      const report = reports.get(m.batch);
      if (report) report.answer(m);
      break;
    }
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
      if (!registered) registered = registerWorker();
      say(store instanceof MemoryStore
        ? 'Attenzione: questo browser non dà spazio alla pagina, i file si perdono chiudendola (scaricarli con il .zip).'
        : 'Pronto.');
      break;
    case 'exit': {
      ended = true;
      // files sent that the program did not take: into the storage all the same
      const untaken = [];
      for (let m = mailbox.take(); m; m = null) untaken.push(m);
      untaken.push(...mailQueue.splice(0));
      for (const m of untaken)
        if (m.header.op === 'upload' || m.header.op === 'pack-file') putFile(m.header, m.payload);
      say('Fine del lavoro (stato ' + m.status + '): i file restano salvati. Ricaricare la pagina per ricominciare.');
      document.getElementById('restart').hidden = false;
      break;
    }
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

// --- Uploads and packs: what each one loaded and refused, listed until the next one.

const reports = new Map();
let reportCount = 0;

class Report {
  constructor(title) {
    this.id = ++reportCount;
    reports.set(this.id, this);
    this.counts = { loaded: 0, refused: 0, kept: 0 };
    this.pending = 0;
    this.closed = false;
    this.root = document.getElementById('report');
    this.root.hidden = false;
    this.root.querySelector('.report-title').textContent = title;
    this.list = this.root.querySelector('ul');
    this.list.textContent = '';
  }

  line(text, kind) {
    if (reportCount !== this.id) return;  // a newer report is shown
    const item = document.createElement('li');
    item.textContent = text;
    if (kind) item.className = kind;
    this.list.appendChild(item);
  }

  refuse(text) { this.counts.refused++; this.line(text, 'refused'); }

  expect() { this.pending++; }

  // The worker's answer for one file sent.
  answer(m) {
    this.pending--;
    if (m.error) this.refuse(m.name + ': ' + m.error);
    else if (m.kept) { this.counts.kept++; this.line('Tenuto il tuo ' + m.kept + ' (il pacchetto ne ha un altro)', 'kept'); }
    else { this.counts.loaded++; this.line((m.replaced ? 'Sostituito ' : 'Caricato ') + m.name + ' (' + m.size + ' byte)', 'loaded'); }
    this.finish();
  }

  close() { this.closed = true; this.finish(); }

  finish() {
    if (!this.closed || this.pending) return;
    reports.delete(this.id);
    const c = this.counts;
    say(`Caricati ${c.loaded} file` + (c.kept ? `, tenuti ${c.kept} dei tuoi` : '') +
        (c.refused ? `, rifiutati ${c.refused}: vedere l'elenco` : '') + '.');
  }
}

function decodeText(bytes) {
  try { return new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) { /* not UTF-8 */ }
  return Array.from(bytes, (b) => (b < 0x80 || !screen.glyphs ? String.fromCharCode(b) : screen.glyphs[b])).join('');
}

function showReadme(label, bytes) {
  const note = document.getElementById('pack-note');
  note.querySelector('.pack-title').textContent = 'LEGGIMI.TXT del pacchetto ' + label;
  note.querySelector('pre').textContent = decodeText(bytes).replace(/\r\n?/g, '\n');
  note.hidden = false;
}

// A pack into the folder: what is refused is listed, a student's file of the same
// name is replaced only when the student says so.
async function openPack(bytes, label, report) {
  await charsetKnown;
  let entries;
  try {
    entries = await readZip(bytes, screen.glyphs);
  } catch (e) {
    report.refuse('Pacchetto ' + label + ': ' + (e instanceof PackError ? e.message : String(e)));
    return;
  }
  const existing = new Map(store.list().filter((p) => !p.includes('/')).map((p) => [p, store.files.get(p).data]));
  const plan = planPack(entries, existing);
  for (const r of plan.refused) report.refuse('Rifiutato ' + r.name + ': ' + r.why);
  for (const name of plan.same) report.line('Già nella tua cartella, uguale: ' + name);
  for (const f of plan.put) {
    const replace = f.conflict !== null && confirm(
      `Nella tua cartella c'è già ${f.conflict}, diverso da ${f.name} del pacchetto ${label}.\n\n` +
      `OK: sostituisce il tuo con quello del pacchetto.\nAnnulla: tiene il tuo.`);
    report.expect();
    putFile({ op: 'pack-file', name: f.name, replace, batch: report.id }, f.data);
  }
  if (plan.readme) showReadme(label, plan.readme);
}

// Where a link of the page points: only this same site, by http(s).
function sameSiteUrl(value) {
  let url;
  try { url = new URL(value, location.href); } catch (e) { return null; }
  return url.origin === location.origin && /^https?:$/.test(url.protocol) ? url : null;
}

async function fetchSameSite(url, limit) {
  const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', cache: 'no-cache' });
  if (!response.ok) throw new Error('HTTP ' + response.status);
  if (Number(response.headers.get('Content-Length') || 0) > limit) throw new Error('troppo grande');
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes.length > limit) throw new Error('troppo grande');
  return bytes;
}

async function openLinkedPack(value) {
  const report = new Report('Pacchetto ' + value);
  const url = sameSiteUrl(value);
  if (!url || !/\.zip$/i.test(url.pathname)) {
    report.refuse('Un pacchetto è un file .zip di questo stesso sito: ' + value);
  } else {
    try {
      await openPack(await fetchSameSite(url, PACK_LIMITS.bytes), decodeURIComponent(url.pathname.split('/').pop()), report);
    } catch (e) {
      report.refuse('Pacchetto ' + value + ' non scaricato: ' + (e.message || e));
    }
  }
  report.close();
}

// --- A program shown read-only, large, for a projector.

const viewer = {
  root: document.getElementById('viewer'),
  get open() { return !this.root.hidden; },
  show(name, text) {
    const pre = this.root.querySelector('pre');
    this.root.querySelector('.viewer-name').textContent = name;
    pre.textContent = text.replace(/\r\n?/g, '\n');
    const longest = Math.max(40, Math.min(100, ...text.split(/\r\n?|\n/).map((l) => l.length + 2)));
    pre.style.fontSize = Math.max(14, Math.min(40, Math.floor(window.innerWidth / (0.62 * longest)))) + 'px';
    this.root.hidden = false;
    pre.focus();
  },
  close() { this.root.hidden = true; typing.focus(); },
};

async function showProgram(value) {
  await charsetKnown;
  if (!/^[^\/\\:]{1,255}$/.test(value) || value.includes('..') || !SHOWABLE.test(value)) {
    say('Si mostra solo un programma .T o .INC, per nome: ' + value);
    return;
  }
  const mine = store.list().find((p) => p.toUpperCase() === value.toUpperCase());
  if (mine) { viewer.show(mine, decodeText(store.files.get(mine).data)); return; }
  const url = sameSiteUrl(encodeURIComponent(value));
  try {
    viewer.show(value, decodeText(await fetchSameSite(url, Mailbox.MAX_PAYLOAD)));
  } catch (e) {
    say('Programma ' + value + ' non trovato, né nella tua cartella né sul sito (' + (e.message || e) + ').');
  }
}

// What the address asks after "#": a pack, a program to show. A pack's link is done
// once: taken off the address, so a reload does not ask again.
async function followLink() {
  const asked = new URLSearchParams(location.hash.slice(1));
  const pack = asked.get('pacchetto'), program = asked.get('programma');
  if (pack !== null) {
    asked.delete('pacchetto');
    const rest = asked.toString();
    history.replaceState(null, '', location.pathname + location.search + (rest ? '#' + rest : ''));
    await openLinkedPack(pack);
  }
  if (program !== null) await showProgram(program);
}

// --- The keys and the buttons.

document.addEventListener('keydown', (event) => {
  if (editor && editor.open) return;
  if (viewer.open) {
    if (event.key === 'Escape') { event.preventDefault(); viewer.close(); }
    return;
  }
  if (event.target === typing.field) return;  // the field sends it
  const t = event.target;
  if (t && (t.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(t.tagName))) return;
  if (t && ['BUTTON', 'A', 'LABEL'].includes(t.tagName) && (event.key === 'Enter' || event.key === ' ')) return;
  typing.keydown(event);  // a key typed with the focus elsewhere on the page is the screen's too
  typing.focus();
});

// A click on the page (a button, the file list, the page around the screen) gives the
// keys back to the screen: Enter then goes to the program, not to that button again.
document.addEventListener('click', (event) => {
  if ((editor && editor.open) || viewer.open) return;
  if (event.target.closest('input, textarea, select, #pack-note pre')) return;
  typing.focus();  // now: the button's own handler has run, and a key pressed next is the screen's
});

function setUpButtons() {
  for (const b of document.querySelectorAll('#keys button')) {
    b.addEventListener('mousedown', (e) => e.preventDefault());  // the focus stays on the screen
    b.addEventListener('click', () => {
      const code = buttonKeyCode(b.dataset.key);
      if (code !== null) pushKey(code);
    });
  }
  const upload = document.getElementById('upload');
  upload.addEventListener('change', async () => {
    const files = [...upload.files];
    upload.value = '';
    if (!files.length || !store) return;
    const report = new Report('Caricamento di ' + files.length + (files.length === 1 ? ' file' : ' file'));
    for (const file of files) {
      if (/\.zip$/i.test(file.name)) {
        if (file.size > PACK_LIMITS.bytes) report.refuse('Pacchetto troppo grande: ' + file.name);
        else await openPack(new Uint8Array(await file.arrayBuffer()), file.name, report);
        continue;
      }
      if (!UPLOADABLE.test(file.name)) { report.refuse('Si caricano solo file .T, .RIR e .INC: ' + file.name); continue; }
      if (file.size > Mailbox.MAX_PAYLOAD) { report.refuse('File troppo grande: ' + file.name); continue; }
      const bytes = new Uint8Array(await file.arrayBuffer());
      report.expect();
      putFile({ op: 'upload', name: file.name, batch: report.id }, bytes);
    }
    report.close();
    typing.focus();
  });
  document.getElementById('zip').addEventListener('click', () => {
    const files = store.list().map((path) => ({ path, data: store.files.get(path).data, date: store.files.get(path).date }));
    downloadBytes('tola.zip', makeZip(files), 'application/zip');
  });
  const full = document.getElementById('fullscreen');
  full.hidden = !document.fullscreenEnabled;
  full.addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) {
        await document.exitFullscreen();
      } else {
        await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
        // Esc is a key of the program: where the browser lets the page have it, a long
        // press of Esc still leaves the full screen
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      }
    } catch (e) {
      say('Schermo intero non concesso: ' + (e.message || e));
    }
  });
  document.addEventListener('fullscreenchange', () => {
    full.textContent = document.fullscreenElement ? 'Esci dallo schermo intero' : 'Schermo intero';
    layOut();
  });
  document.getElementById('restart').addEventListener('click', () => location.reload());
  document.querySelector('#pack-note .pack-close').addEventListener('click', () => {
    document.getElementById('pack-note').hidden = true;
  });
  document.querySelector('#viewer .viewer-close').addEventListener('click', () => viewer.close());
}

// --- Isolation and start.

// The page's service worker: isolation where the server gives none, and the files kept
// for use offline. null where there is none (a file on disk, a browser without them).
function registerWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext || location.protocol === 'file:') return null;
  const hadController = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadController) return;  // the first one: nothing was there before it
    const note = document.getElementById('update');
    note.textContent = 'È pronta una nuova versione della pagina: arriva al prossimo caricamento.';
    note.hidden = false;
  });
  return navigator.serviceWorker.register('sw.js').catch((e) => {
    console.log('service worker: ' + e);
    return null;
  });
}

// Resolves when the page's scope has an active service worker; fails when the install
// of the one being installed fails.
function activeWorker(registration) {
  const failed = new Promise((resolve, reject) => {
    const watch = (w) => {
      if (!w) return;
      w.addEventListener('statechange', () => { if (w.state === 'redundant' && !registration.active) reject(new Error('installazione non riuscita')); });
    };
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  });
  return Promise.race([navigator.serviceWorker.ready, failed]);
}

// True when the page is isolated. Where the server sent no headers, the page comes
// under its service worker by one reload; never more than one (the mark in this tab's
// session storage), so a browser that still does not isolate it gets a message, not a loop.
async function isolate(registering) {
  if (self.crossOriginIsolated) {
    sessionStorage.removeItem(RELOAD_MARK);
    return true;
  }
  if (location.protocol === 'file:') {
    say('Aperta da un file del disco, la pagina non può avviare TOLA (il browser non lo permette): ' +
        'servirla con "python3 web/serve.py CARTELLA" e aprire l\'indirizzo che dice, o metterla su un sito.');
    return false;
  }
  const registration = registering && await registering;
  if (!registration || sessionStorage.getItem(RELOAD_MARK)) {
    say('Questa pagina ha bisogno dell\'isolamento (Cross-Origin-Opener-Policy e Cross-Origin-Embedder-Policy), ' +
        'che il server non manda e il service worker della pagina non ha potuto dare' +
        (window.isSecureContext ? '' : ' (solo da https:// o da localhost)') +
        ': servire la pagina con web/serve.py, o da un sito https.');
    return false;
  }
  say('Preparo la pagina per questo sito (una volta sola) ...');
  try {
    await activeWorker(registration);
  } catch (e) {
    say('Il service worker della pagina non si è installato (' + e.message + '): servire la pagina con web/serve.py.');
    return false;
  }
  sessionStorage.setItem(RELOAD_MARK, '1');
  location.reload();
  return new Promise(() => {});  // the reload ends this page
}

async function start() {
  // Isolated by the server's headers: the service worker only keeps the files, and
  // is registered once the page has loaded them (it then finds them in the browser's
  // cache, not over the network again). Else it is what isolates the page: now.
  if (!self.crossOriginIsolated) registered = registerWorker();
  if (!await isolate(registered)) return;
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
  const keys = KeyRing.create(), mail = Mailbox.create();
  ring = new KeyRing(keys);
  mailbox = new Mailbox(mail);
  editor = new TextEditor(document.getElementById('editor'),
    (name, bytes) => sendMail({ op: 'save', name }, bytes),
    () => { sendMail({ op: 'close' }); typing.focus(); });
  worker = new Worker('worker.js' + VERSION_QUERY);
  worker.onmessage = onWorkerMessage;
  worker.onerror = (e) => say('Errore: ' + e.message);
  const files = store.list().map((path) => ({ path, data: store.files.get(path).data }));
  worker.postMessage({ type: 'start', keys, mail, files, firstVisit });
  say(firstVisit ? 'Primo avvio: preparo gli esempi ...' : 'Avvio ...');
  await followLink();
}

window.tola = {
  firstScreenMs: 0,
  downloads: [],
  version: VERSION,
  screenText: () => screen.text(),
  attribute: (row, col) => screen.attribute(row, col),
  attributes: () => Array.from({ length: 2000 }, (_, i) => screen.cells[2 * i + 1]),
  cells: () => Array.from(screen.cells),
  cellBox: (row, col) => screen.cellBox(row, col),
  cursor: () => screen.cursor,
  screenVersion: () => screen.version,
  files: () => (store ? store.list() : []),
  fileText: (path) => new TextDecoder().decode(store.files.get(path).data),
  running: () => running,
  // The program is blocked waiting for a key (not computing, not polling).
  waitingForKey: () => !!ring && ring.waitingForKey(),
  ended: () => ended,
  editorOpen: () => !!(editor && editor.open),
  viewerOpen: () => viewer.open,
  keyLog: () => ({ count: keysGiven, last: keyLog.slice() }),
};

setUpButtons();
layOut();
watchPixelRatio();
window.addEventListener('resize', layOut);
window.addEventListener('hashchange', () => { if (worker) followLink().catch((e) => say('Errore: ' + e)); });
typing.focus();
start().catch((e) => say('Errore: ' + e));

// What the browser tests share: the page served by web/serve.py, Debian's Chromium in
// headless mode driven by puppeteer-core (never a browser of its own), the screen read
// through window.tola, and the native build beside it for comparisons.
// A test that cannot run here (no page built, no chromium, no node modules) exits 77:
// CTest counts it as skipped.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const SKIP = 77;

export function skip(why) {
  console.log('skipped: ' + why);
  process.exit(SKIP);
}

export function fail(why) {
  throw new Error(why);
}

function findChromium() {
  if (process.env.TOLA_CHROMIUM) return process.env.TOLA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir || '.', name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* not here */ }
    }
  }
  return null;
}

export const pageDir = process.env.TOLA_PAGE_DIR;
export const sourceDir = process.env.TOLA_SOURCE_DIR;

export async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch (e) {
    skip('puppeteer-core is not installed (npm ci in tests/browser)');
  }
}

export function freshDirectory(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The page served on a free port of the loopback: by web/serve.py (the isolation
// headers, compressed files), or with { plain: true } by Python's own static server,
// which sends no such headers, as a school's web space. folder: another page folder
// than the build's. stop() ends the server (and resolves when it has ended).
export async function servePage({ plain = false, folder = pageDir } = {}) {
  if (!folder || !fs.existsSync(path.join(folder, 'tola.wasm'))) skip('no web build at ' + folder);
  const args = plain ? ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder]
    : [path.join(sourceDir, 'web', 'serve.py'), folder, '--port', '0'];
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', plain ? 'ignore' : 'inherit'] });
  // however the test ends (a skip or a failure before stop() included): the server holds
  // the test's stderr, and CTest would wait for it until the test's timeout
  process.on('exit', () => server.kill());
  const ended = new Promise((resolve) => server.on('exit', resolve));
  const url = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/[0-9.]+:[0-9]+\//.exec(out);
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the page server ended: ' + out)));
  });
  return { url, stop: () => { server.kill(); return ended; } };
}

// Chromium with a profile of its own (kept across reloads of one test).
export async function startBrowser() {
  const puppeteer = await loadPuppeteer();
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (Debian package chromium, or TOLA_CHROMIUM)');
  const profile = freshDirectory('tola-chromium-');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to start as root without it
  const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true, pipe: true });
  process.on('exit', () => browser.process()?.kill('SIGKILL'));  // a skip or failure leaves no Chromium behind
  return { browser, close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

export class PageDriver {
  constructor(page) { this.page = page; this.errors = []; page.on('pageerror', (e) => this.errors.push(e.message)); }

  async open(url) {
    await this.page.goto(url);
    await this.waitFor(['Files', 'Comandi']);
  }

  screen() { return this.page.evaluate(() => window.tola.screenText()); }

  async screenText() { return (await this.screen()).join('\n'); }

  // Waits until every text is on the screen; fails with the screen when it does not come.
  async waitFor(texts, timeoutMs = 20000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      // rows without their trailing blanks, as a terminal capture gives them; shown, and
      // the program waiting for a key: a key sent now is the one it reads. The page may
      // be reloading meanwhile (its first visit under the service worker): asked again.
      const [text, waiting] = await this.page.evaluate(() => [
        (window.tola && window.tola.screenText().map((r) => r.trimEnd()).join('\n')) || '',
        !!(window.tola && window.tola.waitingForKey())]).catch((e) => {
        if (/context was destroyed|navigation|Target closed/i.test(e.message)) return ['', false];
        throw e;
      });
      if (texts.every((t) => text.includes(t)) && waiting) return text;
      if (Date.now() > deadline) {
        const status = await this.page.evaluate(() => document.getElementById('status').textContent);
        fail('screen never showed ' + JSON.stringify(texts) + ':\n' + text + '\nstatus: ' + status + '\n' + this.errors.join('\n'));
      }
      await new Promise((r) => setTimeout(r, 30));
    }
  }

  async keys(names) { for (const k of names) await this.page.keyboard.press(k); }
  async type(text) { await this.page.keyboard.type(text); }
}

// Runs a native program; its standard output.
export function runNative(program, args, { cwd, input } = {}) {
  const r = spawnSync(program, args, { cwd, input: input || '', encoding: 'utf8' });
  if (r.error) fail(program + ': ' + r.error.message);
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

export function copyExamples(dir) {
  for (const name of fs.readdirSync(path.join(sourceDir, 'examples')))
    fs.copyFileSync(path.join(sourceDir, 'examples', name), path.join(dir, name));
}

export function check(condition, why) { if (!condition) fail(why); }

// The menu entries of Comandi, from the menus as they stand at the start (Files open).
export const COMANDI_COMPIL = ['ArrowRight', 'Enter'];
export const COMANDI_RIR = ['ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'];
export const COMANDI_EDIT = ['ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'];
export const COMANDI_EXECUTE = ['ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'];

// Until the page's folder holds every one of the files named.
export async function waitForFiles(d, names) {
  await d.page.waitForFunction((ns) => ns.every((n) => window.tola.files().includes(n)), { timeout: 20000 }, names);
}

// A file of the test's own put into the page's folder through the upload button; back
// once the page lists it.
export async function uploadSource(d, name, text) {
  const dir = freshDirectory('tola-upload-');
  fs.writeFileSync(path.join(dir, name), text, 'latin1');
  await (await d.page.$('#upload')).uploadFile(path.join(dir, name));
  await waitForFiles(d, [name]);
  fs.rmSync(dir, { recursive: true, force: true });
}

// Comandi -> Compil of one source (the chooser's highlight moved to it) with the listing
// on the screen; back once the listing has been asked for, before its end is read.
export async function startCompile(d, source) {
  await d.keys(COMANDI_COMPIL);
  await d.waitFor([source]);
  const names = (await d.screenText()).match(/\S+\.T\b/g);
  for (let i = 0; i < names.indexOf(source); ++i) await d.keys(['ArrowRight']);
  await d.keys(['Enter']);
  await d.waitFor(['SCRN:']);
  await d.keys(['Enter']);
}

// The compile of one source through the menus, which must have no errors; back at the
// menus once it compiled.
export async function compileInMenus(d, source) {
  await startCompile(d, source);
  await d.waitFor(['Nessun errore']);
  await d.keys(['x']);
  await d.waitFor(['Files', 'Comandi']);
}

// Comandi -> eXecute of a compiled program.
export async function executeInMenus(d, program) {
  await d.keys(COMANDI_EXECUTE);
  await d.waitFor(['Parametri:']);
  await d.keys(['Escape']);  // the box may hold the program just compiled
  await d.type(program);
  await d.keys(['Enter']);
}

export async function compileAndRun(d, source, program) {
  await compileInMenus(d, source);
  await executeInMenus(d, program);
}

// The scenario a test file is run for, by the name on its command line (`fallback` when
// none is given); an unknown name prints the usage and exits 2.
export function scenarioNamed(file, scenarios, { fallback, flags = '' } = {}) {
  const name = process.argv[2] || fallback;
  if (!scenarios[name]) {
    console.error('usage: node ' + file + ' ' + Object.keys(scenarios).join('|') + (flags ? ' ' + flags : ''));
    process.exit(2);
  }
  return name;
}

// body(browser) in a Chromium of its own; prints "NAME: passed" or the failure, closes
// the browser, runs `after` and exits with 0 or 1.
export async function runInBrowser(name, body, after = () => {}) {
  const { browser, close } = await startBrowser();
  let status = 0;
  try {
    await body(browser);
    console.log(name + ': passed');
  } catch (e) {
    console.error(name + ': ' + (e && e.stack || e));
    status = 1;
  } finally {
    await close();
    after();
  }
  process.exit(status);
}

// scenario(driver, url) on a fresh page of the page served (by Python's plain static
// server with { plain: true }), as runInBrowser reports it.
export async function runOnPage(name, scenario, { plain = false } = {}) {
  const server = await servePage({ plain });
  await runInBrowser(name, async (browser) => {
    const page = await browser.newPage();
    page.setDefaultTimeout(20000);
    await scenario(new PageDriver(page), server.url);
  }, () => server.stop());
}

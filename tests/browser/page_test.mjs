// The page for a class, in headless Chromium: node page_test.mjs SCENARIO.
//   offline       after one visit, a reload with the server gone and the network off
//                 shows the menus (served by web/serve.py, and by a plain static server)
//   no_loop       a service worker that cannot isolate the page: one reload, a message;
//                 a message from a folder on disk
//   update        a new build reaches the page at the next load, never mixed with the old
//   screen_sizes  the whole 80 x 25 screen in view at several window sizes and pixel
//                 ratios, at least 95 % of the window's width or height, cells sharp
//   typing        text that comes with no keydown (input method, soft keyboard) reaches
//                 INPUT whole, accents included
//   buttons       after a click on any page button Enter goes to the program; a mixed
//                 upload lists every refusal
//   pack          a teacher's pack by its link: into the folder, a student's file of the
//                 same name kept unless the student says otherwise; refusals listed; a
//                 program shown read-only by its link
// Environment as run.mjs: TOLA_PAGE_DIR, TOLA_SOURCE_DIR.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  PageDriver, check, compileAndRun, fail, freshDirectory, pageDir, runInBrowser, scenarioNamed, servePage, sourceDir,
  waitForFiles,
} from './harness.mjs';

async function upload(d, dir, names) {
  await (await d.page.$('#upload')).uploadFile(...names.map((n) => path.join(dir, n)));
}

// The page's files of every ?v= request this document made, by version.
async function versionsLoaded(page) {
  return page.evaluate(() => [...new Set(performance.getEntriesByType('resource')
    .map((e) => new URL(e.name).searchParams.get('v')).filter(Boolean))]);
}

// Until the service worker controls the page and holds this version whole.
async function waitUntilKept(page) {
  await page.waitForFunction(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const cache = await caches.open('tola-page-' + window.tola.version);
    return (await cache.keys()).some((r) => r.url.endsWith('/tola.wasm'));
  }, { timeout: 30000, polling: 100 });
}

// A copy of the page's folder, to serve with files of the test's own beside it.
function copyPage() {
  const dir = freshDirectory('tola-page-');
  fs.cpSync(pageDir, dir, { recursive: true });
  return dir;
}

const scenarios = {
  async offline(browser) {
    for (const plain of [true, false]) {
      const server = await servePage({ plain });
      const page = await browser.newPage();
      const d = new PageDriver(page);
      await d.open(server.url);
      await waitUntilKept(page);
      const version = await page.evaluate(() => window.tola.version);
      await server.stop();
      await page.setOfflineMode(true);
      await page.goto(page.url());  // opened again, as a student does the next day
      await d.waitFor(['Files', 'Comandi']);
      check(await page.evaluate(() => window.tola.version) === version, 'offline: another version');
      const loaded = await versionsLoaded(page);
      check(loaded.length === 1 && loaded[0] === version, 'offline: files of versions ' + loaded);
      await page.close();
      console.log(`offline reload after a visit to ${plain ? 'a plain static server' : 'web/serve.py'}: menus shown`);
    }
  },

  // Where the service worker cannot isolate the page, one reload and a message, never a
  // loop; from a folder on disk, a message.
  async no_loop(browser) {
    const folder = copyPage();
    // a service worker that takes the page but adds no headers
    fs.writeFileSync(path.join(folder, 'sw.js'), "self.addEventListener('install', () => self.skipWaiting());\n" +
      "self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));\n" +
      "self.addEventListener('fetch', (e) => e.respondWith(fetch(e.request)));\n");
    const server = await servePage({ plain: true, folder });
    try {
      const page = await browser.newPage();
      let loads = 0;
      page.on('load', () => loads++);
      await page.goto(server.url);
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('isolamento'), { timeout: 20000 });
      await new Promise((r) => setTimeout(r, 1500));  // a loop would reload again meanwhile
      check(loads === 2, 'the page loaded ' + loads + ' times');
      check(!(await page.evaluate(() => window.tola.running())), 'tola started without isolation');
      await page.goto('file://' + path.join(pageDir, 'index.html'));
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('file del disco'), { timeout: 20000 });
      await page.close();
    } finally {
      await server.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  async update(browser) {
    const web = freshDirectory('tola-web-');
    fs.cpSync(path.join(sourceDir, 'web'), web, { recursive: true });
    const folder = freshDirectory('tola-update-');
    for (const f of ['tola.js', 'tola.wasm', 'tola.data']) fs.copyFileSync(path.join(pageDir, f), path.join(folder, f));
    const { buildPage } = await import(path.join(sourceDir, 'web', 'build-page.mjs'));
    const first = buildPage(web, folder).version;
    const server = await servePage({ plain: true, folder });
    try {
      const page = await browser.newPage();
      const d = new PageDriver(page);
      await d.open(server.url);
      await waitUntilKept(page);
      check(await page.evaluate(() => window.tola.version) === first, 'first visit: not the first build');
      // a new build on the server: its stylesheet differs
      fs.appendFileSync(path.join(web, 'page.css'), '\n#status { letter-spacing: 0.01px; }\n');
      const second = buildPage(web, folder).version;
      check(second !== first, 'the new build has the old version');
      // the next load still gets the old version whole while the new one is fetched ...
      await page.goto(page.url());
      await d.waitFor(['Files', 'Comandi']);
      const during = await page.evaluate(() => window.tola.version);
      let loaded = await versionsLoaded(page);
      check(loaded.length === 1 && loaded[0] === during, `a load mixed versions ${loaded} (page ${during})`);
      if (during === first) {
        await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 30000 });
        // ... and the load after it gets the new one, whole
        await page.goto(page.url());
        await d.waitFor(['Files', 'Comandi']);
      }
      check(await page.evaluate(() => window.tola.version) === second, 'the new build did not come');
      loaded = await versionsLoaded(page);
      check(loaded.length === 1 && loaded[0] === second, 'after the update: files of versions ' + loaded);
      check(await page.evaluate(() => getComputedStyle(document.getElementById('status')).letterSpacing) === '0.01px',
            'the new stylesheet is not the one in use');
      const kept = await page.evaluate(() => caches.keys());
      check(!kept.some((k) => k.startsWith('tola-page-') && k !== 'tola-page-' + first && k !== 'tola-page-' + second),
            'caches of other versions left: ' + kept);
      await page.close();
    } finally {
      await server.stop();
      fs.rmSync(web, { recursive: true, force: true });
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  async screen_sizes(browser) {
    const server = await servePage();
    try {
      const page = await browser.newPage();
      const d = new PageDriver(page);
      await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
      await d.open(server.url);
      // one page, resized and zoomed: redrawn each time without a reload
      for (const [width, height] of [[1920, 1080], [1280, 720], [800, 600], [600, 400], [390, 844]]) {
        for (const ratio of [1, 2]) {
          // a phone's size as a phone: a mobile viewport (puppeteer reloads the page for it),
          // laid out at the phone's width only with the page's viewport meta tag
          const phone = width < 500;
          await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: phone, hasTouch: phone });
          if (phone) await d.waitFor(['Files', 'Comandi']);
          check(await page.evaluate(() => innerWidth) === width, `${width}x${height}: laid out ` +
                await page.evaluate(() => innerWidth) + ' wide');
          // laid out again for the new size or pixel ratio
          await page.waitForFunction(() => {
            const c = document.getElementById('screen'), r = c.getBoundingClientRect();
            return c.width === Math.round(r.width * devicePixelRatio) && (r.width >= 0.9 * innerWidth || r.height >= 0.9 * innerHeight);
          }, { timeout: 5000 }).catch(() => {});
          const got = await page.evaluate(measureScreen);
          const where = `${width}x${height} at ${ratio}x`;
          if (got.problems.length) fail(where + ': ' + got.problems.join('; '));
          console.log(`${where}: screen ${got.width}x${got.height} CSS px (${got.share}% of the window), ` +
                      `${got.boxCells} line and block cells sharp`);
        }
      }
      await page.close();
    } finally {
      await server.stop();
    }
  },

  async typing(browser) {
    const server = await servePage();
    const dir = freshDirectory('tola-typing-');
    try {
      const page = await browser.newPage();
      const d = new PageDriver(page);
      await d.open(server.url);
      fs.writeFileSync(path.join(dir, 'NOME.T'),
        'PROGRAM NOME\r\nBEGIN\r\nPRINT("COME TI CHIAMI")\r\nINPUT(N$)\r\nPRINT("[";N$;"]")\r\nEND PROGRAM\r\n');
      await upload(d, dir, ['NOME.T']);
      await waitForFiles(d, ['NOME.T']);
      await compileAndRun(d, 'NOME.T', 'NOME');
      await d.waitFor(['COME TI CHIAMI', '?']);
      await page.evaluate(() => {
        window.keydowns = 0;
        document.addEventListener('keydown', () => window.keydowns++, true);
      });
      const cdp = await page.createCDPSession();
      // as a soft keyboard gives it: text with no key event
      await cdp.send('Input.insertText', { text: 'Niccol' });
      // as an input method composes it: "o", then the accent, committed
      await cdp.send('Input.imeSetComposition', { text: 'o', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: 'ò', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: 'ò' });
      await cdp.send('Input.insertText', { text: ' è qui' });
      check(await page.evaluate(() => window.keydowns) === 0, 'the text came with keydowns');
      await d.keys(['Enter']);
      await d.waitFor(['[Niccolò è qui]', 'Premi un tasto per tornare']);
      await d.keys(['x']);
      await d.waitFor(['Files', 'Comandi']);
      await page.close();
    } finally {
      await server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async buttons(browser) {
    const server = await servePage();
    const dir = freshDirectory('tola-buttons-');
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 640, height: 900 });  // narrow: the arrow buttons show too
      const d = new PageDriver(page);
      await d.open(server.url);
      // a mixed upload: every refusal stays listed
      fs.writeFileSync(path.join(dir, 'BUONO.T'), 'PROGRAM BUONO\r\nBEGIN\r\nEND PROGRAM\r\n');
      fs.writeFileSync(path.join(dir, 'NOTE.txt'), 'appunti');
      fs.writeFileSync(path.join(dir, 'LIB.INC'), 'PRINT(1)\r\n');
      fs.writeFileSync(path.join(dir, 'FOTO.png'), 'x');
      await upload(d, dir, ['NOTE.txt', 'BUONO.T', 'FOTO.png', 'LIB.INC']);
      await waitForFiles(d, ['BUONO.T', 'LIB.INC']);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Caricati'));
      const report = await page.$$eval('#report li', (ls) => ls.map((l) => l.textContent));
      for (const want of ['Si caricano solo file .T, .RIR e .INC: NOTE.txt', 'Si caricano solo file .T, .RIR e .INC: FOTO.png',
        'Caricato BUONO.T (', 'Caricato LIB.INC ('])
        check(report.some((l) => l.startsWith(want)), `the report lacks "${want}": ${JSON.stringify(report)}`);
      const status = await page.$eval('#status', (s) => s.textContent);
      check(status === "Caricati 2 file, rifiutati 2: vedere l'elenco.", 'status: ' + status);
      // every button shown, named for the test; clicks on "Scarica tutto" counted
      const mark = () => page.evaluate(() => {
        window.zipClicks = 0;
        document.getElementById('zip').addEventListener('click', () => window.zipClicks++);
        return [...document.querySelectorAll('#controls button')].filter((b) => b.offsetParent !== null)
          .map((b, i) => { b.dataset.testId = String(i); return { id: String(i), text: b.textContent }; });
      });
      const buttons = await mark();
      check(buttons.length >= 22, 'buttons shown: ' + buttons.map((b) => b.text));
      // the program has taken every key given (or has ended)
      const settled = () => page.waitForFunction(() => window.tola.ended() || window.tola.waitingForKey(), { timeout: 10000 });
      for (const b of buttons) {
        if (b.text === 'Schermo intero') continue;  // headless Chromium has no full screen to leave
        // tola may end on the keys before (Esc at the menus, Ctrl+C): then it is started
        // again and the button tried once more
        for (let attempt = 0; ; ++attempt) {
          check(attempt < 3, `tola keeps ending around ${b.text}`);
          if (await page.evaluate(() => window.tola.ended())) {
            await d.open(server.url);
            await mark();
          }
          await page.click(`[data-test-id="${b.id}"]`);
          await settled();
          const before = (await page.evaluate(() => window.tola.keyLog())).count;
          await d.keys(['Enter']);
          const state = await page.evaluate(() => ({ keys: window.tola.keyLog(), focus: document.activeElement.id, ended: window.tola.ended() }));
          check(state.focus === 'typing', `after ${b.text} the focus is on "${state.focus}"`);
          if (state.ended) continue;
          if (!(state.keys.count === before + 1 && state.keys.last.at(-1) === 13))
            fail(`after ${b.text}, Enter did not reach the program: ${state.keys.last.slice(-3)}\n` + await d.screenText() +
                 '\n' + await page.evaluate(() => document.getElementById('status').textContent));
          if (b.text.startsWith('Scarica tutto'))
            check(await page.evaluate(() => window.zipClicks) === 1, 'Enter clicked "Scarica tutto" again');
          break;
        }
        // back to the menus for the next button, whatever that one opened
        await settled();
        await d.keys(['Escape', 'Escape']);
        await settled();
      }
      check(buttons.some((b) => b.text.startsWith('Scarica tutto')), 'no "Scarica tutto" button');
      // once tola has ended (Esc, Enter at the menus), a file uploaded goes into the
      // browser's storage, for its next start
      await d.open(server.url);
      await d.keys(['ArrowRight', 'ArrowRight']);
      await d.waitFor(['Exit']);
      await d.keys(['ArrowDown', 'ArrowDown', 'Enter']);
      await page.waitForFunction(() => window.tola.ended(), { timeout: 10000 });
      fs.writeFileSync(path.join(dir, 'DOPO.T'), 'PROGRAM DOPO\r\nBEGIN\r\nEND PROGRAM\r\n');
      await upload(d, dir, ['DOPO.T']);
      await waitForFiles(d, ['DOPO.T']);

      await page.close();
    } finally {
      await server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async pack(browser) {
    const folder = copyPage();
    const made = spawnSync('python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("ES1.T", "PROGRAM ES1\\r\\nBEGIN\\r\\nPRINT(1)\\r\\nEND PROGRAM\\r\\n")
    z.writestr("LIBRO.INC", "PRINT(2)\\r\\n")
    z.writestr("LEGGIMI.TXT", "Esercizi della settimana: perché ES1 stampa 1?\\r\\n")
    z.writestr("CIAO.T", "PROGRAM CIAO\\r\\nBEGIN\\r\\nPRINT(\\"DEL PACCHETTO\\")\\r\\nEND PROGRAM\\r\\n")
    z.writestr("../FUORI.T", "x")
    z.writestr("sotto/DENTRO.T", "x")
    z.writestr("PROGRAMMA.EXE", "MZ")
`, path.join(folder, 'esercizi.zip')], { encoding: 'utf8' });
    check(made.status === 0, 'the pack was not made: ' + made.stderr);
    fs.writeFileSync(path.join(folder, 'SITO.T'), 'PROGRAM SITO\r\nBEGIN\r\nPRINT("DAL SITO")\r\nEND PROGRAM\r\n');
    const server = await servePage({ plain: true, folder });
    try {
      const page = await browser.newPage();
      const d = new PageDriver(page);
      const dialogs = [];
      let answer = false;
      page.on('dialog', (dlg) => { dialogs.push(dlg.message()); (answer ? dlg.accept() : dlg.dismiss()).catch(() => {}); });
      await d.open(server.url);  // the first visit gives the examples, CIAO.T among them
      const mine = await page.evaluate(() => window.tola.fileText('CIAO.T'));
      await page.evaluate(() => { location.hash = 'pacchetto=esercizi.zip'; });
      await waitForFiles(d, ['ES1.T', 'LIBRO.INC', 'LEGGIMI.TXT']);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Caricati'));
      check(dialogs.length === 1 && dialogs[0].includes('CIAO.T'), 'asked: ' + JSON.stringify(dialogs));
      check(await page.evaluate(() => window.tola.fileText('CIAO.T')) === mine, "the student's CIAO.T was replaced");
      const report = await page.$$eval('#report li', (ls) => ls.map((l) => l.textContent));
      for (const want of ['Rifiutato ../FUORI.T', 'Rifiutato sotto/DENTRO.T', 'Rifiutato PROGRAMMA.EXE', 'Tenuto il tuo CIAO.T', 'Caricato ES1.T'])
        check(report.some((l) => l.startsWith(want)), `the report lacks "${want}": ${JSON.stringify(report)}`);
      check((await page.$eval('#pack-note pre', (p) => p.textContent)).includes('perché ES1 stampa 1?'), 'LEGGIMI.TXT not shown');
      check(await page.evaluate(() => location.hash) === '', 'the link is still on the address');
      // the program sees them: Files, Directory
      await d.keys(['Enter']);
      await d.waitFor(['Parametri:']);
      await d.type('*.*');
      await d.keys(['Enter']);
      await d.waitFor(['ES1.T', 'LIBRO.INC']);
      await d.keys(['x']);
      await d.waitFor(['Files', 'Comandi']);
      // the same link again, and this time the student says yes: only CIAO.T differs
      dialogs.length = 0;
      answer = true;
      await page.evaluate(() => { location.hash = 'pacchetto=esercizi.zip'; });
      await page.waitForFunction(() => window.tola.fileText('CIAO.T').includes('DEL PACCHETTO'), { timeout: 20000 });
      check(dialogs.length === 1, 'asked again: ' + JSON.stringify(dialogs));
      // a pack from another site is refused
      await page.evaluate(() => { location.hash = 'pacchetto=' + encodeURIComponent('http://example.com/esercizi.zip'); });
      await page.waitForFunction(() => [...document.querySelectorAll('#report li')].some((l) => l.textContent.includes('stesso sito')));
      // a program shown read-only for the projector: from the folder, and from the site
      for (const [name, text] of [['ciao.t', 'DEL PACCHETTO'], ['SITO.T', 'DAL SITO']]) {
        await page.evaluate((n) => { location.hash = 'programma=' + n; }, name);
        await page.waitForFunction(() => window.tola.viewerOpen());
        const shown = await page.$eval('#viewer pre', (p) => ({ text: p.textContent, editable: p.isContentEditable }));
        check(shown.text.includes(text) && !shown.editable, `${name} shown as ${JSON.stringify(shown)}`);
        await d.keys(['Escape']);
        await page.waitForFunction(() => !window.tola.viewerOpen());
      }
      await d.keys(['ArrowRight']);
      await d.waitFor(['Compil']);  // the keys are the screen's again
      await page.close();
    } finally {
      await server.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },
};

// In the page: where the screen is and how it is drawn; problems found, if any.
function measureScreen() {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  const W = window.innerWidth, H = window.innerHeight;
  const problems = [];
  if (r.left < -0.01 || r.top < -0.01 || r.right > W + 0.01 || r.bottom > H + 0.01)
    problems.push(`screen at ${r.left},${r.top}-${r.right},${r.bottom}, window ${W}x${H}`);
  if (window.scrollX || window.scrollY || document.documentElement.scrollWidth > W)
    problems.push(`scrolled ${window.scrollX},${window.scrollY} (page ${document.documentElement.scrollWidth} wide)`);
  if (r.width < 0.95 * W && r.height < 0.95 * H) problems.push(`screen ${r.width}x${r.height} in ${W}x${H}`);
  if (Math.abs(r.width * 25 / (r.height * 80) - 0.5) > 0.01) problems.push('proportions ' + r.width / r.height);
  // one canvas pixel for each pixel shown, on the display's pixel grid
  if (canvas.width !== Math.round(r.width * ratio) || canvas.height !== Math.round(r.height * ratio))
    problems.push(`canvas ${canvas.width}x${canvas.height} shown as ${r.width * ratio}x${r.height * ratio} pixels`);
  for (const v of [r.left * ratio, r.top * ratio])
    if (Math.abs(v - Math.round(v)) > 0.01) problems.push('off the pixel grid: ' + v);
  // the lines and blocks: every pixel the cell's colour or its background's, no blur
  const colours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const sharp = new Set([179, 180, 191, 192, 193, 194, 195, 196, 197, 217, 218, 219, 220, 221, 222, 223]);
  const cells = window.tola.cells();
  const ctx = canvas.getContext('2d');
  let boxCells = 0;
  for (let i = 0; i < 2000 && problems.length < 5; ++i) {
    if (!sharp.has(cells[2 * i])) continue;
    const attr = cells[2 * i + 1];
    if (attr & 0x80) continue;  // blinking
    boxCells++;
    const box = window.tola.cellBox(Math.floor(i / 80) + 1, (i % 80) + 1);
    const fg = rgb(colours[attr & 15]), bg = rgb(colours[(attr >> 4) & 7]);
    const data = ctx.getImageData(box.x, box.y, box.w, box.h).data;
    for (let p = 0; p < data.length; p += 4) {
      const px = [data[p], data[p + 1], data[p + 2]];
      if (!(px.every((v, k) => v === fg[k]) || px.every((v, k) => v === bg[k]))) {
        problems.push(`cell ${Math.floor(i / 80) + 1},${(i % 80) + 1} (${cells[2 * i]}) has the blended pixel ${px}`);
        break;
      }
    }
  }
  if (boxCells < 20) problems.push('only ' + boxCells + ' line cells on the screen');
  const text = window.tola.screenText().join('\n');
  if (!text.includes('Comandi')) problems.push('the menus are not on the screen');
  return { problems, width: r.width, height: r.height, share: Math.round(100 * Math.max(r.width / W, r.height / H)), boxCells };
}

const name = scenarioNamed('page_test.mjs', scenarios);
await runInBrowser(name, scenarios[name]);

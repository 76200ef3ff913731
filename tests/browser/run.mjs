// The page in headless Chromium: node run.mjs SCENARIO [--static] (the CTest tests
// labelled browser run one each); --static serves the page with Python's plain static
// server, which sends no isolation headers, instead of web/serve.py. Environment: TOLA_PAGE_DIR (the web build's page folder),
// TOLA_SOURCE_DIR, TOLA_NATIVE_TOLA and TOLA_NATIVE_TCODE (the native build's programs).
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import {
  COMANDI_COMPIL, COMANDI_EDIT, COMANDI_RIR, check, compileInMenus, copyExamples, executeInMenus, fail, freshDirectory,
  runNative, runOnPage, scenarioNamed, skip, waitForFiles,
} from './harness.mjs';

const nativeTola = process.env.TOLA_NATIVE_TOLA;
const nativeTcode = process.env.TOLA_NATIVE_TCODE;

// The date the page's clock must show: the browser's own, day first.
function pageDate(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${two(d.getDate())}-${two(d.getMonth() + 1)}-${d.getFullYear()}`;
}

// The rows a native run of a program prints (stream mode), without trailing blanks.
function nativeOutput(dir, program) {
  const compiled = runNative(nativeTola, ['compile', program + '.T'], { cwd: dir });
  check(compiled.status === 0, 'native compile of ' + program + ' failed: ' + compiled.stderr);
  const run = runNative(nativeTcode, [program + '.BAS'], { cwd: dir });
  check(run.status === 0, 'native tcode failed: ' + run.stderr);
  return run.stdout.replace(/\n$/, '').split('\n').map((l) => l.trimEnd());
}

const scenarios = {
  // The menus come, the clock is the page's, Left/Right walk the menus and their entries.
  async menus(d, url) {
    const t0 = Date.now();
    await d.open(url);
    const ms = await d.page.evaluate(() => performance.now());
    console.log(`menus shown ${Math.round(ms)} ms after the page's start (${Date.now() - t0} ms from goto)`);
    const first = await d.screen();
    const browserNow = await d.page.evaluate(() => Date.now());
    check(first[0].includes(pageDate(browserNow)), 'clock row: ' + first[0]);
    check(first.some((r) => r.includes('Directory')), 'Files menu not open');
    await d.keys(['ArrowRight']);
    await d.waitFor(['Compil', 'R.I.R.', 'eXecute']);
    await d.keys(['ArrowRight']);
    await d.waitFor(['Help', 'Colors']);
    await d.keys(['ArrowLeft', 'ArrowLeft']);
    await d.waitFor(['Directory', 'Rename']);
    // Files, Directory: every file of the folder (the examples, given on the first visit)
    await d.keys(['Enter']);
    await d.waitFor(['Parametri:']);
    await d.keys(['Enter']);
    await d.waitFor(['CIAO.T', 'QUADRATI.RIR', 'UTILI.INC']);
    await d.keys(['x']);
    await d.waitFor(['Files', 'Comandi']);
    // the on-screen function keys reach the program as F-keys: F1 opens the help
    check(await d.page.$$eval('#keys button', (b) => b.length) >= 13, 'function key buttons missing');
  },

  // An example compiled through the menus and run: the same .BAS and output as native.
  async compile_run(d, url) {
    await d.open(url);
    await compileInMenus(d, 'CIAO.T');
    const dir = freshDirectory('tola-native-');
    copyExamples(dir);
    const expected = nativeOutput(dir, 'CIAO');
    await waitForFiles(d, ['CIAO.BAS']);
    const pageBas = await d.page.evaluate(() => window.tola.fileText('CIAO.BAS'));
    check(pageBas === fs.readFileSync(path.join(dir, 'CIAO.BAS'), 'latin1'), 'CIAO.BAS differs from the native compile');
    await executeInMenus(d, 'CIAO');
    await d.waitFor(['Premi un tasto per tornare']);
    const rows = (await d.screen()).map((r) => r.trimEnd());
    for (let i = 0; i < expected.length; ++i)
      check(rows[i] === expected[i], `row ${i + 1}: page "${rows[i]}", native "${expected[i]}"`);
    await d.keys(['x']);
    await d.waitFor(['Files', 'Comandi']);
    fs.rmSync(dir, { recursive: true, force: true });
  },

  // A program that reads a line and a key (INPUT, GET) runs as natively: the screen shows
  // what the native tcode's transcript (--echo) shows.
  async input_run(d, url) {
    await d.open(url);
    const dir = freshDirectory('tola-native-');
    copyExamples(dir);
    check(runNative(nativeTola, ['compile', 'SCELTE.T'], { cwd: dir }).status === 0, 'native compile of SCELTE');
    const native = runNative(nativeTcode, ['--echo', 'SCELTE.BAS'], { cwd: dir, input: '12\nX' });
    const expected = native.stdout.replace(/\n$/, '').split('\n').map((l) => l.trimEnd());
    fs.rmSync(dir, { recursive: true, force: true });
    await compileInMenus(d, 'SCELTE.T');
    await executeInMenus(d, 'SCELTE');
    await d.waitFor(['QUANTI ANNI HAI', '?']);
    await d.type('12');
    await d.keys(['Enter']);
    await d.waitFor(['PREMI UN TASTO']);
    await d.keys(['X']);
    await d.waitFor(['FINE', 'Premi un tasto per tornare']);
    const rows = (await d.screen()).map((r) => r.trimEnd());
    for (let i = 0; i < expected.length; ++i)
      check(rows[i] === expected[i], `row ${i + 1}: page "${rows[i]}", native "${expected[i]}"`);
    await d.keys(['x']);
    await d.waitFor(['Files', 'Comandi']);
  },

  // A program written in the R.I.R. editor, prepared, compiled and run, all in the page.
  async rir(d, url) {
    await d.open(url);
    await d.keys(COMANDI_RIR);
    await d.waitFor(['Nome del file [.RIR]']);
    await d.type('prova');
    await d.keys(['Enter']);
    await d.waitFor(['libreria']);
    await d.keys(['Enter']);  // a program
    await d.waitFor(['PROGRAM nome', 'PRG']);
    const phrase = async (question, text) => {
      await d.keys(['F3']);
      await d.waitFor(['Che ' + question + ' inserisci ?']);
      await d.type(text);
      await d.keys(['Enter']);
    };
    await phrase('nome', 'QUADRATI');
    await d.waitFor(['PROGRAM QUADRATI']);
    await d.keys(['ArrowDown', 'ArrowDown', 'ArrowDown', 'F1']);
    await d.waitFor(['IF      FOR     WHILE']);
    await d.keys(['ArrowRight', 'Enter']);
    await d.waitFor(['  FOR var=espressione TO espressione STEP espressione']);
    await phrase('var', 'I');
    await phrase('espressione', '1');
    await phrase('espressione', '3');
    await d.waitFor(['  FOR I=1 TO 3 STEP espressione']);
    await d.keys(['ArrowDown', 'F1', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter']);
    await d.waitFor(['    PRINT(lista)']);
    await phrase('lista', 'I*I*111');
    await d.waitFor(['    PRINT(I*I*111)']);
    await d.keys(['F5']);
    await d.waitFor(['creato in prova.T']);
    await d.keys(['x']);
    // F10 through the on-screen button, as on a laptop that keeps F10 for itself
    await d.page.click('#keys button[data-key="10"]');
    await d.waitFor(['Files', 'Comandi']);
    await waitForFiles(d, ['prova.T']);
    const source = await d.page.evaluate(() => window.tola.fileText('prova.T'));
    check(source === 'PROGRAM QUADRATI\r\nBEGIN\r\n  FOR I=1 TO 3\r\n    PRINT(I*I*111)\r\n  END FOR\r\nEND PROGRAM\r\n',
          'prova.T: ' + JSON.stringify(source));
    await compileInMenus(d, 'prova.T');  // it comes after the upper-case names
    await executeInMenus(d, 'prova');
    await d.waitFor([' 111\n 444\n 999\n']);
    await d.keys(['x']);
    await d.waitFor(['Files', 'Comandi']);
  },

  // A file written in the page's editor, and one uploaded, are there after a reload;
  // Print offers the listing as a download.
  async persist(d, url) {
    await d.open(url);
    await d.keys(COMANDI_EDIT);
    await d.waitFor(['Parametri:']);
    await d.type('NUOVO.T');
    await d.keys(['Enter']);
    await d.page.waitForFunction(() => window.tola.editorOpen());
    await d.page.type('#editor textarea', 'PROGRAM NUOVO\nBEGIN\nPRINT("SALVATO")\nEND PROGRAM\n');
    await d.page.keyboard.down('Control');
    await d.page.keyboard.press('s');
    await d.page.keyboard.up('Control');
    await d.page.waitForFunction(() => document.querySelector('.editor-state').textContent.startsWith('Salvato'));
    await d.page.keyboard.press('Escape');
    await d.page.waitForFunction(() => !window.tola.editorOpen());
    await waitForFiles(d, ['NUOVO.T']);
    const upload = freshDirectory('tola-upload-');
    fs.writeFileSync(path.join(upload, 'CARICATO.T'), 'PROGRAM CARICATO\r\nBEGIN\r\nEND PROGRAM\r\n');
    const input = await d.page.$('#upload');
    await input.uploadFile(path.join(upload, 'CARICATO.T'));
    await waitForFiles(d, ['CARICATO.T']);
    await d.page.reload();
    await d.waitFor(['Files', 'Comandi']);
    const files = await d.page.evaluate(() => window.tola.files());
    check(files.includes('NUOVO.T') && files.includes('CARICATO.T') && files.includes('CIAO.T'), 'after reload: ' + files);
    // the program sees them too: Files, Directory
    await d.keys(['Enter']);
    await d.waitFor(['Parametri:']);
    await d.type('*.T');
    await d.keys(['Enter']);
    await d.waitFor(['NUOVO.T', 'CARICATO.T']);
    await d.keys(['x']);
    await d.waitFor(['Files', 'Comandi']);
    check(await d.page.evaluate(() => window.tola.fileText('NUOVO.T')) ===
          'PROGRAM NUOVO\nBEGIN\nPRINT("SALVATO")\nEND PROGRAM\n', 'NUOVO.T as saved');
    // Files, Print of NUOVO.T: the printout is offered as a download
    await d.keys(['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']);
    await d.waitFor(['Parametri:']);
    await d.type('NUOVO.T');
    await d.keys(['Enter']);
    await d.page.waitForFunction(() => window.tola.downloads.length > 0, { timeout: 20000 });
    const printed = await d.page.evaluate(() => window.tola.downloads[0].text);
    check(printed.includes('PRINT("SALVATO")'), 'printout: ' + printed);
    fs.rmSync(upload, { recursive: true, force: true });
  },

  // A file in CP437 (not UTF-8) opens in the page's editor with its accents, tabs and
  // line ends; a change saved goes back as UTF-8, which the tools read as well.
  async editor_cp437(d, url) {
    await d.open(url);
    const dir = freshDirectory('tola-cp437-');
    fs.writeFileSync(path.join(dir, 'ACCENTI.T'), Buffer.from('PROGRAM ACCENTI\r\nBEGIN\r\n\tPRINT("perch\x8a")\r\nEND PROGRAM\r\n', 'latin1'));
    await (await d.page.$('#upload')).uploadFile(path.join(dir, 'ACCENTI.T'));
    await waitForFiles(d, ['ACCENTI.T']);
    await d.keys(COMANDI_EDIT);
    await d.waitFor(['Parametri:']);
    await d.type('ACCENTI.T');
    await d.keys(['Enter']);
    await d.page.waitForFunction(() => window.tola.editorOpen());
    const text = await d.page.$eval('#editor textarea', (a) => a.value);
    check(text === 'PROGRAM ACCENTI\nBEGIN\n\tPRINT("perchè")\nEND PROGRAM\n', 'in the editor: ' + JSON.stringify(text));
    await d.page.keyboard.press('End');
    await d.page.type('#editor textarea', '!');
    await d.page.keyboard.down('Control');
    await d.page.keyboard.press('s');
    await d.page.keyboard.up('Control');
    await d.page.waitForFunction(() => document.querySelector('.editor-state').textContent.startsWith('Salvato'));
    await d.page.keyboard.press('Escape');
    await d.page.waitForFunction(() => !window.tola.editorOpen());
    await d.page.waitForFunction(() => window.tola.fileText('ACCENTI.T').includes('ACCENTI!'));
    const saved = await d.page.evaluate(() => window.tola.fileText('ACCENTI.T'));
    check(saved === 'PROGRAM ACCENTI!\r\nBEGIN\r\n\tPRINT("perchè")\r\nEND PROGRAM\r\n', 'saved: ' + JSON.stringify(saved));
    fs.rmSync(dir, { recursive: true, force: true });
  },

  // A second page of the same folder is refused: it would store over the first one's files.
  async second_tab(d, url) {
    await d.open(url);
    const second = await d.page.browser().newPage();
    await second.goto(url);
    await second.waitForFunction(() => document.getElementById('status').textContent.includes("un'altra scheda"));
    check(!(await second.evaluate(() => window.tola.running())), 'the second page started tola');
    await second.close();
    await d.keys(['ArrowRight']);
    await d.waitFor(['Compil']);  // the first one goes on
  },

  // The start screen and the compiler's chooser, cell for cell as the native tola
  // shows them in an 80 x 25 tmux pane (the clock's place aside).
  async screen_match(d, url) {
    if (spawnSync('tmux', ['-V']).error) skip('no tmux');
    const dir = freshDirectory('tola-tmux-');
    copyExamples(dir);
    const tmux = new Tmux(dir, nativeTola);
    try {
      await d.open(url);
      await tmux.waitFor(['Files', 'Comandi']);
      compareScreens(await d.screen(), tmux.capture(), 'start screen');
      compareBackgrounds(await d.page.evaluate(() => window.tola.attributes()), tmux.colourCapture(), 'start screen');
      await d.keys(COMANDI_COMPIL);
      await d.waitFor(['CIAO.T']);
      tmux.keys(['Right', 'Enter']);
      await tmux.waitFor(['CIAO.T']);
      compareScreens(await d.screen(), tmux.capture(), 'chooser');
      compareBackgrounds(await d.page.evaluate(() => window.tola.attributes()), tmux.colourCapture(), 'chooser');
    } finally {
      tmux.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },
};

function compareScreens(page, native, what) {
  check(native.length >= 25, what + ': tmux gave ' + native.length + ' rows');
  for (let r = 0; r < 25; ++r) {
    const a = [...page[r]], b = [...native[r].padEnd(80, ' ')];
    for (let c = 0; c < 80; ++c) {
      if (r === 0 && c >= 48) continue;  // the clock
      if (a[c] !== b[c])
        fail(`${what}: row ${r + 1} column ${c + 1}: page "${page[r]}"\n${' '.repeat(22 + String(r + 1).length + String(c + 1).length)}native "${native[r]}"`);
    }
  }
}

// The PC background colours of the page's cells against the terminal's (ANSI numbers,
// the order curses gives the PC colours; the terminal's default is black).
const ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7];
function compareBackgrounds(attributes, capture, what) {
  const rows = backgrounds(capture);
  for (let r = 0; r < 25; ++r)
    for (let c = 0; c < 80; ++c) {
      const want = ANSI_OF_PC[(attributes[r * 80 + c] >> 4) & 7];
      const got = rows[r] && rows[r][c] !== undefined ? rows[r][c] : -1;
      if (got !== want && !(got === -1 && want === 0))
        fail(`${what}: background at row ${r + 1} column ${c + 1}: page ${want}, native ${got}`);
    }
}

// The background (ANSI 0-7, -1 the default) of every cell of a capture-pane -e, row by row.
function backgrounds(capture) {
  const rows = [[]];
  let bg = -1;
  for (let i = 0; i < capture.length;) {
    if (capture[i] === '\x1b' && capture[i + 1] === '[') {
      const m = /^\x1b\[([0-9;]*)([A-Za-z])/.exec(capture.slice(i, i + 64));
      if (!m) break;
      if (m[2] === 'm') {
        const params = (m[1] === '' ? '0' : m[1]).split(';').map((p) => (p === '' ? 0 : Number(p)));
        for (let k = 0; k < params.length; ++k) {
          const p = params[k];
          if (p === 0 || p === 49) bg = -1;
          else if (p >= 40 && p <= 47) bg = p - 40;
          else if (p >= 100 && p <= 107) bg = p - 100;
          else if ((p === 38 || p === 48) && params[k + 1] === 5) { if (p === 48) bg = params[k + 2] % 8; k += 2; }
        }
      }
      i += m[0].length;
    } else if (capture[i] === '\n') {
      rows.push([]);
      ++i;
    } else {
      const cp = capture.codePointAt(i);
      rows[rows.length - 1].push(bg);
      i += cp > 0xffff ? 2 : 1;
    }
  }
  return rows;
}

class Tmux {
  constructor(dir, program) {
    this.home = freshDirectory('tola-tmux-home-');
    this.socket = path.join(this.home, 'sock');
    fs.writeFileSync(path.join(this.home, 'conf'), 'set -g status off\n');
    this.run(['-f', path.join(this.home, 'conf'), 'new-session', '-d', '-x', '80', '-y', '25',
      '-e', 'LANG=C.UTF-8', '-c', dir, program]);
  }
  run(args) { return spawnSync('tmux', ['-S', this.socket, ...args], { encoding: 'utf8' }); }
  capture() { return this.run(['capture-pane', '-p', '-t', '0']).stdout.replace(/\n$/, '').split('\n'); }
  colourCapture() { return this.run(['capture-pane', '-p', '-N', '-e', '-t', '0']).stdout; }
  keys(names) { this.run(['send-keys', '-t', '0', ...names]); }
  async waitFor(texts) {
    for (let i = 0; i < 400; ++i) {
      const text = this.capture().join('\n');
      if (texts.every((t) => text.includes(t))) return;
      await new Promise((r) => setTimeout(r, 25));
    }
    fail('tmux never showed ' + texts + ':\n' + this.capture().join('\n'));
  }
  stop() { this.run(['kill-server']); fs.rmSync(this.home, { recursive: true, force: true }); }
}

const name = scenarioNamed('run.mjs', scenarios, { flags: '[--static]' });
await runOnPage(name, scenarios[name], { plain: process.argv.includes('--static') });

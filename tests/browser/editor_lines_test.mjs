// The page's editor after a compile with errors: Comandi -> Edit holds the source's
// name, the editor opens with the caret on the first error's line, numbers every line
// and marks the lines the compile reported errors on; Ctrl+G goes to a line typed.
// Environment as run.mjs: TOLA_PAGE_DIR, TOLA_SOURCE_DIR.
import fs from 'node:fs';
import path from 'node:path';
import { PageDriver, check, freshDirectory, servePage, startBrowser } from './harness.mjs';

const COMANDI_COMPIL = ['ArrowRight', 'Enter'];
const COMANDI_EDIT = ['ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'];

// Errors on lines 7 and 9, below comments; the listing numbers them by statement.
const SOURCE = [
  '! DUE ERRORI',
  '! SOTTO I COMMENTI',
  'PROGRAM RIGHE',
  'BEGIN',
  '! ANCORA UN COMMENTO',
  '  PRINT("UNO")',
  '  PRINT("A"',
  '  PRINT("DUE")',
  '  X=(1',
  'END PROGRAM',
  '',
].join('\r\n');

async function scenario(d, url) {
  await d.open(url);
  const dir = freshDirectory('tola-righe-');
  fs.writeFileSync(path.join(dir, 'RIGHE.T'), SOURCE, 'latin1');
  await (await d.page.$('#upload')).uploadFile(path.join(dir, 'RIGHE.T'));
  await d.page.waitForFunction(() => window.tola.files().includes('RIGHE.T'), { timeout: 20000 });
  fs.rmSync(dir, { recursive: true, force: true });

  await d.keys(COMANDI_COMPIL);
  await d.waitFor(['RIGHE.T']);
  const names = (await d.screenText()).match(/\S+\.T\b/g);
  for (let i = 0; i < names.indexOf('RIGHE.T'); ++i) await d.keys(['ArrowRight']);
  await d.keys(['Enter']);
  await d.waitFor(['SCRN:']);
  await d.keys(['Enter']);
  await d.waitFor(['Primo errore: RIGHE.T, riga 7.', 'Premi un tasto per tornare ai menu']);
  await d.keys(['x']);
  await d.waitFor(['Files', 'Comandi']);

  await d.keys(COMANDI_EDIT);
  await d.waitFor(['Parametri: RIGHE.T']);
  await d.keys(['Enter']);
  await d.page.waitForFunction(() => window.tola.editorOpen());
  const state = await d.page.evaluate(() => {
    const a = document.querySelector('#editor textarea');
    const gutter = document.querySelector('#editor .editor-lines');
    return {
      caretLine: a.value.slice(0, a.selectionStart).split('\n').length,
      numbers: [...gutter.children].map((c) => c.textContent.replace(/\D/g, '')),
      marked: [...gutter.querySelectorAll('.editor-error-line')].map((c) => c.textContent.replace(/\D/g, '')),
      focused: document.activeElement === a,
    };
  });
  check(state.caretLine === 7, 'caret on line ' + state.caretLine);
  check(state.focused, 'the text is not focused');
  check(state.numbers.join(' ') === '1 2 3 4 5 6 7 8 9 10 11', 'line numbers: ' + state.numbers.join(' '));
  check(state.marked.join(' ') === '7 9', 'marked lines: ' + state.marked.join(' '));

  // Ctrl+G, a line typed: the caret goes there.
  d.page.once('dialog', (dialog) => dialog.accept('3'));
  await d.page.keyboard.down('Control');
  await d.page.keyboard.press('g');
  await d.page.keyboard.up('Control');
  await d.page.waitForFunction(() => {
    const a = document.querySelector('#editor textarea');
    return a.value.slice(0, a.selectionStart).split('\n').length === 3;
  });
  // A line added renumbers the gutter.
  await d.page.keyboard.press('Enter');
  const count = await d.page.$eval('#editor .editor-lines', (g) => g.children.length);
  check(count === 12, 'after a new line the gutter has ' + count + ' numbers');
  d.page.once('dialog', (dialog) => dialog.accept());  // leave without saving
  await d.page.keyboard.press('Escape');
  await d.page.waitForFunction(() => !window.tola.editorOpen());
}

const server = await servePage();
const { browser, close } = await startBrowser();
let status = 0;
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  await scenario(new PageDriver(page), server.url);
  console.log('editor_lines: passed');
} catch (e) {
  console.error('editor_lines: ' + (e && e.stack || e));
  status = 1;
} finally {
  await close();
  server.stop();
}
process.exit(status);

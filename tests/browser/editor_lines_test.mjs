// node editor_lines_test.mjs editor_lines|input_line
// editor_lines: the page's editor after a compile with errors: Comandi -> Edit holds the
// source's name, the editor opens with the caret on the first error's line, numbers
// every line and marks the lines the compile reported errors on; Ctrl+G goes to a line.
// input_line: INPUT's line in the page edits with the cursor keys, and Ctrl+C while a
// program waits there stops it ("Interrotto in").
// Environment as run.mjs: TOLA_PAGE_DIR, TOLA_SOURCE_DIR.
import { COMANDI_EDIT, COMANDI_EXECUTE, check, runOnPage, scenarioNamed, startCompile, uploadSource } from './harness.mjs';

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

// A source uploaded into the page's folder, then compiled in the menus with the listing
// on the screen; returns once the listing's end waits for its key, with `expect` shown.
async function uploadAndCompile(d, name, text, expect) {
  await uploadSource(d, name, text);
  await startCompile(d, name);
  await d.waitFor([expect, 'Premi un tasto per tornare ai menu']);
}

async function editorLines(d, url) {
  await d.open(url);
  await uploadAndCompile(d, 'RIGHE.T', SOURCE, 'Primo errore: RIGHE.T, riga 7.');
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

const ASK = 'PROGRAM CHIEDI\r\nBEGIN\r\n  PRINT("NOME")\r\n  INPUT(N$)\r\n  PRINT("<";N$;">")\r\nEND PROGRAM\r\n';

// Runs CHIEDI (compiled just before, so eXecute's box holds it) up to its INPUT; `keys`
// reach eXecute from where the menus stand.
async function runToInput(d, keys) {
  await d.keys(keys);
  await d.waitFor(['Parametri: CHIEDI']);
  await d.keys(['Enter']);
  await d.waitFor(['NOME', '?']);
}

async function inputLine(d, url) {
  await d.open(url);
  await uploadAndCompile(d, 'CHIEDI.T', ASK, 'Nessun errore');
  await d.keys(['x']);
  await d.waitFor(['Files', 'Comandi']);
  await runToInput(d, COMANDI_EXECUTE);
  await d.type('ARIO');
  await d.keys(['Home']);
  await d.type('M');
  await d.keys(['End', 'ArrowLeft', 'ArrowLeft', 'Delete', 'Insert']);  // MARO, then typing over
  await d.type('X');
  await d.keys(['Insert', 'End']);
  await d.type('!');
  await d.keys(['Enter']);
  await d.waitFor(['<MARX!>', 'Premi un tasto per tornare']);
  await d.keys(['x']);
  await d.waitFor(['Files', 'Comandi']);
  // Ctrl+C in the line stops the program, as while it runs (eXecute is still current)
  await runToInput(d, ['Enter']);
  await d.type('MEZZA');
  await d.page.keyboard.down('Control');
  await d.page.keyboard.press('c');
  await d.page.keyboard.up('Control');
  const shown = await d.waitFor(['Interrotto in', 'Premi un tasto per tornare']);
  check(!shown.includes('<MEZZA>'), 'the program went on after Ctrl+C:\n' + shown);
  await d.keys(['x']);
  await d.waitFor(['Files', 'Comandi']);
}

const scenarios = { editor_lines: editorLines, input_line: inputLine };
const name = scenarioNamed('editor_lines_test.mjs', scenarios, { fallback: 'editor_lines' });
await runOnPage(name, scenarios[name]);

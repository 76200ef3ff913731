// The debugger in the page, walked with the page's F-key buttons as in a terminal:
// Comandi -> eXecute, the program's name and the F8 button; the steps as the trace lists
// them, a value after six steps, F9 and F5 to a breakpoint, F10 over a call, F4 for the
// program's screen, Esc, and the menus back. Environment as run.mjs: TOLA_PAGE_DIR,
// TOLA_SOURCE_DIR.
import { COMANDI_EXECUTE, check, compileInMenus, runOnPage, uploadSource } from './harness.mjs';

const SOURCE = [
  'PROGRAM PASSI',           // 1
  'PROCEDURE DOPPIO(X->Y)',  // 2
  'Y=X*2',                   // 3
  'END PROCEDURE',           // 4
  'BEGIN',                   // 5
  'S=0',                     // 6
  'FOR I=1 TO 3',            // 7
  'S=S+I',                   // 8
  'END FOR',                 // 9
  'DOPPIO(S->D)',            // 10
  'PRINT("D =";D)',          // 11
  'END PROGRAM',             // 12
  '',
].join('\r\n');

// The source row that carries the mark: "►", blanks, the number.
const marked = (line) => '\u25ba' + ' '.repeat(6 - String(line).length) + line + ' ';

async function button(d, key) { await d.page.click(`button[data-key="${key}"]`); }

async function scenario(d, url) {
  await d.open(url);
  await uploadSource(d, 'PASSI.T', SOURCE);
  await compileInMenus(d, 'PASSI.T');

  await d.keys(COMANDI_EXECUTE);
  await d.waitFor(['Parametri:', 'F8 passo passo']);
  await d.keys(['Escape']);  // the box may hold the program just compiled
  await d.type('PASSI');
  await button(d, '8');
  await d.waitFor([marked(1) + 'PROGRAM PASSI', 'F10 sopra']);
  for (const line of [6, 7, 8, 9, 8, 9]) {
    await button(d, '8');
    await d.waitFor([marked(line)]);
  }
  await d.waitFor(['S            =  3', ' I            =  2']);
  await d.keys(['ArrowDown']);
  await button(d, '9');
  await button(d, '5');
  await d.waitFor(['\u25ba\u25a0   10 DOPPIO(S->D)', 'S            =  6']);
  await button(d, '10');
  await d.waitFor([marked(11), 'D            =  12']);
  await button(d, '8');
  await d.waitFor([marked(12)]);
  await button(d, '4');
  const shown = await d.waitFor(['D = 12']);
  check(!shown.includes('Debugger TOLA'), 'F4 showed the debugger, not the program:\n' + shown);
  await d.keys(['x']);
  await d.waitFor(['Debugger TOLA', marked(12)]);
  await button(d, 'Esc');
  const menus = await d.waitFor(['Files', 'Comandi', 'eXecute']);
  check(!menus.includes('Debugger'), 'the menus are not whole:\n' + menus);
}

await runOnPage('debugger', scenario);

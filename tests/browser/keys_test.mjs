// The page's key table (web/keys.js): browser key events to PC key codes.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const context = {};
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(process.env.TOLA_SOURCE_DIR, 'web', 'keys.js'), 'utf8') +
                '\nthis.pcKeyCode = pcKeyCode; this.buttonKeyCode = buttonKeyCode; this.textKeyCodes = textKeyCodes;', context);
const E = 0x100;
const cp437 = new Map([[0xe8, 0x8a], [0xe0, 0x85], [0xb0, 0xf8]]);  // è, à, °
const cases = [
  [{ key: 'F1' }, E | 59], [{ key: 'F10' }, E | 68], [{ key: 'F1', shiftKey: true }, E | 84],
  [{ key: 'F2', shiftKey: true }, E | 85], [{ key: 'F10', shiftKey: true }, E | 93],
  [{ key: 'F5', ctrlKey: true }, E | 98], [{ key: 'F3', altKey: true }, E | 106],
  [{ key: 'F11' }, E | 133], [{ key: 'F12' }, E | 134],
  [{ key: 'PageUp' }, E | 73], [{ key: 'PageDown' }, E | 81], [{ key: 'Insert' }, E | 82],
  [{ key: 'Delete' }, E | 83], [{ key: 'Home' }, E | 71], [{ key: 'End' }, E | 79],
  [{ key: 'ArrowUp' }, E | 72], [{ key: 'ArrowDown' }, E | 80], [{ key: 'ArrowLeft' }, E | 75],
  [{ key: 'ArrowRight' }, E | 77], [{ key: 'Home', ctrlKey: true }, E | 119],
  [{ key: 'Enter' }, 13], [{ key: 'Escape' }, 27], [{ key: 'Backspace' }, 8], [{ key: 'Tab' }, 9],
  [{ key: 'Tab', shiftKey: true }, E | 15],
  [{ key: 'a' }, 97], [{ key: 'A', shiftKey: true }, 65], [{ key: ' ' }, 32], [{ key: '"' }, 34],
  [{ key: 'c', ctrlKey: true }, 3], [{ key: 'x', altKey: true }, E | 45],
  [{ key: 'è' }, 0x8a], [{ key: 'à' }, 0x85], [{ key: '°' }, 0xf8],
  [{ key: '€' }, null],      // no such character in CP437
  [{ key: 'Shift', shiftKey: true }, null], [{ key: 'Control', ctrlKey: true }, null], [{ key: 'Dead' }, null],
];
let failures = 0;
for (const [event, want] of cases) {
  const got = context.pcKeyCode({ shiftKey: false, ctrlKey: false, altKey: false, ...event }, cp437);
  if (got !== want) {
    failures++;
    console.error(`${JSON.stringify(event)}: got ${got}, want ${want}`);
  }
}
// The on-screen buttons, by their data-key names.
const buttons = [['1', E | 59], ['10', E | 68], ['S1', E | 84], ['S2', E | 85], ['S10', E | 93], ['Esc', 27],
  ['Break', 3], ['CtrlN', 14], ['Enter', 13], ['Up', E | 72], ['Down', E | 80], ['Left', E | 75], ['Right', E | 77],
  ['11', null], ['S', null], ['toString', null], ['', null]];
for (const [name, want] of buttons) {
  const got = context.buttonKeyCode(name);
  if (got !== want) { failures++; console.error(`button ${name}: got ${got}, want ${want}`); }
}
// Text that comes without key events: accents composed or not, line ends, characters
// CP437 has not (said, not sent).
const texts = [
  ['Niccolò è qui', [78, 105, 99, 99, 111, 108, 0x95, 32, 0x8a, 32, 113, 117, 105], ''],
  ['no\u0300', [110, 0x95], ''],        // "o" and a combining grave: "ò"
  ['a\r\nb\rc\n', [97, 13, 98, 13, 99, 13], ''],
  ['5€ 😀', [53, 32], '€😀'],
];
const withO = new Map([...cp437, [0xf2, 0x95]]);  // ò
for (const [text, codes, missing] of texts) {
  const got = context.textKeyCodes(text, withO);
  if (JSON.stringify([...got.codes]) !== JSON.stringify(codes) || got.missing.join('') !== missing) {
    failures++;
    console.error(`text ${JSON.stringify(text)}: got ${JSON.stringify(got)}`);
  }
}
const total = cases.length + buttons.length + texts.length;
console.log(`${total - failures} of ${total} keys, buttons and texts as the PC gives them`);
process.exit(failures ? 1 : 0);

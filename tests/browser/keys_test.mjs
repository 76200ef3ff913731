// The page's key table (web/keys.js): browser key events to PC key codes.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const context = {};
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(process.env.TOLA_SOURCE_DIR, 'web', 'keys.js'), 'utf8') +
                '\nthis.pcKeyCode = pcKeyCode;', context);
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
console.log(`${cases.length - failures} of ${cases.length} keys as the PC gives them`);
process.exit(failures ? 1 : 0);

// The page's keys as PC key codes: a plain character (CP437), or an extended key
// (code | 0x100) named by its second code, as the program reads them.
'use strict';

const EXTENDED = 0x100;
// The plain keys the page gives by name.
const KEY = { BREAK: 3, BACKSPACE: 8, TAB: 9, ENTER: 13, CTRL_N: 14, ESCAPE: 27 };
const EXTENDED_KEYS = {
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
  Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
};
// Alt+letter: the second codes of the PC keyboard's letter keys.
const ALT_LETTERS = {
  q: 16, w: 17, e: 18, r: 19, t: 20, y: 21, u: 22, i: 23, o: 24, p: 25,
  a: 30, s: 31, d: 32, f: 33, g: 34, h: 35, j: 36, k: 37, l: 38,
  z: 44, x: 45, c: 46, v: 47, b: 48, n: 49, m: 50,
};

// F1..F10 (n = 1..10), with Shift, Ctrl or Alt as the PC numbers them.
function functionKey(n, shift, ctrl, alt) {
  if (n === 11) return EXTENDED | (shift ? 135 : ctrl ? 137 : alt ? 139 : 133);
  if (n === 12) return EXTENDED | (shift ? 136 : ctrl ? 138 : alt ? 140 : 134);
  const base = shift ? 84 : ctrl ? 94 : alt ? 104 : 59;
  return EXTENDED | (base + n - 1);
}

// The key code for a keydown event, or null for a key the program does not take
// (a lone Shift, a character CP437 has not). unicodeToCp437: Map of code point -> byte.
function pcKeyCode(event, unicodeToCp437) {
  const k = event.key;
  const fn = /^F([1-9]|1[0-2])$/.exec(k);
  if (fn) return functionKey(Number(fn[1]), event.shiftKey, event.ctrlKey, event.altKey);
  if (k in EXTENDED_KEYS) {
    let code = EXTENDED_KEYS[k];
    if (event.ctrlKey) code = { 71: 119, 79: 117, 73: 132, 81: 118, 75: 115, 77: 116 }[code] || code;
    return EXTENDED | code;
  }
  switch (k) {
    case 'Enter': return KEY.ENTER;
    case 'Escape': return KEY.ESCAPE;
    case 'Backspace': return KEY.BACKSPACE;
    case 'Tab': return event.shiftKey ? EXTENDED | 15 : KEY.TAB;
  }
  if (k.length !== 1 && [...k].length !== 1) return null;
  if (event.altKey && !event.ctrlKey) {
    const code = ALT_LETTERS[k.toLowerCase()];
    return code ? EXTENDED | code : null;
  }
  if (event.ctrlKey && !event.altKey) {
    const c = k.toLowerCase();
    if (c >= 'a' && c <= 'z') return c.charCodeAt(0) - 96;  // Ctrl+A = 1 ... Ctrl+C = 3 (break)
    return null;
  }
  const u = k.codePointAt(0);
  if (u < 0x80) return u;
  const b = unicodeToCp437.get(u);
  return b === undefined ? null : b;
}

// The key of an on-screen button, by its data-key name: "1".."10" (F1..F10), "S1", "S2",
// "S10" (Shift+F1, ...), "Esc", "Break" (Ctrl+C), "CtrlN" (R.I.R.'s next place to fill,
// which the browser keeps for itself), "Enter", and the arrows "Up", "Down", "Left",
// "Right". null for a name it does not know.
const BUTTON_KEYS = {
  Esc: KEY.ESCAPE, Break: KEY.BREAK, CtrlN: KEY.CTRL_N, Enter: KEY.ENTER, Tab: KEY.TAB,
  Up: EXTENDED | EXTENDED_KEYS.ArrowUp, Down: EXTENDED | EXTENDED_KEYS.ArrowDown,
  Left: EXTENDED | EXTENDED_KEYS.ArrowLeft, Right: EXTENDED | EXTENDED_KEYS.ArrowRight,
};
function buttonKeyCode(name) {
  if (Object.hasOwn(BUTTON_KEYS, name)) return BUTTON_KEYS[name];
  const fn = /^(S?)([1-9]|10)$/.exec(name);
  return fn ? functionKey(Number(fn[2]), fn[1] === 'S', false, false) : null;
}

// Text that came without key events (a soft keyboard, an input method, a dead key, a
// paste) as key codes: a line break is Enter, a character CP437 has not is left out
// and named in `missing`, so that the caller can say it.
function textKeyCodes(text, unicodeToCp437) {
  const codes = [], missing = [];
  for (const ch of text.normalize('NFC').replace(/\r\n?/g, '\n')) {  // "o" + combining grave is "ò"
    const u = ch.codePointAt(0);
    if (ch === '\n') codes.push(KEY.ENTER);
    else if (ch === '\t') codes.push(KEY.TAB);
    else if (u >= 0x20 && u < 0x7f) codes.push(u);
    else if (unicodeToCp437.has(u)) codes.push(unicodeToCp437.get(u));
    else missing.push(ch);
  }
  return { codes, missing };
}

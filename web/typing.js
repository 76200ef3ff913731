// The field that holds the keyboard focus for the screen: an invisible text area laid
// over the canvas. A tap on the screen focuses it, which is what brings up the keyboard
// of a tablet or a phone. Keys that come with a keydown go as PC key codes (keys.js);
// text that comes without one (soft keyboards, input methods, dead keys, a paste)
// comes through beforeinput, input and the composition events, whole, accents and all.
// The field itself stays empty.
'use strict';

class ScreenInput {
  // send(code) gives one key to the program; cp437() is the Map of code point -> CP437
  // byte; lost(text) hears of characters that CP437 has not.
  constructor(field, send, cp437, lost) {
    this.field = field;
    this.send = send;
    this.cp437 = cp437;
    this.lost = lost;
    this.composing = false;
    field.addEventListener('keydown', (e) => this.keydown(e));
    field.addEventListener('beforeinput', (e) => this.beforeinput(e));
    field.addEventListener('input', (e) => this.input(e));
    field.addEventListener('compositionstart', () => { this.composing = true; });
    field.addEventListener('compositionend', (e) => {
      this.composing = false;
      this.text(e.data || '');
      this.field.value = '';
    });
  }

  focus() { this.field.focus({ preventScroll: true }); }

  text(t) {
    if (!t) return;
    const { codes, missing } = textKeyCodes(t, this.cp437());
    for (const c of codes) this.send(c);
    if (missing.length) this.lost(missing.join(''));
  }

  keydown(e) {
    // an input method at work (229: the key goes to it): its text comes when composed
    if (e.isComposing || this.composing || e.keyCode === 229) return;
    const code = pcKeyCode(e, this.cp437());
    if (code === null) return;  // a dead key, a lone Shift: any text comes by input
    e.preventDefault();         // no input event follows: the key is sent once
    this.send(code);
  }

  beforeinput(e) {
    // what cannot be cancelled reaches the field, and input() sends it from there
    if (e.isComposing || this.composing || !e.cancelable || e.inputType === 'insertCompositionText') return;
    switch (e.inputType) {
      case 'insertText': case 'insertReplacementText': case 'insertFromPaste': case 'insertFromDrop':
        this.text(e.data !== null ? e.data : (e.dataTransfer && e.dataTransfer.getData('text/plain')) || '');
        break;
      case 'insertLineBreak': case 'insertParagraph': this.send(KEY.ENTER); break;
      case 'deleteContentBackward': this.send(KEY.BACKSPACE); break;
      case 'deleteContentForward': this.send(EXTENDED | EXTENDED_KEYS.Delete); break;
      default: break;
    }
    e.preventDefault();
  }

  // What reached the field all the same (a browser whose beforeinput could not be
  // cancelled): sent, and the field emptied.
  input(e) {
    if (e.isComposing || this.composing) return;
    const t = this.field.value;
    this.field.value = '';
    this.text(t);
  }
}

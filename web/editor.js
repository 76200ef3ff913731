// The page's plain text editor, full screen: the file's text in a text area; Ctrl+S
// (or the button) saves, Esc (or the button) leaves, asking first when a change is
// not saved. Text is read as UTF-8 when it is, else as CP437, and saved as UTF-8
// with the line ends it had.
'use strict';

class TextEditor {
  // save(name, bytes) sends a save; close() says the editor is left.
  constructor(root, save, close) {
    this.root = root;
    this.area = root.querySelector('textarea');
    this.title = root.querySelector('.editor-name');
    this.state = root.querySelector('.editor-state');
    this.saveHook = save;
    this.closeHook = close;
    this.pending = false;
    root.querySelector('.editor-save').onclick = () => this.save();
    root.querySelector('.editor-close').onclick = () => this.leave();
    this.area.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.preventDefault(); this.leave(); }
      else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') { e.preventDefault(); this.save(); }
      else if (e.key === 'Tab') {
        e.preventDefault();
        const a = this.area, at = a.selectionStart;
        a.setRangeText('\t', at, a.selectionEnd, 'end');
        this.changed();
      }
    });
    this.area.addEventListener('input', () => this.changed());
  }

  get open() { return !this.root.hidden; }

  show(name, exists, bytes, cp437) {
    this.name = name;
    let text;
    try { text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); }
    catch (e) { text = Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : cp437[b])).join(''); }
    this.crlf = /\r\n/.test(text);
    this.area.value = text.replace(/\r\n?/g, '\n');
    this.saved = this.area.value;
    this.title.textContent = name ? name + (exists ? '' : ' (nuovo)') : '(senza nome)';
    this.state.textContent = 'Ctrl+S salva, Esc esce';
    this.root.hidden = false;
    this.area.focus();
    this.area.setSelectionRange(0, 0);
  }

  changed() {
    this.state.textContent = this.area.value === this.saved ? 'Ctrl+S salva, Esc esce' : 'Modificato: Ctrl+S salva';
  }

  save() {
    if (this.pending) return;
    if (!this.name) {
      const name = prompt('Nome del file:');
      if (!name) return;
      this.name = name.trim();
      this.title.textContent = this.name;
    }
    const text = this.area.value;
    const bytes = new TextEncoder().encode(this.crlf ? text.replace(/\n/g, '\r\n') : text);
    this.pending = text;
    this.state.textContent = 'Salvo ...';
    this.saveHook(this.name, bytes);
  }

  // The worker's answer to a save.
  saveDone(ok, detail) {
    if (ok) this.saved = this.pending;
    this.pending = false;
    this.state.textContent = ok ? 'Salvato ' + this.name : 'Non salvato: ' + detail;
    if (ok && this.leaveAfterSave) this.leave();
  }

  leave() {
    if (this.pending) { this.leaveAfterSave = true; return; }
    if (this.area.value !== this.saved && !confirm('Le modifiche non sono salvate. Uscire senza salvarle?'))
      return;
    this.leaveAfterSave = false;
    this.root.hidden = true;
    this.closeHook();
  }
}

// The page's plain text editor, full screen: the file's text in a text area with its
// line numbers beside it; Ctrl+S (or the button) saves, Esc (or the button) leaves,
// asking first when a change is not saved; Ctrl+G (or the button) goes to a line. It
// opens at a line when asked (the first error of the last compile) and marks the lines
// that compile reported errors on. Text is read as UTF-8 when it is, else as CP437,
// and saved as UTF-8 with the line ends it had.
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
    this.errorLines = new Set();
    this.buildGutter();
    root.querySelector('.editor-save').onclick = () => this.save();
    root.querySelector('.editor-close').onclick = () => this.leave();
    this.area.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.preventDefault(); this.leave(); }
      else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') { e.preventDefault(); this.save(); }
      else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'g') { e.preventDefault(); this.askLine(); }
      else if (e.key === 'Tab') {
        e.preventDefault();
        const a = this.area, at = a.selectionStart;
        a.setRangeText('\t', at, a.selectionEnd, 'end');
        this.changed();
      }
    });
    this.area.addEventListener('input', () => this.changed());
    this.area.addEventListener('scroll', () => { this.gutter.scrollTop = this.area.scrollTop; });
  }

  // The column of line numbers left of the text, in the text's font and line height,
  // and the "go to line" button on the bar.
  buildGutter() {
    const area = this.area;
    const row = document.createElement('div');
    row.className = 'editor-body';
    row.style.cssText = 'flex: 1; display: flex; min-height: 0;';
    area.parentNode.insertBefore(row, area);
    this.gutter = document.createElement('pre');
    this.gutter.className = 'editor-lines';
    this.gutter.setAttribute('aria-hidden', 'true');
    const style = getComputedStyle(area);
    this.gutter.style.cssText = 'margin: 0; overflow: hidden; text-align: right; user-select: none;' +
      'padding: ' + style.paddingTop + ' 6px ' + style.paddingBottom + ' 6px;' +
      'font: ' + style.font + '; line-height: ' + style.lineHeight + ';' +
      'background: #000060; color: #8888cc; min-width: 3ch;';
    row.appendChild(this.gutter);
    row.appendChild(area);
    area.style.whiteSpace = 'pre';
    area.style.overflowWrap = 'normal';
    area.style.height = '100%';
    const go = document.createElement('button');
    go.className = 'editor-goto';
    go.textContent = 'Vai alla riga (Ctrl+G)';
    go.onclick = () => this.askLine();
    const bar = this.root.querySelector('.editor-save');
    bar.parentNode.insertBefore(go, bar);
    this.shownLines = -1;
  }

  // One number a line; an error line of the last compile marked.
  drawGutter() {
    const lines = this.area.value.split('\n').length;
    const key = lines + ':' + [...this.errorLines].join(',');
    if (key === this.shownLines) return;
    this.shownLines = key;
    this.gutter.textContent = '';
    for (let n = 1; n <= lines; n++) {
      const line = document.createElement('div');
      line.textContent = String(n);
      if (this.errorLines.has(n)) {
        line.className = 'editor-error-line';
        line.title = 'errore alla riga ' + n;
        line.style.cssText = 'background: #aa0000; color: #fff;';
        line.textContent = '\u25ba' + n;
      }
      this.gutter.appendChild(line);
    }
    this.gutter.scrollTop = this.area.scrollTop;
  }

  // The line the caret is on, from 1.
  get caretLine() {
    return this.area.value.slice(0, this.area.selectionStart).split('\n').length;
  }

  // Caret to the start of line n (cut to the text's lines), that line in view.
  goToLine(n) {
    const lines = this.area.value.split('\n');
    n = Math.max(1, Math.min(lines.length, Math.floor(n) || 1));
    let at = 0;
    for (let i = 0; i < n - 1; i++) at += lines[i].length + 1;
    this.area.focus();
    this.area.setSelectionRange(at, at);
    const height = parseFloat(getComputedStyle(this.area).lineHeight) || 19;
    this.area.scrollTop = Math.max(0, (n - 1) * height - this.area.clientHeight / 3);
    this.gutter.scrollTop = this.area.scrollTop;
  }

  askLine() {
    const answer = prompt('Vai alla riga:', String(this.caretLine));
    if (answer !== null && /^\s*\d+\s*$/.test(answer)) this.goToLine(parseInt(answer, 10));
    else this.area.focus();
  }

  get open() { return !this.root.hidden; }

  show(name, exists, bytes, cp437, line = 0, errorLines = []) {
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
    this.errorLines = new Set(errorLines || []);
    this.drawGutter();
    if (line > 0) this.goToLine(line);
    else {
      this.area.focus();
      this.area.setSelectionRange(0, 0);
    }
  }

  changed() {
    this.drawGutter();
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

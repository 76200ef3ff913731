// The 80 x 25 text screen on a canvas of its own: each cell is a CP437 character in
// one of the 16 PC colours on one of 8 backgrounds (bit 7 blinks). A canvas rather
// than a terminal widget: the program sends the whole cell array, so drawing the
// cells that changed is all there is to do, with no escape sequences in between.
'use strict';

const PC_COLOURS = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
const ROWS = 25, COLS = 80;

class TextScreen {
  constructor(canvas) {
    this.canvas = canvas;
    this.cellW = 10;
    this.cellH = 20;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = COLS * this.cellW * ratio;
    canvas.height = ROWS * this.cellH * ratio;
    canvas.style.width = COLS * this.cellW + 'px';
    canvas.style.height = ROWS * this.cellH + 'px';
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.ctx.scale(ratio, ratio);
    this.ctx.textBaseline = 'middle';
    this.ctx.textAlign = 'center';
    this.ctx.font = '17px "DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';
    this.glyphs = null;                    // CP437 code -> Unicode character
    this.cells = new Uint8Array(ROWS * COLS * 2);
    for (let i = 0; i < ROWS * COLS; ++i) { this.cells[2 * i] = 32; this.cells[2 * i + 1] = 7; }
    this.drawn = new Int32Array(ROWS * COLS).fill(-1);  // what each cell shows now
    this.cursor = { row: 1, col: 1, visible: false };
    this.blinkOn = true;
    this.version = 0;
    this.shades = new Map();              // shade tiles by character and colour
    setInterval(() => { this.blinkOn = !this.blinkOn; this.redrawBlinking(); }, 500);
  }

  setCharset(codes) { this.glyphs = codes.map((u) => String.fromCodePoint(u)); this.drawn.fill(-1); }

  // The cells (char, attribute pairs) and the cursor, as the program sent them.
  update(cells, row, col, cursorVisible) {
    const old = this.cursor;
    this.cells = cells;
    this.cursor = { row, col, visible: !!cursorVisible };
    this.drawn[(old.row - 1) * COLS + (old.col - 1)] = -1;  // the cursor leaves its cell
    this.drawAll();
    this.version++;
  }

  drawAll() {
    for (let i = 0; i < ROWS * COLS; ++i) {
      const cursorHere = this.cursor.visible && i === (this.cursor.row - 1) * COLS + (this.cursor.col - 1);
      const attr = this.cells[2 * i + 1];
      const key = (this.cells[2 * i] | (attr << 8)) + (cursorHere && this.blinkOn ? 1 << 16 : 0) +
        ((attr & 0x80) && !this.blinkOn ? 1 << 17 : 0);
      if (this.drawn[i] === key) continue;
      this.drawCell(i, cursorHere && this.blinkOn, (attr & 0x80) && !this.blinkOn);
      this.drawn[i] = key;
    }
  }

  redrawBlinking() { this.drawAll(); }

  drawCell(i, withCursor, hidden) {
    const ctx = this.ctx, w = this.cellW, h = this.cellH;
    const x = (i % COLS) * w, y = Math.floor(i / COLS) * h;
    const ch = this.cells[2 * i], attr = this.cells[2 * i + 1];
    const fg = PC_COLOURS[attr & 15], bg = PC_COLOURS[(attr >> 4) & 7];
    ctx.fillStyle = bg;
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = fg;
    if (!hidden && !this.drawBlock(ch, x, y, w, h) && ch !== 32 && ch !== 0 && ch !== 255) {
      const glyph = this.glyphs ? this.glyphs[ch] : String.fromCharCode(ch);
      if (!this.drawLine(glyph, x, y, w, h)) ctx.fillText(glyph, x + w / 2, y + h / 2 + 1);
    }
    if (withCursor) ctx.fillRect(x, y + h - 3, w, 2);
  }

  // The block and shade characters, drawn exactly so that they join their neighbours.
  drawBlock(ch, x, y, w, h) {
    const ctx = this.ctx;
    switch (ch) {
      case 219: ctx.fillRect(x, y, w, h); return true;                 // full block
      case 220: ctx.fillRect(x, y + h / 2, w, h / 2); return true;     // lower half
      case 223: ctx.fillRect(x, y, w, h / 2); return true;             // upper half
      case 221: ctx.fillRect(x, y, w / 2, h); return true;             // left half
      case 222: ctx.fillRect(x + w / 2, y, w / 2, h); return true;     // right half
      case 176: case 177: case 178: {                                  // shades
        const key = ch + ':' + ctx.fillStyle;
        let tile = this.shades.get(key);
        if (!tile) {
          tile = document.createElement('canvas');
          const ratio = window.devicePixelRatio || 1;
          tile.width = w * ratio; tile.height = h * ratio;
          const t = tile.getContext('2d');
          t.scale(ratio, ratio);
          t.fillStyle = ctx.fillStyle;
          const every = ch === 177 ? 2 : 4;
          for (let r = 0; r < h; ++r)
            for (let c = (r * 2) % every; c < w; c += every) t.fillRect(c, r, 1, 1);
          if (ch === 178) { t.globalAlpha = 0.5; t.fillRect(0, 0, w, h); }
          this.shades.set(key, tile);
        }
        ctx.drawImage(tile, x, y, w, h);
        return true;
      }
      default: return false;
    }
  }

  // The single box-drawing lines, drawn so that they join their neighbours (the
  // double ones come from the font).
  drawLine(glyph, x, y, w, h) {
    const parts = BOX_PARTS[glyph.codePointAt(0)];
    if (!parts) return false;
    const ctx = this.ctx, t = 2;
    const cx = x + Math.floor((w - t) / 2), cy = y + Math.floor((h - t) / 2);
    if (parts.l) ctx.fillRect(x, cy, cx - x + t, t);
    if (parts.r) ctx.fillRect(cx, cy, x + w - cx, t);
    if (parts.u) ctx.fillRect(cx, y, t, cy - y + t);
    if (parts.d) ctx.fillRect(cx, cy, t, y + h - cy);
    return true;
  }

  // The screen as text: 25 rows of 80 characters.
  text() {
    const rows = [];
    for (let r = 0; r < ROWS; ++r) {
      let s = '';
      for (let c = 0; c < COLS; ++c) {
        const ch = this.cells[2 * (r * COLS + c)];
        s += this.glyphs ? this.glyphs[ch] : String.fromCharCode(ch);
      }
      rows.push(s);
    }
    return rows;
  }

  attribute(row, col) { return this.cells[2 * ((row - 1) * COLS + (col - 1)) + 1]; }
}

// Arms of the single box-drawing characters: l, r, u, d.
const BOX_PARTS = (() => {
  const t = {};
  const add = (u, l, r, up, d) => { t[u] = { l, r, u: up, d }; };
  add(0x2500, 1, 1, 0, 0); add(0x2502, 0, 0, 1, 1); add(0x250c, 0, 1, 0, 1); add(0x2510, 1, 0, 0, 1);
  add(0x2514, 0, 1, 1, 0); add(0x2518, 1, 0, 1, 0); add(0x251c, 0, 1, 1, 1); add(0x2524, 1, 0, 1, 1);
  add(0x252c, 1, 1, 0, 1); add(0x2534, 1, 1, 1, 0); add(0x253c, 1, 1, 1, 1);
  return t;
})();

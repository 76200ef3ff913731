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
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.glyphs = null;                    // CP437 code -> Unicode character
    this.cells = new Uint8Array(ROWS * COLS * 2);
    for (let i = 0; i < ROWS * COLS; ++i) { this.cells[2 * i] = 32; this.cells[2 * i + 1] = 7; }
    this.drawn = new Int32Array(ROWS * COLS).fill(-1);  // what each cell shows now
    this.cursor = { row: 1, col: 1, visible: false };
    this.blinkOn = true;
    this.version = 0;
    this.fit(COLS * 10, ROWS * 20);
    setInterval(() => { this.blinkOn = !this.blinkOn; this.drawAll(); }, 500);
  }

  // The largest screen that fits in width x height CSS pixels, with the PC's
  // proportions (cells twice as high as wide), in whole device pixels: the canvas
  // holds one pixel of its own for each pixel of the display, so nothing is scaled
  // after drawing and every cell edge falls on a pixel edge. Returns the size in CSS
  // pixels. Called again on every resize and zoom (a new devicePixelRatio).
  fit(width, height) {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.max(COLS, Math.min(Math.floor(width * ratio), Math.floor(height * ratio * COLS / (ROWS * 2))));
    const down = Math.floor(across * ROWS * 2 / COLS);
    if (across !== this.canvas.width || down !== this.canvas.height || ratio !== this.ratio) {
      this.canvas.width = across;
      this.canvas.height = down;
      this.ratio = ratio;
      // cell edges, in device pixels: cells differ by at most one pixel
      this.xs = Array.from({ length: COLS + 1 }, (_, c) => Math.round(c * across / COLS));
      this.ys = Array.from({ length: ROWS + 1 }, (_, r) => Math.round(r * down / ROWS));
      const cellW = across / COLS, cellH = down / ROWS;
      this.line = Math.max(1, Math.round(cellW / 5));   // box-drawing line thickness
      this.dot = Math.max(1, Math.round(cellW / 8));    // one pixel of the PC's 8-dot cell
      this.ctx.textBaseline = 'middle';
      this.ctx.textAlign = 'center';
      this.ctx.font = Math.max(6, Math.round(cellH * 0.85)) + 'px "DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';
      this.shades = new Map();            // shade patterns by character and colour
      this.drawn.fill(-1);
      this.drawAll();
    }
    this.canvas.style.width = across / ratio + 'px';
    this.canvas.style.height = down / ratio + 'px';
    return { width: across / ratio, height: down / ratio };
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

  drawCell(i, withCursor, hidden) {
    const ctx = this.ctx, col = i % COLS, row = Math.floor(i / COLS);
    const x = this.xs[col], y = this.ys[row], w = this.xs[col + 1] - x, h = this.ys[row + 1] - y;
    const ch = this.cells[2 * i], attr = this.cells[2 * i + 1];
    const fg = PC_COLOURS[attr & 15], bg = PC_COLOURS[(attr >> 4) & 7];
    ctx.fillStyle = bg;
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = fg;
    if (!hidden && !this.drawBlock(ch, x, y, w, h) && ch !== 32 && ch !== 0 && ch !== 255) {
      const glyph = this.glyphs ? this.glyphs[ch] : String.fromCharCode(ch);
      if (!this.drawLine(glyph, x, y, w, h)) {
        ctx.save();  // a glyph a little wider than its cell does not reach into the next one
        ctx.beginPath();
        ctx.rect(x, y, w, h);
        ctx.clip();
        ctx.fillText(glyph, x + w / 2, y + h / 2 + h / 20);
        ctx.restore();
      }
    }
    if (withCursor) ctx.fillRect(x, y + h - this.line - Math.max(1, Math.round(h / 20)), w, this.line);
  }

  // The block and shade characters, drawn exactly so that they join their neighbours.
  drawBlock(ch, x, y, w, h) {
    const ctx = this.ctx;
    switch (ch) {
      case 219: ctx.fillRect(x, y, w, h); return true;                 // full block
      case 220: ctx.fillRect(x, y + (h >> 1), w, h - (h >> 1)); return true;  // lower half
      case 223: ctx.fillRect(x, y, w, h >> 1); return true;                 // upper half
      case 221: ctx.fillRect(x, y, w >> 1, h); return true;                 // left half
      case 222: ctx.fillRect(x + (w >> 1), y, w - (w >> 1), h); return true;  // right half
      case 176: case 177: case 178: {                                  // shades
        // a pattern fixed to the canvas, so that neighbouring cells join
        const key = ch + ':' + ctx.fillStyle;
        let pattern = this.shades.get(key);
        if (!pattern) {
          const d = this.dot, tile = document.createElement('canvas');
          tile.width = 4 * d; tile.height = 4 * d;
          const t = tile.getContext('2d');
          t.fillStyle = ctx.fillStyle;
          for (let r = 0; r < 4; ++r)
            for (let c = 0; c < 4; ++c) {
              const lit = ch === 176 ? (c + 2 * r) % 4 === 0 : ch === 177 ? (c + r) % 2 === 0 : (c + 2 * r) % 4 !== 0;
              if (lit) t.fillRect(c * d, r * d, d, d);
            }
          pattern = ctx.createPattern(tile, 'repeat');
          this.shades.set(key, pattern);
        }
        const colour = ctx.fillStyle;
        ctx.fillStyle = pattern;
        ctx.fillRect(x, y, w, h);
        ctx.fillStyle = colour;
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
    const ctx = this.ctx, t = this.line;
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

  // Where a cell lies on the canvas, in device pixels: {x, y, w, h} (for the tests).
  cellBox(row, col) {
    const x = this.xs[col - 1], y = this.ys[row - 1];
    return { x, y, w: this.xs[col] - x, h: this.ys[row] - y };
  }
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

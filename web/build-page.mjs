// Makes the page's folder from web/ and the module emscripten wrote there (tola.js,
// tola.wasm, tola.data):  node web/build-page.mjs WEB_DIR PAGE_DIR
// - every file of one build carries one version: index.html asks for its files as
//   name?v=VERSION, and the service worker is written with the version and the SHA-256
//   of every file, so that it keeps a version whole or not at all;
// - the icons of the web app manifest, drawn here (no image files in the sources);
// - beside every file worth it, NAME.br and NAME.gz, which web/serve.py sends to a
//   browser that takes them (any other server ignores them).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// The page's own files, copied as they are (index.html and sw.js are written below).
export const PAGE_SOURCES = ['page.js', 'channel.js', 'screen.js', 'keys.js', 'typing.js', 'editor.js',
  'files.js', 'zip.js', 'pack.js', 'page.css', 'worker.js', 'manifest.webmanifest'];
const MODULE_FILES = ['tola.js', 'tola.wasm', 'tola.data'];
const ICON_SIZES = [192, 512];
const COMPRESSED_TYPES = /\.(html|js|css|wasm|data|webmanifest)$/;
const COMPRESS_FROM = 1024;  // smaller files gain less than their headers

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// A file written only when its bytes change, so that the build's time stamps mean something.
function writeIfChanged(file, bytes) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(Buffer.from(bytes))) return;
  fs.writeFileSync(file + '.~tmp', bytes);
  fs.renameSync(file + '.~tmp', file);
}

// --- PNG icons: the screen's blue, a double frame and TOLA in the PC's block letters.

const LETTERS = {  // 5 x 7
  T: ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
  O: ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
  L: ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
  A: ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
};

function iconPixels(size) {
  const rgb = new Uint8Array(size * size * 3);
  const put = (x, y, c) => { const i = 3 * (y * size + x); rgb[i] = c[0]; rgb[i + 1] = c[1]; rgb[i + 2] = c[2]; };
  const rect = (x0, y0, w, h, c) => {
    for (let y = Math.max(0, y0); y < Math.min(size, y0 + h); ++y)
      for (let x = Math.max(0, x0); x < Math.min(size, x0 + w); ++x) put(x, y, c);
  };
  const blue = [0, 0, 0xaa], white = [0xff, 0xff, 0xff], yellow = [0xff, 0xff, 0x55];
  rect(0, 0, size, size, blue);
  const u = Math.round(size / 48);  // one unit of the drawing
  for (const inset of [5 * u, 8 * u]) {  // the double frame, inside the maskable safe zone
    rect(inset, inset, size - 2 * inset, u, white);
    rect(inset, size - inset - u, size - 2 * inset, u, white);
    rect(inset, inset, u, size - 2 * inset, white);
    rect(size - inset - u, inset, u, size - 2 * inset, white);
  }
  const dot = Math.floor((size - 22 * u) / 23);  // 4 letters of 5 and 3 gaps
  let x = Math.floor((size - 23 * dot) / 2);
  const y = Math.floor((size - 7 * dot) / 2);
  for (const ch of 'TOLA') {
    LETTERS[ch].forEach((row, r) => [...row].forEach((p, c) => {
      if (p === '#') rect(x + c * dot, y + r * dot, dot, dot, yellow);
    }));
    x += 6 * dot;
  }
  return rgb;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function png(size, rgb) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  const raw = Buffer.alloc(size * (1 + 3 * size));
  for (let y = 0; y < size; ++y) Buffer.from(rgb.buffer, 3 * size * y, 3 * size).copy(raw, y * (1 + 3 * size) + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// --- The folder.

function compressBeside(file) {
  const bytes = fs.readFileSync(file);
  const variants = [
    ['.gz', () => zlib.gzipSync(bytes, { level: 9 })],
    ['.br', () => zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })],
  ];
  for (const [suffix, make] of variants) {
    const packed = COMPRESSED_TYPES.test(file) && bytes.length >= COMPRESS_FROM ? make() : null;
    // a variant not smaller than the file, or of a file that is no longer compressed,
    // must not stay behind: the server would send it for the file
    if (packed && packed.length < bytes.length) {
      writeIfChanged(file + suffix, packed);
      // never older than its file: web/serve.py takes an older one for a stale copy
      const original = fs.statSync(file);
      if (fs.statSync(file + suffix).mtimeMs < original.mtimeMs) fs.utimesSync(file + suffix, original.atime, new Date(Math.ceil(original.mtimeMs) + 1));
    } else {
      fs.rmSync(file + suffix, { force: true });
    }
  }
}

export function buildPage(webDir, pageDir) {
  for (const f of MODULE_FILES)
    if (!fs.existsSync(path.join(pageDir, f))) throw new Error('no ' + f + ' in ' + pageDir + ': build the module first');
  fs.mkdirSync(pageDir, { recursive: true });
  const files = new Map();  // name -> bytes, as they end up in the folder
  for (const f of PAGE_SOURCES) files.set(f, fs.readFileSync(path.join(webDir, f)));
  for (const f of MODULE_FILES) files.set(f, fs.readFileSync(path.join(pageDir, f)));
  for (const size of ICON_SIZES) files.set(`icon-${size}.png`, png(size, iconPixels(size)));
  const source = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');

  // The version: every file's content (index.html as written in the sources).
  const names = [...files.keys()].sort();
  const version = sha256(names.map((n) => n + ':' + sha256(files.get(n))).join('\n') + '\n' + source).slice(0, 16);
  // index.html asks for each of the page's own files with the version's mark.
  const index = source
    .replace('<html lang="it">', `<html lang="it" data-version="${version}">`)
    .replace(/(src|href)="([a-z0-9-]+\.(?:js|css))"/g, (_, attr, name) => {
      if (!files.has(name)) throw new Error('index.html names ' + name + ', which is not a page file');
      return `${attr}="${name}?v=${version}"`;
    });
  if (!index.includes(`data-version="${version}"`)) throw new Error('index.html has no <html lang="it">');
  files.set('index.html', Buffer.from(index));

  const digests = Object.fromEntries([...files.keys()].sort().map((n) => [n, sha256(files.get(n))]));
  const worker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
  const marker = 'const BUILD = null;';
  if (!worker.includes(marker)) throw new Error('sw.js has no "' + marker + '" line');
  files.set('sw.js', Buffer.from(worker.replace(marker, 'const BUILD = ' + JSON.stringify({ version, files: digests }) + ';')));

  for (const [name, bytes] of files) {
    const target = path.join(pageDir, name);
    if (!MODULE_FILES.includes(name)) writeIfChanged(target, bytes);
    compressBeside(target);
  }
  return { version, files: digests };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [webDir, pageDir] = process.argv.slice(2);
  if (!webDir || !pageDir) {
    console.error('usage: node build-page.mjs WEB_DIR PAGE_DIR');
    process.exit(2);
  }
  const { version } = buildPage(webDir, pageDir);
  console.log('page version ' + version + ' in ' + pageDir);
}

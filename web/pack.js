// A teacher's pack: a .zip of exercises (.T, .RIR, .INC and a short LEGGIMI.TXT) read
// here and checked before anything of it reaches the folder: only plain names of those
// kinds (no folders, no ".."), every file whole (its CRC), within the limits below.
// A file the student has already (same name in any case) is not replaced unless the
// student says so: planPack says which ones to ask about. Uses crc32 of zip.js.
'use strict';

const PACK_LIMITS = {
  bytes: 16 << 20,       // the .zip itself
  entries: 500,
  fileBytes: 8 << 20,    // one file, unpacked (what the mailbox carries)
  totalBytes: 32 << 20,  // all of them, unpacked
};
const PACK_README = 'LEGGIMI.TXT';

class PackError extends Error {}

// Why a name in a pack is refused, or null when it is taken.
function packEntryProblem(name) {
  if (/[\/\\]/.test(name)) return 'contiene una cartella';
  if (name === '..' || name === '.' || name.includes('..')) return 'nome non valido';
  if (!/^[^\x00-\x1f:*?"<>|]{1,255}$/.test(name) || /^[ .]|[ .]$/.test(name)) return 'nome non valido';
  if (name.toUpperCase() === PACK_README) return null;
  if (!/\.(t|rir|inc)$/i.test(name)) return 'si caricano solo file .T, .RIR, .INC e LEGGIMI.TXT';
  return null;
}

async function inflateRaw(bytes, limit) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  const reader = stream.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) { reader.cancel(); throw new PackError('un file è troppo grande'); }
    parts.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

// The entries of a .zip: [{name, data}] (data null and `problem` set for what is
// refused: its name, a folder, an unknown method). A broken or oversized archive
// throws PackError. cp437: code -> character, for names not marked UTF-8.
async function readZip(bytes, cp437, limits = PACK_LIMITS) {
  if (bytes.length > limits.bytes) throw new PackError('il pacchetto è troppo grande');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at) => view.getUint16(at, true), u32 = (at) => view.getUint32(at, true);
  let end = -1;
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xffff); --at)
    if (u32(at) === 0x06054b50) { end = at; break; }
  if (end < 0) throw new PackError('non è un file .zip');
  const count = u16(end + 10), centralSize = u32(end + 12), centralAt = u32(end + 16);
  if (count === 0xffff || centralAt === 0xffffffff) throw new PackError('.zip di formato ZIP64, non letto');
  if (count > limits.entries) throw new PackError('troppi file nel pacchetto');
  if (centralAt + centralSize > end) throw new PackError('.zip rovinato');
  const entries = [];
  let total = 0;
  for (let i = 0, at = centralAt; i < count; ++i) {
    if (at + 46 > end || u32(at) !== 0x02014b50) throw new PackError('.zip rovinato');
    const flags = u16(at + 8), method = u16(at + 10), crc = u32(at + 16);
    const packedSize = u32(at + 20), size = u32(at + 24);
    const nameLength = u16(at + 28), extraLength = u16(at + 30), commentLength = u16(at + 32);
    const localAt = u32(at + 42);
    const rawName = bytes.subarray(at + 46, at + 46 + nameLength);
    const name = flags & 0x800 ? new TextDecoder().decode(rawName)
      : Array.from(rawName, (b) => (b < 0x80 || !cp437 ? String.fromCharCode(b) : cp437[b])).join('');
    at += 46 + nameLength + extraLength + commentLength;
    const refuse = (problem) => entries.push({ name, data: null, problem });
    if (name.endsWith('/') && size === 0) { refuse('è una cartella'); continue; }
    const problem = packEntryProblem(name);
    if (problem) { refuse(problem); continue; }
    if (flags & 1) { refuse('cifrato'); continue; }
    if (method !== 0 && method !== 8) { refuse('compresso in un modo che la pagina non legge'); continue; }
    if (size > limits.fileBytes) { refuse('troppo grande'); continue; }
    total += size;
    if (total > limits.totalBytes) throw new PackError('il pacchetto è troppo grande una volta aperto');
    if (localAt + 30 > bytes.length || u32(localAt) !== 0x04034b50) throw new PackError('.zip rovinato');
    const dataAt = localAt + 30 + u16(localAt + 26) + u16(localAt + 28);
    if (dataAt + packedSize > bytes.length) throw new PackError('.zip rovinato');
    const packed = bytes.subarray(dataAt, dataAt + packedSize);
    let data;
    try {
      data = method === 0 ? packed.slice() : await inflateRaw(packed, limits.fileBytes);
    } catch (e) {
      if (e instanceof PackError) { refuse('troppo grande'); continue; }
      throw new PackError('.zip rovinato (' + name + ')');
    }
    if (data.length !== size || crc32(data) !== crc) throw new PackError('.zip rovinato (' + name + ')');
    entries.push({ name, data });
  }
  return entries;
}

// What a pack does to the folder. existing: Map of the folder's name -> bytes.
// put: the files to write, each with `conflict` (the student's own name for a file
// that differs, to ask about) or not; same: files the student has already, alike;
// refused: [{name, why}]; readme: LEGGIMI.TXT's bytes, or null.
function planPack(entries, existing) {
  const byUpper = new Map();
  for (const [name, data] of existing) byUpper.set(name.toUpperCase(), { name, data });
  const plan = { put: [], same: [], refused: [], readme: null };
  const seen = new Set();
  for (const e of entries) {
    if (!e.data) { plan.refused.push({ name: e.name, why: e.problem }); continue; }
    const upper = e.name.toUpperCase();
    if (seen.has(upper)) { plan.refused.push({ name: e.name, why: 'due volte nel pacchetto' }); continue; }
    seen.add(upper);
    if (upper === PACK_README) plan.readme = e.data;
    const mine = byUpper.get(upper);
    const alike = mine && mine.data.length === e.data.length && mine.data.every((b, i) => b === e.data[i]);
    if (alike) plan.same.push(e.name);
    else plan.put.push({ name: e.name, data: e.data, conflict: mine ? mine.name : null });
  }
  return plan;
}

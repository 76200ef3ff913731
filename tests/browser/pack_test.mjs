// The teacher's pack reader (web/pack.js) on archives made by Python's zipfile: what is
// taken, what is refused and why, broken archives, the limits (a small "zip bomb"
// included), and the plan against a student's folder.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { spawnSync } from 'node:child_process';

const web = path.join(process.env.TOLA_SOURCE_DIR, 'web');
const context = { TextEncoder, TextDecoder, Blob, DecompressionStream, Uint8Array, DataView };
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(web, 'zip.js'), 'utf8') + fs.readFileSync(path.join(web, 'pack.js'), 'utf8') +
  '\nthis.readZip = readZip; this.planPack = planPack; this.PackError = PackError; this.PACK_LIMITS = PACK_LIMITS;', context);

// entries: [name, text, method ("stored" | "deflated")]
function zipOf(entries) {
  const py = `
import sys, json, zipfile, io
out = io.BytesIO()
with zipfile.ZipFile(out, "w") as z:
    for name, text, method in json.load(sys.stdin):
        z.writestr(zipfile.ZipInfo(name), text.encode("utf-8"),
                   zipfile.ZIP_DEFLATED if method == "deflated" else zipfile.ZIP_STORED)
sys.stdout.buffer.write(out.getvalue())`;
  const r = spawnSync('python3', ['-c', py], { input: JSON.stringify(entries), maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(String(r.stderr || r.error));
  return new Uint8Array(r.stdout);
}

let failures = 0;
const expect = (ok, what) => { if (!ok) { failures++; console.error('FAIL: ' + what); } };
const text = (d) => new TextDecoder().decode(d);

// What is taken and what is refused.
const good = zipOf([
  ['ES1.T', 'PROGRAM ES1\r\n', 'deflated'], ['lib.inc', 'PRINT(1)\r\n', 'stored'],
  ['Leggimi.txt', 'perché', 'deflated'], ['DOC.RIR', 'x'.repeat(5000), 'deflated'],
  ['../SU.T', 'x', 'stored'], ['giu/DENTRO.T', 'x', 'stored'], ['C:\\WIN.T', 'x', 'stored'],
  ['giu/', '', 'stored'], ['VIRUS.EXE', 'MZ', 'stored'], ['NOTE.TXT', 'x', 'stored'], ['.T', 'x', 'stored'],
]);
const entries = await context.readZip(good, null);
const taken = Object.fromEntries(entries.filter((e) => e.data).map((e) => [e.name, text(e.data)]));
expect(JSON.stringify(Object.keys(taken)) === JSON.stringify(['ES1.T', 'lib.inc', 'Leggimi.txt', 'DOC.RIR']),
       'taken: ' + Object.keys(taken));
expect(taken['Leggimi.txt'] === 'perché' && taken['DOC.RIR'] === 'x'.repeat(5000), 'contents: ' + JSON.stringify(taken).slice(0, 80));
const refused = Object.fromEntries(entries.filter((e) => !e.data).map((e) => [e.name, e.problem]));
for (const [name, why] of [['../SU.T', 'cartella'], ['giu/DENTRO.T', 'cartella'], ['C:\\WIN.T', 'cartella'],
  ['giu/', 'cartella'], ['VIRUS.EXE', 'solo file'], ['NOTE.TXT', 'solo file'], ['.T', 'nome non valido']])
  expect(refused[name] && refused[name].includes(why), `${name}: ${refused[name]}`);

// Broken archives and the limits: a PackError each, never a partial result.
async function problem(bytes, limits) {
  try { await context.readZip(bytes, null, limits); return null; } catch (e) { return e instanceof context.PackError ? e.message : 'not a PackError: ' + e; }
}
const small = zipOf([['A.T', 'PROGRAM A\r\nBEGIN\r\nEND PROGRAM\r\n', 'stored']]);
const badCrc = small.slice();
badCrc[30 + 'A.T'.length + 3] ^= 1;  // one byte of the stored data
expect((await problem(badCrc)) === '.zip rovinato (A.T)', 'bad CRC: ' + await problem(badCrc));
expect((await problem(small.slice(0, small.length - 10))) === 'non è un file .zip', 'cut short');
expect((await problem(new TextEncoder().encode('PROGRAM X'))) === 'non è un file .zip', 'not a zip');
const bomb = zipOf([['BOMBA.T', '0'.repeat(2000000), 'deflated']]);
expect(bomb.length < 10000, 'the bomb is small: ' + bomb.length);
const limits = { ...context.PACK_LIMITS, fileBytes: 100000 };
const bombEntries = await context.readZip(bomb, null, limits);
expect(bombEntries.length === 1 && !bombEntries[0].data && bombEntries[0].problem === 'troppo grande', 'bomb: ' + JSON.stringify(bombEntries));
expect((await problem(good, { ...context.PACK_LIMITS, totalBytes: 1000 })) === 'il pacchetto è troppo grande una volta aperto', 'total limit');
expect((await problem(good, { ...context.PACK_LIMITS, entries: 3 })) === 'troppi file nel pacchetto', 'entries limit');
const locked = small.slice();
const central = locked.length - 22 - (46 + 3);
locked[central + 8] |= 1;  // the central directory says: encrypted
expect((await context.readZip(locked, null))[0].problem === 'cifrato', 'encrypted entry');

// The plan against the student's folder: same name in any case, alike or not.
const enc = (s) => new TextEncoder().encode(s);
const plan = context.planPack([
  { name: 'ES1.T', data: enc('PROGRAM ES1\r\n') }, { name: 'CIAO.T', data: enc('del pacchetto') },
  { name: 'NUOVO.T', data: enc('nuovo') }, { name: 'es1.t', data: enc('di nuovo') },
  { name: 'LEGGIMI.TXT', data: enc('leggi') }, { name: 'X.EXE', data: null, problem: 'no' },
], new Map([['es1.T', enc('PROGRAM ES1\r\n')], ['ciao.t', enc('mio')]]));
expect(JSON.stringify(plan.same) === '["ES1.T"]', 'same: ' + plan.same);
expect(JSON.stringify(plan.put.map((p) => [p.name, p.conflict])) === '[["CIAO.T","ciao.t"],["NUOVO.T",null],["LEGGIMI.TXT",null]]',
       'put: ' + JSON.stringify(plan.put.map((p) => [p.name, p.conflict])));
expect(JSON.stringify(plan.refused.map((r) => r.name)) === '["es1.t","X.EXE"]', 'refused: ' + JSON.stringify(plan.refused));
expect(plan.readme && text(plan.readme) === 'leggi', 'readme');

console.log(failures ? failures + ' failures' : 'the pack reader takes, refuses and plans as it should');
process.exit(failures ? 1 : 0);

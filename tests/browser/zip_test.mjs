// The page's .zip of the folder (web/zip.js), opened by Python's zipfile: every file
// whole, under its name, with its CRC.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { spawnSync } from 'node:child_process';

const context = { TextEncoder };
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(process.env.TOLA_SOURCE_DIR, 'web', 'zip.js'), 'utf8') +
                '\nthis.makeZip = makeZip;', context);
const files = [
  { path: 'CIAO.T', data: new TextEncoder().encode('PROGRAM CIAO\r\nBEGIN\r\nEND PROGRAM\r\n') },
  { path: 'vuoto.T', data: new Uint8Array(0) },
  { path: 'perché.RIR', data: Uint8Array.from({ length: 70000 }, (_, i) => (i * 7) & 255) },
];
const dir = fs.mkdtempSync('/tmp/tola-zip-');
const zip = path.join(dir, 'tola.zip');
fs.writeFileSync(zip, context.makeZip(files.map((f) => ({ ...f, date: new Date(2026, 11, 22, 10, 11, 12) }))));
const py = `
import sys, zipfile, json, base64
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
print(json.dumps({"bad": bad, "files": {i.filename: base64.b64encode(z.read(i)).decode() for i in z.infolist()},
                  "dates": [i.date_time for i in z.infolist()]}))`;
const r = spawnSync('python3', ['-c', py, zip], { encoding: 'utf8' });
fs.rmSync(dir, { recursive: true, force: true });
if (r.status !== 0) { console.error(r.stderr); process.exit(1); }
const got = JSON.parse(r.stdout);
let ok = got.bad === null && Object.keys(got.files).length === files.length;
for (const f of files) ok = ok && got.files[f.path] === Buffer.from(f.data).toString('base64');
ok = ok && got.dates.every((d) => JSON.stringify(d) === JSON.stringify([2026, 12, 22, 10, 11, 12]));
console.log(ok ? 'the .zip opens with every file whole' : 'the .zip is wrong: ' + r.stdout.slice(0, 300));
process.exit(ok ? 0 : 1);

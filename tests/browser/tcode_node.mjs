// The WebAssembly tcode (the browser build's, run by node on the machine's files)
// against the native tcode: every example with its input (tests/fixtures/examples),
// compiled by the native tola, must print the same bytes, end with the same status and
// leave the same files. This is where the browser build's own number conversions (no
// to_chars/from_chars for double in its library) meet every PRINT, STR$, VAL and INPUT#.
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { copyExamples, freshDirectory, skip } from './harness.mjs';

const source = process.env.TOLA_SOURCE_DIR;
const webTcode = process.env.TOLA_WEB_TCODE;
if (!webTcode || !fs.existsSync(webTcode)) skip('no web build of tcode at ' + webTcode);

const fixtures = path.join(source, 'tests', 'fixtures', 'examples');
const programs = fs.readdirSync(fixtures).filter((f) => f.endsWith('.out')).map((f) => f.slice(0, -4));
// Under node, emscripten has no poll(2) on standard input, which a key read (INKEY$,
// the wait for a key) needs in stream mode; the page's console reads keys its own way.
const needsKeys = new Set(['SCELTE']);
let failures = 0;
for (const name of programs) {
  if (needsKeys.has(name)) { console.log(name + ': left out (reads a key)'); continue; }
  const input = fs.existsSync(path.join(fixtures, name + '.in')) ? fs.readFileSync(path.join(fixtures, name + '.in')) : '';
  const runs = {};
  for (const [kind, argv] of [['native', [process.env.TOLA_NATIVE_TCODE]],
                               ['wasm', [process.execPath, '--no-experimental-fetch', webTcode]]]) {
    const dir = freshDirectory('tola-tcode-' + kind + '-');
    copyExamples(dir);
    const compiled = spawnSync(process.env.TOLA_NATIVE_TOLA, ['compile', name + '.T'], { cwd: dir });
    if (compiled.status !== 0) { console.error(name + ': native compile failed'); failures++; break; }
    const r = spawnSync(argv[0], [...argv.slice(1), name + '.BAS'], { cwd: dir, input, timeout: 60000 });
    const files = {};
    for (const f of fs.readdirSync(dir).sort()) files[f] = fs.readFileSync(path.join(dir, f)).toString('base64');
    runs[kind] = { status: r.status, out: r.stdout.toString('latin1'), files };
    fs.rmSync(dir, { recursive: true, force: true });
  }
  if (!runs.wasm) continue;
  const a = runs.native, b = runs.wasm;
  const problems = [];
  if (a.status !== b.status) problems.push(`status ${a.status} against ${b.status}`);
  if (a.out !== b.out) {
    const al = a.out.split('\n'), bl = b.out.split('\n');
    const i = al.findIndex((l, k) => l !== bl[k]);
    problems.push(`output line ${i + 1}: native ${JSON.stringify(al[i])}, wasm ${JSON.stringify(bl[i])}`);
  }
  if (JSON.stringify(a.files) !== JSON.stringify(b.files)) problems.push('the files left differ');
  if (problems.length) { failures++; console.error(name + ': ' + problems.join('; ')); }
  else console.log(name + ': same');
}
process.exit(failures ? 1 : 0);

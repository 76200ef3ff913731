// tcode in the page against the native build, on the loop workloads of bench/:
//   node tests/browser/bench.mjs [--runs=3] [workload:N ...]
// Each workload is compiled by the native tola, run by the native tcode (N on its
// standard input, output to a pipe) and, uploaded into the page, by eXecute there (N
// typed at its INPUT); the page's time is from the Enter after N to the RIS line on
// its screen (read every 5 ms). Medians of the runs; the same RIS line is checked.
// Environment as for run.mjs (TOLA_PAGE_DIR, TOLA_SOURCE_DIR, TOLA_NATIVE_TOLA, TOLA_NATIVE_TCODE).
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { PageDriver, check, freshDirectory, runNative, servePage, startBrowser } from './harness.mjs';

const args = process.argv.slice(2);
const runs = Number((args.find((a) => a.startsWith('--runs=')) || '--runs=3').slice(7));
const chosen = args.filter((a) => !a.startsWith('--'));
// N large enough that a run takes a good part of a second natively (single-precision
// loop counters stop counting past 2^24, so no N goes beyond that).
const workloads = chosen.length ? chosen
  : ['for_loop:10000000', 'for_limit_expr:4000000', 'procedure_call:4000000', 'string_build:1000000', 'bubble_sort:2000'];
let onExecute = false;  // the menus are on Comandi, eXecute
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const dir = freshDirectory('tola-bench-');
const server = await servePage();
const { browser, close } = await startBrowser();
try {
  const page = await browser.newPage();
  const d = new PageDriver(page);
  await d.open(server.url);
  console.log('| workload | N | native tcode (s) | tcode in the page (s) | page ÷ native |');
  console.log('|---|---|---|---|---|');
  for (const w of workloads) {
    const [name, n] = w.split(':');
    fs.copyFileSync(path.join(process.env.TOLA_SOURCE_DIR, 'bench', 'workloads', name + '.T'), path.join(dir, name + '.T'));
    const c = runNative(process.env.TOLA_NATIVE_TOLA, ['compile', name + '.T'], { cwd: dir });
    check(c.status === 0, 'compile ' + name + ': ' + c.stderr);
    const upload = await page.$('#upload');
    // uploads take .T/.RIR/.INC only: the .BAS goes in under a .T name and is renamed
    fs.copyFileSync(path.join(dir, name + '.BAS'), path.join(dir, 'B_' + name + '.T'));
    await upload.uploadFile(path.join(dir, 'B_' + name + '.T'));
    await page.waitForFunction((f) => window.tola.files().includes(f), {}, 'B_' + name + '.T');
    await execute(d, `ren B_${name}.T ${name}.BAS`);
    await d.waitFor(['Files', 'Comandi']);
    const native = [], inPage = [];
    let nativeRis = '', pageRis = '';
    for (let r = 0; r < runs; ++r) {
      const t0 = process.hrtime.bigint();
      const out = spawnSync(process.env.TOLA_NATIVE_TCODE, [name + '.BAS'], { cwd: dir, input: n + '\n', encoding: 'utf8' });
      native.push(Number(process.hrtime.bigint() - t0) / 1e9);
      nativeRis = (/RIS.*$/m.exec(out.stdout) || [''])[0].trim();
      await execute(d, name);
      await d.waitFor(['?']);
      await d.type(n);
      const start = Date.now();
      await d.keys(['Enter']);
      for (;;) {
        const text = await page.evaluate(() => window.tola.screenText().join('\n'));
        const m = /RIS.*$/m.exec(text);
        if (m) { pageRis = m[0].trim(); break; }
        await new Promise((res) => setTimeout(res, 5));
      }
      inPage.push((Date.now() - start) / 1000);
      await d.waitFor(['Premi un tasto per tornare']);
      await d.keys(['x']);
      await d.waitFor(['Files', 'Comandi']);
    }
    check(nativeRis === pageRis, `${name}: native "${nativeRis}", page "${pageRis}"`);
    const a = median(native), b = median(inPage);
    console.log(`| ${name} | ${n} | ${a.toFixed(3)} | ${b.toFixed(3)} | ${(b / a).toFixed(2)} |`);
  }
} finally {
  await close();
  server.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}

// Comandi, eXecute with a command line; after the first the menus stay on eXecute.
async function execute(d, line) {
  await d.keys(onExecute ? ['Enter'] : ['ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']);
  onExecute = true;
  await d.waitFor(['Parametri:']);
  await d.type(line);
  await d.keys(['Enter']);
}

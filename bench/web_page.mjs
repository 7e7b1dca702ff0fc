// The web page's speed in headless Chromium (make bench-web): how long the
// page takes to load, how long a benchmark sheet takes to convert in it, and
// how long the zip of its outputs, beside the native core's time on the same
// sheet in memory.
//   node bench/web_page.mjs WEB_FOLDER SET_FOLDER [PIXEL_PASSES] [RUNS]
// SET_FOLDER holds SET.TXT and SHEET.BMP (bench/makesheets); PIXEL_PASSES is
// bench/pixel_passes, whose ConvertInMemory/typical is the native figure.
// Loads are made with the browser's cache off, each in a new page; the
// conversions one after another in one page, the first apart from the rest.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve } from '../web/tests/browser.mjs';

const [web, set, pixelPasses, runs = '7'] = process.argv.slice(2);
if (!web || !set) {
  console.error('usage: node bench/web_page.mjs WEB_FOLDER SET_FOLDER [PIXEL_PASSES] [RUNS]');
  process.exit(2);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;

async function opened(browser, url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('kisscut-ready').length > 0);
  return page;
}

// Each load: from the start of navigation to the worker's word that it is
// ready, and the worker's own part of it.
async function loads(browser, url) {
  const figures = { page: [], core: [] };
  for (let i = 0; i < Number(runs); i++) {
    const page = await opened(browser, url);
    const { ready, core } = await page.evaluate(() => ({
      ready: performance.getEntriesByName('kisscut-ready')[0].startTime,
      core: performance.getEntriesByName('kisscut-load')[0].duration,
    }));
    figures.page.push(ready);
    figures.core.push(core);
    await page.close();
  }
  return figures;
}

// The same for a page that does nothing but start a worker that says at once
// that it is ready: what the browser takes before the page's own part.
async function floorLoads(browser) {
  const folder = mkdtempSync(join(tmpdir(), 'kisscut-floor-'));
  writeFileSync(join(folder, 'index.html'), '<!doctype html><meta charset="utf-8"><title>floor</title><script type="module">'
    + 'new Worker("worker.js", { type: "module" }).onmessage = () => performance.mark("kisscut-ready");</script>');
  writeFileSync(join(folder, 'worker.js'), 'postMessage("ready");');
  const server = await serve(folder);
  const figures = [];
  try {
    for (let i = 0; i < Number(runs); i++) {
      const page = await opened(browser, server.url);
      figures.push(await page.evaluate(() => performance.getEntriesByName('kisscut-ready')[0].startTime));
      await page.close();
    }
  } finally {
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  }
  return figures;
}

// Each conversion's figures, as the page measured them.
async function conversions(browser, url) {
  const page = await opened(browser, url);
  const input = await page.$('#files');
  await input.uploadFile(join(set, 'SET.TXT'), join(set, 'SHEET.BMP'));
  await page.waitForSelector('#convert:not([disabled])');
  const figures = [];
  for (let i = 1; i <= Number(runs) + 1; i++) {
    await page.click('#convert');
    await page.waitForSelector(`body[data-conversions="${i}"]`);
    figures.push(await page.evaluate(() => {
      const last = (name) => performance.getEntriesByName(name).at(-1)?.duration;
      return {
        run: last('kisscut-runMs'),
        worker: last('kisscut-workerMs'),
        zip: last('kisscut-zipMs'),
        shown: last('kisscut-conversion'),
        files: document.getElementById('zip').textContent,
        status: document.getElementById('status').textContent,
      };
    }));
    if (figures.at(-1).run === undefined) throw new Error(`the conversion did not finish: ${figures.at(-1).status}`);
  }
  await page.close();
  return figures;
}

// The native core's median time on the typical sheet in memory.
function nativeMs() {
  const output = execFileSync(pixelPasses, ['--benchmark_filter=ConvertInMemory/typical', '--benchmark_repetitions=5',
    '--benchmark_format=json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const result = JSON.parse(output).benchmarks.find((b) => b.aggregate_name === 'median');
  return result.real_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[result.time_unit];
}

const server = await serve(web);
const browser = await launch('ja');
let load;
let floor;
let converted;
try {
  load = await loads(browser, server.url);
  floor = await floorLoads(browser);
  converted = await conversions(browser, server.url);
} finally {
  await browser.close();
  await server.close();
}

const [first, ...rest] = converted;
const repeated = (name) => median(rest.map((figures) => figures[name]));
console.log(`${set}: ${first.files}; ${runs} loads, ${runs} conversions after the first; medians`);
console.log(`${ms(median(load.page))}  page loaded: navigation to the worker ready`);
console.log(`${ms(median(load.core))}  of which the core fetched, compiled and instantiated`);
console.log(`${ms(median(floor))}  a page that only starts a worker, for comparison`);
console.log('                first   then');
for (const [name, label] of [['run', 'the run in the worker (kisscut_convert)'], ['zip', 'the zip of the outputs'],
  ['worker', 'in the worker: files read, run, report, zip'], ['shown', 'Convert pressed to everything shown']]) {
  console.log(`${ms(first[name])} ${ms(repeated(name))}  ${label}`);
}
if (pixelPasses) {
  const native = nativeMs();
  console.log(`${ms(native)}  native core in memory (ConvertInMemory/typical)`);
  console.log(`        ${(first.run / native).toFixed(2)} ×  ${(repeated('run') / native).toFixed(2)} ×  the run in the page / the native core`);
}

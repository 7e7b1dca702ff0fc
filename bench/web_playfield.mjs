// The playfield's speed in headless Chromium (make bench-web): how long the
// page takes to redraw the playfield after a pointer move while an object
// is dragged, on the example set and on a sheet of 2000 cels 2000 × 600
// pixels, drawn here.
//   node bench/web_playfield.mjs WEB_FOLDER EXAMPLE_FOLDER [MOVES]
// Each move is the mouse's, as the browser gets it; its time runs from the
// first listener of the move to the last, which reads a pixel of the
// playfield back, so that the drawing is done and not only asked for. The
// press that starts the drag is timed apart: it composes the cels above
// and below the object; and so is an arrow key's move of the object, which
// draws every cel anew.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve } from '../web/tests/browser.mjs';

const [web, example, count = '120'] = process.argv.slice(2);
if (!web || !example) {
  console.error('usage: node bench/web_playfield.mjs WEB_FOLDER EXAMPLE_FOLDER [MOVES]');
  process.exit(2);
}

// An 8-bit BMP of `width` × `height` whose pixel (x, y) is `pixel(x, y)`.
function bmp(width, height, pixel) {
  const stride = (width + 3) & ~3;
  const offset = 14 + 40 + 4 * 256;
  const file = Buffer.alloc(offset + stride * height);
  file.write('BM', 0, 'latin1');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(offset, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(8, 28);
  file.writeUInt32LE(stride * height, 34);
  for (let i = 0; i < 256; i++) file.writeUInt32LE(i === 0 ? 0xffffff : ((i * 0x9e3779b1) >>> 8) & 0xffffff, 54 + 4 * i);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) file[row + x] = pixel(x, y);
  }
  return file;
}

// 100 columns and 20 rows of frames, each 18 × 28 pixels in colour 1,
// holding a block of a colour of its own: 2000 cels on 2000 × 600.
function manyCels() {
  return bmp(2000, 600, (x, y) => {
    const [cx, cy] = [x % 20, y % 30];
    if (cx === 0 || cx === 19 || cy === 0 || cy === 29) return 0;
    if (cx === 1 || cx === 18 || cy === 1 || cy === 28) return 1;
    if (cx === 2 || cy === 2 || cx === 17 || cy === 27) return 0;
    return 2 + ((Math.floor(x / 20) + 7 * Math.floor(y / 30)) % 250);
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Converts `files` in a new page, drags the object drawn nearest playfield
// pixel (x, y) by `by` pixels in `count` moves, and returns the times.
async function dragTimes(browser, url, files, [x, y], by) {
  const folder = mkdtempSync(join(tmpdir(), 'kisscut-playfield-'));
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1200, height: 1000 });
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('kisscut-ready').length > 0);
    await (await page.$('#files')).uploadFile(...Object.keys(files).map((name) => join(folder, name)));
    await page.waitForSelector('#convert:not([disabled])');
    await page.click('#cnf');
    await page.click('#convert');
    await page.waitForSelector('body[data-conversions="1"]');
    if (await page.$eval('#playfield', (element) => element.hidden)) throw new Error('no playfield was shown');
    await page.click('[data-zoom="1"]');
    const start = await page.evaluate((x, y) => {
      const doll = document.getElementById('doll');
      doll.scrollIntoView({ block: 'start' });
      const context = doll.querySelector('canvas').getContext('2d');
      window.times = { pointerdown: [], pointermove: [], keydown: [] };
      let began = 0;
      for (const kind of Object.keys(window.times)) {
        window.addEventListener(kind, () => { began = performance.now(); }, { capture: true });
        document.addEventListener(kind, () => {
          context.getImageData(0, 0, 1, 1);
          window.times[kind].push(performance.now() - began);
        });
      }
      // The drawn pixel nearest (x, y): the playfield's colour is that of
      // its corner.
      const { width, height } = context.canvas;
      const pixels = new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
      let nearest = null;
      for (let at = 0; at < pixels.length; at++) {
        const distance = Math.hypot((at % width) - x, Math.floor(at / width) - y);
        if (pixels[at] !== pixels[0] && (!nearest || distance < nearest.distance)) nearest = { at, distance };
      }
      const box = doll.getBoundingClientRect();
      return { x: box.left + (nearest.at % width) + 0.5, y: box.top + Math.floor(nearest.at / width) + 0.5 };
    }, x, y);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + by[0], start.y + by[1], { steps: Number(count) });
    await page.mouse.up();
    await page.waitForSelector('body[data-moves="1"]');
    for (let key = 0; key < 20; key++) await page.keyboard.press('ArrowRight');
    await page.waitForSelector('body[data-moves="21"]');
    return await page.evaluate(() => window.times);
  } finally {
    await page.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

const sets = [
  // The shirt, on the sheet as drawn, dragged onto the doll.
  ['example set (240 × 130, 6 cels)', { 'SET.TXT': readFileSync(join(example, 'SET.TXT')), 'SHEET.BMP': readFileSync(join(example, 'SHEET.BMP')) },
    [90, 30], [-60, 40], 4],
  ['2000 cels on 2000 × 600', { 'SET.TXT': '', 'SHEET.BMP': manyCels() }, [110, 315], [400, 200], 16],
];

const server = await serve(web);
const browser = await launch('ja');
try {
  console.log(`redraw of the playfield after a pointer move, while dragging; ${count} moves each`);
  console.log('   median      max     press  key, median  target  set');
  for (const [name, files, at, by, target] of sets) {
    const { pointerdown, pointermove, keydown } = await dragTimes(browser, server.url, files, at, by);
    const fmt = (value) => `${value.toFixed(2).padStart(6)} ms`;
    console.log(`${fmt(median(pointermove))} ${fmt(Math.max(...pointermove))} ${fmt(pointerdown[0])}  ${fmt(median(keydown))}`
      + `  ≤ ${target} ms  ${name} (${pointermove.length} moves timed)`);
  }
} finally {
  await browser.close();
  await server.close();
}

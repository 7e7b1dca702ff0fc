// The example set dressed in the page as a new user would: converted, the
// clothes dragged onto the doll on set 0, another outfit made on set 1 by
// mouse and keys. What the page then offers (the zip's files) and shows
// (each set's playfield at 1×) is the set GnomeKiss opens in the viewer
// suite, kept in tests/interop/arranged: this test fails when the page no
// longer gives it. KISSCUT_WRITE_FIXTURE=1 writes it anew (make
// interop-fixture).
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import {
  closePage, convertInPage, drag, exampleSet, give, moving, openPage, pageResult, pageSession, screenAt, screenshot,
  status,
} from './support.mjs';

const fixture = fileURLToPath(new URL('../../tests/interop/arranged/', import.meta.url));
const writing = process.env.KISSCUT_WRITE_FIXTURE === '1';

const session = pageSession('en-US');

// Moves the object selected by (dx, dy) with the arrow keys: Shift+arrow
// for each 8 pixels, an arrow for each pixel left.
async function keyMove(page, dx, dy) {
  for (const [distance, minus, plus] of [[dx, 'ArrowLeft', 'ArrowRight'], [dy, 'ArrowUp', 'ArrowDown']]) {
    const key = distance < 0 ? minus : plus;
    for (let left = Math.abs(distance); left > 0; left -= left >= 8 ? 8 : 1) {
      const shift = left >= 8;
      if (shift) await page.keyboard.down('Shift');
      await moving(page, () => page.keyboard.press(key));
      if (shift) await page.keyboard.up('Shift');
    }
  }
}

// The playfield's canvas, as the PNG file the browser writes of it.
async function playfieldPng(page) {
  const url = await page.$eval('#doll canvas', (canvas) => canvas.toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

// Whether the playfield shows exactly the pixels of the PNG file `png`,
// decoded by the browser; the first pixel that differs, or null.
function firstDifference(page, png) {
  return page.$eval('#doll canvas', async (canvas, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none' });
    if (picture.width !== canvas.width || picture.height !== canvas.height) return `size ${picture.width} × ${picture.height}`;
    const decoded = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    decoded.drawImage(picture, 0, 0);
    const want = decoded.getImageData(0, 0, picture.width, picture.height).data;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < shown.length; i++) {
      if (shown[i] !== want[i]) return `pixel (${(i >> 2) % canvas.width}, ${Math.floor((i >> 2) / canvas.width)})`;
    }
    return null;
  }, png.toString('base64'));
}

const setFiles = () => new Map(readdirSync(join(fixture, 'set')).map((name) => [name, readFileSync(join(fixture, 'set', name))]));

test('the example set dressed on sets 0 and 1 is the set the viewer suite opens', async () => {
  const page = await openPage(session.browser, session.server.url);
  await page.evaluate(() => localStorage.clear());
  await give(page, exampleSet('SET.TXT'));
  await convertInPage(page, { cnf: true });
  // Set 0: the shirt (its sleeves with it), the skirt and the shoes
  // dragged onto the doll.
  await moving(page, () => drag(page, [95, 30], [-62, 26]));
  assert.equal(await status(page), 'SHIRT_.Cel, SHIRT.Cel at 8, 30');
  await moving(page, () => drag(page, [95, 80], [-62, -2]));
  await moving(page, () => drag(page, [198, 24], [-176, 90]));
  // Set 1, opened from set 0: the shirt taken off again, and the hat put
  // on by keys.
  await page.click('[data-set="1"]');
  await moving(page, () => drag(page, [33, 50], [62, -26]));
  await page.focus('#doll');
  while (!(await status(page)).startsWith('HAT.Cel')) await page.keyboard.press(']');
  await keyMove(page, -117, -60);
  assert.equal(await status(page), 'HAT.Cel at 9, 0');
  // The guide's picture of the doll (make web-picture), the selection's
  // outline off.
  const corner = await screenAt(page, 239, 129);
  await page.mouse.click(corner.x, corner.y);
  await page.click('[data-set="0"]');
  await page.click('[data-zoom="2"]');
  await screenshot(page, 'Dressed-en-US', '#doll-view');

  const { zip } = await pageResult(page);
  const shown = [];
  for (const set of [0, 1]) {
    await page.click(`[data-set="${set}"]`);
    shown.push(writing ? await playfieldPng(page) : readFileSync(join(fixture, `set${set}.png`)));
  }
  if (writing) {
    rmSync(fixture, { recursive: true, force: true });
    mkdirSync(join(fixture, 'set'), { recursive: true });
    for (const [name, bytes] of zip) writeFileSync(join(fixture, 'set', name), bytes);
    shown.forEach((png, set) => writeFileSync(join(fixture, `set${set}.png`), png));
  }
  assert.deepEqual(zip, setFiles());
  for (const set of [0, 1]) {
    await page.click(`[data-set="${set}"]`);
    assert.equal(await firstDifference(page, shown[set]), null, `set ${set}`);
  }
  assert.deepEqual(page.problems, []);
  await closePage(page);
});

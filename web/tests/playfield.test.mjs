// The playfield, driven by its hooks as a user drives it: objects picked by
// their topmost visible pixel and moved by mouse, finger and keys, undone
// and redone, arranged per set, brought forward and sent back, zoomed, and
// the arrangement kept over a reload; each checked in the configuration the
// page offers.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  closePage, convertInPage, drag, give, moves, moving, offered, openPage, pageResult, pageSession, screenAt,
  screenshot, setsOf, sheet, status,
} from './support.mjs';

// Two 3 × 3 blocks, A (colour a) and B (colour b), each in a frame of its
// own, on a playfield of 30 × 16. B, cut last, is listed first: on top.
const twoBlocks = `
..............................
.#######.#######..............
.#.....#.#.....#..............
.#.aaa.#.#.bbb.#..............
.#.aaa.#.#.bbb.#..............
.#.aaa.#.#.bbb.#..............
.#######.#######..............
..............................
..............................
..............................
..............................
..............................
..............................
..............................
..............................
..............................
`;
const set = () => ({ 'SET.TXT': '<SHEET.BMP\nA\nB\n', 'SHEET.BMP': sheet(twoBlocks) });
const [A, B] = [0, 1];
const starter = [[3, 3], [11, 3]];

const session = pageSession();

// A page showing the two blocks on the playfield, nothing kept from before.
async function arranging(files = set(), viewport = undefined) {
  const page = await openPage(session.browser, session.server.url, viewport);
  await page.evaluate(() => localStorage.clear());
  await give(page, files);
  await convertInPage(page, { cnf: true });
  return page;
}

const celOrder = (cnf) => cnf.split(/\r?\n/).filter((line) => line.startsWith('#'));
describe('the playfield', () => {
  test('moves the topmost object under a mouse, in whole pixels, kept inside', async () => {
    const page = await arranging();
    assert.deepEqual(setsOf(await offered(page)), Array(10).fill(starter));
    // Dragged by 7 pixels and a fraction, A lies under B.
    const start = await screenAt(page, 4, 4);
    const end = await screenAt(page, 11.3, 4);
    await moving(page, async () => {
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await page.mouse.move(end.x, end.y, { steps: 3 });
      await page.mouse.up();
    });
    assert.deepEqual(setsOf(await offered(page))[0], [[10, 3], [11, 3]]);
    // Pressed where both are, B, listed first, is picked; dragged down past
    // the edge, it stops with its last row on the playfield's.
    await moving(page, () => drag(page, [12, 4], [0, 20]));
    assert.deepEqual(setsOf(await offered(page))[0], [[10, 3], [11, 13]]);
    assert.equal(await status(page), 'B.Cel (11, 13)');
    await screenshot(page, 'Playfield');
    // A press on no visible pixel moves nothing.
    await drag(page, [20, 1], [3, 3]);
    assert.equal(await moves(page), 2);
    // The zip holds what #cnf-file offers.
    const { zip } = await pageResult(page);
    assert.equal(zip.get('SET.CNF').toString('latin1'), await offered(page));
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });

  test('moves an object under a finger', async () => {
    const page = await arranging(set(), { width: 400, height: 800, isMobile: true, hasTouch: true });
    const start = await screenAt(page, 12, 4);
    const end = await screenAt(page, 17, 10);
    await moving(page, async () => {
      await page.touchscreen.touchStart(start.x, start.y);
      await page.touchscreen.touchMove(end.x, end.y);
      await page.touchscreen.touchEnd();
    });
    assert.deepEqual(setsOf(await offered(page))[0], [[3, 3], [16, 9]]);
    await closePage(page);
  });

  test('is reached by Tab and moved by the arrow keys; undo and redo go back to the first move', async () => {
    const page = await arranging();
    await page.focus('#cnf-file');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'doll');
    // The topmost object is selected, and named by its cel.
    assert.equal(await status(page), 'B.Cel (11, 3)');
    await moving(page, () => page.keyboard.press('ArrowRight'));
    await page.keyboard.down('Shift');
    await moving(page, () => page.keyboard.press('ArrowDown'));
    await page.keyboard.up('Shift');
    await page.keyboard.press(']');
    assert.equal(await status(page), 'A.Cel (3, 3)');
    await moving(page, () => page.keyboard.press('ArrowLeft'));
    const after = [[2, 3], [12, 11]];
    assert.deepEqual(setsOf(await offered(page))[0], after);
    const steps = [
      [() => page.keyboard.down('Control').then(() => page.keyboard.press('z')).then(() => page.keyboard.up('Control')), [[3, 3], [12, 11]]],
      [() => page.click('#undo'), [[3, 3], [12, 3]]],
      [() => page.click('#undo'), starter],
      [() => page.click('#redo'), [[3, 3], [12, 3]]],
      [async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('y');
        await page.keyboard.up('Control');
      }, [[3, 3], [12, 11]]],
      [async () => {
        await page.keyboard.down('Control');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Z');
        await page.keyboard.up('Shift');
        await page.keyboard.up('Control');
      }, after],
    ];
    for (const [act, expected] of steps) {
      await moving(page, act);
      assert.deepEqual(setsOf(await offered(page))[0], expected);
    }
    assert.ok(await page.$eval('#redo', (button) => button.disabled));
    await closePage(page);
  });

  test('keeps each set\'s positions; a set opened first starts as the one shown', async () => {
    const page = await arranging();
    await page.click('[data-set="1"]');
    await moving(page, () => drag(page, [4, 4], [0, 5]));
    await page.click('[data-set="2"]');
    await moving(page, () => drag(page, [12, 4], [5, 0]));
    await page.click('[data-set="0"]');
    await moving(page, () => drag(page, [12, 4], [0, 1]));
    // Set 3 opened from set 0 is a copy of set 0; the sets never opened
    // stay as the run wrote them.
    await page.click('[data-set="3"]');
    await moving(page, () => drag(page, [4, 4], [1, 0]));
    const sets = setsOf(await offered(page));
    assert.deepEqual(sets.slice(0, 4), [[[3, 3], [11, 4]], [[3, 8], [11, 3]], [[3, 8], [16, 3]], [[4, 3], [11, 4]]]);
    assert.deepEqual(sets.slice(4), Array(6).fill(starter));
    assert.equal(await page.$eval('[data-set="3"]', (button) => button.getAttribute('aria-pressed')), 'true');
    await closePage(page);
  });

  test('brings an object forward and sends it back, reordering the cels', async () => {
    const page = await arranging();
    // A partly under B; pressed on its own part, A is selected.
    await moving(page, () => drag(page, [4, 4], [6, 0]));
    assert.equal(await status(page), 'A.Cel (9, 3)');
    assert.deepEqual(celOrder(await offered(page)), ['#1 B.Cel', '#0 A.Cel']);
    await moving(page, () => page.click('#forward'));
    assert.deepEqual(celOrder(await offered(page)), ['#0 A.Cel', '#1 B.Cel']);
    // Where both are, A is now on top.
    await moving(page, () => drag(page, [11, 4], [0, 1]));
    assert.deepEqual(setsOf(await offered(page))[0], [[9, 4], [11, 3]]);
    await page.focus('#doll');
    await moving(page, () => page.keyboard.press('PageDown'));
    assert.deepEqual(celOrder(await offered(page)), ['#1 B.Cel', '#0 A.Cel']);
    await closePage(page);
  });

  test('zooms from 1× to 4× at one scale, moving in playfield pixels', async () => {
    const page = await arranging();
    for (const zoom of [1, 2, 3, 4]) {
      await page.click(`[data-zoom="${zoom}"]`);
      const box = await page.$eval('#doll', (doll) => [doll.getBoundingClientRect().width, doll.getBoundingClientRect().height]);
      assert.deepEqual(box, [30 * zoom, 16 * zoom]);
    }
    await page.click('[data-zoom="2"]');
    await moving(page, () => drag(page, [12, 4], [-2, 3]));
    assert.deepEqual(setsOf(await offered(page))[0], [[3, 3], [9, 6]]);
    assert.equal(await page.$eval('#doll canvas', (canvas) => getComputedStyle(canvas).imageRendering), 'pixelated');
    await closePage(page);
  });

  test('keeps the arrangement over a reload, until reset', async () => {
    const page = await arranging();
    await page.click('[data-set="4"]');
    await moving(page, () => drag(page, [4, 4], [2, 2]));
    const arranged = await offered(page);
    await page.reload();
    await page.waitForFunction(() => performance.getEntriesByName('kisscut-ready').length > 0);
    await give(page, set());
    const { zip } = await convertInPage(page, { cnf: true });
    assert.equal(await offered(page), arranged);
    assert.equal(zip.get('SET.CNF').toString('latin1'), arranged);
    assert.deepEqual(setsOf(arranged)[4], [[5, 5], [11, 3]]);
    page.once('dialog', (dialog) => dialog.accept());
    await moving(page, () => page.click('#reset'));
    assert.deepEqual(setsOf(await offered(page)), Array(10).fill(starter));
    await closePage(page);
  });

  test('starts from the run\'s arrangement when the one kept cannot be read', async () => {
    const page = await arranging();
    await moving(page, () => drag(page, [4, 4], [2, 2]));
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) localStorage.setItem(key, '#0 A.Cel\n$0 1,1 2,2\n');
    });
    await convertInPage(page, { cnf: true });
    assert.deepEqual(setsOf(await offered(page)), Array(10).fill(starter));
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });
});

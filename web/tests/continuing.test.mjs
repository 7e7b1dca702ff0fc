// Continuing a configuration given with the set: the page starts from its
// arrangement (it wins over the one the browser kept), never offers it as a
// cel name file, adds the cels it lacks where they were drawn and keeps
// every line it does not rewrite byte for byte; a configuration that cannot
// be read is named with its line and reason, not offered for editing, and
// offered as it was given.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  closePage, convertInPage, drag, give, moving, offered, openPage, pageResult, pageSession, screenAt, screenshot, setsOf,
  sheet, status,
} from './support.mjs';

// Three 3 × 3 blocks, A, B and C, each in a frame of its own, drawn at
// (3,3), (11,3) and (19,3) on a playfield of 30 × 16.
const threeBlocks = `
..............................
.#######.#######.#######......
.#.....#.#.....#.#.....#......
.#.aaa.#.#.bbb.#.#.ccc.#......
.#.aaa.#.#.bbb.#.#.ccc.#......
.#.aaa.#.#.bbb.#.#.ccc.#......
.#######.#######.#######......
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
const set = () => ({ 'SET.TXT': '<SHEET.BMP\nA\nB\nC\n', 'SHEET.BMP': sheet(threeBlocks) });

// A configuration written by hand, in CR LF: comments, palettes and their
// groups, a fix value, set lists, FKiSS no viewer knows, ten sets in two
// palette groups, one going on on the next line. Its cels are listed as the
// starter configuration lists them.
const byHand = [
  '; A doll arranged by hand',
  '(30,16)',
  '%SET.KCF',
  '%OTHER.KCF',
  '#2 C.Cel *1 :0 1 2',
  '#1.20 B.Cel :0 3 ; on top',
  '#0 A.Cel *0',
  '; FKiSS',
  ';@EventHandler',
  ';@initialize()',
  ';@ frobnicate("A.Cel", 42) ; no viewer knows it',
  '$0 3,3 11,3 19,3',
  '$1 3,3 * 20,10',
  '$0 4,4 12,4',
  ' 20,4',
  ...Array.from({ length: 7 }, (_, k) => `$${k % 2} ${3 + k},5 11,3 19,3`),
  '',
].join('\r\n');

const session = pageSession('en-US');

const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);
const hidden = (page, selector) => page.$eval(selector, (element) => element.closest('[hidden]') !== null);

// Drags as a mouse does, and waits until the page offers the move.
const dragged = (page, from, by) => moving(page, () => drag(page, from, by));

// A page given `files` afresh, nothing kept from before.
async function giving(files) {
  const page = await openPage(session.browser, session.server.url);
  await page.evaluate(() => localStorage.clear());
  await give(page, files);
  return page;
}

// Gives the page `files` in place of those it had.
async function giveAnew(page, files) {
  await page.click('#clear');
  await page.waitForSelector('#given[hidden]');
  await give(page, files);
}

describe('a configuration given', () => {
  test('wins over the arrangement kept, and keeps every line it does not rewrite', async () => {
    const page = await giving(set());
    await convertInPage(page, { cnf: true });
    await dragged(page, [12, 4], [5, 5]);
    await giveAnew(page, { ...set(), 'MyDoll.Cnf': byHand });
    const lists = await page.$$eval('#list option, #sheet option', (options) => options.map((option) => option.value));
    assert.ok(!lists.includes('MyDoll.Cnf'), lists.join(', '));
    assert.equal(await textOf(page, '#cnf-given'),
      'The configuration MyDoll.Cnf is continued: the doll starts from its arrangement (it is not read as a cel name file).');
    const { zip } = await convertInPage(page, { cnf: true });
    assert.equal(await offered(page), byHand);
    assert.equal(zip.get('MyDoll.Cnf').toString('latin1'), byHand);
    assert.ok(!zip.has('SET.CNF'));
    assert.match(await textOf(page, '#continued-status'), /^Continued from the configuration MyDoll\.Cnf/);
    // A dragged on set 0: only set 0's line is written anew.
    await dragged(page, [4, 4], [2, 1]);
    const moved = byHand.replace('$0 3,3 11,3 19,3\r\n', '$0 5,4 11,3 19,3\r\n');
    assert.equal(await offered(page), moved);
    assert.equal((await pageResult(page)).zip.get('MyDoll.Cnf').toString('latin1'), moved);
    assert.equal(await page.$eval('#doll-status', (element) => element.textContent), 'A.Cel at 5, 4');
    await screenshot(page, 'ConfigurationContinued');
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });

  // Its cels are found in any case, as viewers find them.
  test('gains the cels it lacks, where they were drawn', async () => {
    const lacking = '; mine\n(30,16)\n#1 B.Cel\n#0 a.cel\n$0 3,3 11,3\n$0 5,5 12,9\n';
    const page = await giving({ ...set(), 'SET.CNF': lacking });
    await convertInPage(page);
    const cnf = await offered(page);
    assert.equal(cnf.split('\n').filter((line) => line.startsWith('#')).join(' '), '#2 C.Cel #1 B.Cel #0 a.cel');
    const drawn = [[3, 3], [11, 3], [19, 3]];
    assert.deepEqual(setsOf(cnf), [drawn, [[5, 5], [12, 9], [19, 3]], ...Array(8).fill(drawn)]);
    // C is on the playfield where it was drawn, and moves.
    await dragged(page, [20, 4], [1, 2]);
    await dragged(page, [4, 4], [0, 3]);
    assert.equal(await page.$eval('#doll-status', (element) => element.textContent), 'A.Cel at 3, 6');
    assert.deepEqual(setsOf(await offered(page))[0], [[3, 6], [11, 3], [20, 5]]);
    assert.ok((await offered(page)).startsWith('; mine\n(30,16)\n#2 C.Cel\n#1 B.Cel\n#0 a.cel\n'));
    await closePage(page);
  });
});

// 10,000 objects, none of them a cel of the set, on one set of `*`.
function tenThousandObjects() {
  const cels = Array.from({ length: 10000 }, (_, k) => `#${k} N${k}.Cel\n`).join('');
  const rows = Array.from({ length: 200 }, (_, row) => `${row === 0 ? '$0' : ''}${' *'.repeat(50)}\n`).join('');
  return `(30,16)\n${cels}${rows}`;
}

// The sets of the three blocks, each of ten `$` lines.
const tenSets = (positions) => `$0 ${positions}\n`.repeat(10);

describe('a configuration that', () => {
  // Each: its bytes, and the run's lines on it (English); read or not.
  const cases = [
    ['is not text', '; doll\n#0 A.Cel\u0000\n$0 3,3\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 2: a byte there is not text.']],
    ['has a line of 100 KB', `; doll\n;${'x'.repeat(100 << 10)}\n#0 A.Cel\n$0 3,3\n`, ['The configuration BAD.CNF cannot be read and is kept as it was given: line 2: it is 256 bytes or longer, which viewers cut.']],
    ['numbers an object past the most', '#65536 A.Cel\n$0 3,3\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 1: an object number of 65536 or more.']],
    ['places too few objects', '#0 A.Cel\n#1 B.Cel\n$0 3,3\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 3: a set with fewer positions than objects.']],
    ['places too many', '#0 A.Cel\n$0 3,3\n$0 3,3 4,4\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 3: a set with more positions than objects.']],
    ['has a negative position', '#0 A.Cel\n$0 -3,3\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 2: a negative position.']],
    ['has a huge position', '#0 A.Cel\n$0 3,40000\n', ['The configuration BAD.CNF cannot be read and is kept as it was given: line 2: a position beyond 32767.']],
  ];
  for (const c of cases) {
    const [what, given, notes] = c;
    test(`${what} is named with its line, not arranged, and offered as given`, async () => {
      const page = await giving({ ...set(), 'BAD.CNF': given });
      const { zip } = await convertInPage(page, { cnf: true });
      assert.deepEqual(await page.$$eval('#continued-notes li', (items) => items.map((item) => item.textContent)), notes);
      assert.equal(await textOf(page, '#continued-status'),
        'The configuration BAD.CNF cannot be read, so its arrangement is not offered for editing; the zip holds it as it was given.');
      assert.ok(await hidden(page, '#doll'));
      assert.ok(await hidden(page, '#cnf-file'));
      assert.ok(!(await hidden(page, '#doll-picture')));
      assert.equal(zip.get('BAD.CNF').toString('latin1'), given);
      assert.ok(!zip.has('SET.CNF'));
      if (c === cases[0]) await screenshot(page, 'ConfigurationUnreadable');
      assert.deepEqual(page.problems, []);
      await closePage(page);
    });
  }

  test('names cels that are not there, or FKiSS no viewer knows, with the line, is arranged and kept whole', async () => {
    const unknownCel = `(30,16)\n#3 HAT.Cel\n#2 C.Cel\n#1 B.Cel\n#0 A.Cel\n${tenSets('3,3 11,3 19,3 1,1')}`;
    const fkiss = `(30,16)\n#2 C.Cel\n#1 B.Cel\n#0 A.Cel\n;@EventHandler\n;@ frobnicate(7) wibble\n${tenSets('3,3 11,3 19,3')}`;
    for (const [given, notes] of [
      [unknownCel, ['Line 2 of the configuration BAD.CNF names a cel this run did not write; the line is kept as it is.']],
      [fkiss, ['The configuration BAD.CNF holds FKiSS from line 5 on: it is kept as it is, and not run here.']],
    ]) {
      const page = await giving({ ...set(), 'BAD.CNF': given });
      const { zip } = await convertInPage(page);
      assert.deepEqual(await page.$$eval('#continued-notes li', (items) => items.map((item) => item.textContent)), notes);
      assert.equal(await offered(page), given);
      assert.equal(zip.get('BAD.CNF').toString('latin1'), given);
      assert.ok(!(await hidden(page, '#doll')));
      assert.deepEqual(page.problems, []);
      await closePage(page);
    }
  });

  test('has 10,000 objects is arranged, its cels named as not there, every line of theirs kept', async () => {
    const given = tenThousandObjects();
    const page = await giving({ ...set(), 'BAD.CNF': given });
    await convertInPage(page);
    // As many of the run's lines as the page keeps of its messages.
    const notes = await page.$$eval('#continued-notes li', (items) => items.map((item) => item.textContent));
    assert.ok(notes.length > 1000, `${notes.length}`);
    assert.equal(notes[0], 'Line 2 of the configuration BAD.CNF names a cel this run did not write; the line is kept as it is.');
    const cnf = await offered(page);
    const cels = given.slice(given.indexOf('#'), given.indexOf('$'));
    assert.ok(cnf.startsWith(`(30,16)\n#10002 C.Cel\n#10001 B.Cel\n#10000 A.Cel\n${cels}`));
    assert.deepEqual(setsOf(cnf)[0].slice(-3), [[3, 3], [11, 3], [19, 3]]);
    await dragged(page, [12, 4], [1, 1]);
    assert.deepEqual(setsOf(await offered(page))[0].slice(-3), [[3, 3], [12, 4], [19, 3]]);
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });
});

// The colour of playfield pixel (x, y) as drawn.
const pixel = (page, x, y) =>
  page.$eval('#doll canvas', (canvas, x, y) => [...canvas.getContext('2d').getImageData(x, y, 1, 1).data], x, y);

// Presses on playfield pixel (x, y) and waits until the page names the object picked.
async function press(page, x, y, named) {
  const at = await screenAt(page, x, y);
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction((text) => document.getElementById('doll-status').textContent === text, {}, named);
}

describe('a cel with a set list', () => {
  // B lies over A on every set, but is listed for sets 0 and 2 alone.
  test('is drawn, picked and reached by the keys only on the sets it lists', async () => {
    const given = `(30,16)\r\n#1 B.Cel :0 2\r\n#0 A.Cel\r\n#2 C.Cel\r\n${tenSets('3,3 3,3 19,3').replaceAll('\n', '\r\n')}`;
    const page = await giving({ ...set(), 'MINE.CNF': given });
    await convertInPage(page);
    const onTop = await pixel(page, 4, 4);
    await press(page, 4, 4, 'B.Cel at 3, 3');
    await page.click('[data-set="1"]');
    const beneath = await pixel(page, 4, 4);
    assert.notDeepEqual(beneath, onTop);
    assert.notDeepEqual(beneath, await pixel(page, 1, 1), 'A is drawn there');
    await press(page, 4, 4, 'A.Cel at 3, 3');
    // The keys go from A to C and back, past B.
    await page.keyboard.press(']');
    assert.equal(await status(page), 'C.Cel at 19, 3');
    await page.keyboard.press(']');
    assert.equal(await status(page), 'A.Cel at 3, 3');
    await page.click('[data-set="2"]');
    assert.deepEqual(await pixel(page, 4, 4), onTop);
    await press(page, 4, 4, 'B.Cel at 3, 3');
    assert.equal(await offered(page), given);
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });
});

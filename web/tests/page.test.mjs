// What the page does around the conversion: it names a sheet the list names
// but was not given and asks for it, marks every frame on the sheet, draws
// the doll where the configuration places it, saves into a folder by the
// command line's rules, and is usable by keyboard and on a phone's screen.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { launch } from './browser.mjs';
import {
  closePage, convertInPage, drawn, exampleSet, filesAfter, flaggedFrame, give, gridOfFrames, openPage, outputCases,
  pageResult, pageSession, runNative, screenshot, sheet, withStrays,
} from './support.mjs';

// A frame marked m and its partner nine columns to the right, whose m spots
// take the pixels beneath them, and below them a flagged frame of its own
// holding d.
const pairAndAFrame = drawn('pair-and-a-frame');

const session = pageSession();

// The page converts `given` as `kisscut args...` does.
async function assertConvertsAsNative(page, given, args, options = {}) {
  const shown = await convertInPage(page, options);
  const native = runNative(given, args);
  assert.equal(shown.messages, native.messages);
  assert.deepEqual(filesAfter(given, shown.zip), native.files);
}

const statusOf = (line) => Number(/\d+/.exec(line)[0]);
const visible = (page, selector) => page.$eval(selector, (element) => !element.hidden);
const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

describe('a sheet that was not given', () => {
  test('is named, and converts once given', async () => {
    const page = await openPage(session.browser, session.server.url);
    const list = { 'SET.TXT': '<SHEET.BMP\nBODY\n' };
    await give(page, list);
    assert.ok(await visible(page, '#wanted'));
    assert.equal(await textOf(page, '#wanted-text'),
      'SET.TXT には絵 SHEET.BMP が書かれていますが、そのファイルがありません。ここで選んでください:');
    // Converted all the same, it says what the command line says.
    await assertConvertsAsNative(page, list, ['SET.TXT']);
    await screenshot(page, 'SheetNotGiven');
    const set = { ...list, 'SHEET.BMP': sheet(flaggedFrame) };
    await give(page, { 'SHEET.BMP': set['SHEET.BMP'] }, '#wanted-file');
    assert.ok(!(await visible(page, '#wanted')));
    assert.equal(await textOf(page, '#sheet-named'), 'SHEET.BMP (SET.TXT に書かれている絵)');
    await assertConvertsAsNative(page, set, ['SET.TXT']);
    await closePage(page);
  });

  // The list's `<SHEET` names SHEET.DIB; the file given in its place is the
  // sheet of the two-name form.
  test('may be given under another name', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SET.TXT': '<SHEET\nBODY\n' });
    assert.match(await textOf(page, '#wanted-text'), /SHEET\.DIB/);
    const bmp = sheet(flaggedFrame);
    await give(page, { 'SHEET.BMP': bmp }, '#wanted-file');
    await assertConvertsAsNative(page, { 'SET.TXT': '<SHEET\nBODY\n', 'SHEET.BMP': bmp }, ['SET.TXT', 'SHEET.BMP']);
    await closePage(page);
  });

  test('is asked for when the list names none', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SET.TXT': 'BODY\n' });
    assert.equal(await textOf(page, '#wanted-text'),
      'SET.TXT には絵の名前が書かれていません。絵のファイルをここで選んでください:');
    const bmp = sheet(flaggedFrame);
    await give(page, { 'PICTURE.BMP': bmp }, '#wanted-file');
    await assertConvertsAsNative(page, { 'SET.TXT': 'BODY\n', 'PICTURE.BMP': bmp }, ['SET.TXT', 'PICTURE.BMP']);
    await closePage(page);
  });
});

// Every frame outlined, and its label, as the page shows them.
const marks = (page, picture = '#sheet-picture') =>
  page.$$eval(`${picture} svg g`, (groups) =>
    groups.map((group) => {
      const rect = group.querySelector('rect');
      return {
        kind: rect.getAttribute('class'),
        x: Math.round(Number(rect.getAttribute('x'))),
        label: group.querySelector('text')?.textContent ?? null,
      };
    }));

// The colour of every pixel of the picture in `selector`'s canvas, by "x,y".
const pixels = (page, selector) =>
  page.$eval(selector, (canvas) => {
    const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
    copy.drawImage(canvas, 0, 0);
    const { data } = copy.getImageData(0, 0, canvas.width, canvas.height);
    const colours = {};
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) colours[`${x},${y}`] = Array.from(data.subarray(4 * (y * canvas.width + x), 4 * (y * canvas.width + x) + 4)).join();
    }
    return colours;
  });

// One stray pixel on every other pixel of every other row: a message and an
// erased frame for each, more than the page shows.
function noise(width, height) {
  const row = (y) => Array.from({ length: width }, (_, x) => (x % 2 && y % 2 && x < width - 1 && y < height - 1 ? '5' : '.'));
  return Array.from({ length: height }, (_, y) => row(y).join('')).join('\n');
}

// What the run said of each frame, beside it: the frame's index and the text.
const notes = (page) =>
  page.$$eval('#sheet-picture .note', (shown) => shown.map((note) => [Number(note.dataset.frame), note.textContent]));

describe('what the page shows', () => {
  test('marks cels, partners, erased frames and cels not written on the sheet, with what the run said of each', async () => {
    // Each mark at its frame's corner column. The last frame's cel of the
    // first sheet would be named as the sheet: it is not written; the
    // summary names the pair beside its first frame. Each note beside its
    // frame is the line of the messages that begins with `noted`.
    const sheets = [
      ['SheetMarks', '<SHEET.BMP\nSHIRT\nSHEET.BMP\n', pairAndAFrame, [
        { kind: 'cel', x: 1, label: 'SHIRT.Cel' },
        { kind: 'partner', x: 10, label: 'SHIRT_.Cel' },
        { kind: 'not-written', x: 1, label: 'SHEET.BMP (書けません)' },
      ], [[0, 'SHIRT.Cel と SHIRT_.Cel : (2, 2)'], [1, 'ファイルの SHEET.BMP が書き込めません']]],
      ['SheetMarksErased', '<SHEET.BMP\nA\n', withStrays, [
        { kind: 'cel', x: 1, label: 'A.Cel' },
        { kind: 'erased', x: 9, label: null },
        { kind: 'erased', x: 10, label: null },
      ], [[1, 'セルが小さ過ぎます(2=11-9,4-2)'], [2, 'セルが小さ過ぎます(0=10-10,6-6)']]],
    ];
    for (const [name, list, art, expected, noted] of sheets) {
      const page = await openPage(session.browser, session.server.url);
      await give(page, { 'SET.TXT': list, 'SHEET.BMP': sheet(art) });
      const { messages } = await convertInPage(page);
      await screenshot(page, name);
      assert.deepEqual(await marks(page), expected, name);
      const lines = messages.split('\n');
      assert.deepEqual(await notes(page), noted.map(([frame, start]) => [frame, lines.find((line) => line.startsWith(start))]));
      // The labels and the notes may be hidden, the outlines not.
      const hidden = () => page.$$eval('#sheet-view svg text, #sheet-view .note', (all) => all.map((element) => getComputedStyle(element).display === 'none'));
      assert.ok((await hidden()).every((isHidden) => !isHidden));
      await page.click('#show-labels');
      assert.ok((await hidden()).every((isHidden) => isHidden));
      await closePage(page);
    }
  });

  // The run opens the sheet the list names as written, and the page shows
  // that one, not another given that differs in case.
  test('shows the sheet the run read', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'sheet.bmp': sheet('...\n...\n'), 'SHEET.BMP': sheet(flaggedFrame) });
    await convertInPage(page);
    assert.deepEqual(await page.$eval('#sheet-picture canvas', (canvas) => [canvas.width, canvas.height]), [8, 8]);
    await closePage(page);
  });

  // Each cel lies where its drawing lay on the sheet, the flagged frame's
  // moved by its offsets, the partner's over the first frame, where the
  // pixels it took were drawn: the figure shows whole.
  test('draws the doll where the configuration places every cel, a figure split in two whole', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SET.TXT': '<SHEET.BMP\nSHIRT\nD\n', 'SHEET.BMP': sheet(pairAndAFrame) });
    await convertInPage(page, { cnf: true });
    const onSheet = await pixels(page, '#sheet-picture canvas');
    const doll = await pixels(page, '#doll canvas');
    const background = onSheet['0,0'];
    const drawing = ['3,3', '4,3', '5,3', '3,4', '4,4', '5,4', '4,11'];
    for (const at of drawing) assert.equal(doll[at], onSheet[at], at);
    assert.deepEqual(Object.keys(doll).filter((at) => doll[at] !== background).sort(), [...drawing].sort());
    await closePage(page);
  });

  // A doll painted in full colour with soft edges: each pixel of its 32-bit
  // cel over the playfield's colour, alpha blended, on an opaque background
  // (the playfield its colour) and a transparent one (white).
  for (const [background, alphaOfBackground, playfield] of [['an opaque', 255, [0, 11, 255]], ['a transparent', 0, [255, 255, 255]]]) {
    test(`draws a doll of 32-bit cels over the playfield, alpha blended, on ${background} background`, async () => {
      const art = `
..........
.########.
.#......#.
.#.abcd.#.
.#.efgh.#.
.#......#.
.########.
..........
`;
      const alpha = [255, 128, 1, 254, 64, 200, 32, 160];
      const options = ['--png-rgba', `--alpha=0=${alphaOfBackground}`, ...alpha.map((value, i) => `--alpha=${10 + i}=${value}`)];
      const page = await openPage(session.browser, session.server.url);
      await give(page, { 'SET.TXT': '<SHEET.PNG\nSOFT\n', 'SHEET.PNG': sheet(art, ...options) });
      await convertInPage(page, { cnf: true });
      const doll = await pixels(page, '#doll canvas');
      // The sheet's colour of index i: red i, green 37 i + 11, blue 255 - i.
      const expected = {};
      for (let i = 0; i < alpha.length; i++) {
        const colour = [10 + i, (37 * (10 + i) + 11) % 256, 255 - (10 + i)];
        const blended = colour.map((value, c) => Math.round((value * alpha[i] + playfield[c] * (255 - alpha[i])) / 255));
        expected[`${3 + (i % 4)},${3 + Math.floor(i / 4)}`] = [...blended, 255];
      }
      for (const [at, shown] of Object.entries(doll)) {
        const want = expected[at] ?? [...playfield, 255];
        const got = shown.split(',').map(Number);
        assert.ok(got.every((value, c) => Math.abs(value - want[c]) <= 2), `${at}: ${got} where ${want}`);
      }
      assert.equal(Object.keys(doll).length, 80);
      await closePage(page);
    });
  }

  test('shows the start of what a noisy sheet gives, and says how much more there is', async () => {
    const english = await launch('en-US');
    try {
      const page = await openPage(english, session.server.url);
      const set = { 'SET.TXT': '', 'SHEET.BMP': sheet(noise(600, 300)) };
      await give(page, set);
      const shown = await convertInPage(page);
      await screenshot(page, 'NoisySheet');
      const native = runNative(set, ['SET.TXT', 'SHEET.BMP'], { english: true });
      assert.ok(native.messages.startsWith(shown.messages));
      assert.ok(shown.messages.length >= 1 << 20);
      // Laid out only where in view, a block of lines at a time.
      const blocks = await page.$$eval('#messages > span', (spans) => spans.map((span) => getComputedStyle(span).contentVisibility));
      assert.ok(blocks.length > 100 && blocks.every((visibility) => visibility === 'auto'));
      const more = (selector) => page.$eval(selector, (element) => Number(element.textContent.replace(/[^0-9]/g, '')));
      assert.equal(await more('#messages-left-out'), native.messages.length - shown.messages.length);
      const erased = native.messages.split('\n').filter((line) => line.startsWith('Too small')).length;
      assert.equal((await marks(page)).length, 10000);
      assert.equal(await more('#frames-left-out'), erased - 10000);
      assert.deepEqual(filesAfter(set, shown.zip), native.files);
      await closePage(page);
    } finally {
      await english.close();
    }
  });
});

// A sheet given alone: its frames found, named on the page in scan order,
// and converted with the cel name file the page writes, which the zip holds.
describe('a sheet given alone', () => {
  const fields = (page) => page.$$eval('#frame-names input', (all) => all.map((field) => [field.labels[0].textContent, field.placeholder]));
  const focusedFrames = (page) => page.$$eval('#naming-picture g.focused', (all) => all.map((group) => group.dataset.frame));
  const labels = async (page) => (await marks(page, '#naming-picture')).map((mark) => mark.label);

  test('is named frame by frame, and converts with the list the page wrote', async () => {
    const page = await openPage(session.browser, session.server.url);
    const bmp = sheet(pairAndAFrame);
    await give(page, { 'SHEET.BMP': bmp });
    assert.ok(await visible(page, '#no-list'));
    assert.ok(await visible(page, '#naming'));
    assert.deepEqual(await fields(page), [['枠 1 (1, 1)', 'Kiss0000'], ['枠 2 (1, 9)', 'Kiss0001']]);
    assert.deepEqual(await labels(page), ['Kiss0000.Cel', 'Kiss0000_.Cel', 'Kiss0001.Cel']);
    await page.type('#palette-name', 'DOLL');
    await page.focus('#frame-name-0');
    assert.deepEqual(await focusedFrames(page), ['0', '0'], 'the frame and its partner');
    await page.keyboard.type('SHIRT');
    assert.deepEqual(await labels(page), ['SHIRT.Cel', 'SHIRT_.Cel', 'Kiss0001.Cel']);
    assert.equal(await textOf(page, '#frame-names li:first-child .hint'), '相方の枠は SHIRT_.Cel');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'frame-name-1');
    assert.deepEqual(await focusedFrames(page), ['1']);
    await page.keyboard.type('ぼうし');
    await screenshot(page, 'SheetAloneNamed');
    const shown = await convertInPage(page, { cnf: true });
    await screenshot(page, 'SheetAloneConverted');
    const list = '%DOLL\n<SHEET.BMP\nSHIRT\nぼうし\n';
    assert.equal(shown.zipName, 'SHEET.zip');
    assert.equal(shown.zip.get('SHEET.TXT')?.toString('utf8'), list);
    assert.equal(await textOf(page, '#list-written'), 'このページが書いたセル名ファイル SHEET.TXT も zip に入れました。');
    // As the command line converts the set with that list.
    const set = { 'SHEET.BMP': bmp, 'SHEET.TXT': list };
    const native = runNative(set, ['--cnf', 'SHEET.TXT']);
    assert.deepEqual(filesAfter({ 'SHEET.BMP': bmp }, shown.zip), native.files);
    assert.deepEqual([...shown.zip.keys()].sort(), ['DOLL.Kcf', 'SHEET.CNF', 'SHEET.TXT', 'SHIRT.Cel', 'SHIRT_.Cel', 'ぼうし.Cel']);
    assert.equal(shown.messages, native.messages);
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });

  test('converts only once every name can stand', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SHEET.BMP': sheet(pairAndAFrame) });
    await page.type('#frame-name-0', 'NUL');
    await page.type('#frame-name-1', '#nul_');
    await page.click('#convert');
    const problems = () => page.$$eval('#naming-problems li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(await problems(), [
      '枠 1 の名前 NUL.Cel は使えません: Windows の装置名です',
      '枠 2 の名前 #nul_.Cel は使えません: 名前が #、%、< で始まっています (セル名ファイルでは別の意味になります)',
    ]);
    assert.equal(await page.$eval('body', (body) => body.dataset.conversions), '0', 'nothing was converted');
    await page.$eval('#frame-name-1', (field) => { field.value = 'nul_'; });
    await page.click('#convert');
    assert.deepEqual((await problems()).slice(1),
      ['枠 2 の名前 nul_.Cel は使えません: NUL_.Cel と同じファイルになります (大文字と小文字、または文字の組み立て方だけの違い)']);
    await page.$eval('#frame-name-0', (field) => { field.value = 'BODY'; });
    const { zip } = await convertInPage(page);
    assert.equal(zip.get('SHEET.TXT')?.toString('utf8'), '<SHEET.BMP\nBODY\nnul_\n');
    await closePage(page);
  });

  test('that cannot be read says so, and converts as the command line would', async () => {
    const page = await openPage(session.browser, session.server.url);
    const bmp = sheet(flaggedFrame, '--cut=14');
    await give(page, { 'SHEET.BMP': bmp });
    const native = runNative({ 'SHEET.BMP': bmp, 'SHEET.TXT': '<SHEET.BMP\n' }, ['SHEET.TXT']);
    assert.equal(await textOf(page, '#not-scanned'),
      `この絵の枠を探せませんでした (終了状態 ${native.status})。変換するとその理由が表示されます。`);
    assert.deepEqual(await fields(page), []);
    const shown = await convertInPage(page);
    assert.equal(statusOf(shown.status), native.status);
    assert.equal(shown.messages, native.messages);
    await closePage(page);
  });
});

describe('the zip', () => {
  const lines = (page, selector) => page.$$eval(selector, (items) => items.map((item) => item.textContent));
  const notText = '名前が文字として読めません';
  const device = 'Windows の装置名です';
  const forbidden = '名前に Windows で使えない文字 (< > : " / \\ | ? *) があります';
  const control = '名前に制御文字があります';
  const like = (name) => `${name} と同じファイルになります (大文字と小文字、または文字の組み立て方だけの違い)`;
  const bytes = (...parts) => Buffer.concat(parts.map((part) => Buffer.from(part)));

  // Each list's cels, and what the page says of those it leaves out, by
  // their index. Bytes that stand for no character in Shift-JIS all read as
  // U+FFFD; ≒ has two codes in Shift-JIS; ä is one character or a and a mark.
  const lists = [
    {
      name: 'Shift-JIS',
      cels: [[0xfd], [0xfe], [0xff], [0xa0], [0x81, 0xe0], [0x87, 0x90], 'NUL', 'ab:c', 'BODY'],
      leftOut: [[0, '\ufffd.Cel', notText], [1, '\ufffd.Cel', notText], [2, '\ufffd.Cel', notText],
        [3, '\ufffd.Cel', notText], [5, '≒.Cel', like('≒.Cel')], [6, 'NUL.Cel', device], [7, 'ab:c.Cel', forbidden]],
      shiftJisNames: true,
    },
    {
      name: 'UTF-8',
      cels: ['ä', 'Ä', 'a\u0308', 'COM¹', 'x\u0001y', 'nul.txt', 'BODY'],
      leftOut: [[1, 'Ä.Cel', like('ä.Cel')], [2, 'a\u0308.Cel', like('ä.Cel')], [3, 'COM¹.Cel', device],
        [4, 'x<U+0001>y.Cel', control], [5, 'nul.txt', device]],
    },
  ];

  // The page leaves out what Windows, macOS or exFAT cannot unpack, as the
  // program leaves out a cel it cannot write (here where a directory has its
  // name), and out of the configuration too.
  for (const list of lists) {
    test(`holds only names every system unpacks, from a ${list.name} list`, async () => {
      const page = await openPage(session.browser, session.server.url);
      const names = list.cels.map((cel) => bytes(cel));
      const listBytes = bytes('<SHEET.BMP\n', ...names.flatMap((name) => [name, '\n']));
      const set = { 'SET.TXT': listBytes, 'SHEET.BMP': sheet(gridOfFrames(names.length, 1)) };
      await give(page, set);
      const shown = await convertInPage(page, { cnf: true });
      await screenshot(page, `ZipNames-${list.name}`);
      assert.deepEqual(await lines(page, '#zip-left-out li'),
        list.leftOut.map(([, name, why]) => `${name} は zip に入れていません: ${why}`));
      const output = (name) => (name.includes('.') ? name : bytes(name, '.Cel'));
      const folders = list.leftOut.map(([index]) => output(names[index]));
      const native = runNative(set, ['--cnf', 'SET.TXT'], { shiftJisNames: list.shiftJisNames, folders });
      assert.equal(native.status, 12);
      assert.equal(statusOf(shown.status), 12);
      // A directory under the name is how the program is made to refuse it
      // here; the page refuses the name itself, and says so.
      const directoryThere = ' : その名前のディレクトリやリンクなど、ファイルでないものがあります\n';
      const noFileName = ' : 絶対パスか、ファイルの名前に使えない名前です\n';
      assert.equal(shown.messages, native.messages.replaceAll(directoryThere, noFileName));
      assert.deepEqual(filesAfter(set, shown.zip), native.files);
      assert.deepEqual(page.problems, []);
      await closePage(page);
    });
  }

  // From about 126,000 cels the doll once failed, and took the zip with it.
  // The doll and the sheet's picture come drawn from the worker; the page
  // marks the first 10,000 frames and counts the rest.
  test('of a sheet of 130,050 cels is offered, with the doll', async () => {
    const page = await openPage(session.browser, session.server.url);
    await give(page, { 'SET.TXT': '', 'SHEET.BMP': sheet(gridOfFrames(1530, 85)) });
    await page.click('#convert');
    await page.waitForSelector('body[data-conversions="1"]');
    assert.equal(await textOf(page, '#status'), '変換しました (終了状態 0)。');
    assert.equal(await textOf(page, '#zip'), 'SET.zip をダウンロード (ファイル 130052 個)');
    assert.ok(await visible(page, '#zip'));
    assert.ok(!(await visible(page, '#no-doll')));
    assert.equal((await marks(page)).length, 10000);
    assert.equal(await textOf(page, '#frames-left-out'), '枠がほかに 120,050 個あります (印は付けていません)。');
    // More objects than a configuration the core reads may hold: the doll
    // is shown, not arranged.
    const takenAsTheyCame = (selector) => page.$eval(selector, (canvas) => canvas.getContext('2d') === null);
    assert.ok(await takenAsTheyCame('#doll-picture canvas'), 'the doll is drawn in the worker');
    assert.ok(await takenAsTheyCame('#sheet-picture canvas'), 'the sheet is decoded in the worker');
    assert.ok(!(await visible(page, '#playfield')));
    assert.deepEqual(page.problems, []);
    await closePage(page);
  });
});

// English for a browser in any English language, its tag written in any
// case, as kisscut takes any English locale; Japanese for every other.
describe('the page\'s language', () => {
  for (const [language, english] of [['en', true], ['EN', true], ['en-GB', true], ['fr', false]]) {
    test(`is ${english ? 'English' : 'Japanese'} in a browser in ${language}`, async () => {
      const other = await launch(language);
      try {
        const page = await openPage(other, session.server.url);
        await give(page, { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) });
        const { messages } = await convertInPage(page);
        assert.equal(await page.evaluate(() => document.documentElement.lang), english ? 'en' : 'ja');
        assert.ok(messages.startsWith(english ? 'kisscut: makes' : 'kisscut : '), messages);
        await closePage(page);
      } finally {
        await other.close();
      }
    });
  }
});

describe('save into a folder', () => {
  // The page's folder, here the origin's private file system, holding the
  // inputs, an older configuration and an older cel.
  async function folderWith(page, files) {
    await page.evaluate(async (files) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry('set', { recursive: true }).catch(() => {});
      const folder = await root.getDirectoryHandle('set', { create: true });
      for (const [name, content] of Object.entries(files)) {
        if (content === null) {
          await folder.getDirectoryHandle(name, { create: true });
          continue;
        }
        const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
        await writable.write(content);
        await writable.close();
      }
      window.showDirectoryPicker = async () => folder;
    }, files);
  }

  const folderFiles = (page) =>
    page.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('set');
      const files = {};
      for await (const [name, handle] of folder.entries()) {
        files[name] = handle.kind === 'file' ? await (await handle.getFile()).text() : null;
      }
      return files;
    });

  test('writes what the zip holds, never over an input or a configuration there', async () => {
    const page = await openPage(session.browser, session.server.url);
    const set = exampleSet('SET.TXT');
    await give(page, set);
    const { zip } = await convertInPage(page, { cnf: true });
    await folderWith(page, { 'set.txt': 'the list', 'sheet.bmp': 'the sheet', 'set.cnf': 'older', 'BODY.Cel': 'older' });
    await page.click('#save-folder');
    await page.waitForSelector('#saved:not([hidden])');
    const expected = { 'set.txt': 'the list', 'sheet.bmp': 'the sheet', 'set.cnf': 'older' };
    for (const [name, bytes] of zip) if (name !== 'SET.CNF') expected[name] = bytes.toString('latin1');
    const saved = await folderFiles(page);
    for (const name of Object.keys(saved)) saved[name] = Buffer.from(saved[name] ?? '').toString('latin1');
    assert.deepEqual(Object.keys(saved).sort(), Object.keys(expected).sort());
    assert.equal(saved['BODY.Cel'], expected['BODY.Cel']);
    assert.match(await textOf(page, '#saved'), /SET\.CNF はすでにあるので、そのままにしました/);
    await closePage(page);
  });

  // The configuration saved is the one arranged on the playfield.
  test('writes the configuration as arranged', async () => {
    const page = await openPage(session.browser, session.server.url);
    await page.evaluate(() => localStorage.clear());
    await give(page, exampleSet('SET.TXT'));
    await convertInPage(page, { cnf: true });
    await page.focus('#doll');
    await page.keyboard.press('ArrowRight');
    await page.waitForSelector('body[data-moves="1"]');
    const arranged = await page.evaluate(async () => (await fetch(document.getElementById('cnf-file').href)).text());
    await folderWith(page, {});
    await page.click('#save-folder');
    await page.waitForSelector('#saved:not([hidden])');
    const saved = await folderFiles(page);
    assert.equal(Buffer.from(saved['SET.CNF']).toString('latin1'), arranged);
    // The arrangement kept would start the example set's next conversions.
    await page.evaluate(() => localStorage.clear());
    await closePage(page);
  });

  // The configuration continued goes over the file it was continued from
  // (the same bytes there), never over another configuration.
  test('writes the configuration continued over the one given, never over another', async () => {
    const page = await openPage(session.browser, session.server.url);
    const given = '; mine\r\n#0 BODY.Cel\r\n$0 1,1\r\n';
    await give(page, { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame), 'doll.cnf': given });
    const { zip } = await convertInPage(page);
    const continued = zip.get('doll.cnf').toString('latin1');
    assert.notEqual(continued, given);
    for (const [there, after, said] of [[given, continued, /doll\.cnf を保存しました/], ['another', 'another', /doll\.cnf はすでにある/]]) {
      await folderWith(page, { 'doll.cnf': there });
      await page.click('#save-folder');
      await page.waitForSelector('#saved:not([hidden])');
      assert.equal(Buffer.from((await folderFiles(page))['doll.cnf']).toString('latin1'), after);
      assert.match(await textOf(page, '#saved'), said);
      await page.$eval('#saved', (saved) => { saved.hidden = true; });
    }
    await closePage(page);
  });

  test('by the command line\'s rules', async () => {
    const page = await openPage(session.browser, session.server.url);
    await folderWith(page, {
      'SET.TXT': 'list', 'sheet.bmp': 'sheet', 'SET.CNF': 'older', 'BODY.Cel': 'older', 'DIR.Cel': null, 'Ä.CNF': 'older',
    });
    const results = await page.evaluate(async () => {
      const { saveInto } = await import('./folder.js');
      const folder = await window.showDirectoryPicker();
      const output = (name, keep = false) => ({ name, keep, bytes: new TextEncoder().encode(`new ${name}`) });
      const outputs = [output('BODY.Cel'), output('NEW.Cel'), output('set.txt'), output('SHEET.BMP'),
        output('set.cnf', true), output('NEW.CNF', true), output('DIR.Cel'), output('..'), output('in/NER.Cel'),
        output('ä.cnf', true), output('ö.bmp')];
      return saveInto(folder, outputs, ['SET.TXT', 'C:\\sets\\sheet.bmp', 'Ö.BMP']);
    });
    assert.deepEqual(Object.fromEntries(results.map(({ name, result }) => [name, result])), {
      'BODY.Cel': 'written', 'NEW.Cel': 'written', 'set.txt': 'anInput', 'SHEET.BMP': 'anInput', 'set.cnf': 'exists',
      'NEW.CNF': 'written', 'DIR.Cel': 'notAFile', '..': 'notAFile', 'in/NER.Cel': 'noDirectory',
      // Only ASCII letters fold, as on every host: ä is not Ä, nor ö Ö.
      'ä.cnf': 'written', 'ö.bmp': 'written',
    });
    assert.deepEqual(await folderFiles(page), {
      'SET.TXT': 'list', 'sheet.bmp': 'sheet', 'SET.CNF': 'older', 'BODY.Cel': 'new BODY.Cel',
      'NEW.Cel': 'new NEW.Cel', 'NEW.CNF': 'new NEW.CNF', 'DIR.Cel': null, 'Ä.CNF': 'older', 'ä.cnf': 'new ä.cnf',
      'ö.bmp': 'new ö.bmp',
    });
    await closePage(page);
  });
});

describe('save into a folder, case by case as every host', () => {
  for (const c of outputCases) {
    test(c.line, async () => {
      const page = await openPage(session.browser, session.server.url);
      const { results, entries } = await page.evaluate(async (c) => {
        const { saveInto } = await import('./folder.js');
        const root = await navigator.storage.getDirectory();
        await root.removeEntry('set', { recursive: true }).catch(() => {});
        const set = await root.getDirectoryHandle('set', { create: true });
        for (const [name, content] of [['SET.TXT', 'list'], ['sheet.bmp', 'sheet'], ['RO.Cel', 'ro'], ['old.cel', 'old']]) {
          const writable = await (await set.getFileHandle(name, { create: true })).createWritable();
          await writable.write(content);
          await writable.close();
        }
        for (const name of ['D.Cel', 'sub']) await set.getDirectoryHandle(name, { create: true });
        // RO.Cel as the File System Access API gives a file it may not write.
        const readOnly = (handle) => ({
          kind: 'file', name: handle.name, queryPermission: async () => 'denied',
          createWritable: async () => { throw new DOMException('read-only', 'NoModificationAllowedError'); },
        });
        const folder = {
          name: set.name,
          async *entries() {
            for await (const [name, handle] of set.entries()) yield [name, name === 'RO.Cel' ? readOnly(handle) : handle];
          },
          getDirectoryHandle: (name, options) => set.getDirectoryHandle(name, options),
          getFileHandle: async (name, options) => {
            const handle = await set.getFileHandle(name, options);
            return name === 'RO.Cel' ? readOnly(handle) : handle;
          },
        };
        const output = (name, text) => ({ name, keep: c.keep, bytes: new TextEncoder().encode(text) });
        const outputs = [...(c.earlier ? [output(c.earlier, 'first')] : []), output(c.name, 'new')];
        const results = (await saveInto(folder, outputs, ['SET.TXT', 'sheet.bmp'])).map(({ result }) => result);
        const entries = {};
        const list = async (directory, path) => {
          entries[path] = '/';
          for await (const [name, handle] of directory.entries()) {
            if (handle.kind === 'directory') await list(handle, `${path}/${name}`);
            else entries[`${path}/${name}`] = await (await handle.getFile()).text();
          }
        };
        await list(set, 'set');
        return { results, entries };
      }, c);
      assert.deepEqual(results, [...(c.earlier ? ['written'] : []), c.result]);
      const expected = {
        set: '/', 'set/SET.TXT': 'list', 'set/sheet.bmp': 'sheet', 'set/RO.Cel': 'ro', 'set/old.cel': 'old',
        'set/D.Cel': '/', 'set/sub': '/',
      };
      if (c.lands) expected[c.lands] = 'new';
      // The earlier output is there too, wherever it went.
      assert.deepEqual(Object.fromEntries(Object.entries(entries).filter(([, bytes]) => bytes !== 'first')), expected);
      await closePage(page);
    });
  }
});

describe('the page in use', () => {
  // The configuration is in the zip unless it is unticked.
  test('works by keyboard alone', async () => {
    const page = await openPage(session.browser, session.server.url);
    assert.ok(await page.$eval('#cnf', (box) => box.checked));
    const set = exampleSet('SET.TXT');
    await give(page, set);
    const reached = [];
    for (let step = 0; step < 20 && !reached.includes('convert'); step++) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      reached.push(id);
    }
    assert.deepEqual(reached.filter((id) => ['files', 'list', 'fixed', 'cnf', 'convert'].includes(id)),
      ['files', 'list', 'fixed', 'cnf', 'convert']);
    await page.keyboard.press('Enter');
    await page.waitForSelector('body[data-conversions="1"]');
    const native = runNative(set, ['--cnf', 'SET.TXT']);
    assert.deepEqual(filesAfter(set, (await pageResult(page)).zip), native.files);
    // The status is read next, and shows.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'status');
    await closePage(page);
  });

  test('fits a phone\'s screen', async () => {
    const page = await openPage(session.browser, session.server.url, { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true });
    await give(page, exampleSet('SET.TXT'));
    await convertInPage(page, { cnf: true });
    // The result in view, the doll before the messages, whose lines wrap.
    const { statusTop, dollTop, messagesTop, wrap } = await page.evaluate(() => ({
      statusTop: document.getElementById('status').getBoundingClientRect().top,
      dollTop: document.getElementById('doll-view').getBoundingClientRect().top,
      messagesTop: document.getElementById('messages').getBoundingClientRect().top,
      wrap: getComputedStyle(document.getElementById('messages')).whiteSpace,
    }));
    assert.ok(statusTop >= 0 && statusTop < 740, `status at ${statusTop}`);
    assert.ok(dollTop < messagesTop);
    assert.equal(wrap, 'pre-wrap');
    await screenshot(page, 'Phone');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
    await closePage(page);
  });
});

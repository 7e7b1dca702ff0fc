// The page converts as the command line does: for the example set and for
// a table of malformed sheets and lists, the zip the page offers holds
// exactly the files the native program writes, byte for byte, and the page
// shows the same status and messages, in Japanese and in English.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  closePage, convertInPage, drawn, exampleSet, filesAfter, flaggedFrame, give, openPage, pageSession, runNative,
  screenshot, sheet, withStrays,
} from './support.mjs';

// A frame marked m and its partner to the right, whose m spots take the
// pixels beneath them; two frames side by side holding a and b.
const pair = drawn('pair');
const twoFrames = drawn('two-frames');

// Malformed sheets, each given with a list that names no sheet: the page
// takes the two-name form, kisscut SET.TXT SHEET.BMP.
const malformedSheets = [
  ['CutInTheFileHeader', '--cut=2'],
  ['CutAfterTheFileHeader', '--cut=14'],
  ['CutInTheLastRow', '--cut=1141'],
  ['SizeFieldBelowTheMinimum', '--set=size=57'],
  ['SizeFieldFarBeyondTheFile', '--set=size=0x7FFFFFFF'],
  ['TooTall', '--set=height=601'],
  ['TooManyColours', '--set=colours-used=300'],
  ['OneBitAPixel', '--bits=1', '--colours=2'],
  ['FourBitsAPixel', '--bits=4', '--colours=16'],
  ['RunLength8', '--compression=1'],
  ['RunLength4', '--bits=4', '--colours=16', '--compression=2'],
  ['RunLength8TopDown', '--compression=1', '--top-down'],
  ['RunLength8PastTheLastRow', '--compression=1', '--set=height=7'],
  ['TwentyFourBitsAPixel', '--set=bits=24'],
  ['BitFields', '--set=compression=3'],
  ['NoWidth', '--set=width=0'],
  ['ColourTablePastTheEnd', '--colours=16'],
  ['TopDown', '--top-down'],
].map(([name, ...options]) => ({
  name,
  files: { 'SET.TXT': 'BODY\n', 'SHEET.BMP': sheet(flaggedFrame, ...options) },
  args: ['SET.TXT', 'SHEET.BMP'],
}));

// 表 and パレ in Shift-JIS; 表's second byte is `\`.
const shiftJisList = Buffer.from([
  ...Buffer.from('<SHEET.BMP\n'), 0x95, 0x5c, 0x0a, 0x25, 0x83, 0x70, 0x83, 0x8c, 0x0a,
]);

const cases = [
  // The example set: as is, with -O-, with its UTF-8 list, with --cnf.
  { name: 'ExampleSet', files: exampleSet('SET.TXT'), args: ['SET.TXT'] },
  { name: 'ExampleSetFixedBoxes', files: exampleSet('SET.TXT'), args: ['-O-', 'SET.TXT'], fixed: true },
  { name: 'ExampleSetUtf8List', files: exampleSet('SET-JA.TXT'), args: ['SET-JA.TXT'], zipName: 'SET-JA.zip' },
  { name: 'ExampleSetConfiguration', files: exampleSet('SET.TXT'), args: ['--cnf', 'SET.TXT'], cnf: true },
  {
    name: 'ExampleSetFixedBoxesAndConfiguration',
    files: exampleSet('SET.TXT'),
    args: ['-O-', '--cnf', 'SET.TXT'],
    fixed: true,
    cnf: true,
  },
  // Names viewers may not find are reported.
  {
    name: 'ExampleSetUtf8ListConfiguration',
    files: exampleSet('SET-JA.TXT'),
    args: ['--cnf', 'SET-JA.TXT'],
    cnf: true,
    zipName: 'SET-JA.zip',
  },
  ...malformedSheets,
  // A PNG with a partly transparent colour: 32-bit cels, and the doll drawn from them.
  {
    name: 'SoftEdgesPngConfiguration',
    files: { 'SET.TXT': '<SHEET.PNG\nBODY\n', 'SHEET.PNG': sheet(flaggedFrame, '--png-rgba', '--alpha=10=128', '--alpha=11=1') },
    args: ['--cnf', 'SET.TXT'],
    cnf: true,
  },
  // Lists.
  {
    name: 'ListWithCrLfAndCtrlZ',
    files: { 'SET.TXT': '<SHEET.BMP\r\n%PAL\r\nBODY\r\n\x1aHAT\r\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['SET.TXT'],
  },
  {
    name: 'ListNamesTheSheetInOtherCase',
    files: { 'SET.TXT': '<sheet.bmp\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['SET.TXT'],
  },
  { name: 'EmptyListGivesAutomaticNames', files: { 'SET.TXT': '', 'SHEET.BMP': sheet(twoFrames) }, args: ['SET.TXT', 'SHEET.BMP'] },
  {
    name: 'Utf8ListWithByteOrderMark',
    files: { 'SET.TXT': '\ufeff<SHEET.BMP\nからだ\n%ドール\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['SET.TXT'],
  },
  {
    name: 'ShiftJisList',
    files: { 'SET.TXT': shiftJisList, 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
    shiftJisNames: true,
  },
  {
    name: 'LongLinesAreCut',
    files: { 'SET.TXT': `<SHEET.BMP\n${'N'.repeat(100)}\n`, 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
  },
  {
    name: 'SameNameTwice',
    files: { 'SET.TXT': '<SHEET.BMP\nA\nA\n', 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
  },
  {
    name: 'CelNamedAsTheSheetIsNotWritten',
    files: { 'SET.TXT': '<SHEET.BMP\nsheet.bmp\nSHEET.BMP\n', 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
  },
  {
    name: 'CelInAFolderThatIsNotThere',
    files: { 'SET.TXT': '<SHEET.BMP\ninner\\BODY\n..\\UP\n', 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
  },
  {
    name: 'NameOfSpacesAndDots',
    files: { 'SET.TXT': '<SHEET.BMP\n BODY.Cel . \n .. \n', 'SHEET.BMP': sheet(twoFrames) },
    args: ['SET.TXT'],
  },
  {
    name: 'PaletteNamedAsTheList',
    files: { 'SET.TXT': '<SHEET.BMP\n%SET.TXT\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['--cnf', 'SET.TXT'],
    cnf: true,
  },
  {
    name: 'OutputReplacesAFileGiven',
    files: { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame), 'BODY.Cel': 'old' },
    args: ['SET.TXT'],
  },
  // Names that begin with `-` are names, never options: the command line
  // takes them written `./` before.
  {
    name: 'ListNamedLikeAnOption',
    files: { '-doll.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['./-doll.TXT'],
    zipName: '-doll.zip',
  },
  {
    name: 'ListNamedHelp',
    files: { '--help': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) },
    args: ['./--help'],
    zipName: '--help.zip',
  },
  {
    name: 'SheetNamedCnf',
    files: { 'SET.TXT': 'BODY\n', '--cnf': sheet(flaggedFrame) },
    args: ['SET.TXT', './--cnf'],
  },
  {
    name: 'PairedFrames',
    files: { 'SET.TXT': '<SHEET.BMP\nSHIRT\n', 'SHEET.BMP': sheet(pair) },
    args: ['--cnf', 'SET.TXT'],
    cnf: true,
  },
  {
    name: 'TooSmallFramesAndStraysAreErased',
    files: { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(withStrays) },
    args: ['SET.TXT'],
  },
];

// Cases run again with the browser speaking English.
const inEnglish = ['ExampleSetConfiguration', 'SoftEdgesPngConfiguration', 'TooTall', 'ListNamedHelp', 'CutAfterTheFileHeader', 'ShiftJisList',
  'CelNamedAsTheSheetIsNotWritten', 'PaletteNamedAsTheList', 'TooSmallFramesAndStraysAreErased'];

const statusOf = (line) => Number(/\d+/.exec(line)[0]);

for (const language of ['ja', 'en-US']) {
  const english = language === 'en-US';
  describe(`converted in the page, in ${language}`, () => {
    const session = pageSession(language);

    for (const c of cases.filter((c) => !english || inEnglish.includes(c.name))) {
      test(c.name, async () => {
        const page = await openPage(session.browser, session.server.url);
        await give(page, c.files);
        const shown = await convertInPage(page, c);
        await screenshot(page, `${c.name}-${language}`);
        const native = runNative(c.files, c.args, { english, shiftJisNames: c.shiftJisNames });
        assert.equal(shown.messages, native.messages.replaceAll('./-', '-'));
        assert.equal(statusOf(shown.status), native.status);
        assert.deepEqual(filesAfter(c.files, shown.zip), native.files);
        assert.equal(shown.zipName, shown.zip.size ? (c.zipName ?? 'SET.zip') : null);
        assert.deepEqual(page.problems, []);
        await closePage(page);
      });
    }
  });
}

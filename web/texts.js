// The page's own texts, in Japanese and in English; the program's messages
// come from kisscut itself, in the same language. %1 and %2 mark where the
// arguments go.

// The page speaks English when the browser's language is English, and
// Japanese otherwise, as kisscut does with the user's locale.
export const english = (navigator.language || '').toLowerCase().startsWith('en');

const texts = {
  title: ['kisscut — 一枚の絵から KiSS のセットを作ります', 'kisscut — cut a painted sheet into a KiSS set'],
  intro: [
    'セル名ファイルと絵のファイルを選ぶと、枠ごとにセルを切り抜き、パレットと一緒に zip にします。絵だけを選んで、このページで枠に名前を付けることもできます。変換はこのページの中で行われ、ファイルはどこにも送られません。',
    'Give the cel name file and the sheet: every frame is cut into a cel, and the cels and the palette come as one zip. Or give the sheet alone, and name its frames here. The conversion runs in this page; no file leaves your computer.',
  ],
  files: ['セットのファイル (セル名ファイルと絵、いくつでも)', 'Files of the set (the cel name file and the sheet, several at once)'],
  drop: ['ファイルをここにドロップすることもできます', 'You can also drop the files here'],
  given: ['選んだファイル', 'Files given'],
  clear: ['ファイルを選び直す', 'Start again with other files'],
  list: ['セル名ファイル', 'Cel name file'],
  sheet: ['絵', 'Sheet'],
  sheetNamed: ['%1 (%2 に書かれている絵)', '%1, as %2 names it'],
  noList: [
    'セル名ファイルがありません。下で絵の枠に名前を付けると、このページがセル名ファイルを書いて変換し、zip にも入れます。',
    'There is no cel name file: name the sheet\'s frames below, and the page writes one, converts with it and puts it into the zip.',
  ],
  naming: ['枠に名前を付ける', 'Name the frames'],
  namingHint: [
    '枠は見つかった順 (上の行から、行の中では左から) に並んでいます。Tab キーで次の枠に進み、名前を入れている枠は絵の上で強調されます。空欄の枠には薄く表示された名前が付きます。',
    'The frames come in the order found: row by row from the top, left to right within a row. Tab goes to the next frame, and the frame being named is highlighted on the sheet. A frame left blank takes the name shown in grey.',
  ],
  noFrames: ['この絵には枠が見つかりませんでした。', 'No frame was found on this sheet.'],
  notScanned: [
    'この絵の枠を探せませんでした (終了状態 %1)。変換するとその理由が表示されます。',
    'The frames of this sheet could not be found (status %1): convert to see why.',
  ],
  paletteName: ['パレットの名前', 'Palette name'],
  frameNumber: ['枠 %1', 'Frame %1'],
  frameAt: ['(%1, %2)', 'at (%1, %2)'],
  partnerTakes: ['相方の枠は %1', 'its partner: %1'],
  palette: ['パレット', 'The palette'],
  nameProblem: ['%1 の名前 %2 は使えません: %3', '%1: the name %2 cannot be used: %3'],
  listStart: [
    '名前が #、%、< で始まっています (セル名ファイルでは別の意味になります)',
    'it begins with #, % or <, which mean something else in a cel name file',
  ],
  listLong: ['セル名ファイルの一行 (78 バイト) に収まりません', 'it does not fit a line of the cel name file (78 bytes)'],
  listWritten: ['このページが書いたセル名ファイル %1 も zip に入れました。', 'The zip holds %1 too, the cel name file this page wrote.'],
  showLabels: ['枠の名前とメッセージを表示', 'Show the frames\' names and messages'],
  wanted: [
    '%1 には絵 %2 が書かれていますが、そのファイルがありません。ここで選んでください:',
    '%1 names the sheet %2, which was not given. Give it here:',
  ],
  wantedAny: [
    '%1 には絵の名前が書かれていません。絵のファイルをここで選んでください:',
    '%1 names no sheet. Give the sheet here:',
  ],
  fixed: [
    '決まった大きさの箱 (-O-): フラグのある枠を箱のまま切り抜きます',
    'Fixed boxes (-O-): a flagged frame is cut as its whole box',
  ],
  cnf: [
    '設定ファイル (--cnf): ビューアで人形がすぐ開くように設定ファイル (.CNF) も作ります',
    'Configuration (--cnf): a configuration (.CNF) too, so that the doll opens in a viewer at once',
  ],
  convert: ['変換', 'Convert'],
  converting: ['変換しています…', 'Converting…'],
  status0: ['変換しました (終了状態 0)。', 'Converted (status 0).'],
  status12: [
    '変換しましたが、書けなかったファイルがあります (終了状態 12)。',
    'Converted, but some files could not be written (status 12).',
  ],
  statusOther: ['変換できませんでした (終了状態 %1)。', 'Not converted (status %1).'],
  stopped: ['変換が途中で止まりました: %1', 'The conversion stopped: %1'],
  messages: ['メッセージ', 'Messages'],
  zip: ['%1 をダウンロード (ファイル %2 個)', 'Download %1 (%2 files)'],
  zipOfOne: ['%1 をダウンロード (ファイル 1 個)', 'Download %1 (1 file)'],
  saveFolder: ['フォルダに保存…', 'Save into a folder…'],
  saved: ['%1 を保存しました', 'Saved %1'],
  kept: ['%1 はすでにあるので、そのままにしました', '%1 is there already and is left as it is'],
  anInput: ['%1 は入力のファイルなので保存しません', '%1 is not saved: it is one of the inputs'],
  notSaved: ['%1 を保存できませんでした (%2)', '%1 could not be saved (%2)'],
  whyWrittenBefore: ['この変換でその名前のファイルをすでに保存しました', 'a file of that name is saved already'],
  whyReadOnly: ['その名前の読み取り専用のファイルがあります', 'a read-only file of that name is there'],
  whyNotAFile: ['その名前のものはファイルではありません', 'what has that name is not a file'],
  whyOutsideSet: ['選んだフォルダの外になります', 'it lies outside the folder chosen'],
  whyNoDirectory: ['そのフォルダがありません', 'its folder does not exist'],
  whyNoFileName: ['ファイルの名前ではありません', 'it is not a file name'],
  messagesLeftOut: [
    'メッセージが長いので、始めの部分だけを表示しています (残りの %1 バイトは表示しません)。',
    'The messages are long: only their start is shown, and %1 more bytes are not.',
  ],
  unmarked: ['枠がほかに %1 個あります (印は付けていません)。', '%1 more frames are not marked.'],
  zipRules: [
    'zip の中の名前は Windows、macOS、exFAT のどれでも取り出せるものだけにします。そこで使えない名前 (NUL や CON などの装置名、制御文字、< > : " / \\ | ? *、最後の点や空白) のファイルや、大文字と小文字または文字の組み立て方だけが前のファイルと違う名前 (ä.Cel と Ä.Cel) のファイルは、kisscut.exe と同じく書きません (終了状態 12)。',
    'The zip holds only names that Windows, macOS and exFAT can all unpack: a file whose name one of them cannot hold (NUL, CON and the other device names, control characters, < > : " / \\ | ? *, a dot or a space at the end), or whose name differs from an earlier file\'s only in case or in how its letters are composed (ä.Cel and Ä.Cel), is not written, as kisscut.exe would not write it (status 12).',
  ],
  zipLeftOut: ['%1 は zip に入れていません: %2', '%1 is not in the zip: %2'],
  zipNotText: ['名前が文字として読めません', 'its name is not text in its encoding'],
  zipControl: ['名前に制御文字があります', 'its name holds a control character'],
  zipForbidden: ['名前に Windows で使えない文字 (< > : " / \\ | ? *) があります', 'its name holds a character Windows forbids (< > : " / \\ | ? *)'],
  zipEnd: ['名前が点か空白で終わっています', 'its name ends in a dot or a space'],
  zipDevice: ['Windows の装置名です', 'Windows keeps the name for a device'],
  zipLong: ['名前が長過ぎます', 'its name is too long'],
  zipLike: ['%1 と同じファイルになります (大文字と小文字、または文字の組み立て方だけの違い)', 'it would be the same file as %1 (it differs only in case or in how its letters are composed)'],
  savedMore: ['ほかに %1 個のファイルがあります。', 'and %1 more files.'],
  sheetView: ['絵と見つかった枠', 'The sheet and the frames found'],
  sheetNotShown: ['このブラウザではこの絵を表示できません。', 'This browser cannot show the sheet.'],
  legendCel: ['セル', 'cel'],
  legendPartner: ['相方の枠', 'partner'],
  legendErased: ['小さ過ぎて消した枠', 'erased: too small'],
  legendNotWritten: ['書けなかったセル', 'not written'],
  erased: ['消去', 'erased'],
  empty: ['空', 'empty'],
  notWritten: ['書けません', 'not written'],
  dollView: ['設定ファイルの配置で見た人形', 'The doll as the configuration places it'],
  playfieldHelp: [
    'セルを押して動かすと、人形に服を着せられます (上にあるセルが選ばれます)。人形の中で矢印キーを押すと選んだものが 1 ピクセル、Shift と一緒なら 8 ピクセル動き、[ と ] で選ぶものを替え、PageUp と PageDown で前と後ろに重ねます。Ctrl+Z で元に戻し、Ctrl+Shift+Z か Ctrl+Y でやり直します。並べ方は zip と設定ファイルにいつも入り、このブラウザにも残ります。',
    'Press a cel and drag it to dress the doll (the cel on top is picked). With the doll focused, the arrow keys move the object selected 1 pixel, with Shift 8; [ and ] select another, Page Up and Page Down bring it forward and send it back. Ctrl+Z undoes a move, Ctrl+Shift+Z or Ctrl+Y redoes it. The zip and the configuration always hold the arrangement shown, and this browser keeps it.',
  ],
  playfield: ['人形 (矢印キーで選んだものを動かします)', 'The doll (the arrow keys move the object selected)'],
  sets: ['セット', 'Set'],
  setsLabel: ['セット 0 から 9', 'Sets 0 to 9'],
  zoom: ['拡大', 'Zoom'],
  zoomLabel: ['拡大率', 'Zoom'],
  undo: ['元に戻す', 'Undo'],
  redo: ['やり直す', 'Redo'],
  forward: ['前へ', 'Bring forward'],
  back: ['後ろへ', 'Send back'],
  reset: ['最初の並べ方に戻す…', 'Reset…'],
  resetQuestion: [
    'すべてのセットを最初の並べ方に戻しますか? (元に戻すこともできます)',
    'Put every set back as it was first arranged? (Undo takes it back.)',
  ],
  cnfGiven: [
    '設定ファイル %1 の続きから並べます (セル名ファイルとしては読みません)。',
    'The configuration %1 is continued: the doll starts from its arrangement (it is not read as a cel name file).',
  ],
  cnfContinued: [
    '設定ファイル %1 の続きです。%1 にないセルを描かれた場所に加え、ほかの行はそのままにしています。',
    'Continued from the configuration %1: the cels it lacked are added where they were drawn, and its other lines are kept as they are.',
  ],
  cnfNotRead: [
    '設定ファイル %1 は読めないので、並べ方を編集できません。zip には渡されたとおりに入れています。',
    'The configuration %1 cannot be read, so its arrangement is not offered for editing; the zip holds it as it was given.',
  ],
  cnfFile: ['設定ファイル %1 だけをダウンロード', 'Download the configuration %1 alone'],
  objectAt: ['%1 (%2, %3)', '%1 at %2, %3'],
  noDoll: ['表示できるセルがありません。', 'There is no cel to show.'],
  sheetScroll: ['絵 (矢印キーでスクロール)', 'The sheet (scroll with the arrow keys)'],
  dollScroll: ['人形 (矢印キーでスクロール)', 'The doll (scroll with the arrow keys)'],
  footer: ['kisscut %1 · MIT ライセンス', 'kisscut %1 · MIT licence'],
};

// The text `key` in the page's language, with `args` in its places.
export function text(key, ...args) {
  const form = texts[key][english ? 1 : 0];
  return form.replace(/%([1-9])/g, (_, n) => String(args[n - 1]));
}

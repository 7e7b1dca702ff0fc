// The program's texts in every language it speaks, the Japanese as the
// Shift-JIS bytes it is kept in beside its UTF-8 form, and how each message
// of the run is written.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "run/run.h"

namespace kisscut {

namespace {

using Text = MessageText;

// Every text of the program, in the order of Text, in each language in the
// order of Language. %1 to %9 mark where the arguments go; a language may
// leave some out.
constexpr std::array<std::array<std::string_view, kLanguages>, static_cast<size_t>(Text::kCount)> kTexts = {{
    // kBanner
    // kisscut : ビットマップから KiSS のセルとパレットを作ります
    // 製作 : kisscut プロジェクト
    // 作者 : kisscut の開発者一同
    {"kisscut : \x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xA9\x82\xE7 KiSS \x82\xCC\x83Z\x83\x8B\x82\xC6\x83p\x83\x8C\x83" "b\x83g\x82\xF0\x8D\xEC\x82\xE8\x82\xDC\x82\xB7\n"
     "\x90\xBB\x8D\xEC : kisscut \x83v\x83\x8D\x83W\x83" "F\x83N\x83g\n"
     "\x8D\xEC\x8E\xD2 : kisscut \x82\xCC\x8AJ\x94\xAD\x8E\xD2\x88\xEA\x93\xAF\n",
     "kisscut: makes KiSS cels and a KiSS palette from a bitmap\n"
     "Made by the kisscut project\n"
     "Written by the kisscut developers\n"},
    // kInvalidOption
    // 無効なオプションです : %1
    {"\x96\xB3\x8C\xF8\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7 : %1\n",
     "Not an option: %1\n"},
    // kUsage
    // 使用法 : %1 CelNameFile [DIBFIle]
    // CelNameFile = Cel の名前の定義ファイル
    // DIBFIle     = DIB ファイル
    {"\x8Eg\x97p\x96@ : %1 CelNameFile [DIBFIle]\n"
     "CelNameFile = Cel \x82\xCC\x96\xBC\x91O\x82\xCC\x92\xE8\x8B`\x83t\x83@\x83" "C\x83\x8B\n"
     "DIBFIle     = DIB \x83t\x83@\x83" "C\x83\x8B\n",
     "Usage: %1 CelNameFile [DIBFIle]\n"
     "CelNameFile = the file that names the cels\n"
     "DIBFIle     = the sheet, a BMP or PNG file\n"},
    // kHelp
    // -O, -o     フラグのある枠を絵に合わせて切り抜き、位置を記録します (既定)
    // -O-, -o-   フラグのある枠を決まった大きさの箱で切り抜きます
    // --cnf      セルを絵の上の位置に並べる設定ファイル (.CNF) も書きます
    // --cels=8   8 ビットのセルを書きます (256 色を超える絵は変換しません)
    // --cels=32  32 ビットのセルを書きます (既定は、絵が 8 ビットのセルに収まらないときだけ)
    // --playfield=RRGGBB
    //            絵の背景が透明のとき、パレットの色 0 (プレイフィールドの色) をこの色にします (既定 FFFFFF、白)
    // --verbose  枠ごとに、場所と大きさ、セルの名前と書けたかどうかを表示します
    // --help     この説明を表示します
    // --version  バージョンを表示します
    // 絵 : 1、4、8、32 ビットの BMP (無圧縮、RLE8、RLE4) か PNG、600 行まで。256 色を超えるか半透明の点のある絵は 32 ビットのセルになります
    // 変換の最後に、切り抜いた結果のまとめと注意を表示します (注意は終了状態を変えません)
    // 終了状態 : 0 = 変換しました、1-9 = 絵を読めません (1 は無効なオプションも)、
    //            10 = セルの名前のファイルを開けないかパレットを書けません、
    //            11 = 絵の大きさが正しくありません、12 = 書けなかったセルか設定ファイルがあります、
    //            100 = 引数が正しくありません
    {"-O, -o     \x83t\x83\x89\x83O\x82\xCC\x82\xA0\x82\xE9\x98g\x82\xF0\x8AG\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xC4\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x81" "A\x88\xCA\x92u\x82\xF0\x8BL\x98^\x82\xB5\x82\xDC\x82\xB7 (\x8A\xF9\x92\xE8)\n"
     "-O-, -o-   \x83t\x83\x89\x83O\x82\xCC\x82\xA0\x82\xE9\x98g\x82\xF0\x8C\x88\x82\xDC\x82\xC1\x82\xBD\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x94\xA0\x82\xC5\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x82\xDC\x82\xB7\n"
     "--cnf      \x83Z\x83\x8B\x82\xF0\x8AG\x82\xCC\x8F\xE3\x82\xCC\x88\xCA\x92u\x82\xC9\x95\xC0\x82\xD7\x82\xE9\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B (.CNF) \x82\xE0\x8F\x91\x82\xAB\x82\xDC\x82\xB7\n"
     "--cels=8   8 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB7 (256 \x90" "F\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x8AG\x82\xCD\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB9\x82\xF1)\n"
     "--cels=32  32 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB7 (\x8A\xF9\x92\xE8\x82\xCD\x81" "A\x8AG\x82\xAA 8 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xC9\x8E\xFB\x82\xDC\x82\xE7\x82\xC8\x82\xA2\x82\xC6\x82\xAB\x82\xBE\x82\xAF)\n"
     "--playfield=RRGGBB\n           \x8AG\x82\xCC\x94w\x8Ci\x82\xAA\x93\xA7\x96\xBE\x82\xCC\x82\xC6\x82\xAB\x81" "A\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x90" "F 0 (\x83v\x83\x8C\x83" "C\x83t\x83" "B\x81[\x83\x8B\x83h\x82\xCC\x90" "F) \x82\xF0\x82\xB1\x82\xCC\x90" "F\x82\xC9\x82\xB5\x82\xDC\x82\xB7 (\x8A\xF9\x92\xE8 FFFFFF\x81" "A\x94\x92)\n"
     "--verbose  \x98g\x82\xB2\x82\xC6\x82\xC9\x81" "A\x8F\xEA\x8F\x8A\x82\xC6\x91\xE5\x82\xAB\x82\xB3\x81" "A\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xC6\x8F\x91\x82\xAF\x82\xBD\x82\xA9\x82\xC7\x82\xA4\x82\xA9\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\n"
     "--help     \x82\xB1\x82\xCC\x90\xE0\x96\xBE\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\n"
     "--version  \x83o\x81[\x83W\x83\x87\x83\x93\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\n"
     "\x8AG : 1\x81" "A4\x81" "A8\x81" "A32 \x83r\x83" "b\x83g\x82\xCC BMP (\x96\xB3\x88\xB3\x8Fk\x81" "ARLE8\x81" "ARLE4) \x82\xA9 PNG\x81" "A600 \x8Ds\x82\xDC\x82\xC5\x81" "B256 \x90" "F\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x82\xA9\x94\xBC\x93\xA7\x96\xBE\x82\xCC\x93_\x82\xCC\x82\xA0\x82\xE9\x8AG\x82\xCD 32 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\n"
     "\x95\xCF\x8A\xB7\x82\xCC\x8D\xC5\x8C\xE3\x82\xC9\x81" "A\x90\xD8\x82\xE8\x94\xB2\x82\xA2\x82\xBD\x8C\x8B\x89\xCA\x82\xCC\x82\xDC\x82\xC6\x82\xDF\x82\xC6\x92\x8D\x88\xD3\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7 (\x92\x8D\x88\xD3\x82\xCD\x8FI\x97\xB9\x8F\xF3\x91\xD4\x82\xF0\x95\xCF\x82\xA6\x82\xDC\x82\xB9\x82\xF1)\n"
     "\x8FI\x97\xB9\x8F\xF3\x91\xD4 : 0 = \x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "A1-9 = \x8AG\x82\xF0\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1 (1 \x82\xCD\x96\xB3\x8C\xF8\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xE0)\x81" "A\n"
     "           10 = \x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xC8\x82\xA2\x82\xA9\x83p\x83\x8C\x83" "b\x83g\x82\xF0\x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81" "A\n"
     "           11 = \x8AG\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "A12 = \x8F\x91\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x83Z\x83\x8B\x82\xA9\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "A\n"
     "           100 = \x88\xF8\x90\x94\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "-O, -o     cut a flagged frame trimmed to its drawing, with offsets (the default)\n"
     "-O-, -o-   cut a flagged frame as its fixed box\n"
     "--cnf      also write a configuration (.CNF) that places the cels as on the sheet\n"
     "--cels=8   write 8-bit cels (a sheet of more than 256 colours is refused)\n"
     "--cels=32  write 32-bit cels (by default only when 8-bit ones cannot hold the sheet)\n"
     "--playfield=RRGGBB\n"
     "           colour 0 of the palette (the playfield's) when the sheet's background is\n"
     "           transparent (default FFFFFF, white)\n"
     "--verbose  say where each frame lies, its cels' names and whether they were written\n"
     "--help     show this text\n"
     "--version  show the version\n"
     "Sheets: BMP of 1, 4, 8 bits (uncompressed, RLE8 or RLE4) or 32 bits, or PNG; at most 600 rows;\n"
     "        more than 256 colours or soft edges give 32-bit cels\n"
     "A summary ends each conversion; its warnings leave the exit status as it is\n"
     "Exit status: 0 = converted, 1-9 = the sheet cannot be read (1 also: an invalid option),\n"
     "             10 = the cel name file cannot be opened or the palette not written,\n"
     "             11 = the sheet's size is not right,\n"
     "             12 = a cel or the configuration could not be written,\n"
     "             100 = the arguments are not right\n"},
    // kVersion
    // kisscut %1
    {"kisscut %1\n",
     "kisscut %1\n"},
    // kListCannotBeOpened
    // セルの名前のファイル %1 が開けません
    {"\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n",
     "Cannot open the cel name file %1.\n"},
    // kListNamesNoSheet
    // セルの名前のファイル %1 に絵のファイルの名前 (< の行) がありません
    {"\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xC9\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x96\xBC\x91O (< \x82\xCC\x8Ds) \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "The cel name file %1 names no sheet (a line that begins with <).\n"},
    // kStart
    // make Cel from %1 & %2
    {"make Cel from %1 & %2\n",
     "make Cel from %1 & %2\n"},
    // kSheetCannotBeOpened
    // 絵のファイル %1 が開けません
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n",
     "Cannot open the sheet %1.\n"},
    // kSheetNotRegular
    // 絵のファイル %1 は普通のファイルではありません (フォルダ、デバイス、パイプなど)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x95\x81\x92\xCA\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (\x83t\x83H\x83\x8B\x83_\x81" "A\x83" "f\x83o\x83" "C\x83X\x81" "A\x83p\x83" "C\x83v\x82\xC8\x82\xC7)\n",
     "The sheet %1 is not a regular file (a directory, a device or a pipe, say).\n"},
    // kSheetWithoutHeader
    // 絵のファイル %1 は BMP のファイルヘッダ (14 バイト) より短いです
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD BMP \x82\xCC\x83t\x83@\x83" "C\x83\x8B\x83w\x83" "b\x83_ (14 \x83o\x83" "C\x83g) \x82\xE6\x82\xE8\x92Z\x82\xA2\x82\xC5\x82\xB7\n",
     "The sheet %1 is shorter than a BMP file header (14 bytes).\n"},
    // kSheetSizeBelowMinimum
    // 絵のファイル %1 は BMP ではありません (大きさの欄が %2 で、58 より小さいです)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD BMP \x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x97\x93\x82\xAA %2 \x82\xC5\x81" "A58 \x82\xE6\x82\xE8\x8F\xAC\x82\xB3\x82\xA2\x82\xC5\x82\xB7)\n",
     "The sheet %1 is no BMP file: its size field says %2, less than 58.\n"},
    // kFileSize
    // FileSize = %1 
    {"FileSize = %1 \n",
     "FileSize = %1 \n"},
    // kNoMemory
    // メモリが不足しています
    {"\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n",
     "There is not enough memory for the sheet.\n"},
    // kSheetShort
    // 絵のファイル %1 が途中で切れています (%2 バイトのはずが %3 バイトです)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x93r\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (%2 \x83o\x83" "C\x83g\x82\xCC\x82\xCD\x82\xB8\x82\xAA %3 \x83o\x83" "C\x83g\x82\xC5\x82\xB7)\n",
     "The sheet %1 ends early: it should have %2 bytes and has %3.\n"},
    // kSheetPastSizeField
    // 絵のファイル %1 が壊れています (大きさの欄は %2 バイトですが、色の表と点の行には %3 バイト要ります。ファイルは %4 バイトです)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x97\x93\x82\xCD %2 \x83o\x83" "C\x83g\x82\xC5\x82\xB7\x82\xAA\x81" "A\x90" "F\x82\xCC\x95\\\x82\xC6\x93_\x82\xCC\x8Ds\x82\xC9\x82\xCD %3 \x83o\x83" "C\x83g\x97v\x82\xE8\x82\xDC\x82\xB7\x81" "B\x83t\x83@\x83" "C\x83\x8B\x82\xCD %4 \x83o\x83" "C\x83g\x82\xC5\x82\xB7)\n",
     "The sheet %1 is damaged: its size field says %2 bytes, but its colour table and rows take %3; the file has %4 bytes.\n"},
    // kRunLengthTopDown
    // 絵のファイル %1 が壊れています (ランレングス圧縮 (RLE) の行が上の行から並んでいますが、BMP ではそうできません)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83\x89\x83\x93\x83\x8C\x83\x93\x83O\x83X\x88\xB3\x8Fk (RLE) \x82\xCC\x8Ds\x82\xAA\x8F\xE3\x82\xCC\x8Ds\x82\xA9\x82\xE7\x95\xC0\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB7\x82\xAA\x81" "ABMP \x82\xC5\x82\xCD\x82\xBB\x82\xA4\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1)\n",
     "The sheet %1 is damaged: its rows are run-length encoded (RLE) and stored top row first, which no BMP file may do.\n"},
    // kRunPastRow
    // 絵のファイル %1 が壊れています (ランレングス圧縮 (RLE) の (%2, %3) からの連続が行の端を越えています)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83\x89\x83\x93\x83\x8C\x83\x93\x83O\x83X\x88\xB3\x8Fk (RLE) \x82\xCC (%2, %3) \x82\xA9\x82\xE7\x82\xCC\x98" "A\x91\xB1\x82\xAA\x8Ds\x82\xCC\x92[\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7)\n",
     "The sheet %1 is damaged: a run of its run-length encoded (RLE) rows at (%2, %3) goes past the row's end.\n"},
    // kMovePastPicture
    // 絵のファイル %1 が壊れています (ランレングス圧縮 (RLE) の (%2, %3) からの移動 (デルタ) が絵の外に出ます)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83\x89\x83\x93\x83\x8C\x83\x93\x83O\x83X\x88\xB3\x8Fk (RLE) \x82\xCC (%2, %3) \x82\xA9\x82\xE7\x82\xCC\x88\xDA\x93\xAE (\x83" "f\x83\x8B\x83^) \x82\xAA\x8AG\x82\xCC\x8AO\x82\xC9\x8Fo\x82\xDC\x82\xB7)\n",
     "The sheet %1 is damaged: a move (delta) of its run-length encoded (RLE) rows from (%2, %3) leads out of the picture.\n"},
    // kPastLastRow
    // 絵のファイル %1 が壊れています (ランレングス圧縮 (RLE) の行が最後の行を越えて続いています)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83\x89\x83\x93\x83\x8C\x83\x93\x83O\x83X\x88\xB3\x8Fk (RLE) \x82\xCC\x8Ds\x82\xAA\x8D\xC5\x8C\xE3\x82\xCC\x8Ds\x82\xF0\x89z\x82\xA6\x82\xC4\x91\xB1\x82\xA2\x82\xC4\x82\xA2\x82\xDC\x82\xB7)\n",
     "The sheet %1 is damaged: its run-length encoded (RLE) rows go on past the last row.\n"},
    // kNoEndOfBitmap
    // 絵のファイル %1 が壊れています (ランレングス圧縮 (RLE) の行が終わりの印の前で切れています)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83\x89\x83\x93\x83\x8C\x83\x93\x83O\x83X\x88\xB3\x8Fk (RLE) \x82\xCC\x8Ds\x82\xAA\x8FI\x82\xED\x82\xE8\x82\xCC\x88\xF3\x82\xCC\x91O\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7)\n",
     "The sheet %1 is damaged: its run-length encoded (RLE) rows end before their end mark.\n"},
    // kBadMasks
    // 絵のファイル %1 が壊れています (32 ビットの色のマスクが重なっているか、続いたビットでないか、8 ビットより広いです)
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (32 \x83r\x83" "b\x83g\x82\xCC\x90" "F\x82\xCC\x83}\x83X\x83N\x82\xAA\x8F" "d\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81" "A\x91\xB1\x82\xA2\x82\xBD\x83r\x83" "b\x83g\x82\xC5\x82\xC8\x82\xA2\x82\xA9\x81" "A8 \x83r\x83" "b\x83g\x82\xE6\x82\xE8\x8DL\x82\xA2\x82\xC5\x82\xB7)\n",
     "The sheet %1 is damaged: its 32-bit colour masks overlap, are no run of bits, or are wider than 8 bits.\n"},
    // kTooTall
    // 絵の縦が長過ぎます
    {"\x8AG\x82\xCC\x8F" "c\x82\xAA\x92\xB7\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n",
     "The sheet is higher than 600 rows.\n"},
    // kTooManyColours
    // 数が多過ぎます
    {"\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n",
     "The sheet has more than 256 colours.\n"},
    // kNotEightBit
    // 1、4、8、32 ビットのビットマップのみ対応しています。PNG か 8 ビット (256 色) の BMP で保存し直してください
    {"1\x81" "A4\x81" "A8\x81" "A32 \x83r\x83" "b\x83g\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "BPNG \x82\xA9 8 \x83r\x83" "b\x83g (256 \x90" "F) \x82\xCC BMP \x82\xC5\x95\xDB\x91\xB6\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "Only BMP sheets of 1, 4, 8 or 32 bits per pixel can be cut: save the sheet as PNG or as an 8-bit (256-colour) BMP.\n"},
    // kCompressed
    // 無圧縮か RLE8、RLE4 のビットマップのみ対応しています。PNG か無圧縮の 8 ビットの BMP で保存し直してください
    {"\x96\xB3\x88\xB3\x8Fk\x82\xA9 RLE8\x81" "ARLE4 \x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "BPNG \x82\xA9\x96\xB3\x88\xB3\x8Fk\x82\xCC 8 \x83r\x83" "b\x83g\x82\xCC BMP \x82\xC5\x95\xDB\x91\xB6\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "Only BMP sheets uncompressed or compressed as RLE8 or RLE4 can be cut: save the sheet as PNG or as an uncompressed 8-bit BMP.\n"},
    // kBadDimensions
    // 絵の大きさが正しくありません
    {"\x8AG\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "The sheet's width or height is not right.\n"},
    // kPngWithoutHeader
    // 絵のファイル %1 は PNG の署名とヘッダ (33 バイト) より短いです
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD PNG \x82\xCC\x8F\x90\x96\xBC\x82\xC6\x83w\x83" "b\x83_ (33 \x83o\x83" "C\x83g) \x82\xE6\x82\xE8\x92Z\x82\xA2\x82\xC5\x82\xB7\n",
     "The sheet %1 is shorter than a PNG signature and header (33 bytes).\n"},
    // kPngTooManyColours
    // 絵の色が %1 色あります。256 色以下に減らしてから保存し直してください
    {"\x8AG\x82\xCC\x90" "F\x82\xAA %1 \x90" "F\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B256 \x90" "F\x88\xC8\x89\xBA\x82\xC9\x8C\xB8\x82\xE7\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x95\xDB\x91\xB6\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The sheet has %1 colours: reduce it to 256 colours and save it again.\n"},
    // kPngTruncated
    // PNG の絵のファイル %1 が壊れています : 最後のチャンク (IEND) の前で切れています
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : \x8D\xC5\x8C\xE3\x82\xCC\x83`\x83\x83\x83\x93\x83N (IEND) \x82\xCC\x91O\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n",
     "The PNG sheet %1 is damaged: it ends before its last chunk (IEND).\n"},
    // kPngBadChunk
    // PNG の絵のファイル %1 が壊れています : PNG にありえない長さか種類のチャンクがあります
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : PNG \x82\xC9\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x92\xB7\x82\xB3\x82\xA9\x8E\xED\x97\xDE\x82\xCC\x83`\x83\x83\x83\x93\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n",
     "The PNG sheet %1 is damaged: a chunk has a length or a type no PNG chunk has.\n"},
    // kPngBadHeader
    // PNG の絵のファイル %1 が壊れています : ヘッダ (IHDR) がないか、PNG にありえない値があります
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : \x83w\x83" "b\x83_ (IHDR) \x82\xAA\x82\xC8\x82\xA2\x82\xA9\x81" "APNG \x82\xC9\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x92l\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n",
     "The PNG sheet %1 is damaged: its header (IHDR) is missing or holds values no PNG file has.\n"},
    // kPngBadCrc
    // PNG の絵のファイル %1 が壊れています : %2 チャンクのチェックサム (CRC) が違います
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : %2 \x83`\x83\x83\x83\x93\x83N\x82\xCC\x83`\x83" "F\x83" "b\x83N\x83T\x83\x80 (CRC) \x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\n",
     "The PNG sheet %1 is damaged: the checksum (CRC) of its %2 chunk is wrong.\n"},
    // kPngChunkOutOfPlace
    // PNG の絵のファイル %1 が壊れています : チャンクの順序が違います (%2 チャンクがあってはならない所にあります)
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : \x83`\x83\x83\x83\x93\x83N\x82\xCC\x8F\x87\x8F\x98\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7 (%2 \x83`\x83\x83\x83\x93\x83N\x82\xAA\x82\xA0\x82\xC1\x82\xC4\x82\xCD\x82\xC8\x82\xE7\x82\xC8\x82\xA2\x8F\x8A\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7)\n",
     "The PNG sheet %1 is damaged: its chunks are out of order (a %2 chunk where none may stand).\n"},
    // kPngChunkMissing
    // PNG の絵のファイル %1 が壊れています : なくてはならない %2 チャンクがありません
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : \x82\xC8\x82\xAD\x82\xC4\x82\xCD\x82\xC8\x82\xE7\x82\xC8\x82\xA2 %2 \x83`\x83\x83\x83\x93\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "The PNG sheet %1 is damaged: it lacks the %2 chunk it must have.\n"},
    // kPngBadChunkLength
    // PNG の絵のファイル %1 が壊れています : %2 チャンクの長さが正しくありません
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : %2 \x83`\x83\x83\x83\x93\x83N\x82\xCC\x92\xB7\x82\xB3\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "The PNG sheet %1 is damaged: its %2 chunk has a length it cannot have.\n"},
    // kPngUnknownCriticalChunk
    // PNG の絵のファイル %1 には、kisscut の知らない、絵に欠かせない %2 チャンクがあります
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xC9\x82\xCD\x81" "Akisscut \x82\xCC\x92m\x82\xE7\x82\xC8\x82\xA2\x81" "A\x8AG\x82\xC9\x8C\x87\x82\xA9\x82\xB9\x82\xC8\x82\xA2 %2 \x83`\x83\x83\x83\x93\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n",
     "The PNG sheet %1 holds a %2 chunk, which its picture needs and kisscut does not know.\n"},
    // kPngBadCompressedData
    // PNG の絵のファイル %1 が壊れています : 圧縮された絵のデータ (IDAT) を展開できません
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : \x88\xB3\x8Fk\x82\xB3\x82\xEA\x82\xBD\x8AG\x82\xCC\x83" "f\x81[\x83^ (IDAT) \x82\xF0\x93W\x8AJ\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n",
     "The PNG sheet %1 is damaged: its compressed picture data (IDAT) cannot be unpacked.\n"},
    // kPngIndexPastPalette
    // PNG の絵のファイル %1 が壊れています : (%2, %3) の点の色番号が %4 ですが、パレットには %5 色しかありません
    {"PNG \x82\xCC\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B %1 \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 : (%2, %3) \x82\xCC\x93_\x82\xCC\x90" "F\x94\xD4\x8D\x86\x82\xAA %4 \x82\xC5\x82\xB7\x82\xAA\x81" "A\x83p\x83\x8C\x83" "b\x83g\x82\xC9\x82\xCD %5 \x90" "F\x82\xB5\x82\xA9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "The PNG sheet %1 is damaged: the pixel at (%2, %3) has colour index %4, but the palette has only %5 colours.\n"},
    // kStatistics
    // n_Color  = %1 
    // Lx       = %2 
    // Ly       = %3 
    // ALx = %4 
    {"n_Color  = %1 \n"
     "Lx       = %2 \n"
     "Ly       = %3 \n"
     "ALx = %4 \n",
     "n_Color  = %1 \n"
     "Lx       = %2 \n"
     "Ly       = %3 \n"
     "ALx = %4 \n"},
    // kCannotOpenList
    // セルの名前が書かれたファイルが無効です
    {"\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xAA\x8F\x91\x82\xA9\x82\xEA\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\n",
     "Cannot open the cel name file %1.\n"},
    // kCannotWritePaletteBecause
    // パレットファイルが開けません : 
    {"\x83p\x83\x8C\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1 : ",
     "Cannot write the palette %1: "},
    // kProgressHeader
    // - %1 -
    {"- %1 -",
     "- %1 -"},
    // kTooSmall
    // セルが小さ過ぎます(%1=%2-%3,%4-%5)
    {"\x83Z\x83\x8B\x82\xAA\x8F\xAC\x82\xB3\x89\xDF\x82\xAC\x82\xDC\x82\xB7(%1=%2-%3,%4-%5)\n",
     "Too small for a cel (%1=%2-%3,%4-%5)\n"},
    // kCannotWriteBecause
    // ファイルの %1 が書き込めません : 
    {"\x83t\x83@\x83" "C\x83\x8B\x82\xCC %1 \x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1 : ",
     "Cannot write the file %1: "},
    // kConfigurationKept
    // 設定ファイル %1 はすでにあるので、そのままにします
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x82\xB7\x82\xC5\x82\xC9\x82\xA0\x82\xE9\x82\xCC\x82\xC5\x81" "A\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB5\x82\xDC\x82\xB7\n",
     "The configuration %1 is there already and is left as it is.\n"},
    // kConfigurationLeftOut
    // パレットが書けなかったので、設定ファイル %1 は書きません
    {"\x83p\x83\x8C\x83" "b\x83g\x82\xAA\x8F\x91\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x8F\x91\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n",
     "The configuration %1 is not written, as the palette could not be written.\n"},
    // kPaletteNameCannotStand
    // 設定ファイル %1 は書きません : パレットの名前 %2 にある空白、;、*、: や制御文字、名前の終わりの半分だけの文字は、設定ファイルでは名前の一部に読まれません
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x8F\x91\x82\xAB\x82\xDC\x82\xB9\x82\xF1 : \x83p\x83\x8C\x83" "b\x83g\x82\xCC\x96\xBC\x91O %2 \x82\xC9\x82\xA0\x82\xE9\x8B\xF3\x94\x92\x81" "A;\x81" "A*\x81" "A: \x82\xE2\x90\xA7\x8C\xE4\x95\xB6\x8E\x9A\x81" "A\x96\xBC\x91O\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xCC\x94\xBC\x95\xAA\x82\xBE\x82\xAF\x82\xCC\x95\xB6\x8E\x9A\x82\xCD\x81" "A\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xCD\x96\xBC\x91O\x82\xCC\x88\xEA\x95\x94\x82\xC9\x93\xC7\x82\xDC\x82\xEA\x82\xDC\x82\xB9\x82\xF1\n",
     "The configuration %1 is not written: a blank, ;, *, : or control character in the palette's name %2, or half a character at its end, is not read there as part of a name.\n"},
    // kConfigurationNotWritten
    // 設定ファイル %1 は書きません : 
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x8F\x91\x82\xAB\x82\xDC\x82\xB9\x82\xF1 : ",
     "The configuration %1 is not written: "},
    // Why an output was not written, after one of the three texts above that
    // end in a colon.
    // kNoFileName
    // 絶対パスか、ファイルの名前に使えない名前です
    {"\x90\xE2\x91\xCE\x83p\x83X\x82\xA9\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xC9\x8Eg\x82\xA6\x82\xC8\x82\xA2\x96\xBC\x91O\x82\xC5\x82\xB7\n",
     "the name is absolute or cannot name a file.\n"},
    // kNoDirectory
    // ディレクトリがありません
    {"\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "its directory does not exist.\n"},
    // kOutsideSet
    // セルの名前のファイルのあるディレクトリの外です
    {"\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x82\xA0\x82\xE9\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xCC\x8AO\x82\xC5\x82\xB7\n",
     "it lies outside the directory of the cel name file.\n"},
    // kNotAFile
    // その名前のディレクトリやリンクなど、ファイルでないものがあります
    {"\x82\xBB\x82\xCC\x96\xBC\x91O\x82\xCC\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xE2\x83\x8A\x83\x93\x83N\x82\xC8\x82\xC7\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xC8\x82\xA2\x82\xE0\x82\xCC\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n",
     "a directory, a link or something else that is no file has that name.\n"},
    // kReadOnly
    // 読み取り専用です
    {"\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x90\xEA\x97p\x82\xC5\x82\xB7\n",
     "the file of that name is read-only.\n"},
    // kAnInput
    // 絵のファイルかセルの名前のファイルが同じ名前です
    {"\x8AG\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xA9\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xAF\x82\xB6\x96\xBC\x91O\x82\xC5\x82\xB7\n",
     "the sheet or the cel name file has that name.\n"},
    // kWrittenBefore
    // この実行で同じ名前のファイルを書きました
    {"\x82\xB1\x82\xCC\x8E\xC0\x8Ds\x82\xC5\x93\xAF\x82\xB6\x96\xBC\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB5\x82\xBD\n",
     "this run has written a file of that name.\n"},
    // kDiskFull
    // ディスクがいっぱいです
    {"\x83" "f\x83" "B\x83X\x83N\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7\n",
     "the disk is full.\n"},
    // kNameTooLong
    // 名前がファイルシステムには長過ぎます
    {"\x96\xBC\x91O\x82\xAA\x83t\x83@\x83" "C\x83\x8B\x83V\x83X\x83" "e\x83\x80\x82\xC9\x82\xCD\x92\xB7\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n",
     "the name is too long for the file system.\n"},
    // kCannotCreate
    // 新しいファイルを作れません
    {"\x90V\x82\xB5\x82\xA2\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1\n",
     "the system would not make a new file there.\n"},
    // kIncomplete
    // 最後まで書けませんでした (前のファイルはそのままです)
    {"\x8D\xC5\x8C\xE3\x82\xDC\x82\xC5\x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD (\x91O\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xB7)\n",
     "not every byte could be written; the file there before is kept.\n"},
    // kCelLeftOutOfConfiguration
    // セル %1 は設定ファイルに入れません : 名前にある空白、;、*、: や制御文字、名前の終わりの半分だけの文字は、設定ファイルでは名前の一部に読まれません
    {"\x83Z\x83\x8B %1 \x82\xCD\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB9\x82\xF1 : \x96\xBC\x91O\x82\xC9\x82\xA0\x82\xE9\x8B\xF3\x94\x92\x81" "A;\x81" "A*\x81" "A: \x82\xE2\x90\xA7\x8C\xE4\x95\xB6\x8E\x9A\x81" "A\x96\xBC\x91O\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xCC\x94\xBC\x95\xAA\x82\xBE\x82\xAF\x82\xCC\x95\xB6\x8E\x9A\x82\xCD\x81" "A\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xCD\x96\xBC\x91O\x82\xCC\x88\xEA\x95\x94\x82\xC9\x93\xC7\x82\xDC\x82\xEA\x82\xDC\x82\xB9\x82\xF1\n",
     "The cel %1 is left out of the configuration: a blank, ;, *, : or control character in its name, or half a character at its end, is not read there as part of a name.\n"},
    // kConfigurationWithoutCels
    // 絵のあるセルが一つもないので、設定ファイル %1 は書きません
    {"\x8AG\x82\xCC\x82\xA0\x82\xE9\x83Z\x83\x8B\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x8F\x91\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n",
     "The configuration %1 is not written, as no cel written shows a drawing.\n"},
    // kViewersMayNotFind
    // ビューアは %1 を見つけられないかもしれません (8.3 の英数字の名前がどのビューアでも使えます)
    {"\x83r\x83\x85\x81[\x83" "A\x82\xCD %1 \x82\xF0\x8C\xA9\x82\xC2\x82\xAF\x82\xE7\x82\xEA\x82\xC8\x82\xA2\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1 (8.3 \x82\xCC\x89p\x90\x94\x8E\x9A\x82\xCC\x96\xBC\x91O\x82\xAA\x82\xC7\x82\xCC\x83r\x83\x85\x81[\x83" "A\x82\xC5\x82\xE0\x8Eg\x82\xA6\x82\xDC\x82\xB7)\n",
     "Viewers may not find %1: a name of letters and digits, 8 and 3 long, is found by every viewer.\n"},
    // kConfigurationLacks
    // 設定ファイル %1 には、この実行で書いたセル %2 がありません。手で書き足してください
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xC9\x82\xCD\x81" "A\x82\xB1\x82\xCC\x8E\xC0\x8Ds\x82\xC5\x8F\x91\x82\xA2\x82\xBD\x83Z\x83\x8B %2 \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8E\xE8\x82\xC5\x8F\x91\x82\xAB\x91\xAB\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The configuration %1 does not list the cel %2, which this run wrote: add it by hand.\n"},
    // kConfigurationNamesUnwritten
    // 設定ファイル %1 にあるセル %2 は、この実行では書いていません
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xC9\x82\xA0\x82\xE9\x83Z\x83\x8B %2 \x82\xCD\x81" "A\x82\xB1\x82\xCC\x8E\xC0\x8Ds\x82\xC5\x82\xCD\x8F\x91\x82\xA2\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\n",
     "The configuration %1 lists the cel %2, which this run did not write.\n"},
    // kConfigurationUnreadable
    // 設定ファイル %1 は設定ファイルとして読めないので、セルを比べません
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDF\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x83Z\x83\x8B\x82\xF0\x94\xE4\x82\xD7\x82\xDC\x82\xB9\x82\xF1\n",
     "The configuration %1 cannot be read as a configuration, so its cels are not compared with this run's.\n"},
    // kConfigurationCannotBeRead
    // 設定ファイル %1 は読めないので、そのままにします : %2 行目 : 
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCD\x93\xC7\x82\xDF\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB5\x82\xDC\x82\xB7 : %2 \x8Ds\x96\xDA : ",
     "The configuration %1 cannot be read and is kept as it was given: line %2: "},
    // Why a configuration given cannot be read, after the text above.
    // kConfigurationNotText
    // テキストでないバイトがあります
    {"\x83" "e\x83L\x83X\x83g\x82\xC5\x82\xC8\x82\xA2\x83o\x83" "C\x83g\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n",
     "a byte there is not text.\n"},
    // kConfigurationLineTooLong
    // 256 バイト以上あり、ビューアは途中で切ります
    {"256 \x83o\x83" "C\x83g\x88\xC8\x8F\xE3\x82\xA0\x82\xE8\x81" "A\x83r\x83\x85\x81[\x83" "A\x82\xCD\x93r\x92\x86\x82\xC5\x90\xD8\x82\xE8\x82\xDC\x82\xB7\n",
     "it is 256 bytes or longer, which viewers cut.\n"},
    // kConfigurationBadCel
    // # の行にオブジェクトの番号かセルの名前がありません
    {"# \x82\xCC\x8Ds\x82\xC9\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x94\xD4\x8D\x86\x82\xA9\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "a # line without an object number or a cel name.\n"},
    // kConfigurationTooManyObjects
    // オブジェクトの番号が 65536 以上です
    {"\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x94\xD4\x8D\x86\x82\xAA 65536 \x88\xC8\x8F\xE3\x82\xC5\x82\xB7\n",
     "an object number of 65536 or more.\n"},
    // kConfigurationBadPositions
    // $ の行が、パレットグループとオブジェクトごとの x,y か * ではありません
    {"$ \x82\xCC\x8Ds\x82\xAA\x81" "A\x83p\x83\x8C\x83" "b\x83g\x83O\x83\x8B\x81[\x83v\x82\xC6\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xB2\x82\xC6\x82\xCC x,y \x82\xA9 * \x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",
     "a $ line that is not a palette group and x,y or * for each object.\n"},
    // kConfigurationNegativePosition
    // 位置が負です
    {"\x88\xCA\x92u\x82\xAA\x95\x89\x82\xC5\x82\xB7\n",
     "a negative position.\n"},
    // kConfigurationHugePosition
    // 位置が 32767 を超えています
    {"\x88\xCA\x92u\x82\xAA 32767 \x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n",
     "a position beyond 32767.\n"},
    // kConfigurationTooFewPositions
    // セットの位置がオブジェクトの数より少ないです
    {"\x83Z\x83" "b\x83g\x82\xCC\x88\xCA\x92u\x82\xAA\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x90\x94\x82\xE6\x82\xE8\x8F\xAD\x82\xC8\x82\xA2\x82\xC5\x82\xB7\n",
     "a set with fewer positions than objects.\n"},
    // kConfigurationTooManyPositions
    // セットの位置がオブジェクトの数より多いです
    {"\x83Z\x83" "b\x83g\x82\xCC\x88\xCA\x92u\x82\xAA\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x90\x94\x82\xE6\x82\xE8\x91\xBD\x82\xA2\x82\xC5\x82\xB7\n",
     "a set with more positions than objects.\n"},
    // A configuration given, continued.
    // kConfigurationLineNamesUnwritten
    // 設定ファイル %1 の %2 行目のセルは、この実行では書いていません。行はそのままにします
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCC %2 \x8Ds\x96\xDA\x82\xCC\x83Z\x83\x8B\x82\xCD\x81" "A\x82\xB1\x82\xCC\x8E\xC0\x8Ds\x82\xC5\x82\xCD\x8F\x91\x82\xA2\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8Ds\x82\xCD\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB5\x82\xDC\x82\xB7\n",
     "Line %2 of the configuration %1 names a cel this run did not write; the line is kept as it is.\n"},
    // kCelLeftOutOfContinued
    // セル %2 は設定ファイル %1 に入れません : オブジェクトの番号が 65535 を超えるか、行が 256 バイト以上になります
    {"\x83Z\x83\x8B %2 \x82\xCD\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB9\x82\xF1 : \x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x94\xD4\x8D\x86\x82\xAA 65535 \x82\xF0\x92\xB4\x82\xA6\x82\xE9\x82\xA9\x81" "A\x8Ds\x82\xAA 256 \x83o\x83" "C\x83g\x88\xC8\x8F\xE3\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\n",
     "The cel %2 is left out of the configuration %1: it would take an object number past 65535 or a line of 256 bytes.\n"},
    // kConfigurationKeepsFkiss
    // 設定ファイル %1 の %2 行目からの FKiSS は動かさず、そのままにします
    {"\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B %1 \x82\xCC %2 \x8Ds\x96\xDA\x82\xA9\x82\xE7\x82\xCC FKiSS \x82\xCD\x93\xAE\x82\xA9\x82\xB3\x82\xB8\x81" "A\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB5\x82\xDC\x82\xB7\n",
     "The configuration %1 holds FKiSS from line %2 on: it is kept as it is, and not run here.\n"},
    // The lines of --verbose: a frame's line is made of the texts from kFrame
    // to kFrameNotWrittenBecause, the last followed by why an output was not
    // written.
    // kFrame
    // 枠 (%1, %2) %3 x %4
    {"\x98g (%1, %2) %3 x %4",
     "Frame at (%1, %2), %3 x %4"},
    // kFramePartner
    // 、相方 (%1, %2)
    {"\x81" "A\x91\x8A\x95\xFB (%1, %2)",
     ", partner at (%1, %2)"},
    // kFrameTooSmall
    //  : セルには小さ過ぎます
    {" : \x83Z\x83\x8B\x82\xC9\x82\xCD\x8F\xAC\x82\xB3\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n",
     ": too small for a cel\n"},
    // kFrameCel
    //  ; %1
    {" ; %1",
     "; %1"},
    // kFrameOffsets
    //  フラグあり : 絵に合わせて切り抜き、位置を記録
    {" \x83t\x83\x89\x83O\x82\xA0\x82\xE8 : \x8AG\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xC4\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x81" "A\x88\xCA\x92u\x82\xF0\x8BL\x98^",
     ", flagged: cut to its drawing, with offsets"},
    // kFrameFixedBox
    //  フラグあり : 決まった大きさの箱で切り抜き
    {" \x83t\x83\x89\x83O\x82\xA0\x82\xE8 : \x8C\x88\x82\xDC\x82\xC1\x82\xBD\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x94\xA0\x82\xC5\x90\xD8\x82\xE8\x94\xB2\x82\xAB",
     ", flagged: cut as its fixed box"},
    // kFrameEmpty
    //  空 (透明な点一つ)
    {" \x8B\xF3 (\x93\xA7\x96\xBE\x82\xC8\x93_\x88\xEA\x82\xC2)",
     ", empty (one transparent pixel)"},
    // kFrameWritten
    //  書きました
    {" \x8F\x91\x82\xAB\x82\xDC\x82\xB5\x82\xBD",
     ", written"},
    // kFrameNotWrittenBecause
    //  書けません : 
    {" \x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1 : ",
     ", not written: "},
    // kPressAKey
    // 終わるには何かキーを押してください
    {"\x8FI\x82\xED\x82\xE9\x82\xC9\x82\xCD\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "Press a key to close this window.\n"},
    // kFullColourManyColours
    // 32 ビットのセルを書きます (絵の色が 256 より多いです)
    {"32 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB7 (\x8AG\x82\xCC\x90" "F\x82\xAA 256 \x82\xE6\x82\xE8\x91\xBD\x82\xA2\x82\xC5\x82\xB7)\n",
     "Writing 32-bit cels: the sheet has more than 256 colours.\n"},
    // kFullColourTranslucent
    // 32 ビットのセルを書きます (半透明の点があります)
    {"32 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB7 (\x94\xBC\x93\xA7\x96\xBE\x82\xCC\x93_\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7)\n",
     "Writing 32-bit cels: the sheet has partly transparent pixels.\n"},
    // kFullColourAsked
    // 32 ビットのセルを書きます (--cels=32 の指定です)
    {"32 \x83r\x83" "b\x83g\x82\xCC\x83Z\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x82\xDC\x82\xB7 (--cels=32 \x82\xCC\x8Ew\x92\xE8\x82\xC5\x82\xB7)\n",
     "Writing 32-bit cels, as --cels=32 asks.\n"},    // The summary after the conversion, its lists made of the texts from
    // kPair to kUnusedEnd, and its warnings.
    // kCutNoFrame
    // セルに切り抜く枠が一つも見つかりませんでした
    {"\x83Z\x83\x8B\x82\xC9\x90\xD8\x82\xE8\x94\xB2\x82\xAD\x98g\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n",
     "No frame was found to cut into a cel.\n"},
    // kCutOneCel
    // 1 個の枠を 1 個のセルに切り抜きました
    {"1 \x8C\xC2\x82\xCC\x98g\x82\xF0 1 \x8C\xC2\x82\xCC\x83Z\x83\x8B\x82\xC9\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x82\xDC\x82\xB5\x82\xBD\n",
     "1 frame cut into 1 cel.\n"},
    // kCutOnePair
    // 1 個の枠を 2 個のセルに切り抜きました
    {"1 \x8C\xC2\x82\xCC\x98g\x82\xF0 2 \x8C\xC2\x82\xCC\x83Z\x83\x8B\x82\xC9\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x82\xDC\x82\xB5\x82\xBD\n",
     "1 frame cut into 2 cels.\n"},
    // kCutFrames
    // %1 個の枠を %2 個のセルに切り抜きました
    {"%1 \x8C\xC2\x82\xCC\x98g\x82\xF0 %2 \x8C\xC2\x82\xCC\x83Z\x83\x8B\x82\xC9\x90\xD8\x82\xE8\x94\xB2\x82\xAB\x82\xDC\x82\xB5\x82\xBD\n",
     "%1 frames cut into %2 cels.\n"},
    // kPair
    // %1 と %2 : (%4, %5) の色 %3 の印で組にしました
    {"%1 \x82\xC6 %2 : (%4, %5) \x82\xCC\x90" "F %3 \x82\xCC\x88\xF3\x82\xC5\x91g\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
     "%1 and %2, a pair marked in colour %3 at (%4, %5)"},
    // kPairNext
    // 、
    {"\x81" "A",
     "; "},
    // kListEnd
    // 
    {"\n",
     ".\n"},
    // kListName
    // %1
    {"%1",
     "%1"},
    // kNameNext
    // 、
    {"\x81" "A",
     ", "},
    // kUnnamed
    // リストの名前が足りないので、自動で名前を付けました : 
    {"\x83\x8A\x83X\x83g\x82\xCC\x96\xBC\x91O\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x8E\xA9\x93\xAE\x82\xC5\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xDC\x82\xB5\x82\xBD : ",
     "The list ran out of names; named automatically: "},
    // kUnnamedEnd
    // 。枠ごとに名前をリストに書き足してください (枠は左上の角で、上の行から、行の中は左から順に数えます)
    {"\x81" "B\x98g\x82\xB2\x82\xC6\x82\xC9\x96\xBC\x91O\x82\xF0\x83\x8A\x83X\x83g\x82\xC9\x8F\x91\x82\xAB\x91\xAB\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2 (\x98g\x82\xCD\x8D\xB6\x8F\xE3\x82\xCC\x8Ap\x82\xC5\x81" "A\x8F\xE3\x82\xCC\x8Ds\x82\xA9\x82\xE7\x81" "A\x8Ds\x82\xCC\x92\x86\x82\xCD\x8D\xB6\x82\xA9\x82\xE7\x8F\x87\x82\xC9\x90\x94\x82\xA6\x82\xDC\x82\xB7)\n",
     ". Add a name to the list for each frame, in the order they are met: by top-left corner, row by row from the top, each row from the left.\n"},
    // kUnused
    // リストの名前が枠より多く、次の名前の枠がありません : 
    {"\x83\x8A\x83X\x83g\x82\xCC\x96\xBC\x91O\x82\xAA\x98g\x82\xE6\x82\xE8\x91\xBD\x82\xAD\x81" "A\x8E\x9F\x82\xCC\x96\xBC\x91O\x82\xCC\x98g\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 : ",
     "The list names more cels than the sheet has frames; no frame took "},
    // kUnusedEnd
    // 。枠が足りないか、名前が余っていないか確かめてください
    {"\x81" "B\x98g\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xA9\x81" "A\x96\xBC\x91O\x82\xAA\x97]\x82\xC1\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     ". Is a frame missing, or a name left over?\n"},
    // kTooSmallPiece
    // 1 個の断片がセルには小さ過ぎます。枠の線が切れているか、ぼかされているかもしれません。枠は一色で幅 1 ピクセルの、切れ目のない線です
    {"1 \x8C\xC2\x82\xCC\x92" "f\x95\xD0\x82\xAA\x83Z\x83\x8B\x82\xC9\x82\xCD\x8F\xAC\x82\xB3\x89\xDF\x82\xAC\x82\xDC\x82\xB7\x81" "B\x98g\x82\xCC\x90\xFC\x82\xAA\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81" "A\x82\xDA\x82\xA9\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x98g\x82\xCD\x88\xEA\x90" "F\x82\xC5\x95\x9D 1 \x83s\x83N\x83Z\x83\x8B\x82\xCC\x81" "A\x90\xD8\x82\xEA\x96\xDA\x82\xCC\x82\xC8\x82\xA2\x90\xFC\x82\xC5\x82\xB7\n",
     "1 piece too small for a cel: is a frame line broken, or soft-edged? A frame is one colour, one pixel wide, without gaps.\n"},
    // kTooSmallPieces
    // %1 個の断片がセルには小さ過ぎます。枠の線が切れているか、ぼかされているかもしれません。枠は一色で幅 1 ピクセルの、切れ目のない線です
    {"%1 \x8C\xC2\x82\xCC\x92" "f\x95\xD0\x82\xAA\x83Z\x83\x8B\x82\xC9\x82\xCD\x8F\xAC\x82\xB3\x89\xDF\x82\xAC\x82\xDC\x82\xB7\x81" "B\x98g\x82\xCC\x90\xFC\x82\xAA\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81" "A\x82\xDA\x82\xA9\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x98g\x82\xCD\x88\xEA\x90" "F\x82\xC5\x95\x9D 1 \x83s\x83N\x83Z\x83\x8B\x82\xCC\x81" "A\x90\xD8\x82\xEA\x96\xDA\x82\xCC\x82\xC8\x82\xA2\x90\xFC\x82\xC5\x82\xB7\n",
     "%1 pieces too small for a cel: are the frame lines broken, or soft-edged? A frame is one colour, one pixel wide, without gaps.\n"},
    // kCornerFrame
    // 左上の点の色が (0, 0) から (%1, %2) の枠の色でもあるので、背景の色とされました。絵の周りに背景の余白を残し、左上の点は背景にしてください
    {"\x8D\xB6\x8F\xE3\x82\xCC\x93_\x82\xCC\x90" "F\x82\xAA (0, 0) \x82\xA9\x82\xE7 (%1, %2) \x82\xCC\x98g\x82\xCC\x90" "F\x82\xC5\x82\xE0\x82\xA0\x82\xE9\x82\xCC\x82\xC5\x81" "A\x94w\x8Ci\x82\xCC\x90" "F\x82\xC6\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B\x8AG\x82\xCC\x8E\xFC\x82\xE8\x82\xC9\x94w\x8Ci\x82\xCC\x97]\x94\x92\x82\xF0\x8E" "c\x82\xB5\x81" "A\x8D\xB6\x8F\xE3\x82\xCC\x93_\x82\xCD\x94w\x8Ci\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The top-left pixel's colour is also a frame's, from (0, 0) to (%1, %2), and is taken for the background: leave a margin of background round the sheet, the top-left pixel in it.\n"},
    // kSoftMarker
    // (%1, %2) の枠の印の色 %3 は、枠の色と背景の色の中間の色です。枠の線がぼかされているかもしれません。枠はアンチエイリアスなしで描き、組の印には別の色を使ってください
    {"(%1, %2) \x82\xCC\x98g\x82\xCC\x88\xF3\x82\xCC\x90" "F %3 \x82\xCD\x81" "A\x98g\x82\xCC\x90" "F\x82\xC6\x94w\x8Ci\x82\xCC\x90" "F\x82\xCC\x92\x86\x8A\xD4\x82\xCC\x90" "F\x82\xC5\x82\xB7\x81" "B\x98g\x82\xCC\x90\xFC\x82\xAA\x82\xDA\x82\xA9\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x98g\x82\xCD\x83" "A\x83\x93\x83`\x83G\x83" "C\x83\x8A\x83" "A\x83X\x82\xC8\x82\xB5\x82\xC5\x95`\x82\xAB\x81" "A\x91g\x82\xCC\x88\xF3\x82\xC9\x82\xCD\x95\xCA\x82\xCC\x90" "F\x82\xF0\x8Eg\x82\xC1\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The frame at (%1, %2) is marked in colour %3, a blend of its frame's colour and the background's: are the frame lines soft-edged? Draw frames without smoothing (anti-aliasing), and mark a pair in a colour of its own.\n"},
    // kEdgeColours
    // 絵の端に、背景 (左上の点) の色のほかに %1 色あります。背景にぼかしやノイズがあるかもしれません。背景は左上の点の一色で塗ってください
    {"\x8AG\x82\xCC\x92[\x82\xC9\x81" "A\x94w\x8Ci (\x8D\xB6\x8F\xE3\x82\xCC\x93_) \x82\xCC\x90" "F\x82\xCC\x82\xD9\x82\xA9\x82\xC9 %1 \x90" "F\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x94w\x8Ci\x82\xC9\x82\xDA\x82\xA9\x82\xB5\x82\xE2\x83m\x83" "C\x83Y\x82\xAA\x82\xA0\x82\xE9\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x94w\x8Ci\x82\xCD\x8D\xB6\x8F\xE3\x82\xCC\x93_\x82\xCC\x88\xEA\x90" "F\x82\xC5\x93h\x82\xC1\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The sheet's edge holds %1 colours besides the background's (the top-left pixel's): is the background shaded or noisy? Fill it with that one colour.\n"},
    // kPaletteCharacters
    // パレットの名前 %1 に英字、数字、_、-、. 以外の文字があります。smooch はこのような名前を読み違え (%2 を pal と読みます)、セットを開けません。これらの文字だけの名前にしてください
    {"\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x96\xBC\x91O %1 \x82\xC9\x89p\x8E\x9A\x81" "A\x90\x94\x8E\x9A\x81" "A_\x81" "A-\x81" "A. \x88\xC8\x8AO\x82\xCC\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "Bsmooch \x82\xCD\x82\xB1\x82\xCC\x82\xE6\x82\xA4\x82\xC8\x96\xBC\x91O\x82\xF0\x93\xC7\x82\xDD\x88\xE1\x82\xA6 (%2 \x82\xF0 pal \x82\xC6\x93\xC7\x82\xDD\x82\xDC\x82\xB7)\x81" "A\x83Z\x83" "b\x83g\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81" "B\x82\xB1\x82\xEA\x82\xE7\x82\xCC\x95\xB6\x8E\x9A\x82\xBE\x82\xAF\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The palette's name %1 holds characters other than letters, digits, _, - and .: smooch misreads such a name (it reads %2 as pal) and fails the set; use only those characters.\n"},
    // kCelExtension
    // セルの名前 %1 が .cel (大文字でも小文字でも) で終わっていません。UltraKiss は "unknown file extension" として受け付けず、QKiSS と smooch は読み込みません。.cel で終わる名前にしてください
    {"\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O %1 \x82\xAA .cel (\x91\xE5\x95\xB6\x8E\x9A\x82\xC5\x82\xE0\x8F\xAC\x95\xB6\x8E\x9A\x82\xC5\x82\xE0) \x82\xC5\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "BUltraKiss \x82\xCD \"unknown file extension\" \x82\xC6\x82\xB5\x82\xC4\x8E\xF3\x82\xAF\x95t\x82\xAF\x82\xB8\x81" "AQKiSS \x82\xC6 smooch \x82\xCD\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1\x81" "B.cel \x82\xC5\x8FI\x82\xED\x82\xE9\x96\xBC\x91O\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The cel's name %1 does not end in .cel (in any case): UltraKiss refuses it (\"unknown file extension\"), and QKiSS and smooch do not load it; end the name in .cel.\n"},
    // kPaletteExtension
    // パレットの名前 %1 が .kcf (大文字でも小文字でも) で終わっていません。UltraKiss は "unknown file extension" として受け付けず、QKiSS と smooch は読み込みません。.kcf で終わる名前にしてください
    {"\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x96\xBC\x91O %1 \x82\xAA .kcf (\x91\xE5\x95\xB6\x8E\x9A\x82\xC5\x82\xE0\x8F\xAC\x95\xB6\x8E\x9A\x82\xC5\x82\xE0) \x82\xC5\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "BUltraKiss \x82\xCD \"unknown file extension\" \x82\xC6\x82\xB5\x82\xC4\x8E\xF3\x82\xAF\x95t\x82\xAF\x82\xB8\x81" "AQKiSS \x82\xC6 smooch \x82\xCD\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1\x81" "B.kcf \x82\xC5\x8FI\x82\xED\x82\xE9\x96\xBC\x91O\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The palette's name %1 does not end in .kcf (in any case): UltraKiss refuses it (\"unknown file extension\"), and QKiSS and smooch do not load it; end the name in .kcf.\n"},
    // kLongName
    // 名前 %1 は 31 バイトより長いです。GnomeKiss は名前を切り詰めるので、ファイルを見つけられません。短い名前にしてください
    {"\x96\xBC\x91O %1 \x82\xCD 31 \x83o\x83" "C\x83g\x82\xE6\x82\xE8\x92\xB7\x82\xA2\x82\xC5\x82\xB7\x81" "BGnomeKiss \x82\xCD\x96\xBC\x91O\x82\xF0\x90\xD8\x82\xE8\x8Bl\x82\xDF\x82\xE9\x82\xCC\x82\xC5\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8C\xA9\x82\xC2\x82\xAF\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x92Z\x82\xA2\x96\xBC\x91O\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
     "The name %1 is longer than 31 bytes: GnomeKiss cuts it short and does not find the file; shorten it.\n"},

}};

// A part of a text: a run of the program's own characters beyond ASCII,
// which a console may have to convert, or of ASCII, which reads the same in
// every encoding; then perhaps the place of an argument.
struct Part {
  // A place is the digit of %1 to %9 less one, so it lies in 0 to 8 and 0xFF cannot be mistaken
  // for one. Say tests for this value before it indexes the arguments, so a part without a place
  // must hold exactly it.
  static constexpr uint8_t kNoPlace = 0xFF;
  // True for a run of characters beyond ASCII. The English column of kTexts is ASCII throughout,
  // so runs of this kind come from the Japanese one; Say sends each out as a piece apart from the
  // ASCII around it.
  bool own = false;
  // A view into the text given to Parts, not a copy: AsKept finds the run's offset from where this
  // view begins.
  std::string_view text;     // may be empty, before a place
  uint8_t place = kNoPlace;  // the index of the argument that follows
};

// The parts of `text` in order, given to `add`. %1 to %9 are places. The
// text is read a character at a time, as a Shift-JIS character's second byte
// may look like ASCII.
template <typename Add>
constexpr void Parts(std::string_view text, Add add) {
  // The walk's whole state is start, the first byte not yet handed on, and own, the kind of the
  // run that begins there. Everything before start has been given to add, so no byte is given
  // twice or lost, apart from the marks of the places themselves.
  size_t start = 0;
  bool own = false;
  for (size_t at = 0; at < text.size();) {
    // The second byte matters: the small tsu of katakana is 0x83 0x62, and 0x62 alone is the
    // letter b. A walk by single bytes would end the run in the middle of that character and send
    // its halves out as two pieces.
    const size_t length = CharLength(text, at, Encoding::kShiftJis);
    // The length alone does not tell: a half-width katakana character of Shift-JIS is a single
    // byte from 0xA1 to 0xDF, of length 1 and yet beyond ASCII. The test of the byte's value
    // catches it.
    const bool beyond = length > 1 || static_cast<uint8_t>(text[at]) >= 0x80;
    // A % standing as a character of its own is taken for a place, with its digit right after it;
    // there is no escape for a plain per cent sign. A text that has to show one gets it through an
    // argument, as kPaletteCharacters does.
    if (!beyond && text[at] == '%') {
      // The run before a place and the place itself make one part: "- %1 -" gives "- " with place
      // 0, then " -" without a place. A text that begins with a place, or has two in a row, gives
      // a part whose text is empty.
      add(Part{own, text.substr(start, at - start), static_cast<uint8_t>(text[at + 1] - '1')});
      // Nothing is pending after a place. Were own left true, a second place right behind the
      // first would give an empty part marked as the program's own characters, and Say would send
      // out an empty piece for it.
      own = false;
      // Both marks step over the % and its digit, so the place's two bytes belong to no run. The
      // step is taken here because continue passes by the one at the end of the loop.
      start = at += 2;
      continue;
    }
    // The kind of character changes here, so the run that ends before it is handed on without a
    // place. At the start of the text and right after a place at equals start: there is no run to
    // close, and only its kind is set below.
    if (beyond != own && at > start) {
      add(Part{own, text.substr(start, at - start)});
      start = at;
    }
    own = beyond;
    // The step is by whole characters, so at stands on a first byte at each turn. The tests above
    // rely on that.
    at += length;
  }
  // What follows the last place. kListName is "%1" and nothing more, so it has no such rest, and
  // an empty text would give no part at all.
  if (start < text.size()) add(Part{own, text.substr(start)});
}

// How a part is kept: an ASCII run of at most kPlainBytes bytes in place, so
// that it is copied with one move of a fixed size; an own run as where it
// lies in its text. Nothing in it points anywhere, so the table of every
// text's parts needs no relocation and costs memory only where it is read.
constexpr size_t kPlainBytes = 8;
struct Kept {
  // This flag says which fields count: with it, from and length point into the text and size stays
  // 0; without it, size and plain hold the bytes themselves. The place may be set with either.
  bool own = false;
  uint8_t place = Part::kNoPlace;
  uint8_t size = 0;                       // of `plain`
  // The bytes past size stay zero. Say copies all eight whatever the size and then steps on by
  // size alone, so the filler is either written over by the next part or lies past the end of the
  // run.
  std::array<char, kPlainBytes> plain{};  // the ASCII run
  // Sixteen bits keep the table small, and bound a text to 65535 bytes: an offset beyond that
  // could not be held here. Count in bytes of the Shift-JIS form when a long text such as kHelp
  // grows.
  uint16_t from = 0;                      // the own run's first byte in its text
  uint16_t length = 0;                    // and its bytes
};

// `part` of `text` as it is kept, given to `add`: an ASCII run longer than
// kPlainBytes as several, the place after the last.
template <typename Add>
constexpr void AsKept(std::string_view text, const Part& part, Add add) {
  if (part.own) {
    // The two pointers may be subtracted only because the part is a view into this same text; a
    // part of another text would not give an offset. Say makes the same cut again from kTexts with
    // from and length.
    const auto from = static_cast<uint16_t>(part.text.data() - text.data());
    // An own run is kept whole however long it is, as it is only pointed at. Its place, if it has
    // one, goes with it, so that Say writes the run first and the argument after it.
    return add(Kept{true, part.place, 0, {}, from, static_cast<uint16_t>(part.text.size())});
  }
  size_t at = 0;
  // The test comes after the first turn so that an empty part still gives one kept part. "%1" has
  // no bytes before its place, and with a test in front the place, and the argument with it, would
  // be dropped.
  do {
    Kept kept;
    // "make Cel from " has 14 bytes, so it is kept as "make Cel" with size 8 and " from " with
    // size 6. The second number is 0 for an empty part, which then holds nothing but its place.
    kept.size = static_cast<uint8_t>(std::min(kPlainBytes, part.text.size() - at));
    // Copied byte by byte, as std::memcpy cannot run while the program is compiled, and this is
    // called to build a constexpr table.
    for (size_t i = 0; i < kept.size; ++i) kept.plain[i] = part.text[at + i];
    at += kept.size;
    // The argument belongs after the whole run. Set on an earlier piece as well, the place would
    // put the argument into the middle of the words and then once more at their end.
    if (at == part.text.size()) kept.place = part.place;
    add(kept);
  } while (at < part.text.size());
}

// Every kept part of `text`, given to `add`.
template <typename Add>
constexpr void KeptParts(std::string_view text, Add add) {
  // Both the count of kAllParts and the filling of kSplit go through here. They have to see the
  // same parts in the same order, so a change to the splitting belongs in Parts or AsKept, not in
  // one of the two passes.
  Parts(text, [&](const Part& part) { AsKept(text, part, add); });
}

// How many kept parts all the texts have.
constexpr size_t kAllParts = [] {
  // A first pass that keeps nothing but the number, since the array in Split needs its size before
  // it can be filled. It runs at compile time, like the second one.
  size_t count = 0;
  for (const auto& languages : kTexts) {
    for (const std::string_view text : languages) KeptParts(text, [&count](const Kept&) { ++count; });
  }
  return count;
}();

// A text split into its parts: the `count` parts from `first` on.
struct Template {
  // An index into Split::parts, not a pointer, which keeps the table free of relocations. With
  // sixteen bits, the parts of all texts in all languages together may not be more than such an
  // index can reach.
  uint16_t first = 0;
  uint16_t count = 0;
  // Say makes its buffer this large before it writes. For "- %1 -" it is the 8 bytes of the start
  // value, 2 and 2 for the plain runs and kMostDigits for the place. The first 8 are there because
  // even the last part, of 2 bytes, is copied with a move of 8.
  uint32_t plain = kPlainBytes;  // bytes of its plain parts, with room for a number in each place and the last move
};

// Every text split into its parts once, as the program is built.
struct Split {
  // The parts of one text in one language lie next to each other, so a first index and a count are
  // enough to find them.
  std::array<Kept, kAllParts> parts{};
  // Indexed by text and then by language, exactly as kTexts is. Say uses the same two indices on
  // both tables, and an own part's offset makes sense only in the text it was cut from.
  std::array<std::array<Template, kLanguages>, kTexts.size()> templates{};
};
// As a constexpr variable this is computed by the compiler, and the program starts with the
// finished table. Were the two passes to disagree so that next ran past kAllParts, the write
// outside the array would be a compile error and not a fault at run time.
constexpr Split kSplit = [] {
  Split split;
  size_t next = 0;
  for (size_t text = 0; text < kTexts.size(); ++text) {
    for (size_t language = 0; language < kLanguages; ++language) {
      Template& of = split.templates[text][language];
      // Taken before the parts are added, as next moves on with each of them; the count below is
      // the difference.
      of.first = static_cast<uint16_t>(next);
      KeptParts(kTexts[text][language], [&](const Kept& kept) {
        split.parts[next++] = kept;
        // Room for a number is added for each place, even one that takes a name, since the table
        // does not know what kind of argument a call will give. Text arguments are not copied into
        // the buffer, so their length needs no room.
        of.plain += kept.size + (kept.place != Part::kNoPlace ? kMostDigits : 0);
      });
      of.count = static_cast<uint16_t>(next - of.first);
    }
  }
  return split;
}();

// Marks that read the same in every encoding.
const Piece kLineEnd{"\n", Encoding::kShiftJis, false};
// The step of the progress line. It has no line end, so whoever writes it must also set lineOpen_,
// or the next message would go on in the same line.
const Piece kMark{"+", Encoding::kShiftJis, false};

}  // namespace

// An argument of a message: text the user gave, or a number.
struct Messages::Arg {
  // The constructors convert implicitly so that a call can list names, pieces and numbers as they
  // are, as in {DibName, FileSize}. Of a piece only the bytes and the encoding are taken.
  Arg(const Name& name) : bytes(name.bytes), encoding(name.encoding) {}
  Arg(const Piece& piece) : bytes(piece.bytes), encoding(piece.encoding) {}
  // An int or int32_t widens to this without loss. Callers cast a size_t to int64_t themselves,
  // which keeps the change of sign visible at the call.
  Arg(int64_t value) : number(value), isNumber(true) {}
  // A view, not a copy: what it points at has to live until Say returns. That holds for names
  // passed by reference and for a local string such as the digits in ProgressHeader; Log makes
  // copies because its messages stay longer.
  std::string_view bytes;
  int64_t number = 0;
  // Used for text arguments alone. It can differ from the encoding of the text around them, which
  // is why such an argument goes out as a piece of its own.
  Encoding encoding = Encoding::kShiftJis;
  bool isNumber = false;
};

// Adds the pieces to one string and notes which bytes are in which encoding. A stretch is the
// offset just past its last byte and its encoding, and it begins where the one before ends. Pieces
// of 5 and 3 bytes in Shift-JIS and then one of 4 in UTF-8 give the stretches (8, Shift-JIS) and
// (12, UTF-8).
void Said::Append(std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    bytes.append(piece.bytes);
    if (!stretches.empty() && stretches.back().second == piece.encoding) {
      // The same encoding goes on, so the last stretch is only made longer, to the end of the
      // string. This has to come after the append above, whose new size it takes. Neighbouring
      // stretches therefore differ in encoding, and a long log of plain messages needs only a few.
      stretches.back().first = bytes.size();
    } else {
      stretches.emplace_back(bytes.size(), piece.encoding);
    }
  }
}

// Keeps a copy of what goes to the error stream in the log's text; what goes to other streams is
// not kept. It uses log_ without a test, so it may be called only while there is a log.
void Messages::Heard(Stream stream, std::span<const Piece> pieces) {
  if (stream != Stream::kError) return;
  // The limit is tested before the pieces are added and they are not cut, so the text may pass it
  // by one batch: with a limit of 100 and 99 bytes held, 50 more are taken whole and make 149.
  // From then on nothing is added.
  if (log_->text.bytes.size() < log_->limit) return log_->text.Append(pieces);
  // Past the limit the bytes are counted, so that the log can tell how much it lacks.
  for (const Piece& piece : pieces) log_->bytesLeftOut += piece.bytes.size();
}

// Writes a message in the run's language. ASCII and numbers are gathered in plain_ and go out as
// long runs; the program's own characters and text arguments are pieces of their own between them.
// For a frame at (10, 20) of 30 x 40 the English text is one piece, "Frame at (10, 20), 30 x 40",
// while the Japanese has its first character as one piece and the rest as a second. With whole
// false, the text's last line end is left off so that the next message goes on in the line.
void Messages::Say(Stream stream, Text text, std::initializer_list<Arg> args, bool whole, const Concern& about) {
  // A message in the middle of the progress marks begins a line of its own.
  if (stream == Stream::kError && lineOpen_) {
    // Written before Log notes where the message begins in the log's text, so this line end does
    // not count as part of the message.
    Out(stream, std::span(&kLineEnd, 1));
    // Cleared so that the messages after this one do not each begin with an empty line.
    // ProgressMark sets it again when the marks go on.
    lineOpen_ = false;
  }
  // Log does work here and is not just a test: it adds the message to the log's list. The order of
  // the conditions matters, as Log uses log_ without testing it. The result is false too when the
  // log is full, and then there is no new item to complete below.
  const bool logged = log_ != nullptr && stream == Stream::kError && Log(text, args, about);
  // Needed beside the split form, since an own part holds only an offset and a length in this
  // text.
  const std::string_view source = kTexts[static_cast<size_t>(text)][static_cast<size_t>(language_)];
  const Template& split = kSplit.templates[static_cast<size_t>(text)][static_cast<size_t>(language_)];
  // The plain parts, with the numbers in their places, are written one after
  // another into `plain_`, made large enough for all of them first so that
  // it does not move on the way. An own part, or a text argument, goes out
  // as a piece of its own and may end a run of plain ones.
  if (plain_.size() < split.plain) plain_.resize(split.plain);
  // A part gives at most a run of plain ones, its own text and a text argument.
  const size_t most = 3 * size_t{split.count} + 1;
  // The one over three for each part is the plain run that may be left when the loop ends. kStart
  // is kept as 4 parts, so 13 places are made ready, of which 5 are used with two names: "make Cel
  // from ", the first, " & ", the second and the line end.
  if (pieces_.size() < most) pieces_.resize(most);
  // Each text argument with its controls escaped, where it has any.
  if (escaped_.size() < args.size()) escaped_.resize(args.size());
  // Everything the loop reads is in locals: the bytes it writes may alias
  // anything, and would otherwise make each be read again after every part.
  const Arg* const given = args.begin();
  Piece* const pieces = pieces_.data();
  // From here to the end of the loop, at is where the next plain byte goes, and from, below, is
  // the first plain byte not yet part of a piece. What lies between them is the pending run.
  char* at = plain_.data();
  const char* from = at;
  size_t count = 0;
  // Puts a piece behind the plain bytes written so far: the pending run is closed as a piece
  // first, if it has any bytes, as the pieces go out in this order. The next run then begins at
  // at.
  const auto apart = [&](const Piece& piece) {
    // Shift-JIS is only a label here: the run is ASCII, and ASCII bytes read the same in Shift-JIS
    // and UTF-8.
    if (at > from) pieces[count++] = {std::string_view(from, static_cast<size_t>(at - from)), Encoding::kShiftJis, false};
    pieces[count++] = piece;
    from = at;
  };
  const Kept* const end = kSplit.parts.data() + split.first + split.count;
  for (const Kept* part = kSplit.parts.data() + split.first; part < end; ++part) {
    if (part->own) {
      // Only the bytes are given and the piece's other fields keep their defaults, unlike the
      // plain runs and the arguments, which say false for the last of them.
      apart({source.substr(part->from, part->length)});
    } else {
      // Eight bytes whatever the size, which a compiler can make one load and one store. For a
      // part of 2 bytes the other 6 are filler, and the next write begins over them. The spare
      // bytes counted into Template::plain keep the last such copy within the buffer.
      std::memcpy(at, part->plain.data(), kPlainBytes);
      at += part->size;
    }
    // The place comes after the part's own text, so it is looked at only once that text is
    // written.
    if (part->place == Part::kNoPlace) continue;
    if (const Arg& arg = given[part->place]; arg.isNumber) {
      // A number joins the pending run, as digits are ASCII, and so does not split the message
      // into more pieces. It may take up to the kMostDigits bytes that kSplit counted for this
      // place.
      at += PutDecimal(at, arg.number);
    } else {
      std::string& escaped = escaped_[part->place];
      // When EscapeControls returns false there was nothing to escape, and the argument's own
      // bytes are shown without a copy. Otherwise the escaped form is shown, and it has to stay in
      // escaped_ until Out is done with the pieces.
      const std::string_view shown = EscapeControls(arg.bytes, arg.encoding, escaped) ? escaped : arg.bytes;
      // The argument keeps its own encoding, which may not be that of the text around it.
      apart({shown, arg.encoding, false});
    }
  }
  // The loop closes a run only when a piece follows it. What comes after the last of those, often
  // just the line end, is still pending here, and without this line the message would lose it.
  if (at > from) pieces[count++] = {std::string_view(from, static_cast<size_t>(at - from)), Encoding::kShiftJis, false};
  // For a part of a longer line: the reasons of WhyNotWritten end in a line end, which in FrameCel
  // must not cut the line short. The bytes stay in plain_ and only the view gets shorter. Where
  // the last piece was the line end alone, as in the Japanese reasons, an empty piece is left.
  if (!whole && count > 0 && pieces[count - 1].bytes.ends_with('\n')) pieces[count - 1].bytes.remove_suffix(1);
  Out(stream, std::span(pieces, count));
  // Log set the message's end to its beginning, as the text was not yet written. After Out the
  // log's text has what the message added, and its size is the end. Without a logged item the last
  // one in the list would be another message's, hence the test.
  if (logged) log_->items.back().to = log_->text.bytes.size();
}

// Adds a message to the log as data: which text it is, its arguments and what it is about, so that
// it can be used without reading the written words. Say then sets the end of its stretch in the
// log's text.
bool Messages::Log(Text text, std::initializer_list<Arg> args, const Concern& about) {
  // The same test as in Heard, so that the list of messages stops at the same point as the text
  // they are found in. A message beyond it is counted and not kept.
  if (log_->text.bytes.size() >= log_->limit) {
    ++log_->itemsLeftOut;
    return false;
  }
  // The message's beginning in the log's text. This is why Log has to run before Say writes the
  // message, and after the line end that closes a line of progress marks.
  const uint64_t from = log_->text.bytes.size();
  // The reference stays good only while nothing else is added to items, so the arguments are
  // filled in through it at once.
  Message& message = log_->items.emplace_back(Message{text, {}, about, from, from});
  message.args.reserve(args.size());
  for (const Arg& arg : args) {
    if (arg.isNumber) {
      message.args.emplace_back(arg.number);
    } else {
      // A copy, since the argument only points at bytes that may be gone once Say returns, while
      // the log is read later. The bytes are taken as they were given, before Say escapes their
      // controls.
      message.args.emplace_back(Name{std::string(arg.bytes), arg.encoding});
    }
  }
  return true;
}

void Messages::Banner() { Say(Stream::kError, Text::kBanner); }

void Messages::InvalidOption(const Name& option) { Say(Stream::kError, Text::kInvalidOption, {option}); }

void Messages::Usage(const Name& program) { Say(Stream::kError, Text::kUsage, {program}); }

void Messages::ListCannotBeOpened(const Name& CelNameFile) {
  Say(Stream::kError, Text::kListCannotBeOpened, {CelNameFile});
}

void Messages::ListNamesNoSheet(const Name& CelNameFile) {
  Say(Stream::kError, Text::kListNamesNoSheet, {CelNameFile});
}

// Help was asked for, so it goes to the output stream, where it can be piped or redirected, while
// the same usage text after a mistake goes to the error stream. Messages to the output stream are
// also not logged and do not break a line of progress marks.
void Messages::Help(const Name& program) {
  Say(Stream::kOutput, Text::kUsage, {program});
  Say(Stream::kOutput, Text::kHelp);
}

void Messages::Version() { Say(Stream::kOutput, Text::kVersion, {Piece{KISSCUT_VERSION}}); }

void Messages::Start(const RunNames& names) {
  // The places count from the sheet: %1 is the sheet and %2 the list. kUsage shows the two the
  // other way round, as they stand on the command line.
  Say(Stream::kError, Text::kStart, {names.DibName, names.CelNameFile});
}

void Messages::SheetCannotBeOpened(const Name& DibName) {
  Say(Stream::kError, Text::kSheetCannotBeOpened, {DibName});
}

void Messages::SheetNotRegular(const Name& DibName) {
  Say(Stream::kError, Text::kSheetNotRegular, {DibName});
}

void Messages::SheetWithoutHeader(const Name& DibName) {
  Say(Stream::kError, Text::kSheetWithoutHeader, {DibName});
}

void Messages::SheetSizeBelowMinimum(const Name& DibName, int32_t FileSize) {
  Say(Stream::kError, Text::kSheetSizeBelowMinimum, {DibName, FileSize});
}

void Messages::FileSize(int64_t FileSize) { Say(Stream::kError, Text::kFileSize, {FileSize}); }

// Tells what is wrong with a damaged BMP, with the numbers that fault needs. FileSize is the value
// of the sheet's own size field, while problem brings what the check of the sheet found.
void Messages::BmpDamaged(const Name& DibName, int32_t FileSize, const DibProblem& problem) {
  // Converted once for the two messages that show it: the one on the size field, and the one on a
  // file that ends early.
  const auto needed = static_cast<int64_t>(problem.NeededSize);
  // There is no default, so that a compiler can warn when a fault is added to DibFault without a
  // case here. Until it has one, such a fault would be told as a file that ends early.
  switch (problem.Fault) {
    case DibFault::kPastSizeField:
      // Three sizes side by side: what the size field says, what the colour table and the rows
      // take, and what the file has. A field of 1000 with 1078 needed in a file of 1078 bytes
      // shows that the field is wrong and the file is not cut.
      return Say(Stream::kError, Text::kSheetPastSizeField, {DibName, FileSize, needed, problem.Length});
    case DibFault::kRunLengthTopDown: return Say(Stream::kError, Text::kRunLengthTopDown, {DibName});
    // The position is where the run begins, as the text says, and not where it passes the end of
    // the row.
    case DibFault::kRunPastRow: return Say(Stream::kError, Text::kRunPastRow, {DibName, problem.X, problem.Y});
    case DibFault::kMovePastPicture:
      return Say(Stream::kError, Text::kMovePastPicture, {DibName, problem.X, problem.Y});
    case DibFault::kPastLastRow: return Say(Stream::kError, Text::kPastLastRow, {DibName});
    case DibFault::kNoEndOfBitmap: return Say(Stream::kError, Text::kNoEndOfBitmap, {DibName});
    case DibFault::kBadMasks: return Say(Stream::kError, Text::kBadMasks, {DibName});
    // Both leave the switch for the message below: a file that is too short is the plain case, and
    // kNone has no text of its own.
    case DibFault::kShort:
    case DibFault::kNone: break;
  }
  Say(Stream::kError, Text::kSheetShort, {DibName, needed, static_cast<int64_t>(problem.HeldSize)});
}

// The faults whose message needs neither the sheet's name nor a number. For any other fault it
// writes nothing at all, so a caller must not count on it to have reported one.
void Messages::SheetFault(Fault fault) {
  switch (fault) {
    case Fault::kNoMemory: return Say(Stream::kError, Text::kNoMemory);
    case Fault::kTooTall: return Say(Stream::kError, Text::kTooTall);
    case Fault::kTooManyColours: return Say(Stream::kError, Text::kTooManyColours);
    case Fault::kNotEightBit: return Say(Stream::kError, Text::kNotEightBit);
    case Fault::kCompressed: return Say(Stream::kError, Text::kCompressed);
    case Fault::kBadDimensions: return Say(Stream::kError, Text::kBadDimensions);
    default: return;  // the sheet's other faults have messages that name it
  }
}

void Messages::PngWithoutHeader(const Name& DibName) {
  Say(Stream::kError, Text::kPngWithoutHeader, {DibName});
}

void Messages::PngTooManyColours(int colours) { Say(Stream::kError, Text::kPngTooManyColours, {colours}); }

namespace {

// The text that tells of a damaged PNG's fault, for those that name at most
// a chunk.
Text DamageText(PngFault fault) {
  // Each text returned takes at most the sheet's name and the chunk, which are the two arguments
  // PngDamaged gives. A fault whose text needs more has to be handled there, before this is
  // called.
  switch (fault) {
    case PngFault::kTruncated: return Text::kPngTruncated;
    case PngFault::kBadChunk: return Text::kPngBadChunk;
    case PngFault::kBadHeader: return Text::kPngBadHeader;
    case PngFault::kBadCrc: return Text::kPngBadCrc;
    case PngFault::kChunkOutOfPlace: return Text::kPngChunkOutOfPlace;
    case PngFault::kChunkMissing: return Text::kPngChunkMissing;
    case PngFault::kBadChunkLength: return Text::kPngBadChunkLength;
    case PngFault::kUnknownCriticalChunk: return Text::kPngUnknownCriticalChunk;
    // Of these three only the first is meant for the text below. kIndexPastPalette is told by
    // PngDamaged itself, and kNone is no damage; they are listed so that the switch names every
    // case and needs no default.
    case PngFault::kBadCompressedData:
    case PngFault::kIndexPastPalette:
    case PngFault::kNone: break;
  }
  return Text::kPngBadCompressedData;
}

}  // namespace

void Messages::PngDamaged(const Name& DibName, const PngProblem& problem) {
  // Handled first because its text has five places. Through the call at the end, which gives two
  // arguments, Say would read past the end of them.
  if (problem.Fault == PngFault::kIndexPastPalette) {
    return Say(Stream::kError, Text::kPngIndexPastPalette,
               {DibName, problem.X, problem.Y, problem.Index, problem.Colours});
  }
  // The chunk's type is four ASCII letters.
  const Piece chunk{std::string_view(problem.Chunk.data(), problem.Chunk.size()), Encoding::kShiftJis, false};
  // The chunk is given for every fault, though some of the texts, such as kPngTruncated and
  // kPngBadHeader, have no place for it. An argument without a place is simply not shown.
  Say(Stream::kError, DamageText(problem.Fault), {DibName, chunk});
}

void Messages::Statistics(int n_Color, int Lx, int Ly, int ALx) {
  Say(Stream::kError, Text::kStatistics, {n_Color, Lx, Ly, ALx});
}

void Messages::CannotOpenList(const Name& CelNameFile) {
  // The Japanese text has no place for the name and the English one has, so it must be given
  // whatever the language. This is a separate text from kListCannotBeOpened, which names the file
  // in both.
  Say(Stream::kError, Text::kCannotOpenList, {CelNameFile});
}

namespace {

// The text that says why an output was not written, when the host knows.
Text WhyNotWritten(OutputResult result) {
  // Each reason is the end of a sentence begun by another message, and ends the line. FrameCel
  // uses the same texts in the middle of a line and has Say take that line end off.
  switch (result) {
    case OutputResult::kNoFileName: return Text::kNoFileName;
    case OutputResult::kNoDirectory: return Text::kNoDirectory;
    case OutputResult::kOutsideSet: return Text::kOutsideSet;
    case OutputResult::kNotAFile: return Text::kNotAFile;
    case OutputResult::kReadOnly: return Text::kReadOnly;
    case OutputResult::kAnInput: return Text::kAnInput;
    case OutputResult::kWrittenBefore: return Text::kWrittenBefore;
    case OutputResult::kDiskFull: return Text::kDiskFull;
    case OutputResult::kNameTooLong: return Text::kNameTooLong;
    case OutputResult::kIncomplete: return Text::kIncomplete;
    case OutputResult::kCannotCreate:
    case OutputResult::kWritten:  // neither of these two is ever a reason
    case OutputResult::kExists: break;
  }
  // Also the answer for a result that has no case above, so a new OutputResult needs its own case
  // to be told apart from a file the system would not make.
  return Text::kCannotCreate;
}

}  // namespace

// One line made of two messages: because is a text that ends in a colon and a blank, with no line
// end, and the reason closes the line. Nothing may be written to the error stream between the two.
// In a log they are two items, the first with the name and the second with the reason.
void Messages::NotWritten(Text because, const Name& name, OutputResult result) {
  Say(Stream::kError, because, {name});
  Say(Stream::kError, WhyNotWritten(result));
}

void Messages::CannotWritePalette(const Name& PaletteName, OutputResult result) {
  NotWritten(Text::kCannotWritePaletteBecause, PaletteName, result);
}

void Messages::ProgressHeader(int marks) {
  // Made into text here so that Decimal can be given the 3, which a plain number argument has no
  // room for. The string needs a name of its own because the piece only points at it, and must
  // find it there until Say returns.
  const std::string digits = Decimal(marks, 3);
  Say(Stream::kError, Text::kProgressHeader, {Piece{digits, Encoding::kShiftJis, false}});
  // Set after Say and not before it: Say would take an open line for one to close, and would put a
  // line end in front of the header and clear the flag again.
  lineOpen_ = true;
  // The line has no end yet, and a stream that is written line by line would hold it back.
  // Flushing lets the header and the marks be seen as the work goes on.
  host_.Flush(Stream::kError);
}

// Goes to Out and not through Say, which would close the open line before each mark and so put
// every mark on a line of its own. A mark is therefore no message in the log's list either.
void Messages::ProgressMark() {
  Out(Stream::kError, std::span(&kMark, 1));
  // Needed even though ProgressHeader has set it: a message among the marks clears it, and the
  // marks after that message begin a new open line, which the next message has to close in its
  // turn.
  lineOpen_ = true;
  host_.Flush(Stream::kError);
}

void Messages::ProgressEnd() {
  // Only where marks or the header stand last. When a message has come after them the line is
  // closed already, and a second line end would leave an empty line.
  if (lineOpen_) Out(Stream::kError, std::span(&kLineEnd, 1));
  lineOpen_ = false;
  host_.Flush(Stream::kError);
}

void Messages::TooSmall(int m, int x1, int x0, int y1, int y0, int64_t frame) {
  // The text shows each pair as a difference, the far side first: x from 10 to 12 and y from 20 to
  // 22 read as "12-10,22-20". The true stands there only to reach the last argument, which ties
  // the message to its frame and that frame's top-left corner.
  Say(Stream::kError, Text::kTooSmall, {m, x1, x0, y1, y0}, true, {frame, x0, y0});
}

void Messages::CannotWrite(const Name& CelName, OutputResult result) {
  NotWritten(Text::kCannotWriteBecause, CelName, result);
}

void Messages::ConfigurationKept(const Name& name) { Say(Stream::kError, Text::kConfigurationKept, {name}); }

void Messages::ConfigurationLeftOut(const Name& name) {
  Say(Stream::kError, Text::kConfigurationLeftOut, {name});
}

void Messages::PaletteNameCannotStand(const Name& name, const Name& PaletteName) {
  Say(Stream::kError, Text::kPaletteNameCannotStand, {name, PaletteName});
}

void Messages::ConfigurationNotWritten(const Name& name, OutputResult result) {
  NotWritten(Text::kConfigurationNotWritten, name, result);
}

void Messages::CelLeftOutOfConfiguration(const Name& CelName) {
  Say(Stream::kError, Text::kCelLeftOutOfConfiguration, {CelName});
}

void Messages::ConfigurationWithoutCels(const Name& name) {
  Say(Stream::kError, Text::kConfigurationWithoutCels, {name});
}

void Messages::ViewersMayNotFind(const Name& name) { Say(Stream::kError, Text::kViewersMayNotFind, {name}); }

void Messages::ConfigurationLacks(const Name& name, const Name& CelName) {
  Say(Stream::kError, Text::kConfigurationLacks, {name, CelName});
}

void Messages::ConfigurationNamesUnwritten(const Name& name, const Name& CelName) {
  Say(Stream::kError, Text::kConfigurationNamesUnwritten, {name, CelName});
}

void Messages::ConfigurationUnreadable(const Name& name) {
  Say(Stream::kError, Text::kConfigurationUnreadable, {name});
}

// One line made of two messages, as in NotWritten: the first ends with the line's number and a
// colon, and the reason ends the line. The reason is said without arguments, so it must be a text
// that has no places, such as kConfigurationLineTooLong.
void Messages::ConfigurationCannotBeRead(const Name& name, size_t line, Text reason) {
  Say(Stream::kError, Text::kConfigurationCannotBeRead, {name, static_cast<int64_t>(line)});
  Say(Stream::kError, reason);
}

void Messages::ConfigurationLineNamesUnwritten(const Name& name, size_t line) {
  Say(Stream::kError, Text::kConfigurationLineNamesUnwritten, {name, static_cast<int64_t>(line)});
}

void Messages::CelLeftOutOfContinued(const Name& name, const Name& CelName) {
  // The Japanese sentence names the cel before the configuration and the English does so too,
  // while %1 is the configuration in both. The order here follows the numbers of the places and
  // not the order of the words.
  Say(Stream::kError, Text::kCelLeftOutOfContinued, {name, CelName});
}

void Messages::ConfigurationKeepsFkiss(const Name& name, size_t line) {
  Say(Stream::kError, Text::kConfigurationKeepsFkiss, {name, static_cast<int64_t>(line)});
}

// Adds one cel to the line that Frame has begun, in parts that each leave the line open. A flagged
// cel that is empty and was written gives "; a.cel, flagged: cut to its drawing, with offsets,
// empty (one transparent pixel), written" in English.
void Messages::FrameCel(const CelReport& cel, bool OffsetMode) {
  Say(Stream::kError, Text::kFrameCel, {cel.CelName}, false);
  // OffsetMode says how flagged frames are cut in this run, so it changes nothing for a cel
  // without the flag.
  if (cel.Flagged) Say(Stream::kError, OffsetMode ? Text::kFrameOffsets : Text::kFrameFixedBox, {}, false);
  if (cel.Bounds.Empty()) Say(Stream::kError, Text::kFrameEmpty, {}, false);
  // WhyNotWritten has no reason for a cel that was written, so this case has to leave before it is
  // asked.
  if (cel.Result == OutputResult::kWritten) return Say(Stream::kError, Text::kFrameWritten, {}, false);
  Say(Stream::kError, Text::kFrameNotWrittenBecause, {}, false);
  // The reason's own line end is taken off, since the partner's cel may still follow in the same
  // line. Frame ends the line once both are done.
  Say(Stream::kError, WhyNotWritten(cel.Result), {}, false);
}

// Writes a frame's whole line for --verbose: where it lies, then either that it is too small or
// what became of its cels. Its parts are said without a line end, which leaves lineOpen_
// untouched, so only the first of them can break off a line of progress marks.
void Messages::Frame(const FrameReport& frame, bool OffsetMode) {
  // Both corners belong to the frame, hence the one added: from x 10 to x 19 is a width of 10, and
  // a frame whose corners are the same pixel is 1 x 1.
  Say(Stream::kError, Text::kFrame, {frame.x0, frame.y0, frame.x1 - frame.x0 + 1, frame.y1 - frame.y0 + 1}, false);
  // An offset of 0 stands for a frame without a partner, as a partner cannot lie on the frame
  // itself. It is a distance along the row only: with x0 at 10 and an offset of 40 the partner is
  // at 50, with the same y0.
  if (frame.PartnerOffset != 0) {
    Say(Stream::kError, Text::kFramePartner, {frame.x0 + frame.PartnerOffset, frame.y0}, false);
  }
  // This text brings its own line end and is said whole, so the line is finished and the one at
  // the bottom must not be written as well. A frame that is too small has no cels to tell of.
  if (frame.TooSmall) return Say(Stream::kError, Text::kFrameTooSmall);
  // The frame's own cel comes first and the partner's second. Either may be missing, and then adds
  // nothing to the line.
  for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
    if (*cel) FrameCel(**cel, OffsetMode);
  }
  // The texts of FrameCel leave the line open whichever way they end, so it is closed here, once.
  // The bare line end goes straight to Out and makes no message in the log's list.
  Out(Stream::kError, std::span(&kLineEnd, 1));
}

// Ends a conversion with what was cut, then the pairs, then the warnings, each of them only where
// there is something to tell. It only reads the summary, and the order of the blocks is the order
// of the lines the user sees.
void Messages::Summarise(const Summary& summary) {
  if (summary.frames == 0) {
    Say(Stream::kError, Text::kCutNoFrame);
  } else if (summary.frames == 1) {
    // One frame has two fixed texts, so that the English can say "frame" and "cel" in the
    // singular; any number of cels other than 1 is told as the pair.
    Say(Stream::kError, summary.cels == 1 ? Text::kCutOneCel : Text::kCutOnePair);
  } else {
    Say(Stream::kError, Text::kCutFrames, {summary.frames, summary.cels});
  }
  // The pairs make one sentence: each is said without a line end, "; " goes before every pair but
  // the first, and the text after the loop ends the line. Two pairs read "a and b, a pair marked
  // in ...; c and d, a pair marked in ..." and a full stop.
  for (size_t i = 0; i < summary.pairs.size(); ++i) {
    const Summary::Pair& pair = summary.pairs[i];
    const Concern& about = pair.marker.about;
    if (i > 0) Say(Stream::kError, Text::kPairNext, {}, false);
    // The marker's position is given twice: as the numbers the text shows, and as the concern,
    // which goes into the log so that the pair can be found on the sheet without reading the
    // words.
    Say(Stream::kError, Text::kPair,
        {pair.cel, pair.partner, Piece{pair.marker.colour, Encoding::kShiftJis, false}, about.x, about.y}, false,
        about);
  }
  // Without pairs nothing was begun, and a full stop alone on a line would be left.
  if (!summary.pairs.empty()) Say(Stream::kError, Text::kListEnd);
  // The names of a list, each an item of its own, so that a host can show it by its frame.
  const auto list = [this](Text head, Text tail, const auto& names) {
    if (names.empty()) return;
    Say(Stream::kError, head, {}, false);
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) Say(Stream::kError, Text::kNameNext, {}, false);
      // Only the names carry a concern, each its own; the head, the commas and the tail belong to
      // no single frame. Joining the names into one argument would lose that.
      Say(Stream::kError, Text::kListName, {names[i].name}, false, names[i].about);
    }
    Say(Stream::kError, tail);
  };
  list(Text::kUnnamed, Text::kUnnamedEnd, summary.unnamed);
  list(Text::kUnused, Text::kUnusedEnd, summary.unused);
  // One and more than one have texts of their own for the sake of the English plural, and the
  // first has no place for a number. With none, neither line is written.
  if (summary.tooSmall == 1) Say(Stream::kError, Text::kTooSmallPiece);
  if (summary.tooSmall > 1) Say(Stream::kError, Text::kTooSmallPieces, {static_cast<int64_t>(summary.tooSmall)});
  if (const std::optional<Concern>& corner = summary.corner) {
    // Here the concern's position is the frame's far corner, as the text gives the frame as going
    // from (0, 0) to this point.
    Say(Stream::kError, Text::kCornerFrame, {corner->x, corner->y}, true, *corner);
  }
  // One warning for each such marker, unlike the pairs, which share a line: each has its own
  // position and colour, and each can be tied to its frame in the log.
  for (const Summary::Marker& soft : summary.soft) {
    Say(Stream::kError, Text::kSoftMarker,
        {soft.about.x, soft.about.y, Piece{soft.colour, Encoding::kShiftJis, false}}, true, soft.about);
  }
  if (summary.edgeColours > 0) Say(Stream::kError, Text::kEdgeColours, {summary.edgeColours});
  // How smooch reads a palette's name such as the one of the warning.
  static constexpr Piece kMisreadPalette{"%PAL~1", Encoding::kShiftJis, false};
  for (const auto& [text, named] : summary.misread) {
    // This is the one text of the list with a second place. The others name only the file, and
    // take the plain call below.
    if (text == Text::kPaletteCharacters) {
      Say(Stream::kError, text, {named.name, kMisreadPalette}, true, named.about);
    } else {
      // The text comes from the summary, so whatever is put into that list must be a text that
      // needs no argument beyond the name. One with a second place needs a branch of its own, like
      // the one above.
      Say(Stream::kError, text, {named.name}, true, named.about);
    }
  }
}

void Messages::PressAKey() { Say(Stream::kError, Text::kPressAKey); }

// Tells why the cels are 32-bit ones. With 8-bit cels, which kNo stands for, nothing is written,
// so a caller need not ask first.
void Messages::FullColourCels(FullColour why) {
  switch (why) {
    case FullColour::kNo: return;
    case FullColour::kManyColours: return Say(Stream::kError, Text::kFullColourManyColours);
    case FullColour::kTranslucent: return Say(Stream::kError, Text::kFullColourTranslucent);
    case FullColour::kAsked: return Say(Stream::kError, Text::kFullColourAsked);
  }
}

}  // namespace kisscut

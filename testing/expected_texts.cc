/*
 * Builds the expected help screens, banners and sorn EQU lines from fixed text pieces.
 * help_screen_text picks one of four bodies by program name and language. It then appends the -A
 * and -N lines from language_help_lines and the closing version_banner. work_banner and
 * version_banner share the version from version_of and the same author notice.
 */
#include "expected_texts.h"

namespace {

// Plain constants only: tests build constants of their own from these texts before main runs,
// when a std::string here might not be made yet.
const char* const AUTHOR_NOTICE = "by the tov MSX toolset developers";

// Only "quilmore" gets "1.1"; every other name, fennawick included, gets "1.0", so both banners of
// a tool show the same version.
std::string version_of(const std::string& tool) { return tool == "quilmore" ? "1.1" : "1.0"; }

// Each help body ends with a line feed, so the -A and -N lines from language_help_lines follow it
// directly.
const char* const QUILMORE_BODY_ROMANIZED =
    "intel HEX file to binary file converter.(MAX FFFF)\n\n"
    "usage: quilmore [-s<hexnumber>] [-e<hexnumber] [-k<extension>] [-o<writefile>] readfile\n"
    "   xxx -s,-e hex numbers. -k filename extension. -o filename\n"
    "     -oxxx  (path+)filename.  for example -o/abc/abc.bin\n"
    "     -sxxx  start address(hex).  for example -s20A\n"
    "     -exxx  end address(hex).  for example -e5ca\n"
    "     -kxxx  output filename extension.  for example -kCOM\n";

const char* const QUILMORE_BODY_JAPANESE =
    "インテルHEXファイルからバイナリファイルへのコンバーター\n\n"
    "使い方: quilmore [-s<16進数値> [-e<16進数値>] [-k<出力拡張子>] [-o<書き込みファイル>] 読込ファイル\n"
    "   xxxは-s,-eでは16進数。-kでは拡張子の文字。-oではファイル名\n"
    "     -oxxx  書き込み(パス+)ファイル名。例えば -o/abc/abc.bin\n"
    "     -sxxx  開始番地。例えば -s20A なら 20A番地から\n"
    "     -exxx  終了番地。例えば -e5CA なら 5CA番地まで\n"
    "            (-s と -e はターゲットのメモリ番地を指定します。)\n"
    "            (注意:メモリを読むわけではなく、ファイルから読む)\n"
    "     -kxxx  出力ファイルの拡張子を指定。-kCOM なら 拡張子を.COMにする\n";

const char* const FENNAWICK_BODY_ROMANIZED =
    "add MSX bload header\n"
    "Default: ORG 8100H , Load size=file size , Run adress 8100H\n"
    "Default output file name: \"xxxxx.XXX\"(input name) to \"xxxxx.bin\"\n\n"
    "usage: fennawick [-o<hex>] [-s<hex>] [-r<hex>] [-k<extension>] readfile [writefile]\n"
    "   xxx -o,-s,-r,-j hex numbers. -k filename extension.\n"
    "     -b write jump to initial code for BDS C with MSX-BASIC fixed C.CCC\n"
    "         if jump address changed then use -r or -j option.\n"
    "     -oxxx  ORG address(hex).  for example -o8A00\n"
    "     -sxxx  load byte size(hex).  for example -sffb\n"
    "     -rxxx  run address(hex).  for example -r9b00\n"
    "     -jxxx  wirte jump code \"JP xxxxH\" 3bytes in ORG to ORG+2\n"
    "     -kxxx  output filename extension.  for example -kABC\n";

const char* const FENNAWICK_BODY_JAPANESE =
    "MSXのbloadヘッダを付加するプログラムです。\n"
    "デフォルトはORGと実行番地が8100H、読み込みサイズはファイルサイズ。\n"
    "デフォルト出力ファイル名は、入力ファイルの拡張子をBINに変えたもの。\n\n"
    "使い方: fennawick [-o<16進数>] [-s<16進数>] [-r<16進数>] [-k<出力拡張子>] 読込ファイル [書き込みファイル]\n"
    "   xxxは-o,-s,-r,-jでは16進数。-kでは拡張子の文字。\n"
    "     -b  BDS CとMSX-BASIC対応改造C.CCC用の初期化ルーチンにジャンプするコードを埋め込む。\n"
    "        もしジャンプアドレスが変更されたら、-r または-j オプションを使ってください。\n"
    "     -oxxx  読み込み開始番地(ORG)。例えば -o8A00 なら 8A00H番地に読み込む。\n"
    "     -sxxx  読み込みサイズ。例えば -sffb なら FFBHバイト読み込む。\n"
    "     -rxxx  実行開始番地。例えば -r9b00 なら 9B00H番地から実行する。\n"
    "     -jxxx  プログラム先頭3バイトにジャンプ命令を\"JP xxxx\"を上書きで埋め込む。\n"
    "     -kxxx  出力ファイルの拡張子を指定。-kABC なら 拡張子を.ABCにする\n";

}  // namespace

// Exactly one of the two flags is 1: cpm_target true gives cpm equ 1 and basic equ 0, and false
// swaps them.
std::string sorn_equ_lines(bool cpm_target) {
  return std::string("cpm\tequ\t") + (cpm_target ? "1" : "0") + "\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n" +
         "basic\tequ\t" + (cpm_target ? "0" : "1") +
         "\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n";
}

// The second line starts with three tabs before the author notice.
std::string work_banner(const std::string& tool) {
  return "\ttov " + tool + "   ver" + version_of(tool) + "   for Windows\n\t\t\t" + AUTHOR_NOTICE + "\n";
}

// The -N line already ends in a line feed, so the leading one here makes the empty line before the
// banner.
std::string version_banner(const std::string& tool) {
  return "\n     tov " + tool + " ver " + version_of(tool) + " for Windows " + AUTHOR_NOTICE + "\n";
}

// Both lines are in the display language; only the placement of the default mark depends on the
// build.
std::string language_help_lines(bool romanized_default, bool romanized) {
  std::string a_line =
      romanized ? "     -A  romanized character message" : "     -A  エラーや説明等のメッセージをローマ字で出力する。";
  std::string n_line =
      romanized ? "     -N  Japanese message" : "     -N  エラーや説明等のメッセージを全角で出力する。";
  (romanized_default ? a_line : n_line) += romanized ? "(default)" : "(デフォルト)";
  return a_line + "\n" + n_line + "\n";
}

std::string help_screen_text(const std::string& program, bool romanized) {
  // rfind at position 0 tests for the prefix, so "quilmorea" counts as quilmore and any other name
  // gets the fennawick texts.
  bool quilmore = program.rfind("quilmore", 0) == 0;
  // A trailing 'a' marks the romanized-default build, as in "fennawicka"; program must not be
  // empty, since back() reads its last character.
  bool romanized_default = program.back() == 'a';
  const char* body = quilmore ? (romanized ? QUILMORE_BODY_ROMANIZED : QUILMORE_BODY_JAPANESE)
                              : (romanized ? FENNAWICK_BODY_ROMANIZED : FENNAWICK_BODY_JAPANESE);
  std::string tool = quilmore ? "quilmore" : "fennawick";
  // The bell comes after the version banner and only for fennawick.
  return body + language_help_lines(romanized_default, romanized) + version_banner(tool) + (quilmore ? "" : "\a");
}

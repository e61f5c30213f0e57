// Compiled with the Shift-JIS literals of the system; the toolkit takes
// UTF-8, so every caption is converted here, once, on its way out.
#include "config/dialog_texts.h"

#include "platform/charset.h"

const char kPortNotInteger[] = "整数を入力してください。";
const char kPortOutOfRange[] = "1 から 65535 までの整数を入力してください。";
const char kFolderHasLineBreak[] = "フォルダの名前に改行は使えません。";

DialogCaptions DialogCaptionsUtf8() {
  using platform::SjisToUtf8;
  DialogCaptions c;
  c.title = SjisToUtf8("QuintabelleConfig");
  c.ok = SjisToUtf8("OK");
  c.cancel = SjisToUtf8("キャンセル");
  c.portGroup = SjisToUtf8("ポート番号の指定");
  c.portNote = SjisToUtf8(
      "※詳しくわからなければ80番にしておくことをおすすめします。\n"
      "※セキュリティに配慮したい方は別のポートを指定して下さい。");
  c.folderGroup = SjisToUtf8("ユーザーのデータフォルダの場所");
  c.folderNote = SjisToUtf8("※EXEにしておくと、Quintabelleの実行ファイルと同じ場所になります。");
  c.browse = SjisToUtf8("参照");
  c.startupGroup = SjisToUtf8("スタートアップへの登録");
  c.startupNote = SjisToUtf8("※現在ログインしているユーザーのみが有効になります。");
  c.startupCheck = SjisToUtf8("Quintabelleをスタートアップに登録する。");
  c.chooserTitle = SjisToUtf8("フォルダの選択");
  return c;
}

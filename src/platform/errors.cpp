/*
 * Builds the Shift_JIS text of error messages: a pattern takes a file name, and an errno value,
 * turned into a phrase, can follow in brackets.
 */
#include "platform/errors.h"

#include <cerrno>

#include "jconvert/sjis_literal.h"

namespace yomiku::platform {

using namespace yomiku::literals;

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  std::string out(pattern);
  // Only the first "%s" is replaced, and arg is not searched again, so a file name containing "%s"
  // stays as it is. The match cannot begin inside a two-byte character, whose second byte is 0x40
  // or above while '%' is 0x25.
  if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

std::string FailureCause(int errnum) {
  switch (errnum) {
    case ENOSPC:
      return std::string(u8"ディスクがいっぱいです"_sjis);
    case EDQUOT:
      return std::string(u8"ディスクの使用量の上限を超えます"_sjis);
    case EFBIG:
      return std::string(u8"ファイルの大きさの上限を超えます"_sjis);
    case EROFS:
      return std::string(u8"読み取り専用のファイルシステムです"_sjis);
    case EACCES:
    case EPERM:
      return std::string(u8"書き込む権限がありません"_sjis);
    case ENOENT:
      return std::string(u8"フォルダがありません"_sjis);
    case ENOTDIR:
      return std::string(u8"フォルダでないものがパスの途中にあります"_sjis);
    case EISDIR:
      return std::string(u8"フォルダです"_sjis);
    case ENAMETOOLONG:
      return std::string(u8"名前が長すぎます"_sjis);
    case ELOOP:
      return std::string(u8"シンボリックリンクが循環しています"_sjis);
    case EIO:
      return std::string(u8"ディスクの読み書きに失敗しました"_sjis);
    case EBUSY:
    case ETXTBSY:
      return std::string(u8"ほかのプログラムが使っています"_sjis);
    default:
      // Any other value, 0 included, still gives a message, ending in the number in decimal.
      return std::string(u8"システムのエラー番号 "_sjis) + std::to_string(errnum);
  }
}

std::string FileFailureMessage(std::string_view pattern, std::string_view fileName, int errnum) {
  std::string out = FormatMessage(pattern, fileName);
  out += u8"（"_sjis;
  out += FailureCause(errnum);
  out += u8"）"_sjis;
  return out;
}

}  // namespace yomiku::platform

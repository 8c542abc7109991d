#include "platform/qt/error_box.h"

#include <new>
#include <stdexcept>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/qt/sjis_qstring.h"
#include "platform/qt/ui_services.h"

namespace yomiku::platform {

using namespace yomiku::literals;

std::string ErrorBoxText(std::string_view sjisMessage) {
  std::string text(sjisMessage);
  // A Shift_JIS trail byte is never below 0x40, so the last byte alone tells
  // whether the last character sorts after ".".
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

void ShowCurrentError(UiServices& services, QWidget* parent) {
  std::string message;
  try {
    throw;
  } catch (const Error& e) {
    message = std::string(e.message());
  } catch (const std::bad_alloc&) {
    message = std::string(u8"メモリが足りません"_sjis);
  } catch (const std::length_error&) {
    message = std::string(u8"データが大きすぎます"_sjis);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = std::string(u8"不明なエラーです"_sjis);
  }
  try {
    services.error(parent, ToQString(ErrorBoxText(message)));
  } catch (...) {
    // Nothing can be shown; the program goes on all the same.
  }
}

}  // namespace yomiku::platform

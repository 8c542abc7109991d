/*
 * Hands DroppedLocalFile hand-written drags and checks that one URL of this machine gives a path,
 * percent-decoded byte for byte, and that the other drags in the table give nullopt.
 */
#include "platform/qt/file_drop.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <optional>

namespace yomiku::platform {
namespace {

TEST(DroppedLocalFile, OneFileOfThisMachineWithTheBytesOfItsName) {
  const struct {
    const char* what;
    QByteArray uriList;  // as a file manager puts it on the drag
    std::optional<std::filesystem::path> file;
  } cases[] = {
      {"a file", "file:///srv/migemo-dict\r\n", "/srv/migemo-dict"},
      {"blanks in the name", "file:///srv/my%20dict\r\n", "/srv/my dict"},
      {"a UTF-8 name", "file:///srv/%E8%BE%9E%E6%9B%B8\r\n", "/srv/\xE8\xBE\x9E\xE6\x9B\xB8"},
      {"an EUC-JP name, no UTF-8", "file:///srv/%BC%AD%BD%F1\r\n", "/srv/\xBC\xAD\xBD\xF1"},
      {"localhost", "file://localhost/srv/migemo-dict\r\n", "/srv/migemo-dict"},
      {"another host", "file://server/srv/migemo-dict\r\n", std::nullopt},
      {"a web address", "https://example.org/migemo-dict\r\n", std::nullopt},
      {"two files", "file:///srv/a\r\nfile:///srv/b\r\n", std::nullopt},
      {"nothing", "", std::nullopt},
      {"a NUL in the name", "file:///srv/a%00b\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    QMimeData data;
    // Set as raw bytes under the MIME type, so that %BC%AD has to come out as the bytes BC AD;
    // these are no UTF-8, and decoding them as text would put replacement characters in the path.
    data.setData(QStringLiteral("text/uri-list"), c.uriList);
    EXPECT_EQ(DroppedLocalFile(data), c.file) << c.what;
  }
  // setText fills text/plain alone: the drag spells a path but carries no URL.
  QMimeData text;
  text.setText(QStringLiteral("/srv/migemo-dict"));
  EXPECT_EQ(DroppedLocalFile(text), std::nullopt) << "text without a URL";
}

}  // namespace
}  // namespace yomiku::platform

// Dropping a file from the file manager on a window.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace yomiku::platform {

// The file that a drag carries when it carries exactly one file of this
// machine, with the bytes of its name as they are on disk (a name that is not
// valid UTF-8 still names its file). Nothing for several files, for a file
// on another host or a web address, or for text.
std::optional<std::filesystem::path> DroppedLocalFile(const QMimeData& data);

// Lets window and every child of it that takes drops take a dragged file
// instead: the edit boxes keep their own drops of text. onDrop runs after the
// drop has ended, from the event loop, so that the drag source is not kept
// waiting while it asks a question or reads the file.
void AcceptFileDrops(QWidget* window, std::function<void(const std::filesystem::path&)> onDrop);

}  // namespace yomiku::platform

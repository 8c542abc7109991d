// The word list: a list box of Shift_JIS items, each row a fixed 16 pixels
// high whatever the font, drawn by a delegate the form may replace.
#pragma once

#include <QListWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::platform {

class OwnerDrawListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 16;

  explicit OwnerDrawListBox(QWidget* parent = nullptr);

  // Replaces every item; no item is selected afterwards and no click is
  // reported.
  void setItems(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }
  int itemCount() const { return static_cast<int>(items_.size()); }
  const std::string& itemText(int index) const {
    return items_.at(static_cast<std::size_t>(index));
  }
  void setItemText(int index, std::string_view text);
  void removeItem(int index);
  void appendItem(std::string_view text);
  // The selected item, -1 for none.
  int selectedIndex() const;
  // Room for two items and the scroll bar's buttons.
  QSize minimumSizeHint() const override;
  // Selects and focuses the item without reporting a click, as the program's
  // own choice.
  void selectItemQuietly(int index);

  // Called once per release of a key: a key held down repeats its presses,
  // not its release.
  std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyUp;

 signals:
  // The user selected an item, with the mouse or the arrow keys.
  void userSelected();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  // Ctrl+C copies the selected word.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  std::vector<std::string> items_;
  bool programChange_ = false;
};

}  // namespace yomiku::platform

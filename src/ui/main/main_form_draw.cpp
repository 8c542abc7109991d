// Row colouring of the reading list and the word list. The settings are read
// from the settings dialog's controls at every paint, so a change shows at the
// next repaint without being applied.
#include <QCheckBox>
#include <QPainter>

#include "dictionary/blank_edge.h"
#include "platform/qt/color_swatch.h"
#include "platform/qt/owner_draw_delegate.h"
#include "platform/qt/row_background_delegate.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

using yomiku::platform::ResolveColor;

namespace {

// Rows and items are counted from 1 as the user sees them: index 0 is odd.
QColor parityColor(int index, bool evenColorOn) {
  const bool evenLine = index % 2 == 1;
  return ResolveColor(evenLine && evenColorOn ? configForm->colorEvenLineLabel->color()
                                              : configForm->colorOddLineLabel->color());
}

}  // namespace

void TmainForm::installDrawHandlers() {
  wordsYomiListView->setItemDelegate(new yomiku::platform::RowBackgroundDelegate(
      [this](int row) { return wordsYomiListViewCustomDrawItem(row); }, wordsYomiListView));
  wordsListBox->setItemDelegate(new yomiku::platform::OwnerDrawDelegate(
      yomiku::platform::OwnerDrawListBox::kItemHeight,
      [this](QPainter& canvas, int index, const QRect& rect, QStyle::State state) {
        wordsListBoxDrawItem(canvas, index, rect, state);
      },
      wordsListBox));
}

std::optional<QColor> TmainForm::wordsYomiListViewCustomDrawItem(int row) const {
  if (configForm == nullptr || !configForm->colorYomiListCheckBox->isChecked()) return {};
  if (row < 0 || row >= wordsYomiListView->rows()) return {};
  if (configForm->colorEmptyLineCheckBox->isChecked() && wordsYomiListView->words(row).empty()) {
    return ResolveColor(configForm->colorEmptyLineLabel->color());
  }
  return parityColor(row, configForm->colorOddEvenYomiListCheckBox->isChecked());
}

void TmainForm::wordsListBoxDrawItem(QPainter& canvas, int index, const QRect& rect,
                                     QStyle::State state) const {
  if (index < 0 || index >= wordsListBox->itemCount()) return;
  const std::string& text = wordsListBox->itemText(index);
  QColor background = canvas.brush().color();
  if (configForm != nullptr && !state.testFlag(QStyle::State_Selected)) {
    if (configForm->colorWordsListCheckBox->isChecked()) {
      background = parityColor(index, configForm->colorOddEvenWordsListCheckBox->isChecked());
    }
    // Marked whatever the switch for blank-edged words says: the switch is
    // only kept from run to run.
    if (yomiku::dictionary::IsBlankEdged(text)) {
      background = ResolveColor(configForm->colorEmptyLineLabel->color());
    }
  }
  canvas.fillRect(rect, background);
  canvas.setBackgroundMode(Qt::OpaqueMode);
  canvas.setBackground(background);
  const QRect textRect = rect.adjusted(2, 0, 0, 0);
  canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                  yomiku::platform::ToQString(text));
}

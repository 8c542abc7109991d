#include "platform/qt/spin_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <algorithm>

namespace yomiku::platform {

// A first cut; the full control comes with the settings dialog.
SpinEdit::SpinEdit(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  connect(edit_, &QLineEdit::textChanged, this, &SpinEdit::OnChange);
}

std::int32_t SpinEdit::Value() const {
  bool ok = false;
  const int v = edit_->text().toInt(&ok);
  return ok ? v : MinValue;
}

void SpinEdit::setValue(std::int32_t v) {
  if (MinValue != MaxValue) v = std::clamp(v, MinValue, MaxValue);
  edit_->setText(QString::number(v));
}

}  // namespace yomiku::platform

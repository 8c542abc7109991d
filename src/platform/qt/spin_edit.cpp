/*
 * A number box built from a line edit and two arrow buttons, with the edit's text as its only
 * stored value. Arrow clicks and the Up and Down keys read that text through Value, add the
 * increment and write the result back through setValue. An event filter on the edit refuses
 * unsuitable keystrokes and bounds the number when the focus leaves. Each change of the text,
 * whatever its source, arrives at Change through textChanged.
 */
#include "platform/qt/spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace yomiku::platform {

namespace {

// A held button steps again after this long, then at this interval.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

bool isTypeable(QChar c) {
  if (c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
  // The decimal point can be typed although ReadSpinNumber takes digits only, so a text holding
  // one reads as MinValue.
  if (QLocale().decimalPoint() == QString(c)) return true;
  // Control characters pass (Backspace, Ctrl+V, Ctrl+A), all but Enter,
  // which the edit never sees here: it goes on to the dialog's default button.
  return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

QToolButton* makeArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  // Clicking an arrow leaves the focus in the edit, so no FocusOut bounds the text in between.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  button->setFixedWidth(15);
  return button;
}

}  // namespace

std::optional<std::int32_t> ReadSpinNumber(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulated as a negative number so that the lowest value fits.
  std::int64_t v = 0;
  // The magnitude may reach 2147483648, which only a minus sign makes valid: "-2147483648" is
  // read, "2147483648" is refused after the loop.
  constexpr std::int64_t kLimit =
      -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
    // Checked at every digit, so that v cannot overflow 64 bits however long the text is.
    if (v > kLimit) return std::nullopt;
  }
  if (!negative && v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -v : v);
}

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(makeArrow(Qt::UpArrow, this)),
      down_(makeArrow(Qt::DownArrow, this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_, 1);
  auto* arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  arrows->addWidget(up_);
  arrows->addWidget(down_);
  layout->addLayout(arrows);
  setFocusProxy(edit_);
  // Composed text would bypass the check of typed characters.
  edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, [this] { Change(); });
  connect(up_, &QToolButton::clicked, this, &SpinEdit::stepUp);
  connect(down_, &QToolButton::clicked, this, &SpinEdit::stepDown);
}

std::int32_t SpinEdit::Value() const {
  return ReadSpinNumber(edit_->text()).value_or(MinValue);
}

std::int32_t SpinEdit::bounded(std::int32_t v) const {
  // Equal bounds mean no bounds. Otherwise MinValue must be the lower one, as std::clamp requires.
  if (MinValue == MaxValue) return v;
  return std::clamp(v, MinValue, MaxValue);
}

void SpinEdit::setValue(std::int32_t v) {
  const QString text = QString::number(bounded(v));
  if (edit_->text() == text) return;
  edit_->setText(text);
}

void SpinEdit::stepUp() {
  stepBy(Increment);
}

void SpinEdit::stepDown() {
  // Widened before the negation, because the lowest 32-bit value has no positive counterpart.
  stepBy(-static_cast<std::int64_t>(Increment));
}

void SpinEdit::stepBy(std::int64_t delta) {
  // A step past the 32-bit range stops at its end rather than wrapping round.
  const std::int64_t target = static_cast<std::int64_t>(Value()) + delta;
  // setValue then applies the bounds: with 0 to 100, a typed 250 stepped down aims at 249 and
  // shows 100. A text that is no number steps from MinValue.
  setValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(
      target, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

void SpinEdit::Change() {
  emit OnChange();
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        key->key() == Qt::Key_Up ? stepUp() : stepDown();
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
      const QString typed = key->text();
      // One unsuitable character refuses the whole keystroke. Ctrl+V passes as a control
      // character, so pasted text is not checked here.
      if (!typed.isEmpty() && !std::all_of(typed.begin(), typed.end(), isTypeable)) {
        if (onBeep) {
          onBeep();
        } else {
          QApplication::beep();
        }
        return true;
      }
      return false;
    }
    case QEvent::FocusOut: {
      const std::int32_t v = Value();
      // With bounds 0 to 100, "250" becomes "100", while "abc" stays as typed, since it reads as
      // MinValue, which is already within them.
      if (bounded(v) != v) setValue(v);
      return false;
    }
    default:
      return false;
  }
}

}  // namespace yomiku::platform

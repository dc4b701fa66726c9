#include "PageZoom.h"

#include <QAction>
#include <QChildEvent>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {
// The zoom levels, in percent, that the keys and the wheel step through.
constexpr int kSteps[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
constexpr int kNormal = 5;  // 100 %
constexpr int kLast = int(std::size(kSteps)) - 1;
constexpr int kNotch = 120;  // a wheel's notch; touchpads send smaller parts
}  // namespace

CPageZoom::CPageZoom(QWebEngineView* view) : QObject(view), m_view(view), m_step(kNormal) {
  // Where "+" is Shift and "=", Ctrl+Shift+= arrives as Ctrl++; Ctrl and "="
  // alone zooms in too, as in browsers. The keypad's 0 is Insert without Num Lock.
  const auto add = [this](QList<QKeySequence> keys, std::function<void()> act) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(act));
    m_view->addAction(action);
  };
  const auto ctrl = [](Qt::Key key, Qt::KeyboardModifiers more = {}) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
  };
  const auto kp = Qt::KeypadModifier;
  add({ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal), ctrl(Qt::Key_Plus, kp)}, [this] { Step(1); });
  add({ctrl(Qt::Key_Minus), ctrl(Qt::Key_Minus, kp)}, [this] { Step(-1); });
  add({ctrl(Qt::Key_0), ctrl(Qt::Key_0, kp), ctrl(Qt::Key_Insert, kp)}, [this] { Reset(); });
  // The engine draws into child widgets of its own, made as pages load; their
  // wheel events pass here first.
  m_view->installEventFilter(this);
  for (QObject* child : m_view->children())
    if (child->isWidgetType()) child->installEventFilter(this);
}

int CPageZoom::Percent() const { return kSteps[m_step]; }

void CPageZoom::Step(int steps) {
  m_step = std::clamp(m_step + steps, 0, kLast);
  Apply();
}

void CPageZoom::Reset() {
  m_step = kNormal;
  Apply();
}

void CPageZoom::Apply() { m_view->page()->setZoomFactor(kSteps[m_step] / 100.0); }

bool CPageZoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_view) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child && child->isWidgetType()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
      }
    }
    return false;
  }
  if (event->type() != QEvent::Wheel) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
  m_wheelTurn += wheel->angleDelta().y();
  const int notches = m_wheelTurn / kNotch;
  m_wheelTurn -= notches * kNotch;
  if (notches != 0) Step(notches);
  return true;
}

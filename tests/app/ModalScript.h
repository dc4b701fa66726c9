// Answers the program's modal windows from inside their own event loops: the
// test lists what to do with each window as it comes up, in order.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class ModalScript : public QObject {
public:
  // A step gets the modal window and answers it (closing it).
  using Step = std::function<void(QWidget*)>;

  ModalScript() {
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::Poll);
    m_timer.start(20);
  }
  void Then(Step step) { m_steps.push_back(std::move(step)); }
  bool Done() const { return m_steps.empty() && !QApplication::activeModalWidget(); }
  int Answered() const { return m_answered; }

private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last || m_steps.empty() || !modal->isVisible()) return;
    m_last = modal;
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    ++m_answered;
    step(modal);
  }

  QTimer m_timer;
  std::deque<Step> m_steps;
  QPointer<QWidget> m_last;
  int m_answered = 0;
};

// The page's zoom: Ctrl with +, =, - or the wheel steps it from 50 % to
// 300 %, Ctrl+0 goes back to 100 %, with the main keyboard's keys and the
// keypad's. The engine keeps a zoom for the page's address, the same for New
// and every reopened declaration, so it holds for the rest of the run.
#pragma once

#include <QObject>

class QWebEngineView;

class CPageZoom : public QObject {
  Q_OBJECT
public:
  explicit CPageZoom(QWebEngineView* view);

  int Percent() const;
  void Step(int steps);
  void Reset();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Apply();

  QWebEngineView* m_view;
  int m_step;           // index into the zoom steps
  int m_wheelTurn = 0;  // Ctrl+wheel turned, not yet a step
};

// Keeps the view showing a working form whatever its page does: a page
// process that dies gets a message and a fresh form with all its scripts; a
// page that does not answer is ended when a fresh form is asked for, or once
// it has not answered for a long while; a page that leaves for another
// document or an error page is given the form back; whatever the page asks
// permission for is refused at once.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;

class CPageKeeper : public QObject {
  Q_OBJECT
public:
  // `load` loads a fresh form into `page`; `tell` shows the taxpayer a message.
  CPageKeeper(QWebEnginePage* page, std::function<void()> load,
              std::function<void(const QString&)> tell, QObject* parent);

  // Loads a fresh form once the page's process answers; a process that does
  // not answer within a few seconds is ended, and the form follows.
  void Renew();
  // True while a fresh form waits for the old page's answer.
  bool Waiting() const { return m_waiting; }

  // What the taxpayer is told when the form's process ended.
  static QString ClosedMessage();

private:
  // Ends the page's process when it has not answered for a long while
  // with nothing of the program's own holding it.
  void Check();
  void ProcessEnded();
  // After a crash: the fresh form has its scripts, or gets them and loads again.
  void CheckScripts();
  void BackToTheForm();

  QWebEnginePage* m_page;
  std::function<void()> m_load;
  std::function<void(const QString&)> m_tell;
  int m_round = 0;          // which Renew an answer or a timeout belongs to
  bool m_waiting = false;   // a Renew waits for the page's answer
  bool m_alive = false;     // the page showed it runs since the last Renew
  int m_returns = 0;        // fresh forms given back since the form last loaded
  bool m_afterCrash = false;  // the form loading follows a process's end
  int m_scriptRetries = 0;    // scripts handed over again since then
  int m_ping = 0;           // which check an answer belongs to
  int m_unanswered = -1;    // checks since the unanswered one was sent, -1 if none
  qint64 m_cpuAtPing = -1;  // the page process's processor time then, in ms
  QElapsedTimer m_sincePing;
};

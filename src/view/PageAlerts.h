// Shows the form page's alerts in the program's own message box, as the host
// page decides them, and tells the host page of the user's keys and clicks.
#pragma once

#include <QObject>
#include <QPointer>

class CHostPage;
struct CAlertAnswer;
class QWidget;

class CPageAlerts : public QObject {
  Q_OBJECT
public:
  // Shows `page`'s alerts over `view`; owned by the view.
  CPageAlerts(CHostPage* page, QWidget* view);

protected:
  // Notes the user's keys and clicks, anywhere in the program, for the page.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Show(const QString& message, bool offerStop, CAlertAnswer* answer);

  QPointer<CHostPage> m_page;
  QPointer<QWidget> m_view;
};

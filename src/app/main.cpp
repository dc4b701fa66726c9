#include "Zadevadizi57App.h"

#include <QApplication>

int main(int argc, char** argv) {
  CZadevadizi57App::PrepareProcess();
  QApplication application(argc, argv);
  CZadevadizi57App app(application);
  if (!app.InitInstance(QApplication::arguments().mid(1))) return 1;
  return QApplication::exec();
}

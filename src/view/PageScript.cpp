/*
 * Reads a named script from the program's Qt resources and returns it decoded as UTF-8 text.
 */
#include "PageScript.h"

#include <QFile>

QString PageScript(const QString& name) {
  QFile file(QStringLiteral(":/view/%1.js").arg(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

#include "ExternalBridge.h"

#include <QFile>
#include <QMetaObject>

CExternalBridge::CExternalBridge(QObject* parent) : QObject(parent) {}

void CExternalBridge::GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                                    const QString& cadenahtml,
                                    const QString& nitcontribuyente) {
  QMetaObject::invokeMethod(
      this,
      [this, cadenaxml, numformulario, cadenahtml, nitcontribuyente] {
        emit generaArchivoRequested(cadenaxml, numformulario, cadenahtml, nitcontribuyente);
      },
      Qt::QueuedConnection);
}

namespace {
QString ReadResource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}
}  // namespace

QString ExternalScriptSource() {
  const QString channel = ReadResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const QString external = ReadResource(QStringLiteral(":/view/external.js"));
  if (channel.isEmpty() || external.isEmpty()) return {};
  // One function scope keeps QWebChannel itself out of the page's globals.
  return QStringLiteral("(function () {\n") + channel + QStringLiteral("\n") + external +
         QStringLiteral("\n})();\n");
}

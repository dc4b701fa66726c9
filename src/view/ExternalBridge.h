// The program's side of window.external: the object the page reaches over
// the web channel. It checks nothing of the texts; the script in the page
// already refused other names and argument counts.
#pragma once

#include <QObject>
#include <QString>

class CExternalBridge : public QObject {
  Q_OBJECT
public:
  explicit CExternalBridge(QObject* parent = nullptr);

  // Reached from the page; the request is handed on after the channel's
  // message has been dealt with, so the dialogs it opens do not run inside it.
  Q_INVOKABLE void GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                                 const QString& cadenahtml, const QString& nitcontribuyente);

signals:
  void generaArchivoRequested(const QString& cadenaxml, const QString& numformulario,
                              const QString& cadenahtml, const QString& nitcontribuyente);
};

// The script that defines window.external in the page, with the web channel
// client built in. Empty if the program's resources are damaged.
QString ExternalScriptSource();

#include "ExternalBridge.h"

#include <QFile>
#include <QRandomGenerator>

QString NewExternalKey() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString key = QStringLiteral("zeq-");
  for (const quint32 word : words) key += QString::number(word, 16).rightJustified(8, u'0');
  return key;
}

QString ExternalScriptSource(const QString& key) {
  QFile file(QStringLiteral(":/view/external.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString source = QString::fromUtf8(file.readAll());
  source.replace(QStringLiteral("@KEY@"), key);
  return source;
}

std::optional<QStringList> DecodeExternalCall(const QString& message) {
  QStringList texts;
  qsizetype at = 0;
  for (int i = 0; i < 4; ++i) {
    qsizetype length = 0;
    const qsizetype start = at;
    while (at < message.size() && message[at].isDigit() && message[at].unicode() < 0x80) {
      length = length * 10 + (message[at].unicode() - u'0');
      if (length > message.size()) return std::nullopt;
      ++at;
    }
    if (at == start || at >= message.size() || message[at] != u':') return std::nullopt;
    ++at;
    if (length > message.size() - at) return std::nullopt;
    texts << message.mid(at, length);
    at += length;
  }
  if (at != message.size()) return std::nullopt;
  return texts;
}

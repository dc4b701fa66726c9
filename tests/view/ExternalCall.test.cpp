// The program's side of window.external: what it reads from the text the
// page's script sends. Needs no display and no engine, so that it also runs
// under the sanitizers.
#include "ExternalBridge.h"

#include <QTest>

class ExternalCallTest : public QObject {
  Q_OBJECT

private slots:
  // The program's side reads exactly four texts from what the page's script
  // sends, and nothing from anything else. A text over its bound comes as
  // its length alone, and only such a text may.
  void hostTakesExactlyFourTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("oversized");
    const QStringList none;
    const QString overName = QString::number(ExternalTextBound(1) + 1);
    QTest::newRow("four") << "1:a2:bc0:3:d:e" << QStringList{"a", "bc", "", "d:e"} << -1;
    QTest::newRow("length counts UTF-16 units")
        << QStringLiteral("2:\U0001F600") + "1:ñ0:0:" << QStringList{QStringLiteral("\U0001F600"), "ñ", "", ""} << -1;
    QTest::newRow("three") << "1:a1:b1:c" << none << -1;
    QTest::newRow("five") << "1:a1:b1:c1:d1:e" << none << -1;
    QTest::newRow("text longer than said") << "1:a1:b1:c1:dd" << none << -1;
    QTest::newRow("text shorter than said") << "1:a1:b1:c9:d" << none << -1;
    QTest::newRow("no length") << ":a1:b1:c1:d" << none << -1;
    QTest::newRow("sign") << "+1:a1:b1:c1:d" << none << -1;
    QTest::newRow("other digits") << QStringLiteral("\u0661:a1:b1:c1:d") << none << -1;
    QTest::newRow("huge length") << "99999999999999999999:a" << none << -1;
    QTest::newRow("empty") << "" << none << -1;
    QTest::newRow("snapshot over its bound, not sent")
        << "1:a1:b100000000!1:d" << QStringList{"a", "b", "", "d"} << 2;
    QTest::newRow("first of two over their bounds")
        << "1:a" + overName + "!1:c" + overName + "!" << QStringList{"a", "", "c", ""} << 1;
    QTest::newRow("marked over its bound but within it") << "1:a1:b5!1:d" << none << -1;
    QTest::newRow("over its bound but sent")
        << "1:a" + overName + ":" + QString(overName.toInt(), u'x') + "1:c1:d" << none << -1;
    QTest::newRow("mark beyond any script's string") << "1:a1:b99999999999!1:d" << none << -1;
  }
  void hostTakesExactlyFourTexts() {
    QFETCH(QString, message);
    QFETCH(QStringList, texts);
    QFETCH(int, oversized);
    const std::optional<CExternalCall> decoded = DecodeExternalCall(message);
    QCOMPARE(decoded.has_value(), !texts.isEmpty());
    if (!decoded) return;
    QCOMPARE(decoded->texts, texts);
    QCOMPARE(decoded->oversized, oversized);
  }
};

QTEST_GUILESS_MAIN(ExternalCallTest)

#include "ExternalCall.test.moc"

/*
 * Drives the destination-folder dialog and COutputScreen through real Qt event handling. Each test
 * queues a zero-delay step with WhenModal, then enters the modal loop with DoModal or AskFolder,
 * so the step runs inside that loop against whichever window is modal. The tests check the layout
 * and focus chain of the shown dialog, that m_path changes only on acceptance, and that the picker
 * set through SetFolderPicker gets the dialog as parent and replaces the text unless it returns an
 * empty string. They also check that the screen's message box is plain text with one button.
 */
#include "DirectorioDestinoDlg.h"
#include "OutputScreen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `step` on the modal window once it is up.
void WhenModal(std::function<void(QWidget*)> step) {
  // A zero-delay timer fires only once an event loop runs, which here is the modal loop started by
  // DoModal or AskFolder; calling step directly would find no modal widget yet.
  QTimer::singleShot(0, [step] {
    QWidget* w = QApplication::activeModalWidget();
    // On failure QVERIFY returns from this lambda, so step is never called with a null widget.
    QVERIFY(w != nullptr);
    step(w);
  });
}

// Children are found by object name ("path", "ok", "cancel", "buscar"), so the dialog must give
// them exactly these names; any other name yields null.
QLineEdit* Edit(QWidget* w) { return w->findChild<QLineEdit*>("path"); }
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

}  // namespace

class DirectorioDestinoDlgTest : public QObject {
  Q_OBJECT

private slots:
  void templateLayout() {
    // Shown without a modal loop, so the geometry and focus can be read directly with no WhenModal
    // step.
    CDirectorioDestinoDlg dlg;
    // m_path is the preset; showing the dialog must copy it into the edit, as checked below.
    dlg.m_path = "/home/ana/";
    dlg.show();
    // Geometry and focus are only settled once the window is exposed, so all checks wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("Directorio Destino"));
    QPushButton* ok = Button(&dlg, "ok");
    QPushButton* cancel = Button(&dlg, "cancel");
    QPushButton* buscar = Button(&dlg, "buscar");
    QLineEdit* edit = Edit(&dlg);
    QVERIFY(ok && cancel && buscar && edit);
    QCOMPARE(ok->text(), QString("OK"));
    QCOMPARE(cancel->text(), QString("Cancel"));
    QCOMPARE(buscar->text(), QString("Buscar"));
    QVERIFY(ok->isDefault());
    // Focus starts on OK, not on the edit, which is why Return pressed at once accepts the preset
    // in the next test.
    QCOMPARE(dlg.focusWidget(), ok);
    QCOMPARE(edit->text(), QString("/home/ana/"));
    const auto labels = dlg.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(),
             QString("Ingrese el path del directorio donde se creara el archivo"));

    // Tab order of the template: OK, Cancel, Buscar, the edit.
    QCOMPARE(ok->nextInFocusChain(), cancel);
    QCOMPARE(cancel->nextInFocusChain(), buscar);
    QCOMPARE(buscar->nextInFocusChain(), edit);

    // The template's arrangement: the edit with Buscar at its right, the
    // two buttons below them, the text above; nothing overlaps or spills.
    const QRect inside = dlg.rect();
    // The pairwise loop compares every widget with every other, skipping a widget paired with
    // itself.
    const QList<QWidget*> all = {ok, cancel, buscar, edit, labels[0]};
    for (QWidget* a : all) {
      QVERIFY(inside.contains(a->geometry()));
      QVERIFY(a->width() > 0 && a->height() > 0);
      for (QWidget* b : all) QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
    }
    // QRect::bottom() is top + height - 1, so touching widgets pass: a label at y 0 with height 10
    // has bottom 9, and an edit at top 10 satisfies 9 < 10. Any overlap fails.
    QVERIFY(labels[0]->geometry().bottom() < edit->geometry().top());
    QVERIFY(edit->geometry().right() < buscar->geometry().left());
    QVERIFY(edit->geometry().bottom() < ok->geometry().top());
    QVERIFY(ok->geometry().right() < cancel->geometry().left());
    QCOMPARE(ok->size(), cancel->size());
    QCOMPARE(ok->size(), buscar->size());
    QCOMPARE(ok->y(), cancel->y());
    // 323 by 85 dialog units: wider than three times its height for any font.
    QVERIFY(dlg.width() > 3 * dlg.height());
  }

  void enterAtOnceReturnsThePreset() {
    CDirectorioDestinoDlg dlg;
    dlg.m_path = "/home/ana/";
    // Return goes to the focused widget, which is OK according to templateLayout.
    WhenModal([](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Return); });
    // DoModal returns only after the queued step has closed the dialog.
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_path, QString("/home/ana/"));
  }

  void typedTextComesBackAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing folder") << QString("/no/existe");
    QTest::newRow("lower-case drive letter") << QString("c:\\");
    // 40000 characters exceed QLineEdit's default maxLength of 32767, so the whole text coming
    // back shows the dialog lifts that limit.
    QTest::newRow("longer than a line edit's default limit") << QString(40000, 'x');
  }
  void typedTextComesBackAsTyped() {
    QFETCH(QString, typed);
    CDirectorioDestinoDlg dlg;
    dlg.m_path = "/home/ana/";
    WhenModal([typed](QWidget* w) {
      QLineEdit* edit = Edit(w);
      // Selecting all and deleting clears the preset, so the "empty" row yields an empty m_path
      // and not "/home/ana/".
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      // Typing is simulated key by key, which is slow for 40000 characters, so long text is
      // inserted in one call.
      if (typed.size() < 100) {
        QTest::keyClicks(edit, typed);
      } else {
        edit->insert(typed);
      }
      QTest::mouseClick(Button(w, "ok"), Qt::LeftButton);
    });
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_path, typed);
  }

  void cancelAndEscapeAndCloseReject_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
  }
  void cancelAndEscapeAndCloseReject() {
    QFETCH(int, how);
    CDirectorioDestinoDlg dlg;
    dlg.m_path = "/home/ana/";
    WhenModal([how](QWidget* w) {
      // Text is typed first, so a rejection that still copied the edit back would show up as a
      // changed m_path.
      QTest::keyClicks(Edit(w), "otro");
      if (how == 0) QTest::mouseClick(Button(w, "cancel"), Qt::LeftButton);
      if (how == 1) QTest::keyClick(w, Qt::Key_Escape);
      // close() stands for the window's close box, which must reject like Cancel.
      if (how == 2) w->close();
    });
    QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
    QCOMPARE(dlg.m_path, QString("/home/ana/"));
  }

  void buscarReplacesTheTextOrKeepsIt_data() {
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a folder") << QString("/srv/declaraciones") << QString("/srv/declaraciones");
    QTest::newRow("the root keeps its separator") << QString("/") << QString("/");
    // An empty result from the picker counts as a cancelled pick, so the typed text stays.
    QTest::newRow("cancelled pick") << QString() << QString("/home/ana/typed");
  }
  void buscarReplacesTheTextOrKeepsIt() {
    QFETCH(QString, picked);
    QFETCH(QString, expected);
    CDirectorioDestinoDlg dlg;
    dlg.m_path = "/home/ana/";
    QString title;
    QWidget* parent = nullptr;
    // The lambda captures by reference; parent and title outlive DoModal, so reading them
    // afterwards is valid.
    dlg.SetFolderPicker([&](QWidget* p, const QString& t) {
      parent = p;
      title = t;
      return picked;
    });
    WhenModal([](QWidget* w) {
      QTest::keyClicks(Edit(w), "typed");
      // The picker runs synchronously during this click, so the OK click that follows already sees
      // the replaced text.
      QTest::mouseClick(Button(w, "buscar"), Qt::LeftButton);
      QTest::mouseClick(Button(w, "ok"), Qt::LeftButton);
    });
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(title, QString("Seleccione un folder"));
    QCOMPARE(parent, &dlg);
    QCOMPARE(dlg.m_path, expected);
  }

  // The program's screen: the real dialog with the preset, and a message
  // box with no icon and one button, both owned by the given window.
  void outputScreenAsksWithTheDialog() {
    // owner is never shown; it only serves as the parent the screen must give its windows.
    QWidget owner;
    COutputScreen screen(&owner);
    QString path = "/home/ana/";
    WhenModal([&owner](QWidget* w) {
      QVERIFY(qobject_cast<CDirectorioDestinoDlg*>(w) != nullptr);
      QCOMPARE(w->parentWidget(), &owner);
      QCOMPARE(Edit(w)->text(), QString("/home/ana/"));
      QTest::keyClicks(Edit(w), "x");
      QTest::mouseClick(Button(w, "ok"), Qt::LeftButton);
    });
    // On OK, AskFolder returns true and writes the edited text back into path: "/home/ana/" plus
    // "x".
    QVERIFY(screen.AskFolder(path));
    QCOMPARE(path, QString("/home/ana/x"));

    WhenModal([](QWidget* w) { QTest::mouseClick(Button(w, "cancel"), Qt::LeftButton); });
    // On Cancel, AskFolder returns false and path keeps its earlier value.
    QVERIFY(!screen.AskFolder(path));
    QCOMPARE(path, QString("/home/ana/x"));
  }

  void outputScreenShowsAPlainMessage() {
    QWidget owner;
    COutputScreen screen(&owner);
    // The newline, tag and quotes must appear literally, which the PlainText check below confirms.
    const QString text = "Error:\nNo pudo crearse el <b>archivo</b> \"htm\"";
    bool seen = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box != nullptr);
      seen = true;
      QCOMPARE(box->parentWidget(), &owner);
      QCOMPARE(box->windowTitle(), QString("ZEQ-57"));
      QCOMPARE(box->text(), text);
      QCOMPARE(box->textFormat(), Qt::PlainText);
      QCOMPARE(box->icon(), QMessageBox::NoIcon);
      QCOMPARE(box->buttons().size(), 1);
      // Clicking the only button closes the box, so ShowMessage can return.
      box->buttons().first()->click();
    });
    screen.ShowMessage("ZEQ-57", text);
    // seen proves the step ran and found a QMessageBox.
    QVERIFY(seen);
  }
};

QTEST_MAIN(DirectorioDestinoDlgTest)
#include "DirectorioDestinoDlg.test.moc"

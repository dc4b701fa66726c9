// How the program looks and ends: the page's faces, the toolbar's pictures,
// Qt's own dialogs in Spanish, and a clean end when the window closes.
#include "AcercaDeDlg.h"
#include "MainFrame.h"
#include "ModalScript.h"
#include "ProgramTest.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QToolBar>
#include <QWebEnginePage>

#include <cstdio>
#include <memory>
#include <utility>

namespace {
using C = CMainFrame::Command;

// Every text a dialog shows: title, labels, buttons, combo items, tabs, group
// titles, tooltips, place-holders, the headers of its lists and the cells of
// the rows they show.
QStringList VisibleTexts(QWidget* dialog) {
  QStringList texts{dialog->windowTitle()};
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(dialog)) continue;
    texts << widget->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (auto* tabs = qobject_cast<QTabWidget*>(widget))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      const QAbstractItemModel* model = view->model();
      if (!model) continue;
      const QModelIndex root = view->rootIndex();
      for (int column = 0; column < model->columnCount(root); ++column) {
        texts << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(root); ++row)
          texts << model->index(row, column, root).data().toString();
      }
    }
  }
  texts.removeAll(QString());
  return texts;
}

// The columns of a file dialog's detail list that are narrower than their
// header or their widest cell.
QStringList CutColumns(QWidget* dialog) {
  QStringList cut;
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return {QStringLiteral("no detail list")};
  QHeaderView* header = list->header();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    const int needed = qMax(header->sectionSizeHint(column),
                            static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
    if (header->sectionSize(column) < needed)
      cut << QStringLiteral("%1: %2 < %3")
                 .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                 .arg(header->sectionSize(column))
                 .arg(needed);
  }
  return cut;
}

// The English words that Qt's dialogs show where a translation is missing.
QStringList EnglishWords(const QStringList& texts) {
  static const QRegularExpression english(
      QStringLiteral(
          "\\b(folders?|files?|size|type|kind|date|modified|look|cancel|open|choose|print|"
          "printer|properties|copies|name|location|options|pages?|range|collate|reverse|"
          "grayscale|duplex|none|long|short|side|selection|current|output|paper|width|height|"
          "orientation|portrait|landscape|margins?|top|bottom|left|right|back|forward|parent|"
          "directory|create|new|detail|view|list|computer|close|zoom|fit|previous|next|first|"
          "last|show|setup|drive|unknown|all|yes|ok|advanced|job|preview|export|facing|"
          "overview|single|specify|separated|prints)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  for (const QString& text : texts) {
    auto matches = english.globalMatch(text);
    while (matches.hasNext()) found << matches.next().captured() + QStringLiteral(" in \"") + text + '"';
  }
  found.removeDuplicates();
  return found;
}
}  // namespace

class LookTest : public ProgramTest {
  Q_OBJECT

private:
  QTemporaryDir m_folder;

  // Opens a dialog through `open`, lets `answer` look at it and close it.
  void WithDialog(const std::function<void()>& open, const ModalScript::Step& answer) {
    ModalScript script;
    script.Then(answer);
    open();
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 15000));
  }

private slots:
  void initTestCase() {
    QVERIFY(m_folder.isValid());
    QVERIFY(StartProgram());
  }

  void pageTextIsSetInASansSerifFace() {
    // One text measured in a face given as a CSS font, then in the same
    // font with a known sans-serif and a known serif face.
    const QString measure = QStringLiteral(
        "(function (font) {"
        "  function width(f) {"
        "    var s = document.createElement('span');"
        "    s.textContent = 'Nombre o raz\\u00f3n social del contribuyente';"
        "    s.style.whiteSpace = 'nowrap';"
        "    s.style.font = f;"
        "    document.body.appendChild(s);"
        "    var w = s.getBoundingClientRect().width;"
        "    s.remove();"
        "    return w;"
        "  }"
        "  var family = getComputedStyle(%1).fontFamily;"
        "  return [width(font), width(font.replace(family, \"'%2'\")),"
        "          width(font.replace(family, \"'DejaVu Serif'\")), family];"
        "})(getComputedStyle(%1).font)");
    // A label cell in the page's own face (Verdana, not installed, set in
    // DejaVu Sans) and an entry field in the engine's face for fields (Arial,
    // set in the metric-compatible Liberation Sans).
    const struct {
      const char* element;
      const char* sans;
    } faces[] = {{"document.getElementsByTagName('td')[1]", "DejaVu Sans"},
                 {"document.C.c2", "Liberation Sans"}};
    for (const auto& [element, face] : faces) {
      const QVariantList widths =
          Js(measure.arg(QLatin1String(element), QLatin1String(face))).toList();
      QCOMPARE(widths.size(), 4);
      const double page = widths[0].toDouble(), sans = widths[1].toDouble(),
                   serif = widths[2].toDouble();
      QVERIFY2(page > 0 && qAbs(page - sans) < 0.5 && qAbs(page - serif) > 2,
               qPrintable(QStringLiteral("%1 (%2): page %3, sans %4, serif %5")
                              .arg(QLatin1String(element), widths[3].toString())
                              .arg(page)
                              .arg(sans)
                              .arg(serif)));
    }
  }

  void toolbarPicturesAreSharpAndDarkAtEitherScale() {
    for (const C command : {C::FileNew, C::FileSave, C::FilePrint, C::AppAbout}) {
      const QIcon icon = Frame()->Action(command)->icon();
      const QString name = Frame()->Action(command)->toolTip();
      for (const qreal scale : {1.0, 1.5, 2.0, 3.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(16, 15), scale);
        QCOMPARE(pixmap.size(), (QSizeF(16, 15) * scale).toSize());
        // Sharp: every pixel fully opaque or fully clear, as drawn; and an
        // outline dark enough to read as enabled.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int dark = 0, partial = 0;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255) ++partial;
            if (qAlpha(pixel) == 255 && qGray(pixel) < 64) ++dark;
          }
        QVERIFY2(partial == 0 && dark >= 12 * scale * scale,
                 qPrintable(QStringLiteral("%1 at %2x: %3 dark, %4 blurred pixels")
                                .arg(name)
                                .arg(scale)
                                .arg(dark)
                                .arg(partial)));
        // At 2x each pixel of the 1x picture becomes a 2 x 2 block: the same look.
        if (scale == 2.0) {
          QImage halved = image.scaled(16, 15, Qt::IgnoreAspectRatio, Qt::FastTransformation);
          halved.setDevicePixelRatio(1);
          QCOMPARE(halved, icon.pixmap(QSize(16, 15), 1.0).toImage().convertToFormat(
                               QImage::Format_ARGB32));
        }
      }
    }
  }

  // The About box's picture comes in the screen's own pixels: at 144 and
  // 192 dpi the picture drawn for 48 and 64 pixels, not the 32 one enlarged.
  void aboutPictureIsDrawnForTheScreensPixels() {
    for (const int pixels : {32, 48, 64}) {
      const QPixmap picture = AboutPicture(pixels / 32.0);
      QCOMPARE(picture.size(), QSize(pixels, pixels));
      QCOMPARE(picture.deviceIndependentSize(), QSizeF(32, 32));
      QImage drawn(QStringLiteral(":/res/zadevadizi57-%1.png").arg(pixels));
      drawn.setDevicePixelRatio(picture.devicePixelRatio());
      QCOMPARE(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
               drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }

  void qtDialogsSpeakSpanishAndShowTheirColumnsWhole() {
    // Known names in the folders the dialogs list, so that only the dialogs'
    // own texts can hold English words.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("carpeta")));
    QFile file(m_folder.filePath(QStringLiteral("documento.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(QDir::homePath()).mkpath(QStringLiteral("carpeta")));
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(m_folder.path());

    QStringList texts, cut;
    const auto collect = [&texts, &cut](QWidget* dialog) {
      // The file list fills in from a thread of its own, and its columns are
      // fitted to what it lists after that: read it once the known folder is
      // listed and the columns show it whole, or at the deadline.
      if (qobject_cast<QFileDialog*>(dialog))
        PollUntil(
            [&] {
              return VisibleTexts(dialog).contains(QStringLiteral("carpeta")) &&
                     CutColumns(dialog).isEmpty();
            },
            10000);
      texts << VisibleTexts(dialog);
      if (qobject_cast<QFileDialog*>(dialog)) cut << CutColumns(dialog);
    };

    // The Open dialog of Ctrl+O.
    ZEQ_STEP(WithDialog([&] { Frame()->Action(C::FileOpen)->trigger(); },
               [&](QWidget* dialog) {
                 collect(dialog);
                 QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
               }));
    QVERIFY(texts.contains(QStringLiteral("carpeta")));
    const int openTexts = texts.size();

    // "Seleccione un folder", opened by "Buscar" in the destination folder dialog.
    ModalScript script;
    script.Then([](QWidget* destination) {
      auto* buscar = destination->findChild<QPushButton*>(QStringLiteral("buscar"));
      QVERIFY(buscar);
      QTimer::singleShot(0, buscar, &QPushButton::click);
    });
    script.Then([&](QWidget* picker) {
      QCOMPARE(picker->windowTitle(), QStringLiteral("Seleccione un folder"));
      collect(picker);
      QMetaObject::invokeMethod(picker, "reject", Qt::QueuedConnection);
    });
    script.Then([](QWidget* destination) {
      QMetaObject::invokeMethod(destination, "reject", Qt::QueuedConnection);
    });
    // The destination dialog comes back as the active modal window after the
    // picker; the script answers it as a new step once it is active again.
    Js(QStringLiteral("window.external.GeneraArchivo('a', 'b', 'c', 'd'); 1"));
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 15000));
    QVERIFY(texts.size() > openTexts);

    // The print dialog with its options shown, and its printer properties.
    ModalScript print;
    print.Then([&](QWidget* dialog) {
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().endsWith(QStringLiteral(">>"))) button->click();
      collect(dialog);
      auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
      QVERIFY(properties && properties->isEnabled());
      QTimer::singleShot(0, properties, &QPushButton::click);
    });
    print.Then([&](QWidget* properties) {
      collect(properties);
      QMetaObject::invokeMethod(properties, "reject", Qt::QueuedConnection);
    });
    print.Then([](QWidget* dialog) {
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    Frame()->Action(C::FilePrint)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return print.Done(); }, 15000));

    // The print preview.
    ZEQ_STEP(WithDialog([&] { Frame()->Action(C::FilePrintPreview)->trigger(); },
               [&](QWidget* dialog) {
                 collect(dialog);
                 QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
               }));
    QDir::setCurrent(workingFolder);
    // The picker's title is the program's own text, as it has always been.
    texts.removeAll(QStringLiteral("Seleccione un folder"));
    const QStringList english = EnglishWords(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    // "archivo", as everywhere else in the program, never "fichero".
    const QStringList fichero = texts.filter(QStringLiteral("fichero"), Qt::CaseInsensitive);
    QVERIFY2(fichero.isEmpty(), qPrintable(fichero.join(QLatin1Char('\n'))));
    QVERIFY(texts.contains(QStringLiteral("&Nombre de archivo:")));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  }

  void programEndsCleanlyWhenItsWindowCloses() {
    // The program as its main runs it, in a process of its own, closing its
    // window as soon as the page has loaded.
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close-when-loaded")});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("loaded\nclosed\n"));
    // Qt WebEngine says so when a page outlives its profile at the end.
    QVERIFY2(!errors.contains("not deleted") && !errors.contains("still in use"), errors.constData());
  }

  // The help and the version come from the installed program without a
  // display: no window is made for them.
  void helpAndVersionAnswerWithoutADisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QLatin1String(name));
    const struct {
      QStringList arguments;
      QString starts;
    } cases[] = {
        {{QStringLiteral("--help")}, QStringLiteral("Uso: ")},
        {{QStringLiteral("-h"), QStringLiteral("ZEQ-1")}, QStringLiteral("Uso: ")},
        {{QStringLiteral("--version")}, QStringLiteral("zadevadizi57 " ZEQ_VERSION "\n")},
        {{QStringLiteral("-v")}, QStringLiteral("zadevadizi57 " ZEQ_VERSION "\n")},
    };
    for (const auto& c : cases) {
      QProcess program;
      program.setProcessEnvironment(environment);
      program.start(QStringLiteral(ZEQ_PROGRAM), c.arguments);
      QVERIFY(program.waitForFinished(30000));
      const QString output = QString::fromUtf8(program.readAllStandardOutput());
      const QByteArray errors = program.readAllStandardError();
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), 0);
      QVERIFY2(errors.isEmpty(), errors.constData());
      QVERIFY2(output.startsWith(c.starts), qPrintable(output));
      if (c.starts.startsWith(QStringLiteral("Uso")))
        for (const char* part : {"[opciones] [declaración]", "Opciones:", "-v, --version",
                                 "Argumentos:", "declaración generada"})
          QVERIFY2(output.contains(QString::fromUtf8(part)), qPrintable(output));
    }
  }

  // A screen reader names About's picture, as it names its texts.
  void aboutPictureHasAName() {
    CAcercaDeDlg about(Frame());
    auto* picture = about.findChild<QLabel*>(QStringLiteral("icon"));
    QVERIFY(picture);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Logotipo de Zadevadizi57"));
  }

  // With no display at all (no X server that answers, no Wayland socket),
  // whatever the command line, the program says so in Spanish and ends with
  // status 2 instead of Qt's abort.
  void noDisplayIsToldInSpanish() {
    QTemporaryDir runtime;  // no compositor's socket in it
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      bare.remove(QLatin1String(name));
    bare.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcessEnvironment gone = bare;
    gone.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));  // no server there
    QProcessEnvironment wayland = bare;
    wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    const struct {
      QProcessEnvironment environment;
      QStringList arguments;
    } cases[] = {
        {bare, {}},
        {bare, {QStringLiteral("--bogus")}},
        {bare, {QStringLiteral("ZEQ-1")}},
        {bare, {QStringLiteral("-platform"), QStringLiteral("xcb")}},
        {gone, {}},
        {wayland, {QStringLiteral("--")}},
    };
    for (const auto& c : cases) {
      QProcess program;
      program.setProcessEnvironment(c.environment);
      program.start(QStringLiteral(ZEQ_PROGRAM), c.arguments);
      QVERIFY(program.waitForFinished(30000));
      const QString errors = QString::fromUtf8(program.readAllStandardError());
      const QString what = c.arguments.join(u' ') + QStringLiteral(": ") + errors;
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QVERIFY2(program.exitCode() == 2, qPrintable(what));
      QVERIFY2(errors ==
                   QStringLiteral("zadevadizi57: no hay una pantalla donde mostrar la ventana del "
                                  "programa (ni X11 ni Wayland). Inícielo desde una sesión "
                                  "gráfica.\n"),
               qPrintable(what));
      QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
  }

  void cleanupTestCase() { m_app.reset(); }
};

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], "--close-when-loaded") == 0) {
    return CZadevadizi57App::Run(argc, argv, [](CZadevadizi57App& app) {
      CMainFrame* frame = app.MainFrame();
      QObject::connect(frame->View(), &QWebEngineView::loadFinished, frame, [frame] {
        static bool once = false;
        if (std::exchange(once, true)) return;
        std::puts("loaded");
        // Closed as the close box does; the process then ends by itself.
        QTimer::singleShot(200, frame, [frame] {
          std::puts("closed");
          std::fflush(stdout);
          frame->close();
        });
      });
    });
  }
  return RunProgramTest<LookTest>(argc, argv);
}

#include "Look.test.moc"

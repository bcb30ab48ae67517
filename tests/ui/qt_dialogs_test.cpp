#include "ui/qt_dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <algorithm>

#include "headless_main.h"
#include "support/smf_builder.h"
#include "ui/qt_paths.h"

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void openDialogSetup() {
    smf::TempDir dir;
    QFileDialog dialog;
    kelvaro::ConfigureOpenMidiDialog(dialog, dir.path());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Open MIDI File"));
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(kelvaro::PathFromQString(dialog.directory().absolutePath()), dir.path());
    auto* filter = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(filter != nullptr);
    QCOMPARE(filter->count(), 1);
    QCOMPARE(filter->itemText(0), QStringLiteral("MIDI Files (*.mid;*.kar)"));
  }

  void openDialogListsMidiFilesInAnyCase() {
    smf::TempDir dir;
    for (const char* name : {"a.mid", "B.MID", "c.kar", "D.Kar", "e.txt", "f.midi", "g.mid.txt"}) {
      smf::writeFile(dir / name, "x");
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    kelvaro::ConfigureOpenMidiDialog(dialog, dir.path());
    dialog.show();
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);
    auto listed = [&] {
      QStringList names;
      const QModelIndex root = view->rootIndex();
      for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names.append(view->model()->index(row, 0, root).data().toString());
      }
      names.sort(Qt::CaseInsensitive);
      return names;
    };
    QTRY_COMPARE(listed(), (QStringList{"a.mid", "B.MID", "c.kar", "D.Kar"}));
  }

  void messageBox() {
    auto box = kelvaro::MakeMessageBox(nullptr, QStringLiteral("<b>song.mid</b>: cannot open"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Kelvaro"));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->text(), QStringLiteral("<b>song.mid</b>: cannot open"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
  }
};

KELVARO_HEADLESS_TEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"

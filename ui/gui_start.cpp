// StartGui for the program that holds the windows.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "cli/gui_display.h"
#include "cli/start_gui.h"
#include "ui/main_form.h"
#include "ui/qt_dialogs.h"
#include "ui/ui_loop.h"
#include "version.h"

namespace kelvaro {

int StartGui(int, char** argv, const std::filesystem::path& file) {
  if (!FindGuiDisplay()) return 1;
  // Qt's own options are not taken: the command line is the program's.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  // Also the windows' class on X11, which the desktop entry names.
  QApplication::setApplicationName(QStringLiteral(KELVARO_WINDOW_CLASS));
  QApplication::setApplicationVersion(QStringLiteral(KELVARO_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);
  // The desktop file name ties the windows to the desktop entry (its icon, the
  // taskbar's grouping); the main window sets the icon once it is drawn.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvaro.Kelvaro"));

  // Qt's own parts (the Open dialog, the OK button) in the user's language,
  // where the system has Qt's translations.
  QTranslator qtTranslations;
  if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslations);
  }

  QtDialogs dialogs;
  UiLoop loop([] { QCoreApplication::exit(0); });
  MainForm mainForm(dialogs, loop);
  mainForm.show();
  if (!file.empty()) {
    QTimer::singleShot(0, &mainForm, [&mainForm, file] { mainForm.OpenFile(file); });
  }
  return QApplication::exec();
}

}  // namespace kelvaro

// CheckForm: the General MIDI check of the file the report shows, in a window
// of its own: the verdict in large type at the top, with the device family
// the file was made for, and the findings below, one row each (severity,
// rule, where, how often, what), to select and copy. When the report wrote a
// copy whose first SysEx became GM System On, the copy's check follows: what
// the GM System On fixed and what it cannot fix. It hides on Esc and when
// closed by its frame; it holds no MIDI logic, only the values it is given.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <optional>
#include <vector>

#include "gmcheck/gm_check.h"

class QLabel;
class QVBoxLayout;

namespace kelvaro {

// Findings as rows; Ctrl+C copies the selected rows as text, a line each in
// the words the command line's check prints them in.
class FindingsTable : public QTreeWidget {
  Q_OBJECT

 public:
  explicit FindingsTable(QWidget* parent = nullptr);
  void setFindings(const std::vector<GmFinding>& findings);
  // The selected rows as Ctrl+C copies them, in the table's order.
  QString selectedRowsText() const;
  void copy() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<GmFinding> findings_;  // a row each, in order
};

// The check of the copy the report wrote, whose first SysEx became GM
// System On, beside the original's.
struct CopyCheck {
  QString name;  // the copy's file name alone
  GmCheck check;
  GmCopyComparison comparison;
};

class CheckForm : public QWidget {
  Q_OBJECT

 public:
  CheckForm();
  ~CheckForm() override;

  // The inner size the window first has.
  static QSize InnerSize(double dpiX, double dpiY);

  // Shows check of the file named fileName (its name alone, for the title);
  // with copy, also the copy's verdict and what its GM System On changed.
  void ShowCheck(const QString& fileName, const GmCheck& check,
                 const std::optional<CopyCheck>& copy = std::nullopt);

 signals:
  // Ctrl+Q, Ctrl+W or the platform's Quit or Close keys: the program ends,
  // as from the main window.
  void endKeysPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* verdict_;
  QLabel* summary_;
  FindingsTable* findings_;
  QWidget* copySection_;
  QLabel* copyTitle_;
  QLabel* fixedTitle_;
  FindingsTable* fixed_;
  QLabel* remainingTitle_;
  FindingsTable* remaining_;
};

}  // namespace kelvaro

#include "ui/check_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/end_keys.h"
#include "ui/twips.h"

namespace kelvaro {
namespace {

enum Column { kSeverity, kRule, kWhere, kCount, kWhat, kColumns };

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* wrappingLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* sectionTitle(QWidget* parent) {
  QLabel* label = wrappingLabel(parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

FindingsTable::FindingsTable(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(kColumns);
  setHeaderLabels({tr("Severity"), tr("Rule"), tr("Where"), tr("Count"), tr("What")});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setAlternatingRowColors(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyAction = new QAction(tr("&Copy"), this);
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setShortcutContext(Qt::WidgetShortcut);
  connect(copyAction, &QAction::triggered, this, &FindingsTable::copy);
  addAction(copyAction);
  auto* all = new QAction(tr("Select All"), this);
  all->setShortcut(QKeySequence::SelectAll);
  all->setShortcutContext(Qt::WidgetShortcut);
  connect(all, &QAction::triggered, this, &QTreeWidget::selectAll);
  addAction(all);
}

void FindingsTable::setFindings(const std::vector<GmFinding>& findings) {
  clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(findings.size()));
  for (const GmFinding& finding : findings) {
    auto* row = new QTreeWidgetItem;
    row->setText(kSeverity, fromUtf8(GmSeverityText(finding.severity)));
    row->setText(kRule, fromUtf8(finding.rule));
    row->setText(kWhere, fromUtf8(GmPlaceText(finding)));
    row->setText(kCount, QString::number(finding.count));
    row->setTextAlignment(kCount, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(kWhat, fromUtf8(finding.text));
    // The words of a finding run past the window's edge: whole in the tip.
    row->setToolTip(kWhat, row->text(kWhat));
    rows.append(row);
  }
  addTopLevelItems(rows);
  for (int column = kSeverity; column < kWhat; ++column) resizeColumnToContents(column);
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

QString FindingsTable::selectedRowsText() const {
  QString text;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = topLevelItem(i);
    if (!row->isSelected()) continue;
    for (int column = 0; column < kColumns; ++column) {
      if (column > 0) text += QLatin1Char('\t');
      text += row->text(column);
    }
    text += QLatin1Char('\n');
  }
  return text;
}

void FindingsTable::copy() const {
  const QString text = selectedRowsText();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void FindingsTable::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    copy();
    return;
  }
  // Esc is the window's: it closes it.
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

CheckForm::CheckForm()
    : verdict_(wrappingLabel(this)),
      summary_(wrappingLabel(this)),
      findings_(new FindingsTable(this)),
      copySection_(new QWidget(this)),
      copyTitle_(wrappingLabel(copySection_)),
      fixedTitle_(sectionTitle(copySection_)),
      fixed_(new FindingsTable(copySection_)),
      remainingTitle_(sectionTitle(copySection_)),
      remaining_(new FindingsTable(copySection_)) {
  setObjectName(QStringLiteral("CheckForm"));
  setAttribute(Qt::WA_QuitOnClose, false);
  verdict_->setObjectName(QStringLiteral("Verdict"));
  summary_->setObjectName(QStringLiteral("Summary"));
  findings_->setObjectName(QStringLiteral("Findings"));
  copySection_->setObjectName(QStringLiteral("CopySection"));
  copyTitle_->setObjectName(QStringLiteral("CopyTitle"));
  fixedTitle_->setObjectName(QStringLiteral("FixedTitle"));
  fixed_->setObjectName(QStringLiteral("Fixed"));
  remainingTitle_->setObjectName(QStringLiteral("RemainingTitle"));
  remaining_->setObjectName(QStringLiteral("Remaining"));

  QFont large = verdict_->font();
  large.setBold(true);
  large.setPointSizeF(large.pointSizeF() * 1.6);
  verdict_->setFont(large);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(verdict_);
  layout->addWidget(summary_);
  layout->addWidget(findings_, 3);
  layout->addWidget(copySection_, 2);
  auto* copyLayout = new QVBoxLayout(copySection_);
  copyLayout->setContentsMargins(0, 0, 0, 0);
  copyLayout->addWidget(copyTitle_);
  copyLayout->addWidget(fixedTitle_);
  copyLayout->addWidget(fixed_, 1);
  copyLayout->addWidget(remainingTitle_);
  copyLayout->addWidget(remaining_, 1);
  copySection_->hide();

  verdict_->setAccessibleName(tr("Verdict"));
  findings_->setAccessibleName(tr("Findings"));
  fixed_->setAccessibleName(tr("What the GM System On fixed"));
  remaining_->setAccessibleName(tr("What it cannot fix"));

  resize(InnerSize(logicalDpiX(), logicalDpiY()));

  auto* endKeys = new QShortcut(this);
  endKeys->setKeys(EndKeys());
  connect(endKeys, &QShortcut::activated, this, &CheckForm::endKeysPressed);
}

CheckForm::~CheckForm() = default;

QSize CheckForm::InnerSize(double dpiX, double dpiY) {
  return {TwipsToPixels(8400, dpiX), TwipsToPixels(6000, dpiY)};
}

void CheckForm::ShowCheck(const QString& fileName, const GmCheck& check,
                          const std::optional<GmCopyComparison>& copy, const QString& copyName) {
  setWindowTitle(tr("General MIDI check - %1").arg(fileName));
  QString verdict = fromUtf8(GmVerdictText(check.verdict));
  if (!check.madeFor.empty()) {
    verdict += tr(" \u2014 made for %1").arg(fromUtf8(check.madeFor));
  }
  verdict_->setText(verdict);

  int errors = 0;
  int warnings = 0;
  for (const GmFinding& finding : check.findings) {
    if (finding.severity == GmSeverity::Error) ++errors;
    if (finding.severity == GmSeverity::Warning) ++warnings;
  }
  const int notes = static_cast<int>(check.findings.size()) - errors - warnings;
  switch (check.verdict) {
    case GmVerdict::Clean:
      summary_->setText(
          notes == 0
              ? tr("Nothing in this file needs fixing: a General MIDI device plays it as it was "
                   "made.")
              : tr("Nothing in this file needs fixing: a General MIDI device plays it as it was "
                   "made. Worth knowing:"));
      break;
    case GmVerdict::WithLosses:
      summary_->setText(warnings == 1 ? tr("A General MIDI device plays it, but it sounds "
                                           "different: one warning below.")
                                      : tr("A General MIDI device plays it, but it sounds "
                                           "different: %1 warnings below.")
                                            .arg(warnings));
      break;
    case GmVerdict::NeedsDevice:
      summary_->setText(errors == 1 ? tr("On a General MIDI device some notes sound wrong or "
                                         "are lost: one error below.")
                                    : tr("On a General MIDI device some notes sound wrong or "
                                         "are lost: %1 errors below.")
                                          .arg(errors));
      break;
  }
  findings_->setFindings(check.findings);
  findings_->setVisible(!check.findings.empty());

  copySection_->setVisible(copy.has_value());
  if (copy) {
    copyTitle_->setText(tr("The copy with General MIDI System On, %1:").arg(copyName));
    fixedTitle_->setText(copy->fixed.empty() ? tr("What the GM System On fixed: nothing")
                                             : tr("What the GM System On fixed"));
    fixed_->setFindings(copy->fixed);
    fixed_->setVisible(!copy->fixed.empty());
    remainingTitle_->setText(copy->remaining.empty()
                                 ? tr("What it cannot fix: nothing; the copy is GM clean")
                                 : tr("What it cannot fix"));
    remaining_->setFindings(copy->remaining);
    remaining_->setVisible(!copy->remaining.empty());
  }
  findings_->setFocus();
}

void CheckForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closing by the frame only hides: the next check shows the window again
// where the user left it.
void CheckForm::closeEvent(QCloseEvent* event) {
  event->accept();
  hide();
}

}  // namespace kelvaro

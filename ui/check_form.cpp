#include "ui/check_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/end_keys.h"
#include "ui/twips.h"

namespace kelvaro {
namespace {

enum Column { kSeverity, kRule, kWhere, kCount, kWhat, kColumns };

// Rows as high as their words need at the column's width: the view asks
// for a row's height without saying how wide its columns are.
class WrappingDelegate : public QStyledItemDelegate {
 public:
  explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem sized(option);
    if (index.column() == kWhat) {
      // A rectangle without height counts as none, and the text as one line.
      sized.rect = QRect(0, 0, view_->columnWidth(index.column()), 1);
    } else {
      // The other columns are as wide as their text on one line.
      sized.features &= ~QStyleOptionViewItem::WrapText;
    }
    return QStyledItemDelegate::sizeHint(sized, index);
  }

 private:
  QTreeView* view_;
};

QLabel* wrappingLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// "Needs its original device — made for GS".
QString verdictText(const GmCheck& check) {
  QString verdict = QString::fromUtf8(GmVerdictText(check.verdict));
  if (!check.madeFor.empty()) {
    verdict += QCoreApplication::translate("CheckForm", " \u2014 made for %1")
                   .arg(QString::fromUtf8(check.madeFor));
  }
  return verdict;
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
  // A finding's words wrap in their column, which takes the width the others
  // leave: they are what the reader came for. A check has a few dozen rows.
  setWordWrap(true);
  setUniformRowHeights(false);
  setItemDelegate(new WrappingDelegate(this));
  header()->setStretchLastSection(true);
  connect(header(), &QHeaderView::sectionResized, this, [this] { scheduleDelayedItemsLayout(); });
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
  findings_ = findings;
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(findings.size()));
  for (const GmFinding& finding : findings) {
    auto* row = new QTreeWidgetItem;
    row->setText(kSeverity, QString::fromUtf8(GmSeverityText(finding.severity)));
    row->setText(kRule, QString::fromUtf8(finding.rule));
    row->setText(kWhere, QString::fromUtf8(GmPlaceText(finding)));
    row->setText(kCount, QString::number(finding.count));
    row->setTextAlignment(kCount, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(kWhat, QString::fromUtf8(finding.text));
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
  const auto rows = std::min(static_cast<std::size_t>(topLevelItemCount()), findings_.size());
  for (std::size_t i = 0; i < rows; ++i) {
    if (!topLevelItem(static_cast<int>(i))->isSelected()) continue;
    text += QString::fromUtf8(GmFindingText(findings_[i]));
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
  // Takes the room the tables leave when none is shown, so the lines of a
  // clean file stay together at the top.
  layout->addStretch();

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
                          const std::optional<CopyCheck>& copy) {
  setWindowTitle(tr("General MIDI check - %1").arg(fileName));
  verdict_->setText(verdictText(check));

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
    const GmCopyComparison& comparison = copy->comparison;
    copyTitle_->setText(
        tr("The copy %1, with GM System On first: %2").arg(copy->name, verdictText(copy->check)));
    fixedTitle_->setText(comparison.fixed.empty() ? tr("What the GM System On fixed: nothing")
                                                  : tr("What the GM System On fixed"));
    fixed_->setFindings(comparison.fixed);
    fixed_->setVisible(!comparison.fixed.empty());
    remainingTitle_->setText(comparison.remaining.empty() ? tr("What it cannot fix: nothing")
                                                          : tr("What it cannot fix"));
    remaining_->setFindings(comparison.remaining);
    remaining_->setVisible(!comparison.remaining.empty());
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

#include "ui/common/messageboxprompter.h"

#include "core/config/translate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTextEdit>

namespace qv {

namespace {

// A message longer than this would grow the box past the screen (a waiting list of a large
// school names hundreds of classes): the box shows its start and the whole text, scrollable,
// under Details.
constexpr int kShownLines = 6;
constexpr int kShownChars = 360;

QString shownPart(const QString& text) {
    QString shown = text.section(QLatin1Char('\n'), 0, kShownLines - 1);
    if (shown.size() > kShownChars) shown.truncate(kShownChars);
    return shown;
}

} // namespace

int MessageBoxPrompter::ask(const QString& caption, const QString& text, MsgIcon icon, int buttons) {
    static const std::pair<int, QMessageBox::StandardButton> map[] = {
        {BtnOk, QMessageBox::Ok},       {BtnCancel, QMessageBox::Cancel}, {BtnYes, QMessageBox::Yes},
        {BtnNo, QMessageBox::No},       {BtnAbort, QMessageBox::Abort},   {BtnRetry, QMessageBox::Retry},
        {BtnIgnore, QMessageBox::Ignore}};
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(TranslateText(caption));
    const QString shown = shownPart(text);
    if (shown.size() < text.size()) {
        box.setText(shown.trimmed() + QStringLiteral("\n…"));
        box.setDetailedText(text);
        // The whole text open at once: the details are what the message is about.
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) {
                b->click();
                break;
            }
        if (auto* details = box.findChild<QTextEdit*>()) {
            details->setMinimumWidth(620);
            details->setFixedHeight(300);
        }
    } else {
        box.setText(text);
    }
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
    }
    QMessageBox::StandardButtons std;
    for (const auto& [ours, theirs] : map)
        if (buttons & ours) std |= theirs;
    if (!std) std = QMessageBox::Ok;
    box.setStandardButtons(std);
    // The buttons speak the program's language (their English captions are message keys).
    for (QAbstractButton* b : box.buttons())
        b->setText(TranslateText(b->text()));
    QApplication::restoreOverrideCursor();
    const int pressed = box.exec();
    for (const auto& [ours, theirs] : map)
        if (pressed == theirs) return ours;
    // Closing the box with Esc or the title bar counts as Cancel, No or OK, whichever it offers.
    for (int b : {BtnCancel, BtnNo, BtnOk})
        if (buttons & b) return b;
    return BtnOk;
}

void installMessageBoxPrompter() { installPrompter(std::make_shared<MessageBoxPrompter>()); }

} // namespace qv

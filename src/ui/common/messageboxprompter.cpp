#include "ui/common/messageboxprompter.h"

#include <QApplication>
#include <QMessageBox>

namespace qv {

int MessageBoxPrompter::ask(const QString& caption, const QString& text, MsgIcon icon, int buttons) {
    static const std::pair<int, QMessageBox::StandardButton> map[] = {
        {BtnOk, QMessageBox::Ok},       {BtnCancel, QMessageBox::Cancel}, {BtnYes, QMessageBox::Yes},
        {BtnNo, QMessageBox::No},       {BtnAbort, QMessageBox::Abort},   {BtnRetry, QMessageBox::Retry},
        {BtnIgnore, QMessageBox::Ignore}};
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    box.setText(text);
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

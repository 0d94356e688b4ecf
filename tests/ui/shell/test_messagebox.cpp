/*
 * Checks how MessageBoxPrompter presents a very long and a very short message, using the real
 * modal box. A helper queues a reader, asks, and returns a snapshot taken while the box was open,
 * which the test then compares with the text it sent.
 */
#include "ui/common/messageboxprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Seen {
    QString text;
    QString details;
    bool detailsShown = false;
    int height = 0;
};

// Asks through the real message box and reads it while it is open, then presses OK.
Seen ask(const QString& text) {
    Seen seen;
    // Queued before ask(), which blocks until OK is clicked here. That blocking also keeps the
    // captured reference valid. If no message box is on top, the snapshot stays empty.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.text = box->text();
        seen.details = box->detailedText();
        if (auto* edit = box->findChild<QTextEdit*>()) seen.detailsShown = edit->isVisible();
        seen.height = box->sizeHint().height();
        box->button(QMessageBox::Ok)->click();
    });
    MessageBoxPrompter prompter;
    EXPECT_EQ(prompter.ask("Quorvin", text, MsgIcon::Information, BtnOk), BtnOk);
    return seen;
}

} // namespace

TEST(MessageBox, ALongMessageShowsItsStartAndTheWholeTextScrollable) {
    QStringList lines{"The following students can now enroll in these classes: "};
    // Numbers are zero-padded, so i = 7 gives "S000007 - ALG1-F25007,ART1-F25007,BIO-F25007".
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("S%1 - ALG1-F25%2,ART1-F25%2,BIO-F25%2").arg(i, 6, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0'));
    const QString text = lines.join("\r\n");
    const Seen seen = ask(text);
    EXPECT_TRUE(seen.text.startsWith("The following students can now enroll in these classes:"));
    EXPECT_TRUE(seen.text.endsWith("…"));
    EXPECT_FALSE(seen.text.contains("S000400"));
    // The box keeps plain line feeds, so the carriage returns are removed before comparing.
    EXPECT_EQ(seen.details, QString(text).remove(QLatin1Char('\r'))) << "nothing of the message is lost";
    EXPECT_TRUE(seen.detailsShown) << "the whole text is open at once";
    EXPECT_LT(seen.height, QGuiApplication::primaryScreen()->availableGeometry().height());

    // A short message is shown as it is.
    const Seen shortOne = ask("Saved.");
    EXPECT_EQ(shortOne.text, "Saved.");
    EXPECT_TRUE(shortOne.details.isEmpty());
}

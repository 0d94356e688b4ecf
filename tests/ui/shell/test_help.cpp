/*
 * Checks that help can be opened from every window: a context number leads to a page name, and the
 * page name to a file on disk. The second test then follows the links from page to page, starting
 * from the folder that holds the index page.
 */
#include "ui/common/help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(HelpPages, EveryContextHasAPage) {
    QStandardPaths::setTestModeEnabled(true);
    const int contexts[] = {qv::HelpMainWindow,
                            qv::HelpScheduleFilter,
                            qv::HelpFindStudent,
                            qv::HelpCommonQuestions,
                            qv::HelpChangePassword,
                            qv::HelpLogin,
                            qv::HelpSelectSchedule,
                            0,
                            999};
    // 0 and 999 stand for contexts without a page of their own; they too must end at a file that
    // exists.
    for (int context : contexts) {
        const QString file = qv::HelpPageFile(qv::HelpPageForContext(context));
        EXPECT_TRUE(QFileInfo::exists(file)) << context;
    }
    EXPECT_EQ(qv::HelpPageForContext(999), "index.html");
    EXPECT_EQ(qv::HelpPageForContext(160), "filter.html");
    EXPECT_EQ(qv::HelpPageForContext(170), "findstudent.html");
    EXPECT_EQ(qv::HelpPageForContext(150), "schedules.html");
    EXPECT_EQ(qv::HelpPageFile("no-such-page.html"), "");
}

// The pages are written out together so their links work in a browser.
TEST(HelpPages, LinksReachPagesThatExist) {
    QStandardPaths::setTestModeEnabled(true);
    const QString index = qv::HelpPageFile("index.html");
    ASSERT_FALSE(index.isEmpty());
    const QDir folder = QFileInfo(index).dir();
    // Captures the target without its fragment: "filter.html#top" gives "filter.html", while a
    // bare "#top" does not match. A web address would be looked up as a file name and fail.
    const QRegularExpression link(R"((?:href|src)="([^"#]+)(?:#[^"]*)?")");
    int checked = 0;
    for (const QString& page : folder.entryList({"*.html"}, QDir::Files)) {
        QFile f(folder.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains("<title>")) << page.toStdString();
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(folder.exists(target)) << page.toStdString() << " -> " << target.toStdString();
            ++checked;
        }
    }
    // Without this, a pattern that matches nothing would let the test pass.
    EXPECT_GT(checked, 20);
}

/*
 * Checks that message boxes take their caption from the icon, and that the clock can be pinned to
 * a moment and released again. The prompter scope records each box and supplies the scripted
 * answer.
 */
#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "scriptedprompter.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(Prompter, CaptionsFollowTheIcon) {
    qvtest::PrompterScope p;
    MsgBox("a", MsgIcon::Error);
    MsgBox("b", MsgIcon::Question);
    MsgBox("c", MsgIcon::Warning);
    MsgBox("d", MsgIcon::Information);
    MsgBox("e", MsgIcon::None);
    // Set before the call, since ConfirmBox returns this answer.
    p->answer(BtnNo);
    EXPECT_EQ(ConfirmBox("Sure?", BtnYesNo), BtnNo);
    QStringList captions;
    for (const auto& b : p->boxes()) captions << b.caption;
    EXPECT_EQ(captions, QStringList({"Stop", "Question", "Warning", "Information", "", "Confirmation"}));
    EXPECT_EQ(p->boxes().last().icon, MsgIcon::Question);
}

TEST(Clock, CanBeFixedAndReset) {
    Clock::set(QDateTime(QDate(2010, 3, 7), QTime(9, 30)));
    EXPECT_EQ(Clock::today(), QDate(2010, 3, 7));
    Clock::reset();
    EXPECT_GE(Clock::today().year(), 2024);
}

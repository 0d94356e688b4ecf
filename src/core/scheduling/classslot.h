#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qv {

// The columns of one Classes row that the clash tests compare, held in memory so that a
// search can test thousands of pairs without a query per comparison.
struct ClassSlot {
    QString key; // Classes.Class
    QString classType;
    QString term;
    QString room;
    QString instructor;
    QString days;
    int startMs = 0; // time of day in milliseconds
    int endMs = 0;
    qint64 startDay = 0; // Julian day; 0 stands for an empty date, earlier than every real date
    qint64 endDay = 0;

    // Days parsed once: lower-cased items, and a bit per known day code when every item is one.
    QStringList dayItems;
    quint8 dayMask = 0;
    bool daysAllCodes = true;

    void setDays(const QString& text);
    void setTimes(const QTime& start, const QTime& end);
    void setDates(const QDate& start, const QDate& end);
};

// Splits a days text the way the clash tests read it: lower-cased items ending at a comma or a
// blank character; a part in double quotes may hold either.
QStringList SplitDaysText(const QString& days);

} // namespace qv

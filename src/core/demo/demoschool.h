#pragma once

// A made-up school in a data folder, for a first look at the program, for the benchmarks and for
// checks on realistic data. The same size and seed always give the same rows.
//
//   qv::DemoSize size;
//   if (!qv::ParseDemoSize("medium", &size)) ...
//   qv::DemoSchoolCounts n = qv::GenerateDemoSchool(folder, size, 1, &progress);
//
// The folder must be new or empty; it becomes a data folder (HasDataFiles) holding every table
// the program uses, filled in one transaction. Throws DemoError for a folder it refuses and
// qv::EngineError when the database cannot be written; either way nothing is left behind.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qv {

class Progress;

enum class DemoSize { Small, Medium, Large, XLarge };

// What one size holds; enrollments is the number of StudentClasses rows aimed for.
struct DemoSizeSpec {
    int terms;
    int buildings;
    int rooms;
    int instructors;
    int students;
    int classes;
    int enrollments;
};

DemoSizeSpec DemoSizeSpecOf(DemoSize size);
QString DemoSizeName(DemoSize size); // "small", "medium", "large", "xlarge"
QStringList DemoSizeNames();
// Case-insensitive; false for an unknown name.
bool ParseDemoSize(const QString& name, DemoSize* size);

class DemoError : public std::runtime_error {
public:
    explicit DemoError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Rows written per table, in table order.
struct DemoSchoolCounts {
    QList<QPair<QString, int>> tables;
    int rows(const QString& table) const;
};

// The wish list every demo school has in its Reports folder: one line per student, the student's
// key and up to six class types, ready for "Auto Schedule Students In Bulk".
inline const QString DemoWishListName = QStringLiteral("wishes.csv");

DemoSchoolCounts GenerateDemoSchool(const QString& folder, DemoSize size, quint64 seed = 1,
                                    Progress* progress = nullptr);

} // namespace qv

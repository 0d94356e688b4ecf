#include "core/demo/demobuild_p.h"

namespace qv::demo {

namespace {

constexpr int kWishesPerStudent = 6;

// A field as a CSV reader takes it back: quoted when it holds a comma or a quote.
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"')) return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

QStringList WishLines(const School& school, DemoRandom& rng) {
    const size_t courses = Courses().size();
    std::vector<char> hasClasses(courses, 0);
    std::vector<std::vector<char>> taking(school.students.size(), std::vector<char>(courses, 0));
    for (const Class& c : school.classes) {
        hasClasses[size_t(c.course)] = 1;
        for (int s : c.students)
            taking[size_t(s)][size_t(c.course)] = 1;
    }
    QStringList lines;
    for (size_t s = 0; s < school.students.size(); ++s) {
        const Student& student = school.students[s];
        std::vector<int> open;
        for (size_t c = 0; c < courses; ++c)
            if (hasClasses[c] && !taking[s][c] && Eligible(student, int(c))) open.push_back(int(c));
        QStringList fields{csvField(student.id)};
        // Drawn by demand without repeats, so most wishes are the courses of the student's grade.
        while (fields.size() <= kWishesPerStudent && !open.empty()) {
            int total = 0;
            for (int c : open)
                total += Demand(c);
            int draw = rng.bounded(total);
            size_t at = 0;
            while (draw >= Demand(open[at]))
                draw -= Demand(open[at++]);
            fields << csvField(QString::fromLatin1(Courses()[size_t(open[at])].code));
            open.erase(open.begin() + qsizetype(at));
        }
        lines << fields.join(QLatin1Char(','));
    }
    return lines;
}

} // namespace qv::demo

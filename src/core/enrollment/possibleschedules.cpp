/*
 * Finds clash-free combinations of one class per wished type by a depth-first walk that looks
 * ahead. PossibleSchedules turns the types into key lists, loads all their slots at once and hands
 * lists of pointers to SearchSchedules, whose index results it translates back to keys. Those
 * pointers lead into the loaded map, so the map must stay alive and unchanged until the
 * translation is done. The ScheduleClashes overloads answer the clash question for a single class
 * against a schedule, outside the walk.
 */
#include "core/enrollment/possibleschedules.h"

#include "core/enrollment/classlists.h"

#include "core/common/files.h"
#include "core/common/progress.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/classclash.h"

#include <algorithm>

namespace qv {

namespace {

// Enumerates the clash-free combinations in odometer order. The odometer drops a combination at
// its first clash and starts the later positions over; this walk gives the same lines in the same
// order, but also skips a prefix at once when some later position has no candidate left that
// fits it, so a student without any schedule costs a few thousand clash tests, not the product
// of the list lengths.
class OdometerWalk {
public:
    // Keeps a reference to the lists, so they must outlive the walk. m_n is declared before m_fits
    // and m_choice because their sizes are taken from it during initialization.
    OdometerWalk(const std::vector<CandidateList>& lists, int maxTries, Progress* progress)
        : m_lists(lists), m_n(int(lists.size())), m_maxTries(maxTries), m_progress(progress),
          m_fits(size_t(m_n)), m_choice(size_t(m_n), 0) {
        for (int k = 0; k < m_n; ++k)
            m_fits[size_t(k)].resize(m_lists[size_t(k)].size());
    }

    std::vector<std::vector<int>> run() {
        // Without lists there is no result at all, rather than one empty combination, and walk may
        // count on a position 0. One empty list rules out every combination. The results are moved
        // out at the end, so an object is good for one run.
        if (m_n == 0) return {};
        for (const CandidateList& l : m_lists)
            if (l.empty()) return {};
        std::vector<std::vector<char>> everyCandidate;
        for (const CandidateList& l : m_lists)
            everyCandidate.emplace_back(l.size(), char(1));
        walk(0, everyCandidate);
        return std::move(m_found);
    }

private:
    // Candidates of every later list that may follow candidate a at position k: the later class
    // is tested against this one as ScheduleClashes tests it. Worked out once per (k, a).
    const std::vector<std::vector<char>>& fits(int k, int a) {
        std::vector<std::vector<char>>& f = m_fits[size_t(k)][size_t(a)];
        // An empty table means "not worked out yet". The mark is reliable because walk never asks
        // for the last position, so a finished table has at least one row.
        if (f.empty()) {
            const ClassSlot& cls = *m_lists[size_t(k)][size_t(a)];
            f.resize(size_t(m_n - k - 1));
            for (int j = k + 1; j < m_n; ++j) {
                const CandidateList& later = m_lists[size_t(j)];
                std::vector<char>& row = f[size_t(j - k - 1)];
                row.resize(later.size());
                // Two entries with the same key always fit, so a class offered by two lists can
                // appear twice in one combination.
                for (size_t b = 0; b < later.size(); ++b)
                    row[b] = !(later[b]->key != cls.key && ClassesClash(*later[b], cls));
            }
        }
        return f;
    }

    // Returns false once the limit is reached.
    bool walk(int k, const std::vector<std::vector<char>>& open) {
        // `open` marks, for this and the later positions, the candidates that fit every choice
        // made before k. A marked entry can therefore be taken without another clash test.
        const std::vector<char>& here = open[size_t(k)];
        for (int a = 0; a < int(here.size()); ++a) {
            if (!here[size_t(a)]) continue;
            m_choice[size_t(k)] = a;
            // The combination is complete and is stored as a copy, since m_choice is overwritten
            // by the next turn. With a limit of 10, the tenth one stored ends the walk.
            if (k == m_n - 1) {
                m_found.push_back(m_choice);
                if (m_maxTries >= 1) {
                    step();
                    if (int(m_found.size()) >= m_maxTries) return false;
                }
                continue;
            }
            const std::vector<std::vector<char>>& f = fits(k, a);
            // Narrowing works on a copy, so the next candidate at k starts again from the caller's
            // marks and nothing has to be undone when the walk steps back.
            std::vector<std::vector<char>> next(open.begin(), open.end());
            bool dead = false;
            // Stops at the first later position left without a candidate. If a choice in list 1
            // rules out all of list 3, the branch is dropped here before the combinations with
            // list 2 are tried.
            for (int j = k + 1; j < m_n && !dead; ++j) {
                std::vector<char>& row = next[size_t(j)];
                const std::vector<char>& fit = f[size_t(j - k - 1)];
                bool any = false;
                for (size_t b = 0; b < row.size(); ++b) {
                    row[b] = row[b] && fit[b];
                    any = any || row[b];
                }
                dead = !any;
            }
            // A dead branch just moves on to the next candidate; false from below means the limit
            // was reached and is passed up through every level.
            if (!dead && !walk(k + 1, next)) return false;
            if (k == 0 && m_maxTries < 1) step();
        }
        return true;
    }

    void step() {
        if (m_progress) m_progress->setValue(m_progress->value() + 1);
    }

    const std::vector<CandidateList>& m_lists;
    const int m_n;
    const int m_maxTries;
    Progress* m_progress;
    std::vector<std::vector<std::vector<std::vector<char>>>> m_fits; // [k][a][j - k - 1][b]
    // Entries behind the current position are left over from earlier branches; the whole vector is
    // valid only when the last position has been chosen.
    std::vector<int> m_choice;
    std::vector<std::vector<int>> m_found;
};

} // namespace

bool ScheduleClashes(const ClassSlot& cls, const std::vector<const ClassSlot*>& soFar) {
    return std::any_of(soFar.begin(), soFar.end(),
                       [&](const ClassSlot* c) { return c->key != cls.key && ClassesClash(cls, *c); });
}

bool ScheduleClashes(TDM& dm, const QString& cls, const QString& scheduleSoFar) {
    QStringList keys = scheduleSoFar.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QHash<QString, ClassSlot> loaded = LoadClassSlotMap(dm, keys + QStringList{cls});
    const auto it = loaded.constFind(cls);
    if (it == loaded.constEnd()) return false;
    std::vector<const ClassSlot*> soFar;
    // The pointers lead into `loaded`, which is not changed after this, so they stay valid for the
    // test below.
    for (const QString& k : std::as_const(keys))
        if (const auto o = loaded.constFind(k); o != loaded.constEnd()) soFar.push_back(&*o);
    return ScheduleClashes(*it, soFar);
}

int MaxScheduleTries() {
    return hasConfig() ? config().MaxScheduleTries : 10;
}

std::vector<std::vector<int>> SearchSchedules(const std::vector<CandidateList>& lists, int maxTries,
                                              Progress* progress) {
    if (progress) {
        // Without a limit the bar follows the first list, whose turns it counts.
        const int range = maxTries >= 1 ? maxTries : lists.empty() ? 0 : int(lists.front().size());
        progress->setRange(0, range);
        progress->setValue(0);
    }
    return OdometerWalk(lists, maxTries, progress).run();
}

QString NoCandidatesLogLine(const QString& classType) {
    return TranslateText(QStringLiteral("Class type:")) + QLatin1Char(' ') + classType + QLatin1Char(' ') +
           TranslateText(QStringLiteral("has no corresponding classes."));
}

void AppendErrorLog(TDM& dm, const QStringList& lines) {
    // The file name is joined directly to the directory, so this relies on directory() ending with
    // a separator.
    if (lines.isEmpty() || dm.DB.inMemory() || dm.DB.directory().isEmpty()) return;
    AppendLine(dm.DB.directory() + QStringLiteral("qvErrors.log"), lines.join(QLatin1Char('\n')));
}

QStringList PossibleSchedules(TDM& dm, const QStringList& wish, const QString& student, Progress& progress,
                              bool overridePreReqs) {
    std::vector<QStringList> keyLists;
    QStringList allKeys, log;
    for (const QString& type : wish) {
        if (type.isEmpty()) continue;
        const QString candidates = CandidateClasses(dm, type, student, overridePreReqs);
        if (candidates.isEmpty()) {
            log << NoCandidatesLogLine(type);
            continue;
        }
        keyLists.push_back(candidates.split(QLatin1Char('\t')));
        allKeys += keyLists.back();
    }
    // Written before the early return, so a wish in which no type has candidates still leaves its
    // lines in the log.
    AppendErrorLog(dm, log);
    if (keyLists.empty()) return {};

    const QHash<QString, ClassSlot> loaded = LoadClassSlotMap(dm, allKeys);
    std::vector<CandidateList> lists;
    // A type whose keys were all missing from the loaded map still gets its list, an empty one,
    // and the search then finds nothing. That differs from a type without candidates, which was
    // left out above and does not block the others.
    for (const QStringList& keys : keyLists) {
        CandidateList list;
        for (const QString& k : keys)
            if (const auto it = loaded.constFind(k); it != loaded.constEnd()) list.push_back(&*it);
        lists.push_back(std::move(list));
    }
    QStringList lines;
    // Index k of a choice belongs to lists[k], so the lists must keep their order. With lists {M1,
    // M2} and {H1, H2}, the choice {1, 0} becomes "M2\tH1".
    for (const std::vector<int>& choice : SearchSchedules(lists, MaxScheduleTries(), &progress)) {
        QStringList line;
        for (size_t k = 0; k < choice.size(); ++k)
            line << lists[k][size_t(choice[k])]->key;
        lines << line.join(QLatin1Char('\t'));
    }
    return lines;
}

} // namespace qv

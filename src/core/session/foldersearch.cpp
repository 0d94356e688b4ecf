/*
 * Walks folder trees on a background thread until the test accepts a folder. run() hands the roots
 * to walk() one by one, and walk() calls waitWhilePaused() before each folder, which is where a
 * pause or stop takes effect. One mutex guards the two flags, the current folder and the result;
 * the pending-visit flag is atomic.
 */
#include "core/session/foldersearch.h"

#include <QDir>

namespace qv {

namespace {
QString withSeparator(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}
} // namespace

TMyThread::TMyThread(const QStringList& roots, FolderTest test, QObject* parent)
    : QThread(parent), m_roots(roots), m_test(std::move(test)) {}

TMyThread::~TMyThread() {
    // The thread uses this object's members, so it must end before they are destroyed. stop() also
    // wakes a paused walk, which wait() would otherwise block on.
    stop();
    wait();
}

void TMyThread::pause() {
    QMutexLocker lock(&m_mutex);
    m_paused = true;
}

void TMyThread::resume() {
    QMutexLocker lock(&m_mutex);
    m_paused = false;
    m_wake.wakeAll();
}

void TMyThread::stop() {
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

bool TMyThread::isPaused() const {
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

QString TMyThread::currentFolder() const {
    QMutexLocker lock(&m_mutex);
    m_visitPending = false;
    return m_current;
}

QString TMyThread::result() const {
    QMutexLocker lock(&m_mutex);
    return m_result;
}

// Returns false when the walk must end.
bool TMyThread::waitWhilePaused() {
    QMutexLocker lock(&m_mutex);
    bool told = false;
    // The signal is sent without the lock, since a directly connected slot may call back into this
    // object. The state is then tested again, because a resume() or stop() in between would have
    // sent its wakeup too early.
    while (m_paused && !m_stop) {
        if (!told) {
            told = true;
            lock.unlock();
            emit paused();
            lock.relock();
            continue;
        }
        m_wake.wait(&m_mutex);
    }
    return !m_stop;
}

QString TMyThread::walk(const QString& root) {
    // An explicit stack keeps deep trees off the thread's call stack; children are pushed in
    // reverse so they come off in the order the file system listed them.
    QStringList pending{withSeparator(root)};
    bool isRoot = true;
    while (!pending.isEmpty()) {
        if (!waitWhilePaused()) return {};
        const QString folder = pending.takeLast();
        if (!isRoot) {
            {
                QMutexLocker lock(&m_mutex);
                m_current = folder;
            }
            if (!m_visitPending.exchange(true)) emit visiting();
            if (m_test && m_test(folder)) return folder;
        }
        isRoot = false;
        // Symbolic links are left out, so a link to a parent folder cannot make the walk endless.
        const QStringList children = QDir(folder).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(folder + *it + QDir::separator());
    }
    return {};
}

void TMyThread::run() {
    QString found;
    for (const QString& root : m_roots) {
        if (root.trimmed().isEmpty()) continue;
        found = walk(root.trimmed());
        if (!found.isEmpty()) break;
        // An empty result can mean no match or a stop; only the flag tells whether to try the next
        // root.
        QMutexLocker lock(&m_mutex);
        if (m_stop) break;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_result = found;
    }
    emit searchDone(found);
}

} // namespace qv

/*
 * Runs the folder search thread on small temporary trees and checks which folder it returns, which
 * ones it tests and in what order. FolderTree builds the folders, Recorder supplies the check the
 * thread calls for each folder and keeps a list of them, and Watch turns the thread's signals into
 * flags the test can wait for. A test creates the Watch before starting the thread, and waits for
 * its flag before reading the result or the list.
 */
#include "core/session/foldersearch.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using qv::TMyThread;

namespace {

// Folders of a small tree; a folder counts as found when it holds the file "mark".
class FolderTree {
public:
    QString root() const { return m_temp.path(); }
    // Returns native separators and a closing separator, the form in which the search hands over
    // folders, since the tests compare them as plain strings.
    QString folder(const QString& relative) const {
        return QDir::toNativeSeparators(m_temp.path() + relative) + QDir::separator();
    }
    // ASSERT_TRUE needs a function returning void, and a failure here ends only this function, not
    // the test that called it.
    void add(const QString& relative, bool marked = false) {
        ASSERT_TRUE(QDir().mkpath(folder(relative)));
        if (marked) {
            QFile f(folder(relative) + "mark");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

private:
    qvtest::TempFolder m_temp;
};

// Records every folder the search tests, on whatever thread it runs.
struct Recorder {
    QMutex mutex;
    QStringList tested;
    std::function<void(int)> onTest;
    TMyThread::FolderTest test() {
        return [this](const QString& folder) {
            int count;
            {
                QMutexLocker lock(&mutex);
                tested << folder;
                count = int(tested.size());
            }
            // Called after the lock is released, so a callback that pauses the search does not
            // hold up a reader of the list.
            if (onTest) onTest(count);
            return QFile::exists(folder + "mark");
        };
    }
    QStringList list() {
        QMutexLocker lock(&mutex);
        return tested;
    }
};

// Notes the search's signals on this thread; made before the search starts so that none is missed.
class Watch {
public:
    // Queued delivery runs the lambdas on the thread that owns m_context, from inside its event
    // loop. The flags are thus written and read on one thread and need no lock.
    explicit Watch(TMyThread& thread) {
        QObject::connect(
            &thread, &TMyThread::paused, &m_context, [this] { m_paused = true; }, Qt::QueuedConnection);
        QObject::connect(
            &thread, &TMyThread::searchDone, &m_context, [this] { m_done = true; }, Qt::QueuedConnection);
    }
    // Run the event loop until the signal has arrived; the limit only keeps a broken test from hanging.
    bool paused() {
        return QTest::qWaitFor([this] { return m_paused; }, 20000);
    }
    bool done() {
        return QTest::qWaitFor([this] { return m_done; }, 20000);
    }

private:
    QObject m_context;
    bool m_paused = false;
    bool m_done = false;
};

} // namespace

TEST(FolderSearch, FindsAFolderTwoLevelsBelowTheRoot) {
    FolderTree tree;
    tree.add("a/x");
    tree.add("b/school", true);
    tree.add("c");
    Recorder r;
    TMyThread thread({tree.root()}, r.test());
    Watch watch(thread);
    thread.start();
    ASSERT_TRUE(watch.done());
    EXPECT_EQ(thread.result(), tree.folder("b/school"));
    EXPECT_TRUE(r.list().contains(tree.folder("b")));
}

TEST(FolderSearch, NeverTestsTheRootItself) {
    FolderTree tree;
    // The root carries the mark itself, so testing it would end the search there and give a result
    // that is not empty.
    tree.add("", true);
    tree.add("a/x");
    Recorder r;
    TMyThread thread({tree.root()}, r.test());
    Watch watch(thread);
    thread.start();
    ASSERT_TRUE(watch.done());
    EXPECT_EQ(thread.result(), "");
    QStringList tested = r.list();
    tested.sort();
    EXPECT_EQ(tested, QStringList({tree.folder("a"), tree.folder("a/x")}));
}

TEST(FolderSearch, LaterRootsAreNotSearchedOnceOneYields) {
    FolderTree first, second, third;
    first.add("empty");
    second.add("deep/er/data", true);
    third.add("other", true);
    Recorder r;
    // The blank entry between the roots must be passed over without ending the search or counting
    // as a folder.
    TMyThread thread({first.root(), "  ", second.root(), third.root()}, r.test());
    Watch watch(thread);
    thread.start();
    ASSERT_TRUE(watch.done());
    EXPECT_EQ(thread.result(), second.folder("deep/er/data"));
    for (const QString& folder : r.list())
        EXPECT_FALSE(folder.startsWith(third.root())) << folder.toStdString();
}

TEST(FolderSearch, PauseHoldsTheWalkAndResumeContinuesIt) {
    FolderTree tree;
    // Nothing to find, so the walk visits every folder whatever order the file system lists them in.
    for (const char* f : {"a/1", "a/2", "b/1", "b/2", "c/1", "c/2"})
        tree.add(f);
    Recorder r;
    // The callback is set before the thread exists, so it reaches the thread through this pointer,
    // which is filled in before start.
    TMyThread* self = nullptr;
    r.onTest = [&](int count) {
        // Runs on the search thread, within the third folder's test. The walk must stop before a
        // fourth, so the list holds exactly 3 entries while the thread is still alive.
        if (count == 3) self->pause();
    };
    TMyThread thread({tree.root()}, r.test());
    self = &thread;
    Watch watch(thread);
    thread.start();
    ASSERT_TRUE(watch.paused());
    EXPECT_TRUE(thread.isPaused());
    EXPECT_EQ(r.list().size(), 3);
    EXPECT_TRUE(thread.isRunning());

    thread.resume();
    ASSERT_TRUE(watch.done());
    EXPECT_EQ(thread.result(), "");
    const QStringList tested = r.list();
    // Three folders at the top and two below each make 9, with the root itself left out.
    EXPECT_EQ(tested.size(), 9);
    EXPECT_EQ(QSet<QString>(tested.begin(), tested.end()).size(), 9) << "no folder is visited twice";
    // Depth-first: every folder comes right after its parent or a sibling's subtree.
    for (const QString& f : tested) {
        const QString parent =
            QDir::toNativeSeparators(QFileInfo(QDir::cleanPath(f)).path()) + QDir::separator();
        if (parent != tree.root()) {
            EXPECT_LT(tested.indexOf(parent), tested.indexOf(f)) << f.toStdString();
        }
    }
}

TEST(FolderSearch, DestroyingAPausedSearchStopsIt) {
    FolderTree tree;
    tree.add("a/b/c");
    Recorder r;
    auto thread = std::make_unique<TMyThread>(QStringList{tree.root()}, r.test());
    TMyThread* self = thread.get();
    // Pauses at the first folder, with b and c still to be visited.
    r.onTest = [&](int) { self->pause(); };
    Watch watch(*thread);
    thread->start();
    ASSERT_TRUE(watch.paused());
    // The destructor has to wake the paused thread and wait for it to end. The list still has one
    // entry afterwards, so waking it did not let the walk go on.
    thread.reset();
    EXPECT_EQ(r.list().size(), 1);
}

#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>

namespace qv {

// The background search for a data folder. It walks the subfolders of each root depth-first, in
// the order the file system lists them, and applies the test to every folder it visits; the roots
// themselves are never tested. It only walks folders: whoever shows its progress reads it from
// the signals, which arrive on the receiver's own thread.
class TMyThread : public QThread {
    Q_OBJECT
public:
    using FolderTest = std::function<bool(const QString& folder)>;

    TMyThread(const QStringList& roots, FolderTest test, QObject* parent = nullptr);
    // Stops the walk and waits for the thread.
    ~TMyThread() override;

    void pause();
    void resume();
    // Ends the walk as soon as possible; the search then reports no result.
    void stop();
    bool isPaused() const;

    // The folder being visited (with a trailing separator).
    QString currentFolder() const;
    // The folder found, with a trailing separator; empty when none (valid once finished).
    QString result() const;

signals:
    // A new folder is being visited; read it with currentFolder(). Signals do not pile up: the next
    // one is sent only after the receiver has read the folder.
    void visiting();
    // The walk is waiting after pause().
    void paused();
    // The walk has ended; found is empty when nothing was found.
    void searchDone(const QString& found);

protected:
    void run() override;

private:
    bool waitWhilePaused();
    QString walk(const QString& root);

    const QStringList m_roots;
    const FolderTest m_test;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_paused = false;
    bool m_stop = false;
    QString m_current;
    QString m_result;
    mutable std::atomic_bool m_visitPending{false};
};

} // namespace qv
